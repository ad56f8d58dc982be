// The part of a document between two marker lines, which a generator owns
// while people write the rest.
#pragma once

#include <optional>
#include <string>
#include <string_view>

inline constexpr char kKeysBegin[] = "<!-- keys:begin -->\n";
inline constexpr char kKeysEnd[] = "<!-- keys:end -->";

// The text after `begin` and before `end`; nothing when either is missing
// or they stand in the wrong order.
std::optional<std::string> TextBetween(std::string_view document, std::string_view begin,
                                       std::string_view end);

// `document` with the text between the markers replaced by `content`;
// nothing when the markers are not there as TextBetween needs them.
std::optional<std::string> ReplaceBetween(std::string_view document, std::string_view begin,
                                          std::string_view end, std::string_view content);
