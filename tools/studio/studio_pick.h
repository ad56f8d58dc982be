// Which elements the frame on screen shows at a pixel, by the pixels they
// draw rather than their boxes: a bar's box is its whole Size square, its
// drawn pixels only the bar. Each element is drawn again alone, in the
// HUD's drawing order, over a pixel or a box cleared first to black and
// then to white; what either changes is the element's.
#pragma once

#include <string>
#include <vector>

#include "element_bounds.h"
#include "system.h"

// The sections that draw the pixel (x, y) of the frame, topmost first.
// `boxes` (the measured ones) say which elements may reach the pixel at
// all. The back buffer holds rubbish afterwards; the next frame clears it.
std::vector<std::string> PickSections(IDirect3DDevice9* device,
                                      const std::vector<ElementBox>& boxes, int x, int y);

// Whether each section draws any pixel now, with the telemetry in force;
// the sections of `boxes` only (the others never draw). The back buffer
// holds rubbish afterwards.
std::vector<std::string> DrawingSections(IDirect3DDevice9* device,
                                         const std::vector<ElementBox>& boxes);
