/*
 * Turns the argument list into a PreviewOptions and refuses bad input with one line of explanation
 * before anything is drawn. Small parsers check single values and leave their result alone or
 * unusable on failure; ParseOptions walks the arguments with them, then checks the combinations
 * once all are known, so the order of options does not matter. Telemetry names come from the
 * shared slot table, both for checking --set and for the usage text.
 */
#include "preview_options.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "config/load_config.h"
#include "contact_sheet.h"
#include "scripted_game.h"
#include "telemetry_slots.h"

namespace {

// The names of the telemetry, wrapped as the rest of the usage is.
std::string NamesLines() {
  constexpr size_t kWidth = 80;
  const std::string indent(10, ' ');
  std::string text = "names:    ", line;
  for (const TelemetrySlot& slot : kTelemetrySlots) {
    // Counts the indent, the line, a space and the next name: with 64 characters in the line a
    // 5-letter name makes 80 and fits, a 6-letter one wraps. The empty test lets an overlong name
    // stand alone instead of leaving a blank line. "names:" is padded to the same 10 columns as
    // the indent.
    if (!line.empty() && indent.size() + line.size() + 1 + std::strlen(slot.name) > kWidth) {
      text += line + "\n" + indent;
      line.clear();
    }
    line += (line.empty() ? "" : " ") + std::string(slot.name);
  }
  return text + line + "\n";
}

}  // namespace

// The header's extern declaration gives this const external linkage. It is built at start-up,
// since NamesLines has to run, so initialisers of globals in other files must not read it.
const std::string kPreviewUsage =
    "usage: dashwright-preview [--size WxH] [--set NAME=VALUE]... [--game DIR]\n"
    "                          [--frames N] [--dt MS] [--script FILE.csv | --sweep]\n"
    "                          [--sheet COLSxROWS] [--outline] [--crop auto] [--watch]\n"
    "                          [--out FILE.png]\n"
    "--game:   the game folder to take scripts\\Dashwright.ini from; a sample HUD\n"
    "          when left out\n"
    "--frames: frames drawn one after another through the plug-in's frame driver;\n"
    "          without --sheet the last one is written\n"
    "--dt:     milliseconds between frames on the virtual clock (16.667)\n"
    "--script: telemetry per frame: a header row of names, then one row of\n"
    "          comma-separated values per frame; --set holds for the names it\n"
    "          lacks; past its last row that row holds; a dt column gives each\n"
    "          frame's milliseconds in place of --dt\n"
    "--sweep:  engine speed from 0 to 10 % past the redline (7500 unless set) or to\n"
    "          the end of the tachometer's scale if further, speed and gear following\n"
    "--sheet:  the frames side by side in one picture, each labelled; more frames\n"
    "          than tiles are sampled evenly, first and last included\n"
    "--outline: each element's box and section name over the picture\n"
    "--crop:   auto: the picture, or each tile, cut to the HUD's bounds and a margin\n"
    "--watch:  draw again whenever a file of the HUD, the settings or the script\n"
    "          changes, until interrupted; needs --game\n"
    "frames:   --frames, else the script's rows, else the sheet's tiles, else 1\n"
    "redline:  7500 unless set\n" +
    NamesLines();

namespace {

// A whole number of decimal digits only, no sign or spaces.
bool ParseCount(const std::string& text, uint64_t limit, unsigned& out) {
  // Ten digits stay below 10^10, so the sum cannot overflow 64 bits. Leading zeros count towards
  // the ten.
  if (text.empty() || text.size() > 10) return false;
  uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  // Zero is refused, which lets 0 in PreviewOptions mean "not given". `limit` must fit an unsigned
  // for the cast to hold.
  if (v == 0 || v > limit) return false;
  out = static_cast<unsigned>(v);
  return true;
}

bool ParsePair(const std::string& text, uint64_t limit, unsigned& first, unsigned& second) {
  // Split at the first 'x'; a second one, as in "2x3x4", fails as a non-digit. `first` may already
  // be written when `second` fails, so the pair counts only on true.
  const size_t x = text.find('x');
  return x != std::string::npos && ParseCount(text.substr(0, x), limit, first) &&
         ParseCount(text.substr(x + 1), limit, second);
}

bool CheckSet(const std::string& text, std::pair<std::string, std::string>& set,
              std::string& error) {
  const size_t eq = text.find('=');
  if (eq == std::string::npos) {
    error = "--set: '" + text + "' is not NAME=VALUE";
    return false;
  }
  // Only the first '=' splits, so a value may contain more of them.
  set = {text.substr(0, eq), text.substr(eq + 1)};
  if (!IsTelemetryName(set.first)) {
    error = "--set: unknown name '" + set.first + "'";
    return false;
  }
  // The value is tried on a throwaway game, so a bad one is reported now and by the same rules
  // that apply when it is set for real.
  ScriptedGame scratch;
  if (!scratch.Set(set.first, set.second)) {
    error = "--set: '" + set.second + "' is not a value for " + set.first;
    return false;
  }
  // Comes after Set because it is a further rule for car names alone; other names pass it.
  if (!IsCarNameValue(set.first, set.second)) {
    error = "--set: '" + set.second + "' is not a folder name below CARS";
    return false;
  }
  return true;
}

// Rounds up to whole units of 2^20 pixels. One pixel over the limit of 256 then reads as 257, and
// the message does not claim that 256 is more than 256.
std::string Mpixels(uint64_t pixels) { return std::to_string((pixels + (1 << 20) - 1) >> 20); }

}  // namespace

