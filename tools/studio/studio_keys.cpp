/*
 * Builds the rows of one section as JSON by joining, key by key, three sources: the text of the
 * file the section is read from, the record in the global hudConfig that holds the values in
 * force, and the key table's own description of the key. SectionKeysJson finds the section among
 * the settings first and then among the HUD's sections, and hands each key to one RowWriter, which
 * appends to a single string. A row therefore shows what the file says beside what is used, and
 * the two can differ while an edit waits for the next opening.
 */
#include "studio_keys.h"

#include <variant>

#include "config/config_keys.h"
#include "config/ini_edit.h"
#include "config/ini_numbers.h"
#include "config/number_text.h"
#include "key_reference.h"
#include "studio_json.h"
#include "value_effects.h"

namespace {

// The numbers' units and the ranges a field offers; the plug-in takes any
// number, so these only bound the field's arrows and slider.
struct NumberRange {
  const char* key;
  const char* unit;
  float min, max, step;
};
// Looked up by key name alone, whatever the section, so one entry serves every section with a key
// of that name. A key without an entry gets an empty unit and null for min, max and step.
constexpr NumberRange kRanges[] = {
    {"Size", "reference units", 0, 1080, 1},
    {"PositionX", "reference units", -3840, 3840, 0.5},
    {"PositionY", "reference units", -2160, 2160, 0.5},
    {"OffsetX", "reference units", -3840, 3840, 0.5},
    {"OffsetY", "reference units", -2160, 2160, 0.5},
    {"Distance", "reference units", -100, 100, 0.1},
    {"Scale", "times", 0.1, 10, 0.05},
    {"ArrowScale", "times the gauge", 0, 4, 0.01},
    {"ArrowCenterOffset", "of the needle's length", -1, 1, 0.01},
    {"ArrowMinAngle", "degrees", -360, 360, 1},
    {"ArrowMaxAngle", "degrees", -360, 360, 1},
    {"ArrowMaskedSize", "texels", 1, 1024, 1},
    {"NumbersMaskedSize", "texels", 1, 1024, 1},
    {"ArrowMaskedMinOffset", "degrees", -360, 360, 1},
    {"NumbersMaskedMaxOffset", "degrees", -360, 360, 1},
    {"ArrowMaskedMaxThreshold", "of the scale", 0, 1, 0.01},
    {"NumbersMaxThreshold", "of the scale", -1, 1, 0.01},
    {"Value", "of the value's unit (× 1000 r/min for engine speed)", 0, 1000, 0.5},
    {"ShakeAmount", "times", 0, 10, 0.05},
    {"BlinkMode", "", 0, 2, 1},
    {"DigitsMode", "", 0, 2, 1},
    {"Direction", "", 0, 3, 1},
    {"CustomCarHUDs", "", 0, 2, 1},
    {"HotReloadKey", "virtual-key code", 0, 255, 1},
    {"RecordKey", "virtual-key code", 0, 255, 1},
};

// The studio offers every kind of switch as one checkbox; the other kinds
// are named as the guide's reference names them.
const char* KindOf(KeyEncoding encoding) {
  switch (encoding) {
    case KeyEncoding::kSwitch:
    case KeyEncoding::kSwitchDefaultOn:
    case KeyEncoding::kSwitchExactlyOne:
    case KeyEncoding::kBlendMode:
      return "switch";
    default:
      return TypeName(encoding);
  }
}

// The value in force as the file would write it.
template <class Owner, class Record>
std::string InForce(const KeySpec<Owner>& entry, const Record& record) {
  // The field's type decides the text, and the encoding only settles what the type leaves open. An
  // entry bound to no field (std::monostate) gives an empty text.
  return std::visit(
      [&](const auto& field) -> std::string {
        using F = std::decay_t<decltype(field)>;
        if constexpr (std::is_same_v<F, std::monostate>) {
          return "";
        } else if constexpr (std::is_same_v<F, VectorPart<Owner>>) {
          // Two member pointers in turn: the first picks the vector in the record, the second the
          // component in that vector.
          return number_text::Shortest(record.*(field.vector).*(field.part));
        } else {
          const auto& value = record.*field;
          using V = std::decay_t<decltype(value)>;
          // A texture is held with the HUD's folder in front, which the file does not write, so
          // the prefix comes off: with hudFolder "a/b/", "a/b/dial.dds" shows as "dial.dds", and a
          // path outside that folder stays whole. What is left at the end is integral; a colour is
          // told from a plain number by its encoding alone, and the cast prints an unsigned
          // 0xFFFFFFFF as -1.
          if constexpr (std::is_same_v<V, bool>)
            return value ? "1" : "0";
          else if constexpr (std::is_same_v<V, float>)
            return number_text::Shortest(value);
          else if constexpr (std::is_same_v<V, Anchor>)
            return AnchorName(value);
          else if constexpr (std::is_same_v<V, std::string>)
            return entry.encoding == KeyEncoding::kTexture &&
                           value.compare(0, hudFolder.size(), hudFolder) == 0
                       ? value.substr(hudFolder.size())
                       : value;
          else if (entry.encoding == KeyEncoding::kColour)
            return ColourText(static_cast<D3DCOLOR>(value));
          else
            return std::to_string(static_cast<int32_t>(value));
        }
      },
      entry.field);
}

template <class Owner>
std::string DefaultText(const KeySpec<Owner>& entry) {
  switch (entry.encoding) {
    case KeyEncoding::kSwitchDefaultOn:
      return "1";
    case KeyEncoding::kColour:
      return ColourText(0);
    case KeyEncoding::kFloat:
      return number_text::Shortest(entry.defaultValue);
    case KeyEncoding::kTexture:
    case KeyEncoding::kText:
      return "";
    // For a HUD section this is the settings' anchor in force now, so the default shown changes
    // when the settings do.
    case KeyEncoding::kAnchor:
      // A section without one hangs from the settings' anchor.
      return AnchorName(std::is_same_v<Owner, HUD_Config> ? Anchor::BottomRight : hudConfig.Anchor);
    default:
      return "0";
  }
}

// True when the text is not what the reader takes whole: "0,85" is read
// as 0, "12px" as 12, "Bottomright" as BottomRight.
bool Misread(KeyEncoding encoding, const std::string& text) {
  // A number counts as read whole when the conversion stops at the end of the text: for "12px" it
  // stops at 2 of 4 characters, so the text is misread. An empty anchor is not misread, and
  // textures and plain text never are.
  switch (encoding) {
    case KeyEncoding::kFloat: {
      const IniFloat number = ParseIniFloat(text);
      return !number.converted || number.end != text.size();
    }
    case KeyEncoding::kAnchor: {
      Anchor anchor;
      return !text.empty() && !ParseAnchor(text, &anchor);
    }
    case KeyEncoding::kTexture:
    case KeyEncoding::kText:
      return false;
    // Switches and colours come here too, since they are read as integers; a number too large to
    // hold is misread even when every character is a digit.
    default: {
      const IniInteger number = IniReader::ConvertInteger(text);
      return !number.converted || number.overflow || number.end != text.size();
    }
  }
}

class RowWriter {
 public:
  RowWriter(const std::string& section, const SectionFile& file,
            const std::vector<Finding>& findings)
      : section_(section), file_(file), findings_(findings) {}

