#include "hud/speedometer_digital.h"

#include "game/value_sources.h"

HUD_SpeedometerDigital::HUD_SpeedometerDigital(IDirect3DDevice9* device,
                                               const HUD_DigitalConfig& config)
    : HUD_Element(device), config(config) {
  static constexpr CellSource kSources[kDigits] = {SpeedOnesDigit, SpeedTensDigit,
                                                   SpeedHundredsDigit};
  const std::string* ownTextures[kDigits] = {nullptr, &config.DigitsTexture1,
                                             &config.DigitsTexture2};
  try {
    for (int i = 0; i < kDigits; ++i) {
      HUD_DigitConfig digitParams = config;
      digitParams.valueSource = kSources[i];
      if (ownTextures[i] && !ownTextures[i]->empty()) digitParams.DigitsTexture = *ownTextures[i];
      digits[i] = new HUD_Digit(device, digitParams);
    }
  } catch (...) {
    // No destructor runs for a constructor that throws: the digits built so
    // far go here.
    HUD_SpeedometerDigital::Unload();
    throw;
  }
}

HUD_SpeedometerDigital::~HUD_SpeedometerDigital() { HUD_SpeedometerDigital::Unload(); }

void HUD_SpeedometerDigital::Draw() {
  static constexpr int kPlaceValues[kDigits] = {1, 10, 100};
  const int speed = SpeedWhole();
  const float place = config.Size + config.Distance;
  int count = kDigits;
  float shift = 0;
  bool layOut = true;
  if (config.DigitsMode != 0) {
    count = speed < 10 ? 1 : speed < 100 ? 2 : 3;
    if (config.DigitsMode == 2) {
      shift = place / 2 * static_cast<float>(kDigits - count);
    } else if (config.DigitsMode != 1) {
      // Every digit stays where construction put it: all on PositionX.
      layOut = false;
    }
  }
  for (int i = 0; i < count; ++i) {
    if (layOut) digits[i]->SetPositionX(config.Position.x + static_cast<float>(i) * place + shift);
    digits[i]->Draw(i == 0 || speed / kPlaceValues[i] != 0);
  }
}

void HUD_SpeedometerDigital::Unload() {
  if (unloaded) return;
  for (HUD_Digit* digit : digits) delete digit;
  unloaded = true;
}
