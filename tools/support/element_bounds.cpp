#include "element_bounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>

#include "config/hud_config.h"
#include "core/delta_time.h"
#include "hud/hud.h"
#include "render/texture_cache.h"
#include "standin/control.h"

namespace {

// Poses 0 to kLastPose of the telemetry the elements are drawn through.
constexpr int kLastPose = 8;
// The texture stages of Direct3D 9's fixed pipeline.
constexpr DWORD kTextureStages = 8;
// Long enough that a shift icon blinking once a second is on in every
// other pose.
constexpr float kPoseSeconds = 0.75f;

float Largest(float a, float b) { return std::isfinite(b) && b > a ? b : a; }

// Pose `k`: every value from its low end to its high end as k rises.
void Pose(int k, ScriptedGame& game) {
  const float t = static_cast<float>(k) / kLastPose;
  float topRpm = 10000;
  topRpm = Largest(topRpm, hudConfig.tachometerGauge.Value * 1000);
  topRpm = Largest(topRpm, hudConfig.tachometerLiniar.Value * 1000);
  game.rpm = t * topRpm;
  game.redline = 0.75f * topRpm;
  // As the cube, so that speeds of one, two and three digits all occur.
  game.speed = t * t * t * 999;
  game.gear = k;  // reverse, neutral and the gears from first on
  game.nosCount = k;
  game.boost = (2 * t - 1) * 20;
  game.nos = t;
  game.speedbreaker = t;
  game.metric = k % 2 == 0;
  game.perfect = k % 2 == 1;
}

// Draws the element built for `record`, as HUD::Draw draws it; false when
// there is none.
template <class Element>
bool DrawElement(Element* element) {
  if (!element) return false;
  element->Draw();
  return true;
}

bool DrawElement(HUD_Gauge* gauge) {
  if (!gauge) return false;
  gauge->Draw();
  gauge->DrawArrow();
  return true;
}

bool DrawElementOf(HUD& hud, const void* record) {
  bool drawn = false;
  ForEachElement(hudConfig, [&](const auto& built, auto member) {
    if (&built == record) drawn = DrawElement(hud.*member);
  });
  return drawn;
}

struct Matrix {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

// The transform as the call log writes it: sixteen floats, row by row.
Matrix ReadMatrix(const std::string& text) {
  Matrix matrix;
  const char* p = text.c_str();
  for (float& value : matrix.m) {
    char* end = nullptr;
    value = std::strtof(p, &end);
    p = end;
  }
  return matrix;
}

void Extend(std::optional<ElementBox>& box, float x, float y) {
  if (!box) {
    box = ElementBox{"", x, y, x, y};
    return;
  }
  box->left = std::min(box->left, x);
  box->top = std::min(box->top, y);
  box->right = std::max(box->right, x);
  box->bottom = std::max(box->bottom, y);
}

// Adds the quad of every sprite drawn since the log was cleared: the
// source rectangle (the whole texture without one) at the origin of
// sprite space, through the transform its batcher had.
void AddLoggedQuads(std::optional<ElementBox>& box) {
  const std::vector<standin::Call> calls = standin::CallLog();
  Matrix transform;
  for (const standin::Call& call : calls) {
    if (call.name == "ID3DXSprite::SetTransform") {
      transform = ReadMatrix(call.text);
      continue;
    }
    if (call.name != "ID3DXSprite::Draw" || call.args.size() < 6 || call.args[0] == 0) continue;
    float w, h;
    if (call.args[1] != 0) {
      w = static_cast<float>(call.args[4] - call.args[2]);
      h = static_cast<float>(call.args[5] - call.args[3]);
    } else {
      auto* texture = reinterpret_cast<IDirect3DTexture9*>(static_cast<intptr_t>(call.args[0]));
      D3DSURFACE_DESC desc{};
      texture->GetLevelDesc(0, &desc);
      w = static_cast<float>(desc.Width);
      h = static_cast<float>(desc.Height);
    }
    const float* m = transform.m;
    for (const auto& [x, y] : {std::pair{0.0f, 0.0f}, {w, 0.0f}, {0.0f, h}, {w, h}})
      Extend(box, x * m[0] + y * m[4] + m[12], x * m[1] + y * m[5] + m[13]);
  }
}

// Puts the frame's shared state back as it was, whatever the measure did.
class SavedFrameState {
 public:
  SavedFrameState() : game_(CurrentGame), deltaTime_(deltaTime) {}
  ~SavedFrameState() {
    CurrentGame = game_;
    deltaTime = deltaTime_;
  }
  SavedFrameState(const SavedFrameState&) = delete;
  SavedFrameState& operator=(const SavedFrameState&) = delete;

 private:
  Game::Api* game_;
  float deltaTime_;
};

}  // namespace

bool ElementBox::Overlaps(unsigned width, unsigned height) const {
  return right > 0 && bottom > 0 && left < static_cast<float>(width) &&
         top < static_cast<float>(height);
}

std::vector<ElementBox> MeasureElements(IDirect3DDevice9* device, const ScriptedGame& car) {
  const SavedFrameState saved;
  ScriptedGame game = car;
  game.device = device;
  game.shake = 0;
  CurrentGame = &game;
  deltaTime = kPoseSeconds;

  HUD hud(device);
  std::vector<ElementBox> boxes;
  ForEachSection(hudConfig, [&](const char* section, const auto& record) {
    std::optional<ElementBox> box;
    for (int k = 0; k <= kLastPose; ++k) {
      Pose(k, game);
      standin::ClearCallLog();
      if (!DrawElementOf(hud, &record)) return;
      AddLoggedQuads(box);
    }
    standin::ClearCallLog();
    if (!box) return;
    box->section = section;
    boxes.push_back(*box);
  });
  return boxes;
}

std::vector<ElementBox> MeasureElements(unsigned width, unsigned height, const ScriptedGame& car) {
  IDirect3DDevice9* device = standin::CreateDevice(width, height);
  std::vector<ElementBox> boxes = MeasureElementsAndRelease(device, car);
  standin::DestroyDevice(device);
  return boxes;
}

std::vector<ElementBox> MeasureElementsAndRelease(IDirect3DDevice9* device,
                                                  const ScriptedGame& car) {
  std::multimap<uint32_t, CachedTexture> before = textureCache;
  std::vector<ElementBox> boxes = MeasureElements(device, car);
  // The measure's textures are its own and go with it, from the stages of
  // the fixed pipeline as well, where the last one drawn may still be set.
  for (DWORD stage = 0; stage < kTextureStages; ++stage) device->SetTexture(stage, nullptr);
  standin::ClearCallLog();
  for (auto it = textureCache.begin(); it != textureCache.end();) {
    const bool cachedBefore = std::any_of(before.begin(), before.end(), [&](const auto& entry) {
      return entry.second.texture == it->second.texture;
    });
    if (cachedBefore) {
      ++it;
    } else {
      it->second.texture->Release();
      it = textureCache.erase(it);
    }
  }
  return boxes;
}

bool UnionBox(const std::vector<ElementBox>& boxes, ElementBox& all) {
  if (boxes.empty()) return false;
  all = boxes.front();
  all.section = "HUD";
  for (const ElementBox& box : boxes) {
    all.left = std::min(all.left, box.left);
    all.top = std::min(all.top, box.top);
    all.right = std::max(all.right, box.right);
    all.bottom = std::max(all.bottom, box.bottom);
  }
  return true;
}
