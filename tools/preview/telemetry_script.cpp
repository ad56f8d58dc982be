/*
 * Builds the per-frame telemetry of a run, from CSV text or as a computed engine sweep.
 * ReadTelemetryScript loads a file and passes it to ParseTelemetryScript, which checks the header
 * once and then each row before storing it. Both routes yield a TelemetryScript, whose Apply and
 * FrameMs are asked frame by frame while drawing. Apply ignores the result of Set, so values have
 * to be valid by the time they are stored. SweepTopRpm reads the global hudConfig and therefore
 * needs the HUD loaded first.
 */
#include "telemetry_script.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

#include "config/hud_config.h"
#include "preview_options.h"

namespace {

// Speed at the redline in first gear, in the units the car shows.
constexpr float kFirstGearTopSpeed = 70;
// Host gear numbers: 1 is neutral, 2 first gear, 3 second.
constexpr int kNeutral = 1, kFirstGear = 2, kSecondGear = 3;

// The carriage return counts as a blank, so files with Windows line ends parse alike. A string of
// blanks alone gives an empty one.
std::string Trim(std::string_view s) {
  const size_t first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return std::string();
  return std::string(s.substr(first, s.find_last_not_of(" \t\r") - first + 1));
}

// Empty fields are kept: "a,,b" gives three and "a," gives two, so a missing value shows up in the
// checks instead of shifting its neighbours.
std::vector<std::string> SplitFields(std::string_view line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    const size_t comma = line.find(',', start);
    // For the last field comma is npos, and the oversized length makes substr take the rest of the
    // line.
    fields.push_back(Trim(line.substr(start, comma - start)));
    if (comma == std::string_view::npos) return fields;
    start = comma + 1;
  }
}

std::string Where(const std::string& fileName, int line) {
  return fileName + ":" + std::to_string(line) + ": ";
}

bool IsColumnName(const std::string& name) {
  return name == kFrameTimeName || IsTelemetryName(name);
}

bool CheckHeader(const std::vector<std::string>& names, const std::string& where,
                 std::string& error) {
  for (size_t c = 0; c < names.size(); ++c) {
    const std::string column = "column " + std::to_string(c + 1);
    if (names[c].empty()) {
      error = where + column + " has no name";
      return false;
    }
    if (!IsColumnName(names[c])) {
      error = where + column + ": unknown name '" + names[c] + "'";
      return false;
    }
    // Searches just the columns before this one. In "rpm,speed,rpm" the third finds the first and
    // is refused; the same test keeps the time column to one.
    if (std::find(names.begin(), names.begin() + static_cast<long>(c), names[c]) !=
        names.begin() + static_cast<long>(c)) {
      error = where + column + ": '" + names[c] + "' is named twice";
      return false;
    }
  }
  return true;
}

bool CheckRow(const std::vector<std::string>& names, const std::vector<std::string>& values,
              const std::string& where, std::string& error) {
  // Has to come first, since the loop below indexes the values by header position.
  if (values.size() != names.size()) {
    error = where + std::to_string(values.size()) + " values for " + std::to_string(names.size()) +
            " columns";
    return false;
  }
  // A throwaway game takes the values, so a row is judged by the same Set that Apply uses later,
  // and the session's game stays untouched.
  ScriptedGame scratch;
  double ms = 0;
  for (size_t c = 0; c < names.size(); ++c) {
    const std::string isNot = where + "column " + std::to_string(c + 1) + " (" + names[c] + "): '" +
                              values[c] + "' is not ";
    // Frame times go to their own parser and skip Set, as they are not telemetry.
    if (names[c] == kFrameTimeName) {
      if (!ParseFrameMs(values[c], ms)) {
        error = isNot + "a time in milliseconds from 0 to " +
                std::to_string(static_cast<long long>(kMaxFrameMs));
        return false;
      }
      continue;
    }
    if (!scratch.Set(names[c], values[c])) {
      error = isNot + "a value for " + names[c];
      return false;
    }
    if (!IsCarNameValue(names[c], values[c])) {
      error = isNot + "a folder name below CARS";
      return false;
    }
  }
  return true;
}

// Nine significant digits are enough for a float to survive the trip through text unchanged.
std::string Number(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

}  // namespace

void TelemetryScript::Apply(size_t frame, ScriptedGame& game) const {
  // Also guards the line below, where size() - 1 would wrap around for an empty list.
  if (rows.empty()) return;
  // With three rows, frame 5 uses row 2, the last.
  const std::vector<std::string>& row = rows[std::min(frame, rows.size() - 1)];
  // Every value was checked when the script was made.
  for (size_t c = 0; c < names.size(); ++c) game.Set(names[c], row[c]);
}

