// Where the outline's section names go: outside their boxes and on the
// screen, none over another or over the legend, so that each stays legible
// however closely the HUD packs its elements.
#pragma once

#include <vector>

#include "element_bounds.h"
#include "system.h"

struct LabelSize {
  LONG width, height;
};

// The legend's place: the corner of the screen its `size` covers the least
// of the boxes in, top left on a tie.
RECT PlaceLegend(const std::vector<ElementBox>& boxes, LabelSize size, unsigned width,
                 unsigned height);

// One rectangle of `sizes[i]` for each of `boxes[i]`, clear of `taken`, of
// each other and of its own box: just above the box, or just below it
// where the screen ends above, stacked away from the box while another
// name is in the way; failing that, the first free place on the screen
// from the top left, over its own box only when nothing outside it is
// free. Only a screen too full for them all gets a name over another.
// Every rectangle lies on the screen when it fits on it at all.
std::vector<RECT> PlaceLabels(const std::vector<ElementBox>& boxes,
                              const std::vector<LabelSize>& sizes, std::vector<RECT> taken,
                              unsigned width, unsigned height);

// Whether two rectangles (right and bottom exclusive) share a pixel.
bool Overlap(const RECT& a, const RECT& b);
