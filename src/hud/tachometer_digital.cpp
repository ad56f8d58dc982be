#include "hud/tachometer_digital.h"

#include "game/value_sources.h"

HUD_TachometerDigital::HUD_TachometerDigital(IDirect3DDevice9* device,
                                             const HUD_DigitalConfig& config)
    : HUD_Digital(device), config(config) {
  static constexpr CellSource kSources[kDigits] = {RpmOnesDigit, RpmTensDigit, RpmHundredsDigit,
                                                   RpmThousandsDigit};
  try {
    for (int i = 0; i < kDigits; ++i) {
      HUD_DigitConfig digitParams = config;
      digitParams.valueSource = kSources[i];
      digits[i] = new HUD_Digit(device, digitParams);
    }
  } catch (...) {
    // No destructor runs for a constructor that throws: the digits built so
    // far go here.
    HUD_TachometerDigital::Unload();
    throw;
  }
}

HUD_TachometerDigital::~HUD_TachometerDigital() { HUD_TachometerDigital::Unload(); }

void HUD_TachometerDigital::Draw() {
  const int count = config.DigitsMode == 1 ? CountDigits(RpmWhole()) : kDigits;
  const float place = config.Size + config.Distance;
  for (int i = 0; i < count; ++i) {
    digits[i]->SetPositionX(config.Position.x + static_cast<float>(i) * place);
    digits[i]->Draw();
  }
}

void HUD_TachometerDigital::Unload() {
  if (unloaded) return;
  for (HUD_Digit* digit : digits) delete digit;
  unloaded = true;
}
