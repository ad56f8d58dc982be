/*
 * Turns the command line into a HostOptions, or into one error text that names what was wrong.
 * ParseHostOptions walks the arguments once and hands values to small parsers for numbers, sizes,
 * FRAME=VALUE pairs and script files, which answer false instead of throwing. It stops at the
 * first error and leaves the options partly filled, so they are of use only after a true result.
 * The frame loop converts timed values again without checking them, and so depends on the checks
 * made here.
 */
#include "host_options.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace winhost {
namespace {

// The whole text must be a number: "12a" fails because strtod stops before the end. value is
// overwritten even then.
bool Number(const std::string& text, double& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return *end == '\0';
}

// Accepts any spelling strtod reads as a whole number: "2.0" gives 2 and "0x74" gives 116, while
// "2.5" fails. value changes only on success.
bool Whole(const std::string& text, int& value) {
  double number;
  if (!Number(text, number) || number != static_cast<int>(number)) return false;
  value = static_cast<int>(number);
  return true;
}

// "FRAME=VALUE" with a frame of at least 1.
bool ParseTimed(const std::string& text, Timed& timed) {
  // Splits at the first '=', so "3=a=b" is frame 3 with the value "a=b".
  const size_t equals = text.find('=');
  if (equals == std::string::npos) return false;
  timed.value = text.substr(equals + 1);
  return Whole(text.substr(0, equals), timed.frame) && timed.frame >= 1 && !timed.value.empty();
}

// Trimming '\r' lets files with Windows line ends work. A trailing comma adds no empty cell:
// "900," gives one cell, so callers must check the count.
std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> cells;
  std::stringstream in(line);
  std::string cell;
  while (std::getline(in, cell, ',')) {
    const size_t first = cell.find_first_not_of(" \t\r");
    const size_t last = cell.find_last_not_of(" \t\r");
    cells.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
  }
  return cells;
}

// The script's rpm and car columns; the host has no other value to set.
bool ReadScript(const std::string& path, std::vector<ScriptRow>& rows, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "--script: cannot read " + path;
    return false;
  }
  std::string line;
  std::vector<std::string> header;
  int rpmColumn = -1, carColumn = -1, number = 0;
  while (std::getline(in, line)) {
    // Blank lines count too, so that the error text gives the line's place in the file.
    ++number;
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    std::vector<std::string> cells = Split(line);
    // The first line that is not blank names the columns. They may come in any order, and unknown
    // names are ignored.
    if (header.empty()) {
      header = cells;
      for (size_t i = 0; i < header.size(); ++i) {
        if (header[i] == "rpm") rpmColumn = static_cast<int>(i);
        if (header[i] == "car") carColumn = static_cast<int>(i);
      }
      continue;
    }
    ScriptRow row;
    double rpm = 0;
    // With an rpm column, every row must have a number in it, so a row that is too short fails.
    // Without the column, rpm stays 0.
    if (rpmColumn >= 0 &&
        (rpmColumn >= static_cast<int>(cells.size()) || !Number(cells[rpmColumn], rpm))) {
      error = path + ":" + std::to_string(number) + ": rpm is not a number";
      return false;
    }
    row.rpm = static_cast<float>(rpm);
    // A short row leaves the car empty, which the frame loop takes as no change.
    if (carColumn >= 0 && carColumn < static_cast<int>(cells.size())) row.car = cells[carColumn];
    rows.push_back(row);
  }
  // A file with only a header is an error as well.
  if (rows.empty()) error = "--script: no rows in " + path;
  return !rows.empty();
}

}  // namespace

// Takes "640x480", each side from 1 to 8192. width and height are written only on success, so a
// bad value leaves the earlier size.
bool ParseSize(const std::string& text, unsigned& width, unsigned& height) {
  const size_t x = text.find('x');
  int w = 0, h = 0;
  if (x == std::string::npos || !Whole(text.substr(0, x), w) || !Whole(text.substr(x + 1), h) ||
      w < 1 || h < 1 || w > 8192 || h > 8192)
    return false;
  width = static_cast<unsigned>(w);
  height = static_cast<unsigned>(h);
  return true;
}

bool ParseHostOptions(int argc, char** argv, HostOptions& options, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    // These options stand alone. Any other takes the next argument, even an unknown one, so an
    // unknown option at the very end is reported as needing a value.
    const bool flag = option == "--no-plugin" || option == "--times" || option == "--loader" ||
                      option == "--quads";
    if (!flag && i + 1 >= argc) {
      error = option + ": needs a value";
      return false;
    }
    const std::string value = flag ? "" : argv[++i];
    Timed timed;
    bool ok = true;
    if (option == "--edition") {
      options.edition = value;
    } else if (option == "--size") {
      ok = ParseSize(value, options.width, options.height);
    } else if (option == "--set") {
      const size_t equals = value.find('=');
      // Without an '=' this is the whole text; the tests on equals below then lead to the error.
      const std::string name = value.substr(0, equals);
      double number = 0;
      if (equals != std::string::npos && name == "car") {
        options.car = value.substr(equals + 1);
      } else if (equals != std::string::npos && name == "rpm" &&
                 Number(value.substr(equals + 1), number)) {
        options.rpm = static_cast<float>(number);
      } else {
        error = "--set " + value + ": the host sets rpm=NUMBER and car=NAME";
        return false;
      }
    } else if (option == "--script") {
      // ReadScript sets its own error text, so this returns without the general one. Rows are
      // appended, so a second --script continues the first.
      if (!ReadScript(value, options.script, error)) return false;
    } else if (option == "--frames") {
      options.framesGiven = true;
      ok = Whole(value, options.frames) && options.frames >= 1 && options.frames <= 100000;
    } else if (option == "--out") {
      options.out = value;
    } else if (option == "--d3d9") {
      options.d3d9 = value;
      ok = value == "wine" || value == "dxvk";
    } else if (option == "--publish") {
      ok = Whole(value, options.publish) && options.publish >= 0;
    } else if (option == "--key" || option == "--reset" || option == "--shot" ||
               option == "--save") {
      ok = ParseTimed(value, timed);
      // Parsed only to check the value: the list keeps the text, and the frame loop converts it
      // when its frame comes.
      unsigned w, h;
      int key;
      if (ok && option == "--key") ok = Whole(timed.value, key) && key >= 1 && key <= 254;
      if (ok && option == "--reset") ok = ParseSize(timed.value, w, h);
      if (ok && option == "--save") ok = timed.value.find('<') != std::string::npos;
      auto& list = option == "--key"     ? options.keys
                   : option == "--reset" ? options.resets
                   : option == "--shot"  ? options.shots
                                         : options.saves;
      list.push_back(timed);
    } else if (option == "--frame-ms") {
      ok = Whole(value, options.frameMs) && options.frameMs >= 0 && options.frameMs <= 1000;
    } else if (option == "--load") {
      options.extensions.push_back(value);
    } else if (option == "--expect") {
      options.expected.push_back(value);
    } else if (option == "--no-plugin") {
      options.noPlugin = true;
    } else if (option == "--times") {
      options.times = true;
    } else if (option == "--loader") {
      options.loader = true;
    } else if (option == "--quads") {
      options.quads = true;
    } else {
      error = option + ": unknown option";
      return false;
    }
    if (!ok) {
      error = option + " " + value + ": not a valid value";
      return false;
    }
  }
  // Done after the loop so that --frames counts wherever it stands on the command line. Otherwise
  // a script of 120 rows runs 120 frames.
  if (!options.script.empty() && !options.framesGiven)
    options.frames = static_cast<int>(options.script.size());
  return true;
}

}  // namespace winhost
