/*
 * Examines the enabled sections of a loaded HUD_Config for values that would make an element
 * vanish, misbehave or fail to load. CheckHudRecords runs CheckRecord on each section, sharing the
 * index, the report and a list of texture failures through one Context. Most findings go to the
 * report at once, but texture failures are collected until every section has been seen.
 * ReportTextureFailures then uses BuildOrder to find the failure that ends the build and the
 * sections lost with it. The return value tells the caller whether that list stayed empty.
 */
#include "check_hud.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <type_traits>
#include <vector>

#include "config/config_keys.h"
#include "config/game_files.h"
#include "hud/hud.h"
#include "spelling.h"
#include "system.h"
#include "value_effects.h"

namespace {

// A texture that will not load: the message is held back until it is known
// whether the build of the HUD ends there.
struct TextureFailure {
  std::string section;
  int line;
  std::string message;
  std::string suggestion;  // "did you mean 'digits.png'?", or empty
};

// Made for one CheckHudRecords call and holding only references, so it must not outlive that call.
// Functions taking it as const can still add to report and failures, because const does not reach
// through a reference member.
struct Context {
  const LineIndex& index;
  const std::string& file;
  const GameFolder& game;
  Report& report;
  std::vector<TextureFailure>& failures;
};

// "did you mean 'digits.png'?" when files of the missing one's folder are
// near its name; nothing when none is, or the folder cannot be listed.
std::string NearFileNames(const std::string& missing) {
  const std::filesystem::path path(missing);
  std::vector<std::string> names;
  std::error_code error;
  // A folder that cannot be opened gives an error and no entries. The error of is_regular_file is
  // overwritten by increment before the loop tests it, so one odd entry is passed over, while a
  // failure to advance ends the listing.
  for (std::filesystem::directory_iterator it(path.parent_path(), error), end; !error && it != end;
       it.increment(error))
    if (it->is_regular_file(error)) names.push_back(it->path().filename().string());
  // Directory order is unspecified; sorting makes the suggestions the same on each run.
  std::sort(names.begin(), names.end());
  std::vector<std::string> quoted;
  for (const std::string& name : ClosestNames(path.filename().string(), names))
    quoted.push_back("'" + name + "'");
  return quoted.empty() ? "" : "did you mean " + JoinedOr(quoted) + "?";
}

// The plug-in hands texture names to the loader, which takes relative ones
// from the current folder; a game is started from its own folder.
void CheckTexture(const char* section, const std::string& path, int line, const Context& context) {
  std::string openable = context.game.Openable(path);
  // A missing file and an undecodable one are told apart by trying a plain open first. Only the
  // missing one gets name suggestions, as the other was evidently named correctly.
  if (!CanOpenForReading(openable)) {
    context.failures.push_back({section, line,
                                "texture file not found: " + context.game.Display(path),
                                NearFileNames(context.game.HostFile(path))});
    return;
  }
  // Asks only for the image's description, which needs no Direct3D device, so the check can run
  // without a window.
  D3DXIMAGE_INFO info{};
  if (FAILED(D3DXGetImageInfoFromFileA(openable.c_str(), &info)))
    context.failures.push_back(
        {section, line, "texture cannot be decoded: " + context.game.Display(path), ""});
}

// type_identity_t keeps record out of template deduction: Owner comes from entry alone, and a
// record of a derived type converts to it. The entry's field must hold a string member, or
// std::get throws; CheckRecord makes sure by passing only kTexture entries.
template <class Owner>
const std::string& TextureName(const KeySpec<Owner>& entry,
                               const std::type_identity_t<Owner>& record) {
  return record.*std::get<std::string Owner::*>(entry.field);
}

// A mode outside the values an element knows: what it does then.
void CheckMode(const char* section, const char* key, int32_t value, int32_t highest,
               const char* effect, int line, const Context& context) {
  // Both ends are inclusive: with highest 2, the values 0 to 2 pass and -1 and 3 are reported. The
  // wording below knows only two ranges, so a highest other than 1 or 2 would need a new text.
  if (value >= 0 && value <= highest) return;
  std::string known = highest == 1 ? "0 or 1" : "0, 1 or 2";
  context.report.Warning(context.file, line,
                         std::string(key) + " " + std::to_string(value) + " in [" + section +
                             "] is not " + known + "; " + effect);
}

// One textured part of an element and the colour it is drawn with. A
// colour of 0 draws nothing; one without alpha draws nothing unless the
// alternative blend darkens the screen with its colour.
struct Part {
  const char* textureKey;
  // Refers into the record the part was made from, so a Part must not outlive that record.
  const std::string& texture;
  const char* colourKey;
  D3DCOLOR colour;
  bool blendMode;
  const char* what;
  bool optional = false;  // a colour of 0 switches the part off on purpose

