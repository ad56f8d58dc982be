// On Linux the elements are drawn on a stand-in device of the screen's size.
#include "element_bounds.h"
#include "screen_bounds.h"

bool MeasureSections(unsigned width, unsigned height, std::vector<SectionBox>& boxes) {
  ScriptedGame car;
  car.hasBoost = car.hasNos = car.hasNosCount = car.hasSpeedbreaker = true;
  boxes.clear();
  for (const ElementBox& box : MeasureElements(width, height, car))
    boxes.push_back({box.section, box.left, box.top, box.right, box.bottom});
  return true;
}
