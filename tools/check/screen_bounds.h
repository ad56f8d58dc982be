// Where the elements of hudConfig land on a screen: the box of each built
// element, from the plug-in's own drawing, so that the checker follows every
// placement rule the plug-in has instead of computing positions itself.
#pragma once

#include <string>
#include <vector>

struct SectionBox {
  std::string section;
  // Screen pixels, right and bottom exclusive.
  float left = 0, top = 0, right = 0, bottom = 0;
};

// The boxes on a `width` × `height` screen, for a car with every optional
// gauge. False where the checker has no device to draw on.
bool MeasureSections(unsigned width, unsigned height, std::vector<SectionBox>& boxes);
