/*
 * Finds which sections really colour the screen by drawing each layer of the HUD alone over a
 * plain ground and reading the pixels back. PickSections asks this of one pixel, DrawingSections
 * of each section's whole box; both take their layers from the HUD in force and run them with the
 * clock stopped. The drawing goes to the device's own target, so the frame that stood there is
 * overwritten and must be copied or drawn again by whoever still needs it.
 */
#include "studio_pick.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "core/delta_time.h"
#include "core/frame_driver.h"
#include "render/draw_state.h"
#include "standin/control.h"

namespace {

// One draw call of the HUD and the section it belongs to. The call holds a bare pointer to the
// element, so a layer must not outlive the HUD it was made from.
struct Layer {
  const char* section;
  std::function<void()> draw;
};

// An element the HUD does not have is null and gets no layer.
template <class Element>
void Add(std::vector<Layer>& layers, const char* section, Element* element) {
  if (element) layers.push_back({section, [element] { element->Draw(); }});
}

void AddArrow(std::vector<Layer>& layers, const char* section, HUD_Gauge* gauge) {
  if (gauge) layers.push_back({section, [gauge] { gauge->DrawArrow(); }});
}

// What HUD::Draw draws, in its order, one layer per call: the two main
// needles come last, above everything, apart from their dials.
std::vector<Layer> Layers(HUD& h) {
  // A gauge with a needle stands here twice under one name, so callers must expect repeats. The
  // order decides what counts as topmost: the boost needle lies below the NOS gauge, while the
  // tachometer's needle lies above the shift icon.
  std::vector<Layer> layers;
  Add(layers, "BACKGROUND", h.background);
  Add(layers, "TACHOMETER_GAUGE", h.tachometerGauge);
  Add(layers, "TACHOMETER_DIGITAL", h.tachometerDigital);
  Add(layers, "TACHOMETER_LINIAR", h.tachometerLiniar);
  Add(layers, "SPEEDOMETER_GAUGE", h.speedometerGauge);
  Add(layers, "SPEEDOMETER_DIGITAL", h.speedometerDigital);
  Add(layers, "BOOST_GAUGE", h.boostGauge);
  AddArrow(layers, "BOOST_GAUGE", h.boostGauge);
  Add(layers, "NOS_GAUGE", h.nosGauge);
  AddArrow(layers, "NOS_GAUGE", h.nosGauge);
  Add(layers, "NOS_LINIAR", h.nosLiniar);
  Add(layers, "SPEEDBREAK_GAUGE", h.speedbreakGauge);
  AddArrow(layers, "SPEEDBREAK_GAUGE", h.speedbreakGauge);
  Add(layers, "SPEEDBREAK_LINIAR", h.speedbreakLiniar);
  Add(layers, "GEAR", h.gear);
  Add(layers, "NOS_COUNT", h.nosCount);
  Add(layers, "UNITS", h.units);
  Add(layers, "SHIFT_ICON", h.shiftIcon);
  AddArrow(layers, "TACHOMETER_GAUGE", h.tachometerGauge);
  AddArrow(layers, "SPEEDOMETER_GAUGE", h.speedometerGauge);
  return layers;
}

const ElementBox* BoxOf(const std::vector<ElementBox>& boxes, const char* section) {
  for (const ElementBox& box : boxes)
    if (box.section == section) return &box;
  return nullptr;
}

// The box's pixels on the screen; empty when it lies beyond it.
RECT OnScreen(const ElementBox& box, IDirect3DDevice9* device) {
  // Rounds outwards so that partly covered pixels count: 10.2 to 20.1 becomes 10 to 21. Clamping
  // folds a box beyond the edge to nothing: 1300 to 1400 on a screen 1280 wide becomes 1280 to
  // 1280, which Draws refuses.
  const auto width = static_cast<LONG>(standin::BackBufferWidth(device));
  const auto height = static_cast<LONG>(standin::BackBufferHeight(device));
  RECT r{std::clamp(static_cast<LONG>(std::floor(box.left)), LONG{0}, width),
         std::clamp(static_cast<LONG>(std::floor(box.top)), LONG{0}, height),
         std::clamp(static_cast<LONG>(std::ceil(box.right)), LONG{0}, width),
         std::clamp(static_cast<LONG>(std::ceil(box.bottom)), LONG{0}, height)};
  return r;
}

// True when drawing `layer` over `area`, cleared to black and then to
// white, changes a pixel of it in either: colour only, as the screen
// shows it.
bool Draws(IDirect3DDevice9* device, const Layer& layer, const RECT& area) {
  if (area.right <= area.left || area.bottom <= area.top) return false;
  const D3DRECT cleared{area.left, area.top, area.right, area.bottom};
  // One ground is not enough: a black element cannot be seen on black, nor a white one on white.
  // Black drawn over white gives 0xFF000000 ^ 0xFFFFFFFF = 0x00FFFFFF, a change; the mask drops a
  // difference in alpha alone.
  for (const D3DCOLOR ground : {D3DCOLOR{0xFF000000}, D3DCOLOR{0xFFFFFFFF}}) {
    device->Clear(1, &cleared, D3DCLEAR_TARGET, ground, 1.0f, 0);
    {
      // The inner block ends the run before the pixels are read below.
      const DrawRun run;
      layer.draw();
    }
    for (LONG y = area.top; y < area.bottom; ++y)
      for (LONG x = area.left; x < area.right; ++x)
        if (((standin::Pixel(device, x, y) ^ ground) & 0x00FFFFFF) != 0) return true;
  }
  return false;
}

// Runs `job` in a scene with the clock stopped, so that drawing again moves
// no fade or blink on.
template <class Job>
void StillScene(IDirect3DDevice9* device, Job job) {
  // deltaTime is shared with the rest of the drawing code, so its value is put back once the job
  // is done.
  const float savedDelta = deltaTime;
  deltaTime = 0;
  device->BeginScene();
  job();
  device->EndScene();
  deltaTime = savedDelta;
}

}  // namespace

