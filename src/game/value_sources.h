// Value sources: what HUD elements call every frame for the numbers they
// show. Each asks CurrentGame anew; none caches.
#pragma once

using ValueSource = float (*)();
using PredicateSource = bool (*)();
using CellSource = int (*)();

float RpmThousands();
float RedlineThousands();
int RpmOnesDigit();
int RpmTensDigit();
int RpmHundredsDigit();
int RpmThousandsDigit();
// The engine speed in RPM and SpeedDisplay() truncated toward zero, so that
// a whole value shows exactly; a value beyond int's range gives its nearest
// end, and NaN gives 0.
int RpmWhole();
int SpeedWhole();
float SpeedDisplay();
int SpeedOnesDigit();
int SpeedTensDigit();
int SpeedHundredsDigit();
float BoostClamped();
int GearCell();
float NosLevel();
int NosCount();
float ShakeFactor();
float SpeedbreakerLevel();
bool MetricUnits();
bool BoostAvailable();
bool NosAvailable();
bool PerfectZone();
