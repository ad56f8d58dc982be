/*
 * Finds the stretch between two markers by plain text search and returns it or a copy of the
 * document with it exchanged, both through the same lookup, so that they agree on its bounds.
 */
#include "marked_text.h"

namespace {

struct Span {
  size_t from, to;
};

std::optional<Span> Find(std::string_view document, std::string_view begin, std::string_view end) {
  size_t start = document.find(begin);
  if (start == std::string_view::npos) return std::nullopt;
  // The search for `end` starts behind `begin`, so an earlier `end` is ignored. In "aBxyEz" with
  // markers "B" and "E" the span is 2 to 4, "xy".
  start += begin.size();
  size_t stop = document.find(end, start);
  if (stop == std::string_view::npos) return std::nullopt;
  return Span{start, stop};
}

}  // namespace

std::optional<std::string> TextBetween(std::string_view document, std::string_view begin,
                                       std::string_view end) {
  std::optional<Span> span = Find(document, begin, end);
  if (!span) return std::nullopt;
  return std::string(document.substr(span->from, span->to - span->from));
}

std::optional<std::string> ReplaceBetween(std::string_view document, std::string_view begin,
                                          std::string_view end, std::string_view content) {
  std::optional<Span> span = Find(document, begin, end);
  if (!span) return std::nullopt;
  // Both markers survive, so the result can be updated again. `content` must bring its own last
  // newline if the end marker is to start a line.
  std::string result(document.substr(0, span->from));
  result += content;
  result += document.substr(span->to);
  return result;
}
