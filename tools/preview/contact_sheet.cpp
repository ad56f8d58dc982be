/*
 * Builds one large picture by copying pixels out of rendered frames and out of a small second
 * device on which the captions are drawn. The constructor fixes the layout and fills the sheet
 * with background, so gaps and unused tiles need no drawing. Place then fills tiles in any order,
 * and Take ends the sheet's use by moving the pixels out.
 */
#include "contact_sheet.h"

#include <algorithm>

#include "standin/control.h"

namespace {

constexpr D3DCOLOR kSheetBackground = 0xFF101418;
constexpr D3DCOLOR kLabelColour = 0xFFE8EEF4;
// Labels as long as this fit a tile's width.
constexpr int kLabelCharacters = 48;

}  // namespace

unsigned ContactSheet::LabelHeight(unsigned frameHeight) { return std::max(12u, frameHeight / 10); }

uint64_t ContactSheet::PixelCount(unsigned columns, unsigned rows, unsigned frameWidth,
                                  unsigned frameHeight) {
  // The last column and row have no gap after them. Sixty-four bits keep huge requests from
  // wrapping: 4x2 tiles of 1280x720 with 72-pixel labels give 5132 x 1588 = 8149616. The
  // constructor repeats these formulas, so change both together.
  const uint64_t width = uint64_t{columns} * (frameWidth + kGap) - kGap;
  const uint64_t height = uint64_t{rows} * (frameHeight + LabelHeight(frameHeight) + kGap) - kGap;
  return width * height;
}

std::vector<int> ContactSheet::TileFrames(unsigned tiles, int frames) {
  std::vector<int> shown;
  // With no frames the loop adds nothing and the list is empty; with fewer frames than tiles it is
  // shorter than the sheet.
  if (frames <= static_cast<int>(tiles)) {
    for (int i = 0; i < frames; ++i) shown.push_back(i);
    return shown;
  }
  // A single tile shows the last frame; the formula below would divide by zero for it.
  if (tiles == 1) return {frames - 1};
  // Spread by rounding: more frames than tiles keeps the chosen frames
  // distinct and in order.
  for (unsigned t = 0; t < tiles; ++t)
    shown.push_back(
        static_cast<int>((uint64_t{t} * static_cast<uint64_t>(frames - 1) * 2 + (tiles - 1)) /
                         (2 * uint64_t{tiles - 1})));
  // Four tiles over 10 frames give 0, 3, 6, 9; three over 6 give 0, 3, 5, the middle 2.5 being
  // rounded up.
  return shown;
}

ContactSheet::ContactSheet(unsigned columns, unsigned rows, unsigned frameWidth,
                           unsigned frameHeight, unsigned sourceLeft, unsigned sourceTop)
    : columns_(columns),
      frameWidth_(frameWidth),
      frameHeight_(frameHeight),
      sourceLeft_(sourceLeft),
      sourceTop_(sourceTop),
      labelHeight_(LabelHeight(frameHeight)) {
  picture_.width = columns * (frameWidth + kGap) - kGap;
  picture_.height = rows * (frameHeight + labelHeight_ + kGap) - kGap;
  picture_.argb.assign(size_t{picture_.width} * picture_.height, kSheetBackground);
  labelDevice_ = standin::CreateDevice(frameWidth, labelHeight_);
  // The font's characters advance two thirds of its height.
  const int height = std::max(9, std::min(static_cast<int>(labelHeight_) * 2 / 3,
                                          static_cast<int>(frameWidth) * 3 / 2 / kLabelCharacters));
  // At 1280x720 the strip allows 48 and the width 40, so the height is 40. Without a font the
  // sheet still works, with blank label strips.
  if (FAILED(D3DXCreateFontA(labelDevice_, height, 0, FW_NORMAL, 1, FALSE, 1, 0, 4, 0, "Arial",
                             &font_)))
    font_ = nullptr;
}

ContactSheet::~ContactSheet() {
  // The font was created on the label device, so it goes first.
  if (font_) font_->Release();
  standin::DestroyDevice(labelDevice_);
}

// With 3 columns of 1280x720, tile 4 is in column 1 and row 1: x 1284, y 796.
unsigned ContactSheet::TileX(unsigned tile) const { return tile % columns_ * (frameWidth_ + kGap); }

unsigned ContactSheet::TileY(unsigned tile) const {
  return tile / columns_ * (frameHeight_ + labelHeight_ + kGap);
}

void ContactSheet::Place(unsigned tile, IDirect3DDevice9* frame, const std::string& label) {
  // `tile` must be below columns times rows, and Take must not have been called: the writes below
  // index the picture unchecked.
  const unsigned left = TileX(tile), top = TileY(tile);
  for (unsigned y = 0; y < frameHeight_; ++y)
    for (unsigned x = 0; x < frameWidth_; ++x)
      picture_.argb[size_t{top + y} * picture_.width + left + x] = standin::Pixel(
          frame, static_cast<int>(sourceLeft_ + x), static_cast<int>(sourceTop_ + y));

  labelDevice_->BeginScene();
  // One strip serves all tiles, so the previous label has to be wiped first.
  labelDevice_->Clear(0, nullptr, D3DCLEAR_TARGET, kSheetBackground, 1.0f, 0);
  if (font_) {
    const int margin = static_cast<int>(labelHeight_) / 6;
    RECT area{margin, margin, static_cast<LONG>(frameWidth_), static_cast<LONG>(labelHeight_)};
    font_->DrawTextA(nullptr, label.c_str(), -1, &area, DT_LEFT | DT_TOP | DT_SINGLELINE,
                     kLabelColour);
  }
  labelDevice_->EndScene();
  for (unsigned y = 0; y < labelHeight_; ++y)
    for (unsigned x = 0; x < frameWidth_; ++x)
      picture_.argb[size_t{top + frameHeight_ + y} * picture_.width + left + x] =
          standin::Pixel(labelDevice_, static_cast<int>(x), static_cast<int>(y));
}
