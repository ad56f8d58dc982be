#include "config/anchor.h"

namespace {

constexpr const char* kAnchorNames[] = {
    "BottomRight", "BottomLeft", "TopLeft", "TopRight", "Bottom", "Top", "Left", "Right", "Center"};

}  // namespace

bool ParseAnchor(std::string_view text, Anchor* out) {
  for (size_t i = 0; i < std::size(kAnchorNames); ++i) {
    if (text == kAnchorNames[i]) {
      *out = static_cast<Anchor>(i);
      return true;
    }
  }
  return false;
}

const char* AnchorName(Anchor anchor) { return kAnchorNames[static_cast<size_t>(anchor)]; }

std::span<const char* const> AnchorNames() { return kAnchorNames; }
