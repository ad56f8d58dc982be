/*
 * Finds the boxes under a pixel and what the HUD text says about each. InspectPoint keeps the
 * order of the boxes and scans the whole text again for every hit. InspectionJson then writes the
 * sections out, repeating the one file name on each section and key.
 */
#include "studio_inspect.h"

#include <set>

#include "config/ini_reader.h"
#include "studio_json.h"

namespace {

bool Holds(const ElementBox& box, int x, int y) {
  // The pixel's centre.
  const float cx = static_cast<float>(x) + 0.5f, cy = static_cast<float>(y) + 0.5f;
  // Left and top edges count, right and bottom do not: where two boxes meet at 10.5, pixel 10 has
  // its centre there and belongs only to the box that starts at 10.5.
  return cx >= box.left && cx < box.right && cy >= box.top && cy < box.bottom;
}

InspectedSection ReadSection(const std::string& section, std::string_view hudText) {
  InspectedSection result{section, 0, {}};
  std::set<std::string> seen;
  bool inside = false;
  IniReader::ForEachLine(hudText, [&](const IniLine& line) {
    if (line.kind == IniLine::kHeader) {
      inside = line.name == section;
      if (inside && result.line == 0) result.line = line.number;
      return;
    }
    // Testing inside first keeps the keys of other sections out of seen, where they would hide
    // this section's own.
    if (inside && seen.insert(line.name).second)
      result.keys.push_back({line.name, line.value, line.number});
  });
  return result;
}

}  // namespace

std::vector<InspectedSection> InspectPoint(const std::vector<ElementBox>& boxes, int x, int y,
                                           std::string_view hudText) {
  std::vector<InspectedSection> sections;
  for (const ElementBox& box : boxes)
    if (Holds(box, x, y)) sections.push_back(ReadSection(box.section, hudText));
  return sections;
}

std::string InspectionJson(const std::vector<InspectedSection>& sections, const std::string& file) {
  const std::string fileJson = JsonString(file);
  std::string out = "[";
  for (const InspectedSection& section : sections) {
    if (out.size() > 1) out += ",";
    out += "{\"section\":" + JsonString(section.section) + ",\"file\":" + fileJson +
           ",\"line\":" + std::to_string(section.line) + ",\"keys\":[";
    bool first = true;
    for (const InspectedKey& key : section.keys) {
      if (!first) out += ",";
      first = false;
      out += "{\"key\":" + JsonString(key.key) + ",\"value\":" + JsonString(key.value) +
             ",\"file\":" + fileJson + ",\"line\":" + std::to_string(key.line) + "}";
    }
    out += "]}";
  }
  return out + "]";
}
