// Where the anchors put the elements: the geometry of a quad hung from an
// anchor, which every sprite's placement goes through, and each built
// element hung from its section's anchor by the box of its kind. A readout hangs each of its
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

// Pixels per reference unit on a screen `height` pixels high (a screen is
// 1080 units high), the global scale included.
float UnitPixels(float height);

// The top-left corner in pixels of a quad on a `width` × `height` screen
// whose bottom-right corner lies `reach` reference units from the screen's
// while its element's box, `box` units large with its bottom-right corner
// `margin` from the screen's, hangs from that corner. Hung from `anchor`
// the box moves and the quad with it: its anchored edges `margin` from the
// screen's, or its middle `margin` right of and below the screen's middle
// on a centred axis. The global scale multiplies every length; the global
// offset, added to `reach`, moves the box left and up.
D3DXVECTOR2 AnchoredCorner(Anchor anchor, D3DXVECTOR2 box, D3DXVECTOR2 margin, D3DXVECTOR2 reach,
                           float width, float height);

// The square kinds: background, gauges, bars and the shift icon.
void HangFromAnchor(HUD_Element& element, const HUD_ElementConfig& config);
void HangFromAnchor(HUD_Units& units, const HUD_UnitsConfig& config);
void HangFromAnchor(HUD_Digit& digit, const HUD_DigitConfig& config);
void HangFromAnchor(HUD_TachometerDigital& readout, const HUD_DigitalConfig& config);
void HangFromAnchor(HUD_SpeedometerDigital& readout, const HUD_DigitalConfig& config);
