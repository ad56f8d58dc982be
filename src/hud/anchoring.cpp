#include "hud/anchoring.h"

namespace {

// The cells of a digit strip, as HUD_Digit cuts it.
constexpr float kDigitCells = 12;

// The width of one cell drawn `size` high, from the file's aspect; 0
// without a texture, when the digit draws nothing.
float CellWidth(const HUD_Digit* digit, float size) {
  if (!digit || !digit->sprite) return 0;
  const D3DXIMAGE_INFO& file = digit->sprite->imageInfo;
  return static_cast<float>(file.Width) / kDigitCells / static_cast<float>(file.Height) * size;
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
