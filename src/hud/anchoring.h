// Hangs each built element from its section's anchor: the box of the
// element that the anchor places, by kind. A readout hangs each of its
// digits by the box of the whole readout, so that its digits keep their
// order and spacing on every side of the screen.
#pragma once

#include "hud/digit.h"
#include "hud/gauge.h"
#include "hud/liniar.h"
#include "hud/shift_icon.h"
#include "hud/speedometer_digital.h"
#include "hud/static.h"
#include "hud/tachometer_digital.h"
#include "hud/units.h"

// The square kinds: background, gauges, bars and the shift icon.
void HangFromAnchor(HUD_Element& element, const HUD_ElementConfig& config);
void HangFromAnchor(HUD_Units& units, const HUD_UnitsConfig& config);
void HangFromAnchor(HUD_Digit& digit, const HUD_DigitConfig& config);
void HangFromAnchor(HUD_TachometerDigital& readout, const HUD_DigitalConfig& config);
void HangFromAnchor(HUD_SpeedometerDigital& readout, const HUD_DigitalConfig& config);
