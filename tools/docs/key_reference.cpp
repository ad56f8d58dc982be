#include "key_reference.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <utility>

#include "config/config_keys.h"
#include "config/hud_config.h"

const char* TypeName(KeyEncoding encoding) {
  switch (encoding) {
    case KeyEncoding::kSwitch:
    case KeyEncoding::kSwitchDefaultOn:
      return "switch";
    case KeyEncoding::kSwitchExactlyOne:
      return "switch, only 1 is on";
    case KeyEncoding::kBlendMode:
      return "blend mode";
    case KeyEncoding::kColour:
      return "colour";
    case KeyEncoding::kInteger:
      return "integer";
    case KeyEncoding::kFloat:
      return "number";
    case KeyEncoding::kTexture:
      return "texture";
    case KeyEncoding::kText:
      return "text";
    case KeyEncoding::kAnchor:
      return "anchor";
  }
  return "";
}

namespace {

// The value a key has when it is missing, as the reader's encodings give it.
template <class Owner>
std::string DefaultOf(const KeySpec<Owner>& entry) {
  switch (entry.encoding) {
    case KeyEncoding::kSwitchDefaultOn:
      return "1 (on)";
    case KeyEncoding::kSwitch:
    case KeyEncoding::kSwitchExactlyOne:
      return "0 (off)";
    case KeyEncoding::kBlendMode:
      return "0 (normal)";
    case KeyEncoding::kColour:
      return "`0x00000000`";
    case KeyEncoding::kInteger:
      return "0";
    case KeyEncoding::kFloat: {
      char text[32];
      std::snprintf(text, sizeof text, "%g", entry.defaultValue);
      return text;
    }
    case KeyEncoding::kTexture:
      return "none";
    case KeyEncoding::kText:
      return "empty";
    case KeyEncoding::kAnchor:
      if constexpr (std::is_same_v<Owner, HUD_Config>)
        return std::string("`") + AnchorName(Anchor::BottomRight) + "`";
      else
        return "the settings' `Anchor`";
  }
  return "";
}

constexpr char kTableHead[] = "| Key | Type | Default | Effect |\n|---|---|---|---|\n";

class ReferenceWriter {
 public:
  ReferenceWriter(std::span<const KeyDescription> keys, std::span<const RecordDescription> records)
      : records_(records) {
    for (const KeyDescription& key : keys) {
      if (!keyWords_.emplace(std::pair<std::string, std::string>(key.record, key.key), key.text)
               .second)
        problems.push_back(std::string("key ") + key.key + " of '" + key.record +
                           "' is described twice");
    }
  }

  void Write() {
    WriteSettings();
    WriteElement();
    WriteKinds();
    for (const auto& [name, text] : keyWords_)
      if (!usedKeys_.count(name))
        problems.push_back("a description names key " + name.second + " of '" + name.first +
                           "', which no table of the plug-in has");
    for (const RecordDescription& record : records_)
      if (!usedRecords_.count(record.record))
        problems.push_back(std::string("a description names the kind of section '") +
                           record.record + "', which the HUD description file does not have");
  }

  std::string out;
  std::vector<std::string> problems;

 private:
  const char* Words(const char* record, const char* key) {
    std::pair<std::string, std::string> name(record, key);
    auto found = keyWords_.find(name);
    if (found == keyWords_.end()) {
      problems.push_back(std::string("key ") + key + " of '" + record + "' has no description");
      return "";
    }
    usedKeys_.insert(name);
    return found->second;
  }

  // Starts the part of one record: its title and words. A kind without
  // them is still listed, so that its keys' words are checked too.
  void Heading(const char* record, const std::string& sections) {
    const RecordDescription* found = nullptr;
    for (const RecordDescription& description : records_)
      if (std::string_view(description.record) == record) found = &description;
    if (found) {
      usedRecords_.insert(record);
      out += std::string("### ") + found->title + "\n\n" + found->text + "\n\n";
    } else {
      problems.push_back(std::string("the kind of section '") + record + "' has no title");
      out += std::string("### ") + record + "\n\n";
    }
    if (!sections.empty()) out += sections + "\n\n";
  }

