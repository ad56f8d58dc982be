#include "spelling.h"

#include <algorithm>
#include <cctype>

namespace {

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// The slips allowed in a name of `length` letters: one in four letters, at
// least one and at most three.
int AllowedSlips(size_t length) { return static_cast<int>(std::clamp<size_t>(length / 4, 1, 3)); }

}  // namespace

int EditDistance(std::string_view a, std::string_view b) {
  // Three rows of the table: a swap of neighbours looks two rows back.
  std::vector<int> before(b.size() + 1), previous(b.size() + 1), current(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) previous[j] = static_cast<int>(j);
  for (size_t i = 1; i <= a.size(); ++i) {
    current[0] = static_cast<int>(i);
    for (size_t j = 1; j <= b.size(); ++j) {
      int substitution = Lower(a[i - 1]) == Lower(b[j - 1]) ? 0 : 1;
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + substitution});
      if (i > 1 && j > 1 && Lower(a[i - 1]) == Lower(b[j - 2]) &&
          Lower(a[i - 2]) == Lower(b[j - 1]))
        current[j] = std::min(current[j], before[j - 2] + 1);
    }
    before.swap(previous);
    previous.swap(current);
  }
  return previous[b.size()];
}

std::string ClosestName(std::string_view typed, const std::vector<std::string>& candidates) {
  int best = AllowedSlips(typed.size()) + 1;
  std::string closest;
  for (const std::string& candidate : candidates) {
    // The distance is never below the difference in length: such a name
    // cannot beat the best so far, and the table need not be filled.
    const auto gap = candidate.size() > typed.size() ? candidate.size() - typed.size()
                                                     : typed.size() - candidate.size();
    if (gap >= static_cast<size_t>(best)) continue;
    int distance = EditDistance(typed, candidate);
    if (distance < best) {
      best = distance;
      closest = candidate;
    }
  }
  return closest;
}