double TelemetryScript::FrameMs(size_t frame, double fallbackMs) const {
  if (frameMs.empty()) return fallbackMs;
  return frameMs[std::min(frame, frameMs.size() - 1)];
}

bool ParseTelemetryScript(std::string_view text, const std::string& fileName,
                          TelemetryScript& script, std::string& error) {
  // Emptied first, so nothing of an earlier script remains. After a failure it may hold the rows
  // read so far, so callers should use it only when the result is true.
  script = TelemetryScript();
  // The header as written; the times' column, when there is one, is taken
  // out of every row into frameMs.
  std::vector<std::string> header;
  std::optional<size_t> timeColumn;
  int lineNumber = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // A last line without a line break runs to the end of the text; start then passes the end and
    // the loop stops.
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    // Counted before blank lines are skipped, so messages give the line's number in the file.
    ++lineNumber;
    if (Trim(line).empty()) continue;
    std::vector<std::string> fields = SplitFields(line);
    const std::string where = Where(fileName, lineNumber);
    if (header.empty()) {
      if (!CheckHeader(fields, where, error)) return false;
      header = std::move(fields);
      // The full header is kept beside the names because later rows still arrive with their time
      // column.
      script.names = header;
      if (const auto time = std::find(header.begin(), header.end(), kFrameTimeName);
          time != header.end()) {
        timeColumn = static_cast<size_t>(time - header.begin());
        // For a header "dt,rpm" the time column is 0 and the names shrink to "rpm". Each row loses
        // the same position below, which keeps names and values in step.
        script.names.erase(script.names.begin() + static_cast<long>(*timeColumn));
      }
      continue;
    }
    // Tested before adding, so exactly kMaxFrames rows are accepted and the next line that is not
    // blank is refused.
    if (script.rows.size() == static_cast<size_t>(kMaxFrames)) {
      error = where + "more than " + std::to_string(kMaxFrames) + " frames";
      return false;
    }
    // Ensures the row is as long as the header, which the index by timeColumn relies on.
    if (!CheckRow(header, fields, where, error)) return false;
    if (timeColumn) {
      double ms = 0;
      ParseFrameMs(fields[*timeColumn], ms);  // checked with the row
      script.frameMs.push_back(ms);
      fields.erase(fields.begin() + static_cast<long>(*timeColumn));
    }
    script.rows.push_back(std::move(fields));
  }
  if (header.empty()) {
    error = fileName + ": no header row of names";
    return false;
  }
  if (script.rows.empty()) {
    error = fileName + ": no frames after the header row";
    return false;
  }
  return true;
}

bool ReadTelemetryScript(const std::string& path, TelemetryScript& script, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  // Inserting a buffer that yields no characters sets the stream's fail bit, so an empty file ends
  // here as well.
  if (!in || !(content << in.rdbuf())) {
    error = "--script: cannot read '" + path + "'";
    return false;
  }
  return ParseTelemetryScript(content.str(), path, script, error);
}

float SweepTopRpm(float redline) {
  float top = redline * 1.1f;
  // Scale ends are in thousands. With a redline of 7500 the top starts at 8250; an enabled gauge
  // ending at 10 raises it to 10000, while one ending at 8 changes nothing. Values that are not
  // finite are passed over.
  const auto reach = [&top](bool enabled, float thousands) {
    if (enabled && std::isfinite(thousands)) top = std::max(top, thousands * 1000);
  };
  reach(hudConfig.tachometerGauge.Enabled, hudConfig.tachometerGauge.Value);
  reach(hudConfig.tachometerLiniar.Enabled, hudConfig.tachometerLiniar.Value);
  return top;
}

// Five frames to 8250 with a redline of 7500 give rpm 0, 2063, 4125, 6188 and 8250. The first is
// neutral, the next three are first gear, and the last is second gear at speed 77.
TelemetryScript SweepScript(int frames, float redline, float topRpm) {
  TelemetryScript script;
  script.names = {"rpm", "speed", "gear"};
  for (int i = 0; i < frames; ++i) {
    // A single frame is handled apart, as frames - 1 would make the division one by zero.
    const float rpm =
        frames == 1 ? topRpm
                    : std::round(topRpm * static_cast<float>(i) / static_cast<float>(frames - 1));
    // An engine exactly at the redline is still in first gear.
    const int gear = rpm <= 0 ? kNeutral : rpm <= redline ? kFirstGear : kSecondGear;
    const float speed = redline > 0 ? rpm * kFirstGearTopSpeed / redline : 0;
    script.rows.push_back({Number(rpm), Number(speed), std::to_string(gear)});
  }
  return script;
}
