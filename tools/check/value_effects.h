// What the player sees of a key's value where it makes a part of the HUD
// vanish or change, and how the messages write values.
#pragma once

#include <cstdint>
#include <string>

// ": the needle is not drawn" and the like, or empty when the value has no
// effect worth telling.
std::string ValueEffect(const std::string& section, const std::string& key, double value);

// The same for a colour key: a colour of 0 hides what it colours in either
// blend mode.
std::string ColourEffect(uint32_t colour);

// A float as the plug-in holds it, in the fewest digits that give it back.
std::string FloatText(float value);
// A colour as HUD files write it: "0xAARRGGBB".
std::string ColourText(uint32_t colour);

// Whether a mask of `side` pixels is made: sides below one pixel or above the
// largest mask draw the masked texture whole.
bool IsUsableMaskSide(double side);
// The largest mask side the plug-in makes, in pixels.
int LargestMaskSide();
