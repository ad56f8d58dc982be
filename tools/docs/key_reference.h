// The guide's reference of every section and key, generated as Markdown
// from the key tables that the plug-in reads with and the checker checks
// with, so that it cannot drift from what the plug-in does.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "key_descriptions.h"

// The reference: settings, keys of every section, then one table per kind
// of section naming the sections of that kind.
std::string KeyReference();

// Every key without a description, every description of a key or record
// that does not exist, and every kind of section without a title: one line
// each, empty when the words and the tables agree.
std::vector<std::string> DescriptionProblems(std::span<const KeyDescription> keys,
                                             std::span<const RecordDescription> records);
std::vector<std::string> DescriptionProblems();