bool ParseFrameMs(const std::string& text, double& ms) {
  // Without this, strtod would read empty text as 0 and stop at its end, which looks like success.
  if (text.empty()) return false;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // Stopping short of the end means trailing text, as in "16.667ms", or no number at all. strtod
  // also accepts "inf" and "nan", which isfinite turns away.
  if (*end != '\0' || !std::isfinite(v) || v < 0 || v > kMaxFrameMs) return false;
  ms = v;
  return true;
}

bool IsTelemetryName(const std::string& name) { return FindTelemetryName(name) != nullptr; }

bool IsCarNameValue(const std::string& name, const std::string& value) {
  return name != "car" || value.empty() || IsSafeCarName(value);
}

bool ParseOptions(const std::vector<std::string>& args, PreviewOptions& options,
                  std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help") {
      // Parsing goes on after --help, so a later mistake still makes the call fail.
      options.help = true;
      continue;
    }
    // Switches take no value and must be handled before the code below claims the next argument.
    if (arg == "--sweep" || arg == "--outline" || arg == "--watch") {
      (arg == "--sweep"     ? options.sweep
       : arg == "--outline" ? options.outline
                            : options.watch) = true;
      continue;
    }
    // Tested before the missing value, so a misspelt last option is reported as unknown. A new
    // option with a value needs an entry here as well as a branch below.
    if (arg != "--size" && arg != "--game" && arg != "--out" && arg != "--set" &&
        arg != "--frames" && arg != "--dt" && arg != "--script" && arg != "--sheet" &&
        arg != "--crop") {
      error = "unknown option '" + arg + "'";
      return false;
    }
    if (i + 1 >= args.size()) {
      error = arg + " needs a value";
      return false;
    }
    // The next argument is taken whatever it looks like: "--out --sweep" names a file "--sweep". A
    // repeated option overwrites the earlier value, except --set, which adds to the list.
    const std::string& value = args[++i];
    if (arg == "--size") {
      if (!ParsePair(value, 8192, options.width, options.height)) {
        error = "--size: '" + value + "' is not WIDTHxHEIGHT from 1x1 to 8192x8192";
        return false;
      }
    } else if (arg == "--game") {
      options.gameFolder = value;
    } else if (arg == "--out") {
      options.out = value;
    } else if (arg == "--set") {
      std::pair<std::string, std::string> set;
      if (!CheckSet(value, set, error)) return false;
      options.sets.push_back(set);
    } else if (arg == "--frames") {
      unsigned frames = 0;
      if (!ParseCount(value, kMaxFrames, frames)) {
        error = "--frames: '" + value + "' is not a frame count from 1 to " +
                std::to_string(kMaxFrames);
        return false;
      }
      options.frames = static_cast<int>(frames);
    } else if (arg == "--dt") {
      if (!ParseFrameMs(value, options.frameMs)) {
        error = "--dt: '" + value + "' is not a time in milliseconds from 0 to 3600000";
        return false;
      }
    } else if (arg == "--script") {
      options.scriptPath = value;
    } else if (arg == "--sheet") {
      if (!ParsePair(value, kMaxFrames, options.sheetColumns, options.sheetRows)) {
        error = "--sheet: '" + value + "' is not COLUMNSxROWS";
        return false;
      }
    } else if (arg == "--crop") {
      if (value != "auto") {
        error = "--crop: '" + value + "' is not auto";
        return false;
      }
      options.crop = true;
    }
  }
  // Checked after the loop, since --game may follow --watch.
  if (options.watch && options.gameFolder.empty()) {
    error = "--watch needs --game: the sample HUD does not change";
    return false;
  }
  if (options.sweep && !options.scriptPath.empty()) {
    error = "--sweep and --script cannot be used together";
    return false;
  }
  // ParsePair admits no zero, so nonzero columns mean that --sheet was given.
  if (options.sheetColumns != 0) {
    // Both numbers may be 100000, and their product of 10^10 does not fit 32 bits.
    if (uint64_t{options.sheetColumns} * options.sheetRows > kMaxFrames) {
      error = "--sheet: " + std::to_string(options.sheetColumns) + "x" +
              std::to_string(options.sheetRows) + " tiles are more than " +
              std::to_string(kMaxFrames) + " frames";
      return false;
    }
    // Uses the full --size even with --crop. At 1280x720 a 16x16 sheet passes with 250 Mpixels,
    // while 17x16 comes to 265 and is refused.
    const uint64_t pixels = ContactSheet::PixelCount(options.sheetColumns, options.sheetRows,
                                                     options.width, options.height);
    if (pixels > kMaxPicturePixels) {
      error = "--sheet: " + std::to_string(options.sheetColumns) + "x" +
              std::to_string(options.sheetRows) + " tiles of " + std::to_string(options.width) +
              "x" + std::to_string(options.height) + " would take " + Mpixels(pixels) +
              " Mpixels, more than the " + Mpixels(kMaxPicturePixels) + " a picture may have";
      return false;
    }
  }
  return true;
}