std::vector<std::string> PickSections(IDirect3DDevice9* device,
                                      const std::vector<ElementBox>& boxes, int x, int y) {
  std::vector<std::string> picked;
  if (!hud) return picked;
  // Tests the pixel's centre against a box whose right and bottom edges are outside: a box from 10
  // to 20 holds pixels 10 to 19, since 19.5 is inside and 20.5 is not.
  const float cx = static_cast<float>(x) + 0.5f, cy = static_cast<float>(y) + 0.5f;
  StillScene(device, [&] {
    const std::vector<Layer> layers = Layers(*hud);
    // Backwards through the drawing order, so the topmost comes first.
    for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer) {
      const ElementBox* box = BoxOf(boxes, layer->section);
      if (!box || cx < box->left || cx >= box->right || cy < box->top || cy >= box->bottom)
        continue;
      // A gauge already picked by its needle is not tried again by its dial, and keeps the
      // needle's higher place.
      if (std::find(picked.begin(), picked.end(), layer->section) != picked.end()) continue;
      if (Draws(device, *layer, RECT{x, y, x + 1, y + 1})) picked.push_back(layer->section);
    }
  });
  return picked;
}

std::vector<std::string> DrawingSections(IDirect3DDevice9* device,
                                         const std::vector<ElementBox>& boxes) {
  std::vector<std::string> drawing;
  if (!hud) return drawing;
  StillScene(device, [&] {
    for (const Layer& layer : Layers(*hud)) {
      // Only a section that has drawn is skipped, so a gauge whose dial shows nothing still gets
      // its chance with the needle.
      if (std::find(drawing.begin(), drawing.end(), layer.section) != drawing.end()) continue;
      const ElementBox* box = BoxOf(boxes, layer.section);
      if (box && Draws(device, layer, OnScreen(*box, device))) drawing.push_back(layer.section);
    }
  });
  return drawing;
}
