// Value sources: what HUD elements call every frame for the numbers they
// show. Each asks CurrentGame anew; none caches.
#pragma once

using ValueSource = float (*)();
using PredicateSource = bool (*)();
using CellSource = int (*)();

// The cells of a digits texture, numbered from 1 (hud/digit.h): the digit
// d is cell DigitCell(d); the gear's two symbols follow the ten digits.
inline constexpr int kDigitCells = 12;
constexpr int DigitCell(int digit) { return digit + 1; }
inline constexpr int kNeutralCell = 11;
inline constexpr int kReverseCell = 12;
// The gauges' scales: a speed of more than three digits and a boost beyond
// ±20 have no place on them.
inline constexpr float kMaxSpeedShown = 999;
inline constexpr float kBoostLimit = 20;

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
