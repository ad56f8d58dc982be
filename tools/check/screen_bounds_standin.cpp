// On Linux the elements are drawn on a stand-in device of the screen's size.
#include <map>
#include <utility>

#include "element_bounds.h"
#include "screen_bounds.h"
#include "standin/control.h"

namespace {

// The checker measures the same few screen shapes for every HUD it checks,
// thousands of times a second when fuzzed, and a device's back buffer is
// most of what a measure costs: the device of each size is made once and
// kept to the end of the process.
IDirect3DDevice9* DeviceOfSize(unsigned width, unsigned height) {
  static auto* devices = new std::map<std::pair<unsigned, unsigned>, IDirect3DDevice9*>;
  IDirect3DDevice9*& device = (*devices)[{width, height}];
  if (!device) device = standin::CreateDevice(width, height);
  return device;
}

}  // namespace

bool MeasureSections(unsigned width, unsigned height, std::vector<SectionBox>& boxes) {
  ScriptedGame car;
  car.hasBoost = car.hasNos = car.hasNosCount = car.hasSpeedbreaker = true;
  boxes.clear();
  for (const ElementBox& box : MeasureElementsAndRelease(DeviceOfSize(width, height), car))
    boxes.push_back({box.section, box.left, box.top, box.right, box.bottom});
  return true;
}
