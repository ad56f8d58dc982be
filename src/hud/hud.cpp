#include "hud/hud.h"

#include "config/hud_config.h"
#include "game/api.h"
#include "game/value_sources.h"
#include "hud/anchoring.h"
#include "render/draw_state.h"

float ZeroSource() { return 0.0f; }

float TachometerScaleSource() { return hudConfig.tachometerGauge.Value; }

HUD::HUD(IDirect3DDevice9* device) : device(device) {
  try {
    Build();
  } catch (const TextureError& error) {
    // The game stands still until the user closes the box; whatever was
    // built before the failing row stays in use.
    MessageBoxA(nullptr, error.what(), "Dashwright", MB_ICONERROR);
  } catch (...) {
    // No destructor runs for a constructor that throws.
    DeleteElements();
    throw;
  }
}

HUD::~HUD() { DeleteElements(); }

void HUD::DeleteElements() {
  ForEachElement(hudConfig, [this](const auto&, auto member) { delete (this->*member); });
}

template <class Element, class Config, class Bind>
void HUD::Make(Element*& member, Config& record, Bind bind) {
  if (!record.Enabled) return;
  bind(record);
  member = new Element(device, record);
  HangFromAnchor(*member, record);
}

template <class Element, class Config>
void HUD::Make(Element*& member, Config& record) {
  Make(member, record, [](Config&) {});
}

// The order of the rows decides which elements exist after a texture error;
// it is the member order and ForEachElement's, not the drawing order.
void HUD::Build() {
  HUD_Config& c = hudConfig;
  Make(background, c.background);
  Make(tachometerGauge, c.tachometerGauge, [](HUD_GaugeConfig& r) {
    r.valueSource = RpmThousands;
    r.maxValueSource = RedlineThousands;
    r.numbersMaskedStartSource = RedlineThousands;
    r.numbersMaskedEndSource = TachometerScaleSource;
    r.arrowMaskedStartSource = ZeroSource;
    r.arrowMaskedEndSource = RpmThousands;
    r.perfectZoneSource = PerfectZone;
  });
  Make(tachometerDigital, c.tachometerDigital);
  Make(tachometerLiniar, c.tachometerLiniar, [](HUD_LiniarConfig& r) {
    r.valueSource = RpmThousands;
    r.perfectZoneSource = PerfectZone;
  });
  Make(speedometerDigital, c.speedometerDigital);
  Make(speedometerGauge, c.speedometerGauge,
       [](HUD_GaugeConfig& r) { r.valueSource = SpeedDisplay; });
  Make(boostGauge, c.boostGauge, [](HUD_GaugeConfig& r) {
    r.valueSource = BoostClamped;
    r.arrowMaskedStartSource = ZeroSource;
    r.arrowMaskedEndSource = BoostClamped;
    r.visibleSource = BoostAvailable;
  });
  Make(nosGauge, c.nosGauge, [](HUD_GaugeConfig& r) {
    r.valueSource = NosLevel;
    r.arrowMaskedStartSource = ZeroSource;
    r.arrowMaskedEndSource = NosLevel;
    r.visibleSource = NosAvailable;
  });
  Make(nosLiniar, c.nosLiniar, [](HUD_LiniarConfig& r) {
    r.valueSource = NosLevel;
    r.visibleSource = NosAvailable;
  });
  // One answer for the speedbreaker's gauge and bar, asked before their
  // records are looked at: the adapter is asked the same whatever the HUD
  // file enables.
  if (CurrentGame->HasSpeedbreaker()) {
    Make(speedbreakGauge, c.speedbreakGauge, [](HUD_GaugeConfig& r) {
      r.valueSource = SpeedbreakerLevel;
      r.arrowMaskedStartSource = ZeroSource;
      r.arrowMaskedEndSource = SpeedbreakerLevel;
    });
    Make(speedbreakLiniar, c.speedbreakLiniar,
         [](HUD_LiniarConfig& r) { r.valueSource = SpeedbreakerLevel; });
  }
  Make(gear, c.gear, [](HUD_DigitConfig& r) { r.valueSource = GearCell; });
  if (CurrentGame->HasNosCount()) {
    Make(nosCount, c.nosCount, [](HUD_DigitConfig& r) {
      r.valueSource = NosCount;
      r.visibleSource = NosAvailable;
    });
  }
  Make(units, c.units);
  Make(shiftIcon, c.shiftIcon);
}

void HUD::Draw() {
  // The game's states are saved before the first sprite draws and given
  // back after the last.
  const DrawRun run;
  if (background) background->Draw();
  if (tachometerGauge) tachometerGauge->Draw();
  if (tachometerDigital) tachometerDigital->Draw();
  if (tachometerLiniar) tachometerLiniar->Draw();
  if (speedometerGauge) speedometerGauge->Draw();
  if (speedometerDigital) speedometerDigital->Draw();
  if (boostGauge) {
    boostGauge->Draw();
    boostGauge->DrawArrow();
  }
  if (nosGauge) {
    nosGauge->Draw();
    nosGauge->DrawArrow();
  }
  if (nosLiniar) nosLiniar->Draw();
  if (speedbreakGauge) {
    speedbreakGauge->Draw();
    speedbreakGauge->DrawArrow();
  }
  if (speedbreakLiniar) speedbreakLiniar->Draw();
  if (gear) gear->Draw();
  if (nosCount) nosCount->Draw();
  if (units) units->Draw();
  if (shiftIcon) shiftIcon->Draw();
  // The two main needles lie on top of everything.
  if (tachometerGauge) tachometerGauge->DrawArrow();
  if (speedometerGauge) speedometerGauge->DrawArrow();
}
