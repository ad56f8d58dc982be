#include "scripted_game.h"

#include <cmath>
#include <cstdlib>
#include <locale>
#include <sstream>

#include "telemetry_slots.h"

namespace {

bool Parse(const std::string& text, float& out) {
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  float v;
  if (!(in >> v) || !(in >> std::ws).eof()) {
    // istream refuses "nan" and "inf"; a preview of broken telemetry needs them.
    if (text == "nan")
      v = std::nanf("");
    else if (text == "inf")
      v = INFINITY;
    else if (text == "-inf")
      v = -INFINITY;
    else
      return false;
  }
  out = v;
  return true;
}

bool Parse(const std::string& text, int& out) {
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0') return false;
  out = static_cast<int>(v);
  return true;
}

bool Parse(const std::string& text, bool& out) {
  int v;
  if (!Parse(text, v)) return false;
  out = v != 0;
  return true;
}

bool Parse(const std::string& text, std::string& out) {
  out = text;
  return true;
}

}  // namespace

bool ScriptedGame::Set(const std::string& name, const std::string& value) {
  const TelemetrySlot* slot = FindTelemetryName(name);
  return slot && std::visit([&](auto binding) { return Parse(value, this->*binding.field); },
                            slot->binding);
}

void ScriptedGame::ShowShowcase() {
  rpm = 7150;
  redline = 7500;
  speed = 187.4f;
  gear = 4;
  boost = 12.5f;
  nos = 0.72f;
  nosCount = 2;
  speedbreaker = 0.35f;
  hasBoost = hasNos = hasNosCount = true;
}
