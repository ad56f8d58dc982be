/*
 * Finds places for the outline's legend and names by trying candidate rectangles against the
 * screen and a growing list of taken ones. The legend is placed first, by how much of the boxes
 * each corner would hide, and the caller hands its rectangle to PlaceLabels as taken. Names are
 * then settled one at a time in box order, so an earlier name has first choice and later ones give
 * way.
 */
#include "outline_labels.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

RECT At(LONG left, LONG top, LabelSize size) {
  return {left, top, left + size.width, top + size.height};
}

bool OnScreen(const RECT& r, unsigned width, unsigned height) {
  return r.left >= 0 && r.top >= 0 && r.right <= static_cast<LONG>(width) &&
         r.bottom <= static_cast<LONG>(height);
}

bool Free(const RECT& r, const std::vector<RECT>& taken) {
  return std::none_of(taken.begin(), taken.end(), [&](const RECT& t) { return Overlap(r, t); });
}

// Pixels of the box under the rectangle.
float Covered(const RECT& r, const ElementBox& box) {
  // A negative extent means a gap between the two, so both must be positive before they are
  // multiplied; two negatives would otherwise give a positive area.
  const float across = std::min<float>(r.right, box.right) - std::max<float>(r.left, box.left);
  const float down = std::min<float>(r.bottom, box.bottom) - std::max<float>(r.top, box.top);
  return across > 0 && down > 0 ? across * down : 0;
}

// The first free place at `left` going from `top` in steps of `step`, on
// the screen.
std::optional<RECT> Stacked(LONG left, LONG top, LONG step, LabelSize size,
                            const std::vector<RECT>& taken, unsigned width, unsigned height) {
  // With top 40 and step -20 it tries 40, 20 and 0, then stops at -20, off the screen. A step of 0
  // would never get past a taken place.
  for (RECT r = At(left, top, size); OnScreen(r, width, height); r = At(left, r.top + step, size))
    if (Free(r, taken)) return r;
  return std::nullopt;
}

}  // namespace

bool Overlap(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

RECT PlaceLegend(const std::vector<ElementBox>& boxes, LabelSize size, unsigned width,
                 unsigned height) {
  // A legend larger than the screen starts at 0 and runs off the right or bottom.
  const LONG right = std::max<LONG>(0, static_cast<LONG>(width) - size.width);
  const LONG bottom = std::max<LONG>(0, static_cast<LONG>(height) - size.height);
  const RECT corners[] = {At(0, 0, size), At(right, 0, size), At(0, bottom, size),
                          At(right, bottom, size)};
  const RECT* best = &corners[0];
  float least = -1;
  for (const RECT& corner : corners) {
    float covered = 0;
    for (const ElementBox& box : boxes) covered += Covered(corner, box);
    // Strictly less, so that the earlier corner wins a tie; the negative start lets the first
    // corner in.
    if (least < 0 || covered < least) {
      least = covered;
      best = &corner;
    }
  }
  return *best;
}

std::vector<RECT> PlaceLabels(const std::vector<ElementBox>& boxes,
                              const std::vector<LabelSize>& sizes, std::vector<RECT> taken,
                              unsigned width, unsigned height) {
  std::vector<RECT> placed;
  for (size_t i = 0; i < boxes.size(); ++i) {
    const ElementBox& box = boxes[i];
    const LabelSize size = sizes[i];
    // Its own box is in the way too, for the name to stay outside it.
    taken.push_back(
        {static_cast<LONG>(std::floor(box.left)), static_cast<LONG>(std::floor(box.top)),
         static_cast<LONG>(std::ceil(box.right)), static_cast<LONG>(std::ceil(box.bottom))});
    // Keeps the name on the screen sideways: on a 640 wide screen a name 100 wide starts at 540 at
    // most.
    const LONG left = std::clamp(static_cast<LONG>(std::floor(box.left)), LONG{0},
                                 std::max<LONG>(0, static_cast<LONG>(width) - size.width));
    // For a box from 100 to 140 and a name 20 high, `above` is 80 and `below` 140.
    const LONG above = static_cast<LONG>(std::floor(box.top)) - size.height;
    const LONG below = static_cast<LONG>(std::ceil(box.bottom));
    std::optional<RECT> r;
    if (above >= 0) r = Stacked(left, above, -size.height, size, taken, width, height);
    if (!r) r = Stacked(left, std::max<LONG>(below, 0), size.height, size, taken, width, height);
    const auto anywhere = [&] {
      for (LONG x = 0; !r && x + size.width <= static_cast<LONG>(width); x += size.height)
        r = Stacked(x, 0, size.height, size, taken, width, height);
    };
    // Does nothing when a place was already found, as the loop runs only while `r` is empty.
    anywhere();
    // A box that leaves no room outside it, a backdrop as large as the
    // screen, takes its name inside.
    taken.pop_back();
    anywhere();
    if (!r)
      r = At(left,
             std::clamp(above, LONG{0}, std::max<LONG>(0, static_cast<LONG>(height) - size.height)),
             size);
    // Only the name stays in the list, not its box, so a later name may stand on another element's
    // box but not on this name while there is room.
    taken.push_back(*r);
    placed.push_back(*r);
  }
  return placed;
}
