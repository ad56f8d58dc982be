#include "scripted_game.h"

#include <cmath>
#include <cstdlib>
#include <locale>
#include <sstream>

namespace {

bool ParseFloat(const std::string& text, float& out) {
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  float v;
  if (!(in >> v) || !(in >> std::ws).eof()) {
    // istream refuses "nan" and "inf"; a preview of broken telemetry needs them.
    if (text == "nan") v = std::nanf("");
    else if (text == "inf") v = INFINITY;
    else if (text == "-inf") v = -INFINITY;
    else return false;
  }
  out = v;
  return true;
}

bool ParseInt(const std::string& text, int& out) {
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0') return false;
  out = static_cast<int>(v);
  return true;
}

bool ParseBool(const std::string& text, bool& out) {
  int v;
  if (!ParseInt(text, v)) return false;
  out = v != 0;
  return true;
}

}  // namespace

bool ScriptedGame::Set(const std::string& name, const std::string& value) {
  if (name == "car") {
    car = value;
    return true;
  }
  struct FloatField { const char* name; float ScriptedGame::*field; };
  static const FloatField floats[] = {
      {"rpm", &ScriptedGame::rpm},       {"redline", &ScriptedGame::redline},
      {"speed", &ScriptedGame::speed},   {"boost", &ScriptedGame::boost},
      {"nos", &ScriptedGame::nos},       {"speedbreaker", &ScriptedGame::speedbreaker},
      {"shake", &ScriptedGame::shake},
  };
  for (const FloatField& f : floats)
    if (name == f.name) return ParseFloat(value, this->*f.field);
  if (name == "gear") return ParseInt(value, gear);
  if (name == "noscount") return ParseInt(value, nosCount);
  struct BoolField { const char* name; bool ScriptedGame::*field; };
  static const BoolField bools[] = {
      {"metric", &ScriptedGame::metric},
      {"perfect", &ScriptedGame::perfect},
      {"hasboost", &ScriptedGame::hasBoost},
      {"hasnos", &ScriptedGame::hasNos},
      {"hasnoscount", &ScriptedGame::hasNosCount},
      {"hasspeedbreaker", &ScriptedGame::hasSpeedbreaker},
      {"ready", &ScriptedGame::ready},
  };
  for (const BoolField& b : bools)
    if (name == b.name) return ParseBool(value, this->*b.field);
  return false;
}
