// On Windows the checker has no device to draw the HUD on, and placing the
// elements by a formula of its own could disagree with the plug-in: the
// screen shapes go unchecked there.
#include "screen_bounds.h"

bool MeasureSections(unsigned, unsigned, std::vector<SectionBox>& boxes) {
  boxes.clear();
  return false;
}
