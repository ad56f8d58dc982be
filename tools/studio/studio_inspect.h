// What a click on the frame names: the sections whose boxes hold the
// pixel, each with the keys the HUD file gives it and the lines they stand
// on, as the reader takes them (the first header, the first definition of
// each key).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "element_bounds.h"

struct InspectedKey {
  std::string key;
  std::string value;
  int line;
};

struct InspectedSection {
  std::string section;
  int line;  // of its first header; 0 when the file has none
  std::vector<InspectedKey> keys;
};

// The boxes that hold the pixel (x, y), in the order given (the drawing's
// order, so the topmost last), with their keys from `hudText`.
std::vector<InspectedSection> InspectPoint(const std::vector<ElementBox>& boxes, int x, int y,
                                           std::string_view hudText);

// The answer of dw_studio_inspect: a JSON array, every key and section
// naming `file`.
std::string InspectionJson(const std::vector<InspectedSection>& sections, const std::string& file);