  template <class Owner, class Record>
  void Row(const KeySpec<Owner>& entry, const Record& record) {
    const int line = FindIniKey(file_.text, section_, entry.name).line;
    std::string written;
    IniReader::ForEachLine(file_.text, [&](const IniLine& l) {
      if (l.number == line) written = l.value;
    });
    // Each piece opens with its own comma because it is pasted in after "unit"; the nulls stay
    // unless the table below has the key.
    std::string unit, range = ",\"min\":null,\"max\":null,\"step\":null";
    for (const NumberRange& r : kRanges) {
      if (std::string_view(r.key) != entry.name) continue;
      unit = r.unit;
      range = ",\"min\":" + number_text::Shortest(r.min) +
              ",\"max\":" + number_text::Shortest(r.max) +
              ",\"step\":" + number_text::Shortest(r.step);
    }
    std::vector<std::string> said;
    for (const Finding& finding : findings_)
      if (line && finding.file == file_.path && finding.line == line)
        said.push_back(std::string(SeverityName(finding.severity)) + ": " + finding.message);
    if (out.size() > 1) out += ",";
    out += "{\"key\":" + JsonString(entry.name) +
           ",\"kind\":" + JsonString(KindOf(entry.encoding)) + ",\"unit\":" + JsonString(unit) +
           range + ",\"words\":" + JsonString(KeyWords(kRecordName<Owner>, entry.name)) +
           ",\"written\":" + (line ? JsonString(written) : "null") +
           ",\"line\":" + std::to_string(line) +
           ",\"inForce\":" + JsonString(InForce(entry, record)) +
           ",\"default\":" + JsonString(DefaultText(entry)) +
           ",\"misread\":" + (line && Misread(entry.encoding, written) ? "true" : "false") +
           ",\"findings\":" + JsonArray(said) + "}";
  }

  // Starts with the opening bracket, so a length above 1 means that a row is already there and a
  // comma is due. The closing bracket is added by SectionKeysJson.
  std::string out = "[";

 private:
  // References, not copies: the section, the file and the findings must outlive the writer.
  const std::string& section_;
  const SectionFile& file_;
  const std::vector<Finding>& findings_;
};

}  // namespace

bool IsSettingsSection(const std::string& section) {
  for (const SettingSpec& setting : SettingKeys())
    if (section == setting.section) return true;
  return false;
}

std::string SectionKeysJson(const std::string& section, const SectionFile& file,
                            const std::vector<Finding>& findings) {
  RowWriter writer(section, file, findings);
  for (const SettingSpec& setting : SettingKeys())
    if (section == setting.section) writer.Row(setting.key, hudConfig);
  // Each section has a record type of its own, and that type selects the key table to walk; the
  // reference and const are stripped from it first. A name that matches nothing adds no row, which
  // leaves "[]".
  ForEachSection(hudConfig, [&](const char* name, const auto& record) {
    using Record = std::remove_cvref_t<decltype(record)>;
    if (section != name) return;
    ForEachKey<Record>([&](const auto& entry) { writer.Row(entry, record); });
  });
  return writer.out + "]";
}
