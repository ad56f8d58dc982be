// The built HUD: one owning pointer per section of the HUD description file,
// a fixed drawing order, and the builder that makes the elements of the
// enabled sections from hudConfig and decides which telemetry feeds which
// element.
#pragma once

#include "hud/digit.h"
#include "hud/gauge.h"
#include "hud/liniar.h"
#include "hud/shift_icon.h"
#include "hud/speedometer_digital.h"
#include "hud/static.h"
#include "hud/tachometer_digital.h"
#include "hud/units.h"
#include "system.h"

// The constant sources the builder binds besides the telemetry: the start of
// the sweeps at 0, and the end of the tachometer's scale as hudConfig holds
// it at the moment of the call.
float ZeroSource();
float TachometerScaleSource();

class HUD {
 public:
  // Builds the element of every enabled section in a fixed order; a texture
  // that cannot be loaded is shown in a message box and ends the build, and
  // the elements made until then stay. Anything else that fails the build
  // (running out of memory) frees what was made and is thrown on.
  explicit HUD(IDirect3DDevice9* device);
  // Deletes the elements in member order.
  ~HUD();
  HUD(const HUD&) = delete;
  HUD& operator=(const HUD&) = delete;

  // The elements in their fixed order, the needles of the tachometer and the
  // speedometer last, above everything else. Allocates nothing.
  void Draw();

  IDirect3DDevice9* device = nullptr;  // the game's; not owned
  // Each owned; null when its section is not built. In the order in which
  // Build makes them (ForEachElement).
  HUD_Static* background = nullptr;
  HUD_Gauge* tachometerGauge = nullptr;
  HUD_TachometerDigital* tachometerDigital = nullptr;
  HUD_Liniar* tachometerLiniar = nullptr;
  HUD_SpeedometerDigital* speedometerDigital = nullptr;
  HUD_Gauge* speedometerGauge = nullptr;
  HUD_Gauge* boostGauge = nullptr;
  HUD_Gauge* nosGauge = nullptr;
  HUD_Liniar* nosLiniar = nullptr;
  HUD_Gauge* speedbreakGauge = nullptr;
  HUD_Liniar* speedbreakLiniar = nullptr;
  HUD_Digit* gear = nullptr;
  HUD_Digit* nosCount = nullptr;
  HUD_Units* units = nullptr;
  HUD_ShiftIcon* shiftIcon = nullptr;

 private:
  void Build();
  void DeleteElements();
  // Binds `record` and makes its element into `member`, when the section is
  // enabled.
  template <class Element, class Config, class Bind>
  void Make(Element*& member, Config& record, Bind bind);
  template <class Element, class Config>
  void Make(Element*& member, Config& record);
};

// Calls visit(record, member) for the record of each of the fifteen
// sections in `config` and the member of HUD built from it (a pointer to
// the owning pointer), in the order in which HUD::Build makes them: after a
// texture that fails to load, only the sections before it have elements.
// ForEachSection gives the sections' names.
template <class Config, class Visit>
void ForEachElement(Config& config, Visit&& visit) {
  visit(config.background, &HUD::background);
  visit(config.tachometerGauge, &HUD::tachometerGauge);
  visit(config.tachometerDigital, &HUD::tachometerDigital);
  visit(config.tachometerLiniar, &HUD::tachometerLiniar);
  visit(config.speedometerDigital, &HUD::speedometerDigital);
  visit(config.speedometerGauge, &HUD::speedometerGauge);
  visit(config.boostGauge, &HUD::boostGauge);
  visit(config.nosGauge, &HUD::nosGauge);
  visit(config.nosLiniar, &HUD::nosLiniar);
  visit(config.speedbreakGauge, &HUD::speedbreakGauge);
  visit(config.speedbreakLiniar, &HUD::speedbreakLiniar);
  visit(config.gear, &HUD::gear);
  visit(config.nosCount, &HUD::nosCount);
  visit(config.units, &HUD::units);
  visit(config.shiftIcon, &HUD::shiftIcon);
}
