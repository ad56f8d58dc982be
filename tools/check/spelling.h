// Near-miss spellings of the names a HUD author types: keys, sections and
// anchor values.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The number of single-letter insertions, deletions, substitutions and swaps
// of neighbours that turn one name into the other, ignoring case.
int EditDistance(std::string_view a, std::string_view b);

// The candidate closest to `typed`, when it is close enough to be what the
// author meant: a slip of one letter in a short name, up to three in a long
// one. Of equally close candidates the first wins. Empty when none is.
std::string ClosestName(std::string_view typed, const std::vector<std::string>& candidates);

// Every candidate as close to `typed` as the closest one, when that is close
// enough by the same measure, in the candidates' order.
std::vector<std::string> ClosestNames(std::string_view typed,
                                      const std::vector<std::string>& candidates);
