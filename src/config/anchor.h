// The corner, edge or middle of the screen a HUD element hangs from. Values
// are matched as keys and section names are: exactly, case included.
#pragma once

#include <span>
#include <string_view>

enum class Anchor { BottomRight, BottomLeft, TopLeft, TopRight, Bottom, Top, Left, Right, Center };

// False, leaving *out alone, for anything but one of the names below.
bool ParseAnchor(std::string_view text, Anchor* out);
const char* AnchorName(Anchor anchor);
// Every valid name, in the order of the enumeration.
std::span<const char* const> AnchorNames();
