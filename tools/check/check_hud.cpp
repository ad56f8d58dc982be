#include "check_hud.h"

#include <type_traits>

#include "config/config_keys.h"
#include "config/game_files.h"
#include "system.h"

namespace {

struct Context {
  const LineIndex& index;
  const std::string& file;
  const GameFolder& game;
  Report& report;
};

// The plug-in hands texture names to the loader, which takes relative ones
// from the current folder; a game is started from its own folder.
void CheckTexture(const std::string& path, int line, const Context& context) {
  std::string openable = context.game.Openable(path);
  if (!CanOpenForReading(openable)) {
    context.report.Error(context.file, line,
                         "texture file not found: " + context.game.Display(path));
    return;
  }
  D3DXIMAGE_INFO info{};
  if (FAILED(D3DXGetImageInfoFromFileA(openable.c_str(), &info)))
    context.report.Error(context.file, line,
                         "texture cannot be decoded: " + context.game.Display(path));
}

template <class Owner>
const std::string& TextureName(const KeySpec<Owner>& entry,
                               const std::type_identity_t<Owner>& record) {
  return record.*std::get<std::string Owner::*>(entry.field);
}

// A mode outside the values an element knows: what it does then.
void CheckMode(const char* section, const char* key, int32_t value, int32_t highest,
               const char* effect, int line, const Context& context) {
  if (value >= 0 && value <= highest) return;
  std::string known = highest == 1 ? "0 or 1" : "0, 1 or 2";
  context.report.Warning(context.file, line,
                         std::string(key) + " " + std::to_string(value) + " in [" + section +
                             "] is not " + known + "; " + effect);
}

template <class Record>
void CheckRecord(const char* section, const Record& record, const Context& context) {
  if (!record.Enabled) return;
  int header = context.index.Header(section);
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

  if constexpr (std::is_same_v<Record, HUD_GaugeConfig> ||
                std::is_same_v<Record, HUD_LiniarConfig>) {
    if (record.Value == 0)
      context.report.Error(
          context.file, lineOf("Value"),
          (context.index.Key(section, "Value") ? "Value is 0 in " + name : name + " has no Value") +
              "; the element divides by it");
  }
  if constexpr (std::is_same_v<Record, HUD_LiniarConfig>)
    CheckMode(section, "Direction", record.Direction, 2, "the bar fills from the left",
              lineOf("Direction"), context);
  if constexpr (std::is_same_v<Record, HUD_DigitalConfig>) {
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

  ForEachKey<Record>([&](const auto& entry) {
    if (entry.encoding != KeyEncoding::kTexture) return;
    const std::string& texture = TextureName(entry, record);
    if (!texture.empty()) CheckTexture(texture, lineOf(entry.name), context);
  });
}

}  // namespace

void CheckHudRecords(const HUD_Config& config, const LineIndex& index, const std::string& file,
                     const GameFolder& game, Report& report) {
  Context context{index, file, game, report};
  ForEachSection(config, [&](const char* section, const auto& record) {
    CheckRecord(section, record, context);
  });
}