  bool Drawn() const { return !texture.empty(); }
  // For example, 0x00FF0000 has alpha 0 and is visible only with blendMode set, while 0x80FF0000
  // is visible either way. A plain 0 is not visible in either case.
  bool Visible() const { return colour != 0 && (colour >> 24 != 0 || blendMode); }
};

// The branch is chosen at compile time from the record's type. Digit records are matched by their
// base class, so types derived from it share one branch. A type not named here falls to the last
// branch and compiles only if it has the dial's fields.
template <class Record>
std::vector<Part> PartsOf(const Record& r) {
  if constexpr (std::is_same_v<Record, HUD_StaticConfig>) {
    return {{"Texture", r.Texture, "Color", r.Color, r.TextureBlendMode, "the picture"}};
  } else if constexpr (std::is_same_v<Record, HUD_UnitsConfig>) {
    return {
        {"UnitsTexture", r.UnitsTexture, "Color", r.Color, r.UnitsTextureBlendMode, "the units"}};
  } else if constexpr (std::is_same_v<Record, HUD_ShiftIconConfig>) {
    // The pulse replaces the alpha: a colour of 0 pulses black.
    if (r.BlinkMode == 2) return {};
    return {{"IconTexture", r.IconTexture, "Color", r.Color, r.IconTextureBlendMode, "the icon"}};
  } else if constexpr (std::is_base_of_v<HUD_DigitConfig, Record>) {
    return {{"DigitsTexture", r.DigitsTexture, "Color", r.Color, r.DigitsTextureBlendMode,
             "the digits"},
            {"DigitsTexture", r.DigitsTexture, "BackgroundColor", r.BackgroundColor,
             r.DigitsTextureBlendMode, "the digits' background", true}};
  } else if constexpr (std::is_same_v<Record, HUD_LiniarConfig>) {
    return {{"FilledTexture", r.FilledTexture, "FilledColor", r.FilledColor,
             r.FilledTextureBlendMode, "the filled bar"},
            {"BackgroundTexture", r.BackgroundTexture, "BackgroundColor", r.BackgroundColor,
             r.BackgroundTextureBlendMode, "the bar's background"}};
  } else {
    return {{"BackgroundTexture", r.BackgroundTexture, "BackgroundColor", r.BackgroundColor,
             r.BackgroundTextureBlendMode, "the dial's background"},
            {"NumbersTexture", r.NumbersTexture, "NumbersColor", r.NumbersColor,
             r.NumbersTextureBlendMode, "the numbers"},
            {"ArrowTexture", r.ArrowTexture, "ArrowColor", r.ArrowColor, r.ArrowTextureBlendMode,
             "the needle"},
            {"ArrowMaskedTexture", r.ArrowMaskedTexture, "ArrowMaskedColor", r.ArrowMaskedColor,
             r.ArrowMaskedTextureBlendMode, "the masked needle arc"},
            {"NumbersMaskedTexture", r.NumbersMaskedTexture, "NumbersMaskedColor",
             r.NumbersMaskedColor, r.NumbersMaskedTextureBlendMode, "the masked numbers arc"}};
  }
}

// Looks only at parts that have a texture. If none of them is visible, one warning covers the
// whole section; otherwise each invisible part gets its own, unless it is optional.
template <class Record>
void CheckColours(const char* section, const Record& record, const Context& context) {
  std::vector<Part> drawn;
  for (const Part& part : PartsOf(record))
    if (part.Drawn()) drawn.push_back(part);
  // Separates a key that was left out from one written as 0, although both give the colour 0, so
  // that the author knows whether to add a line or change one.
  auto why = [&](const Part& part) {
    if (!context.index.Key(section, part.colourKey))
      return std::string(part.colourKey) + " is missing, so 0";
    if (part.colour == 0) return std::string(part.colourKey) + " is 0";
    return std::string(part.colourKey) + " " + ColourText(part.colour) + " has no alpha";
  };
  int header = context.index.Header(section);
  // The test for empty is needed because none_of is true for an empty list: a section without
  // textures would otherwise be reported with no reasons.
  if (!drawn.empty() &&
      std::none_of(drawn.begin(), drawn.end(), [](const Part& part) { return part.Visible(); })) {
    std::vector<std::string> reasons;
    for (const Part& part : drawn)
      if (!part.optional) reasons.push_back(why(part));
    context.report.Warning(
        context.file, header,
        std::string("[") + section + "] is enabled but draws nothing: " + JoinedAnd(reasons));
    // Stops here so that the same parts are not reported again one by one.
    return;
  }
  for (const Part& part : drawn) {
    if (part.optional || part.Visible()) continue;
    // Prefers the colour's own line. If the key is missing, the texture's line shows which part is
    // meant, and the header is the last resort.
    int line = context.index.Key(section, part.colourKey);
    if (!line) line = context.index.Key(section, part.textureKey);
    context.report.Warning(context.file, line ? line : header,
                           why(part) + "; [" + section + "] does not draw " + part.what);
  }
}

// A mask side the plug-in will not make leaves the arc's texture unmasked.
void CheckMaskSide(const char* section, const char* key, float side, const std::string& texture,
                   const Context& context) {
  // Without a texture the arc is not drawn, so its side does not matter.
  if (texture.empty() || IsUsableMaskSide(side)) return;
  int line = context.index.Key(section, key);
  // NaN has to be tested first: it fails every comparison and would be called below 1. A rejected
  // side of 1 or more can then only be too large, and 0.5 is reported as below 1.
  std::string limit = std::isnan(side) ? " is not a number"
                      : side >= 1      ? " is above " + std::to_string(LargestMaskSide())
                                       : " is below 1";
  context.report.Error(
      context.file, line ? line : context.index.Header(section),
      std::string(key) + " " + FloatText(side) + limit + ValueEffect(section, key, side));
}

template <class Record>
void CheckRecord(const char* section, const Record& record, const Context& context) {
  // Disabled sections are left out entirely, so their missing textures never count as failures and
  // cannot make CheckHudRecords return false.
  if (!record.Enabled) return;
  int header = context.index.Header(section);
  // Falls back to the section's header for a key that is not in the file, since a missing key has
  // no line to point to.
  auto lineOf = [&](const char* key) {
    int line = context.index.Key(section, key);
    return line ? line : header;
  };
  std::string name = std::string("[") + section + "]";

  if (record.Size == 0)
    context.report.Warning(context.file, lineOf("Size"),
                           name + " is enabled but its Size is " +
                               (context.index.Key(section, "Size") ? "0" : "missing") +
                               "; the element is drawn 0 units large");

  // Only these two record types are tested for a divisor; if constexpr keeps the access to Value
  // from being compiled for the others.
  if constexpr (std::is_same_v<Record, HUD_GaugeConfig> ||
                std::is_same_v<Record, HUD_LiniarConfig>) {
    if (record.Value == 0)
      context.report.Error(
          context.file, lineOf("Value"),
          (context.index.Key(section, "Value") ? "Value is 0 in " + name : name + " has no Value") +
              "; the element divides by it");
  }
  if constexpr (std::is_same_v<Record, HUD_GaugeConfig>) {
    CheckMaskSide(section, "ArrowMaskedSize", record.ArrowMaskedSize, record.ArrowMaskedTexture,
                  context);
    CheckMaskSide(section, "NumbersMaskedSize", record.NumbersMaskedSize,
                  record.NumbersMaskedTexture, context);
  }
  if constexpr (std::is_same_v<Record, HUD_LiniarConfig>)
    CheckMode(section, "Direction", record.Direction, 2, "the bar fills from the left",
              lineOf("Direction"), context);
  if constexpr (std::is_same_v<Record, HUD_DigitalConfig>) {
    // The view makes this a comparison of characters; comparing the const char* itself would
    // compare addresses. The tachometer accepts modes 0 and 1, so a 2 is reported there but passes
    // in the other digital sections.
    if (std::string_view(section) == "TACHOMETER_DIGITAL")
      CheckMode(section, "DigitsMode", record.DigitsMode, 1, "it shows four digits as 0 does",
                lineOf("DigitsMode"), context);
    else
      CheckMode(section, "DigitsMode", record.DigitsMode, 2, "every digit stands at PositionX",
                lineOf("DigitsMode"), context);
  }
  if constexpr (std::is_same_v<Record, HUD_ShiftIconConfig>)
    CheckMode(section, "BlinkMode", record.BlinkMode, 2, "the icon is never drawn",
              lineOf("BlinkMode"), context);
  CheckColours(section, record, context);

  // Walks the key table of the record's type, so a texture key added to the table is checked
  // without a change here. An empty name means that no texture was asked for.
  ForEachKey<Record>([&](const auto& entry) {
    if (entry.encoding != KeyEncoding::kTexture) return;
    const std::string& texture = TextureName(entry, record);
    if (!texture.empty()) CheckTexture(section, texture, lineOf(entry.name), context);
  });
}

// The plug-in stops making elements at the first texture that fails to
// load, in the sequence it makes them: that section and every enabled one
// after it never appear.
void ReportTextureFailures(const HUD_Config& config, const std::vector<TextureFailure>& failures,
                           const Context& context) {
  // Points into failures, which must not change while this is in use. It is chosen by build order,
  // not by the order in which failures were found: if sections are built as A, B, C and failures
  // were found in C and then B, it is the one in B, and B and C are listed as not drawn if
  // enabled.
  const TextureFailure* first = nullptr;
  for (const char* section : BuildOrder())
    for (const TextureFailure& failure : failures)
      if (!first && failure.section == section) first = &failure;
  std::map<std::string, bool> enabled;
  ForEachSection(
      config, [&](const char* section, const auto& record) { enabled[section] = record.Enabled; });
  std::vector<std::string> unbuilt;
  bool reached = false;
  for (const char* section : BuildOrder()) {
    // Once true it stays true, so the failing section and those after it are collected.
    reached = reached || (first && first->section == section);
    if (reached && enabled[section]) unbuilt.push_back(std::string("[") + section + "]");
  }
  for (const TextureFailure& failure : failures) {
    std::string message = failure.message;
    if (!failure.suggestion.empty()) message += "; " + failure.suggestion;
    // Compares addresses, so a second failure in the same section is reported without repeating
    // the consequence. A suggestion ends with a question mark, so the text after it starts a new
    // sentence.
    if (&failure == first)
      message += (failure.suggestion.empty() ? "; the" : " The") +
                 std::string(" HUD is built no further: ") + JoinedAnd(unbuilt) +
                 (unbuilt.size() == 1 ? " is" : " are") + " not drawn";
    context.report.Error(context.file, failure.line, message);
  }
}

}  // namespace

std::span<const char* const> BuildOrder() {
  // Built on the first call and kept, so the returned span stays valid for later callers.
  static const std::vector<const char*> order = [] {
    std::vector<const char*> names;
    ForEachElement(hudConfig, [&](const auto& built, auto) {
      ForEachSection(hudConfig, [&](const char* section, const auto& record) {
        // The element walk supplies records and the section walk supplies names; a record is
        // matched to its name by address. Both walks must therefore run over the same hudConfig
        // object, as a copy would match nothing.
        if (static_cast<const void*>(&record) == &built) names.push_back(section);
      });
    });
    return names;
  }();
  return order;
}

bool CheckHudRecords(const HUD_Config& config, const LineIndex& index, const std::string& file,
                     const GameFolder& game, Report& report) {
  // Gathered over all sections first, because the failure that ends the build can be known only
  // once each section has been checked.
  std::vector<TextureFailure> failures;
  Context context{index, file, game, report, failures};
  ForEachSection(config, [&](const char* section, const auto& record) {
    CheckRecord(section, record, context);
  });
  ReportTextureFailures(config, failures, context);
  return failures.empty();
}
