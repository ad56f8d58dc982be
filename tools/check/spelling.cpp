#include "spelling.h"

#include <algorithm>
#include <cctype>

namespace {

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

void LowerInto(std::string_view text, std::string& lowered) {
  lowered.resize(text.size());
  std::transform(text.begin(), text.end(), lowered.begin(), Lower);
}

// The slips allowed in a name of `length` letters: one in four letters, at
// least one and at most three.
int AllowedSlips(size_t length) { return static_cast<int>(std::clamp<size_t>(length / 4, 1, 3)); }

// Three rows of the table, as a swap of neighbours looks two rows back; kept
// from one candidate to the next.
struct Rows {
  std::vector<int> before, previous, current;
};

// The distance between two names already in one case when it is below
// `bound`, otherwise `bound`: a near miss is looked for among dozens of
// names for every unknown one, and only a close candidate matters. Every
// entry of the table is held capped at `bound`, which leaves the ones below
// it exact. An entry `d` places off the diagonal is at least `d`, so only
// the band of entries nearer to it than `bound` is filled; and as no row's
// least entry is below the one of the row before, the table is left as soon
// as a whole row reaches `bound`.
int CappedDistance(std::string_view a, std::string_view b, int bound, Rows& rows) {
  const size_t band = static_cast<size_t>(bound);
  // The distance is never below the difference in length.
  if ((a.size() > b.size() ? a.size() - b.size() : b.size() - a.size()) >= band) return bound;
  rows.before.assign(b.size() + 1, bound);
  rows.previous.assign(b.size() + 1, bound);
  rows.current.assign(b.size() + 1, bound);
  std::vector<int>& before = rows.before;
  std::vector<int>& previous = rows.previous;
  std::vector<int>& current = rows.current;
  for (size_t j = 0; j <= std::min(b.size(), band); ++j) previous[j] = static_cast<int>(j);
  for (size_t i = 1; i <= a.size(); ++i) {
    const size_t first = i >= band ? i - band + 1 : 1;
    const size_t last = std::min(b.size(), i + band - 1);
    // The entry just left of the band, which the band's first one reads.
    if (first > 1) current[first - 1] = bound;
    current[0] = std::min(bound, static_cast<int>(i));
    int least = first > 1 ? bound : current[0];
    for (size_t j = first; j <= last; ++j) {
      const int substitution = a[i - 1] == b[j - 1] ? 0 : 1;
      int entry = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + substitution});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        entry = std::min(entry, before[j - 2] + 1);
      current[j] = std::min(entry, bound);
      least = std::min(least, current[j]);
    }
    if (last + 1 <= b.size()) current[last + 1] = bound;
    if (least >= bound) return bound;
    before.swap(previous);
    previous.swap(current);
  }
  return previous[b.size()];
}

}  // namespace

int EditDistance(std::string_view a, std::string_view b) {
  std::string lowerA, lowerB;
  LowerInto(a, lowerA);
  LowerInto(b, lowerB);
  Rows rows;
  // No distance exceeds the longer name's length.
  return CappedDistance(lowerA, lowerB, static_cast<int>(std::max(a.size(), b.size())) + 1, rows);
}

std::string ClosestName(std::string_view typed, const std::vector<std::string>& candidates) {
  int best = AllowedSlips(typed.size()) + 1;
  std::string lowerTyped, lowerCandidate;
  LowerInto(typed, lowerTyped);
  Rows rows;
  std::string closest;
  for (const std::string& candidate : candidates) {
    LowerInto(candidate, lowerCandidate);
    int distance = CappedDistance(lowerTyped, lowerCandidate, best, rows);
    if (distance < best) {
      best = distance;
      closest = candidate;
    }
  }
  return closest;
}

std::vector<std::string> ClosestNames(std::string_view typed,
                                      const std::vector<std::string>& candidates) {
  // Capped one above the best so far, so that a tie is still told apart
  // from a worse one.
  int best = AllowedSlips(typed.size());
  std::string lowerTyped, lowerCandidate;
  LowerInto(typed, lowerTyped);
  Rows rows;
  std::vector<std::pair<int, const std::string*>> scored;
  for (const std::string& candidate : candidates) {
    LowerInto(candidate, lowerCandidate);
    int distance = CappedDistance(lowerTyped, lowerCandidate, best + 1, rows);
    if (distance > best) continue;
    best = distance;
    scored.push_back({distance, &candidate});
  }
  std::vector<std::string> closest;
  for (const auto& [distance, candidate] : scored)
    if (distance == best) closest.push_back(*candidate);
  return closest;
}