  template <class Owner>
  void Row(const KeySpec<Owner>& entry) {
    out += std::string("| `") + entry.name + "` | " + TypeName(entry.encoding) + " | " +
           DefaultOf(entry) + " | " + Words(kRecordName<Owner>, entry.name) + " |\n";
  }

  void WriteSettings() {
    Heading(kRecordName<HUD_Config>, "");
    out += kTableHead;
    std::string section;
    for (const SettingSpec& setting : SettingKeys()) {
      if (setting.section != section) {
        section = setting.section;
        out += "| **[" + section + "]** | | | |\n";
      }
      Row(setting.key);
    }
    out += "\n";
  }

  void WriteElement() {
    Heading(kRecordName<HUD_ElementConfig>, "");
    out += kTableHead;
    for (const KeySpec<HUD_ElementConfig>& entry : OwnKeys<HUD_ElementConfig>()) Row(entry);
    out += "\n";
  }

  // One part per kind of record, naming every section read into it.
  void WriteKinds() {
    struct Kind {
      std::vector<std::string> sections;
      std::function<void()> rows;
    };
    std::map<std::string, Kind> kinds;
    std::vector<std::string> order;
    HUD_Config layout;
    ForEachSection(layout, [&](const char* section, auto& record) {
      using Record = std::remove_cvref_t<decltype(record)>;
      auto [kind, isNew] = kinds.try_emplace(kRecordName<Record>);
      if (isNew) order.push_back(kind->first);
      kind->second.sections.push_back(section);
      kind->second.rows = [this] {
        ForEachKey<Record>([this](const auto& entry) { this->KindRow(entry); });
      };
    });
    // The kinds in the order of their words, then any kind without words.
    std::vector<std::string> sorted;
    for (const RecordDescription& description : records_)
      if (kinds.count(description.record)) sorted.push_back(description.record);
    for (const std::string& name : order)
      if (std::find(sorted.begin(), sorted.end(), name) == sorted.end()) sorted.push_back(name);
    for (const std::string& name : sorted) {
      const Kind& kind = kinds.at(name);
      std::string sections = kind.sections.size() == 1 ? "Section " : "Sections ";
      for (size_t i = 0; i < kind.sections.size(); ++i)
        sections += std::string(i ? ", " : "") + "`[" + kind.sections[i] + "]`";
      sections += kind.sections.size() == 1 ? " reads" : " read";
      sections += " these keys besides those of every section:";
      Heading(name.c_str(), sections);
      out += kTableHead;
      kind.rows();
      out += "\n";
    }
  }

  template <class Owner>
  void KindRow(const KeySpec<Owner>& entry) {
    if constexpr (!std::is_same_v<Owner, HUD_ElementConfig>) Row(entry);
  }

  std::span<const RecordDescription> records_;
  std::map<std::pair<std::string, std::string>, const char*> keyWords_;
  std::set<std::pair<std::string, std::string>> usedKeys_;
  std::set<std::string> usedRecords_;
};

}  // namespace

std::string KeyReference() {
  ReferenceWriter writer(KeyDescriptions(), RecordDescriptions());
  writer.Write();
  return "<!-- Generated by make docs from the plug-in's key tables; the words are in "
         "tools/docs/key_descriptions.cpp. -->\n\n" +
         writer.out;
}

std::vector<std::string> DescriptionProblems(std::span<const KeyDescription> keys,
                                             std::span<const RecordDescription> records) {
  ReferenceWriter writer(keys, records);
  writer.Write();
  return writer.problems;
}

std::vector<std::string> DescriptionProblems() {
  return DescriptionProblems(KeyDescriptions(), RecordDescriptions());
}

const char* KeyWords(const char* record, const char* key) {
  for (const KeyDescription& description : KeyDescriptions())
    if (std::string_view(description.record) == record && std::string_view(description.key) == key)
      return description.text;
  return "";
}
