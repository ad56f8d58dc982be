// Texture templates for HUD authors, drawn from code: each picture has the
// proportions the plug-in draws its kind of texture with and marks what
// matters for it, so that an author paints over the marks in any editor.
//   digit-strip.png  12 cells (0 to 9, N, R), the cell grid and each
//                    cell's safe margin, a faint glyph in each
//   needle.png       twice as wide as high, pointing left: the axis, the
//                    tip at the left edge and the pivot of the default
//                    ArrowCenterOffset
//   units.png        four times as wide as high, split into its halves
//                    (miles on the left, kilometres on the right)
//   mask-ring.png    a square with the ring a masked arc is drawn in
#pragma once

#include <string>
#include <vector>

#include "default_hud.h"

namespace art {

// Marks are drawn opaque in these colours over transparent texels.
inline constexpr uint32_t kTemplateGrid = 0xFFFF3EC8;    // edges of cells and halves
inline constexpr uint32_t kTemplateMargin = 0xFF38D6FF;  // safe margins, the axis, the ring
inline constexpr uint32_t kTemplatePivot = 0xFFFFE53B;   // the needle's pivot and tip

// The templates as PNG files, "README.txt" first, which says what each
// mark is; empty when the fonts cannot be read.
std::vector<HudFile> DrawTemplates();

}  // namespace art
