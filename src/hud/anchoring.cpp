#include "hud/anchoring.h"

#include "config/hud_config.h"
#include "game/value_sources.h"

namespace {

// Where an axis of the screen holds an element: at its far edge (right,
// bottom), its near edge (left, top) or its middle.
enum class Side { kFar, kNear, kMiddle };

struct AnchorSides {
  Side horizontal, vertical;
};

AnchorSides SidesOf(Anchor anchor) {
  switch (anchor) {
    case Anchor::BottomRight:
      break;
    case Anchor::BottomLeft:
      return {Side::kNear, Side::kFar};
    case Anchor::TopLeft:
      return {Side::kNear, Side::kNear};
    case Anchor::TopRight:
      return {Side::kFar, Side::kNear};
    case Anchor::Bottom:
      return {Side::kMiddle, Side::kFar};
    case Anchor::Top:
      return {Side::kMiddle, Side::kNear};
    case Anchor::Left:
      return {Side::kNear, Side::kMiddle};
    case Anchor::Right:
      return {Side::kFar, Side::kMiddle};
    case Anchor::Center:
      return {Side::kMiddle, Side::kMiddle};
  }
  return {Side::kFar, Side::kFar};
}

// One coordinate of a sprite's corner on a screen `length` pixels long, for
// `s` pixels a unit. `reach` is how far the sprite's corner lies from the far
// edge when hung there, `box` and `margin` the element's box on this axis.
// The far edge keeps the arithmetic that every HUD without anchors has
// always been drawn with; the others move the box to their edge or middle.
float Coordinate(Side side, float length, float s, float box, float margin, float reach) {
  switch (side) {
    case Side::kFar:
      break;
    case Side::kNear:
      return (2 * margin + box - reach) * s;
    case Side::kMiddle:
      return length / 2 + (2 * margin + box / 2 - reach) * s;
  }
  return length - reach * s;
}

// The width of one cell drawn `size` high, from the file's aspect; 0
// without a texture, when the digit draws nothing.
float CellWidth(const HUD_Digit* digit, float size) {
  if (!digit || !digit->sprite) return 0;
  const D3DXIMAGE_INFO& file = digit->sprite->imageInfo;
  return static_cast<float>(file.Width) / static_cast<float>(kDigitCells) /
         static_cast<float>(file.Height) * size;
}

// From the left edge of the last digit to the right edge of the ones digit.
template <class Readout>
void HangReadout(Readout& readout, const HUD_DigitalConfig& config) {
  constexpr int last = Readout::kDigits - 1;
  const float place = config.Size + config.Distance;
  const D3DXVECTOR2 box(last * place + CellWidth(readout.digits[last], config.Size), config.Size);
  for (HUD_Digit* digit : readout.digits)
    if (digit) digit->Hang(config.Anchor, box, config.Position);
}

}  // namespace

float UnitPixels(float height) { return height / 1080 * hudConfig.Scale; }

D3DXVECTOR2 AnchoredCorner(Anchor anchor, D3DXVECTOR2 box, D3DXVECTOR2 margin, D3DXVECTOR2 reach,
                           float width, float height) {
  const AnchorSides sides = SidesOf(anchor);
  const float s = UnitPixels(height);
  return D3DXVECTOR2(Coordinate(sides.horizontal, width, s, box.x, margin.x, reach.x),
                     Coordinate(sides.vertical, height, s, box.y, margin.y, reach.y));
}

void HangFromAnchor(HUD_Element& element, const HUD_ElementConfig& config) {
  element.Hang(config.Anchor, D3DXVECTOR2(config.Size, config.Size), config.Position);
}

// The half of the texture that shows one unit system.
void HangFromAnchor(HUD_Units& units, const HUD_UnitsConfig& config) {
  units.Hang(config.Anchor, D3DXVECTOR2(2 * config.Size, config.Size), config.Position);
}

void HangFromAnchor(HUD_Digit& digit, const HUD_DigitConfig& config) {
  digit.Hang(config.Anchor, D3DXVECTOR2(CellWidth(&digit, config.Size), config.Size),
             config.Position);
}

void HangFromAnchor(HUD_TachometerDigital& readout, const HUD_DigitalConfig& config) {
  HangReadout(readout, config);
}

void HangFromAnchor(HUD_SpeedometerDigital& readout, const HUD_DigitalConfig& config) {
  HangReadout(readout, config);
}
