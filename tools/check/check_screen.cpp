#include "check_screen.h"

#include <map>
#include <vector>

#include "screen_bounds.h"

namespace {

struct ScreenShape {
  const char* name;
  unsigned width;
};

// Positions count in 1080ths of the screen's height, so any height serves;
// a small one keeps the stand-in's back buffers small.
constexpr unsigned kHeight = 270;
constexpr ScreenShape kShapes[] = {{"4:3", 360}, {"16:9", 480}, {"21:9", 640}};
// The quads of needles and of a bar's filled part reach a little past what
// they show, and quads land on fractions of a pixel: a box that overhangs an
// edge by an eighth of itself or by half a pixel or less stays on screen.
constexpr float kOverhang = 0.125f;
constexpr float kTolerance = 0.5f;

// An element at least as large as the screen is meant to cover it, and
// cannot help overhanging.
bool Overhangs(float overhang, float extent, float screen) {
  return extent < screen && overhang > kTolerance && overhang > kOverhang * extent;
}

constexpr const char* kEdges[] = {"left", "right", "top", "bottom"};

struct Leaving {
  bool edges[4] = {};
  std::vector<std::string> shapes;
};

// Measures with the configuration in force as the plug-in's, then puts the
// one in force back.
class ConfigInForce {
 public:
  explicit ConfigInForce(const HUD_Config& config) : saved_(hudConfig) { hudConfig = config; }
  ~ConfigInForce() { hudConfig = saved_; }
  ConfigInForce(const ConfigInForce&) = delete;
  ConfigInForce& operator=(const ConfigInForce&) = delete;

 private:
  HUD_Config saved_;
};

}  // namespace

void CheckScreenShapes(const HUD_Config& config, const LineIndex& index, const std::string& file,
                       Report& report) {
  std::map<std::string, Leaving> leaving;
  {
    const ConfigInForce inForce(config);
    for (const ScreenShape& shape : kShapes) {
      std::vector<SectionBox> boxes;
      if (!MeasureSections(shape.width, kHeight, boxes)) return;
      for (const SectionBox& box : boxes) {
        const float width = box.right - box.left, height = box.bottom - box.top;
        const float w = static_cast<float>(shape.width), h = static_cast<float>(kHeight);
        const bool past[4] = {Overhangs(-box.left, width, w), Overhangs(box.right - w, width, w),
                              Overhangs(-box.top, height, h), Overhangs(box.bottom - h, height, h)};
        if (!past[0] && !past[1] && !past[2] && !past[3]) continue;
        Leaving& entry = leaving[box.section];
        entry.shapes.push_back(shape.name);
        for (int i = 0; i < 4; ++i) entry.edges[i] = entry.edges[i] || past[i];
      }
    }
  }
  for (const auto& [section, entry] : leaving) {
    std::vector<std::string> edges;
    for (int i = 0; i < 4; ++i)
      if (entry.edges[i]) edges.push_back(kEdges[i]);
    int line = 0;
    if (entry.edges[0] || entry.edges[1]) line = index.Key(section, "PositionX");
    if (!line && (entry.edges[2] || entry.edges[3])) line = index.Key(section, "PositionY");
    if (!line) line = index.Header(section);
    report.Warning(file, line,
                   "[" + section + "] reaches past the " + JoinedAnd(edges) +
                       (edges.size() == 1 ? " edge" : " edges") + " of the screen at " +
                       JoinedAnd(entry.shapes));
  }
}
