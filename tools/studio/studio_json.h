// The little JSON the studio's answers need: strings, arrays of strings and
// objects written member by member.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// `text` as a JSON string, quotes included; bytes that are no valid UTF-8
// become U+FFFD, so that the page can always parse the answer.
std::string JsonString(std::string_view text);
std::string JsonArray(const std::vector<std::string>& items);
