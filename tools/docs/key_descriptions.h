// What every key does, in words for HUD authors, and what each kind of
// section is for. The key reference is generated from the key tables the
// plug-in reads with; only the words live here.
#pragma once

#include <span>

// `record` names the record that reads the key (see key_reference.cpp):
// "settings", "element" (keys of every section), "static", "gauge", "bar",
// "digit", "digital", "units" or "shift icon".
struct KeyDescription {
  const char* record;
  const char* key;
  const char* text;
};

struct RecordDescription {
  const char* record;
  const char* title;
  const char* text;
};

std::span<const KeyDescription> KeyDescriptions();
// In the order the reference presents them.
std::span<const RecordDescription> RecordDescriptions();
