/*
 * Builds the text under a contact sheet's tile from the game's state after a frame was drawn and
 * from the script's row for it. Numbers are shortened to at most one decimal to keep the line
 * narrow.
 */
#include "frame_label.h"

#include <algorithm>
#include <cstdio>

#include "game/value_sources.h"

namespace {

// One decimal, dropped when it is 0.
std::string Short(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(value));
  std::string s = text;
  // 7500.0 becomes "7500" and 62.5 stays "62.5".
  if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
  return s;
}

}  // namespace

std::string GearShown(int cell) {
  constexpr char kCells[] = "0123456789NR";
  if (cell < 1 || cell > kDigitCells) return "-";
  return std::string(1, kCells[cell - 1]);
}

std::string FrameLabel(int frame, double seconds, const ScriptedGame& game,
                       const TelemetryScript& script, int gearCell) {
  char time[32];
  std::snprintf(time, sizeof time, "%.3fs", seconds);
  std::string label = "#" + std::to_string(frame + 1) + " " + time + " rpm " + Short(game.rpm) +
                      " speed " + Short(game.speed) + " gear " + GearShown(gearCell);
  if (script.rows.empty()) return label;
  // Frames past the last row keep showing that row: with 3 rows, frame 5 reads row 2. The early
  // return above keeps size() - 1 from wrapping round.
  const std::vector<std::string>& row =
      script.rows[std::min(static_cast<size_t>(frame), script.rows.size() - 1)];
  for (size_t c = 0; c < script.names.size(); ++c) {
    const std::string& name = script.names[c];
    // These three already stand at the front of the label.
    if (name != "rpm" && name != "speed" && name != "gear") label += " " + name + " " + row[c];
  }
  return label;
}
