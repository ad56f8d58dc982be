#include "value_effects.h"

#include <cstdio>
#include <string_view>

#include "config/number_text.h"
#include "render/circle_sprite.h"

namespace {

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

std::string ValueEffect(const std::string& section, const std::string& key, double value) {
  if (key == "ArrowMaskedSize" || key == "NumbersMaskedSize")
    return IsUsableMaskSide(value) ? "" : ": the masked texture is drawn whole, unmasked";
  if (value != 0) return "";
  if (key == "Enabled") return ": the section is not drawn";
  if (key == "Size") return ": the element is not drawn";
  if (key == "ArrowScale") return ": the needle is not drawn";
  if (key == "Value")
    return EndsWith(section, "_LINIAR") ? ": the bar is never filled"
                                        : ": the needle and the arcs are not drawn";
  if (key == "Scale") return ": the HUD is not drawn";
  if (key == "ShakeAmount") return ": the HUD does not shake";
  if (key == "CustomCarHUDs") return ": no car gets a HUD of its own";
  return "";
}

std::string ColourEffect(uint32_t colour) {
  return colour == 0 ? ": what it colours is not drawn" : "";
}

std::string ColourText(uint32_t colour) {
  char text[11];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(colour));
  return text;
}

std::string FloatText(float value) { return number_text::Shortest(value); }

bool IsUsableMaskSide(double side) { return side >= 1 && side < LargestMaskSide() + 1; }

int LargestMaskSide() { return CircleSprite::kMaxMaskSide; }
