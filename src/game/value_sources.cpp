#include "game/value_sources.h"

#include <cmath>
#include <limits>

#include "game/api.h"

namespace {

// Float-to-int conversion that stays defined for values out of int's range
// and NaN (a broken host read must not be undefined behaviour); in range it
// truncates toward zero like a plain cast.
int Truncate(float value) {
  if (!(value == value)) return 0;
  if (value >= 2147483647.0f) return std::numeric_limits<int>::max();
  if (value <= -2147483648.0f) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

}  // namespace

// From the game's own figure: RpmThousands() has been divided by 1000 and
// rounded to a float, and multiplying back can fall just short of the whole
// number (251 would show 250).
int RpmWhole() { return Truncate(CurrentGame->GetRpm()); }

int SpeedWhole() { return Truncate(SpeedDisplay()); }

float RpmThousands() { return CurrentGame->GetRpm() / 1000; }

float RedlineThousands() { return CurrentGame->GetRedline() / 1000; }

int RpmOnesDigit() { return DigitCell(RpmWhole() % 10); }

int RpmTensDigit() { return DigitCell(RpmWhole() / 10 % 10); }

int RpmHundredsDigit() { return DigitCell(RpmWhole() / 100 % 10); }

int RpmThousandsDigit() { return DigitCell(RpmWhole() / 1000 % 10); }

float SpeedDisplay() {
  float s = CurrentGame->GetSpeed();
  // Limited before the sign goes: a large reverse speed shows in full.
  if (s > kMaxSpeedShown) s = kMaxSpeedShown;
  return std::fabs(s);
}

int SpeedOnesDigit() { return DigitCell(SpeedWhole() % 10); }

int SpeedTensDigit() { return DigitCell(SpeedWhole() / 10 % 10); }

int SpeedHundredsDigit() { return DigitCell(SpeedWhole() / 100 % 10); }

float BoostClamped() {
  float b = CurrentGame->GetBoost();
  if (b > kBoostLimit) b = kBoostLimit;
  if (b < -kBoostLimit) b = -kBoostLimit;
  return b;
}

// The host numbers reverse 0, neutral 1 and the gears from 2 on: gear g
// then shows the digit g - 1, cell g. Cell 0 is kept for a gear the host
// should not have; it draws nothing.
int GearCell() {
  int g = CurrentGame->GetGear();
  if (g == 0) g = kReverseCell;
  if (g == 1) g = kNeutralCell;
  if (g > kDigitCells || g < 0) g = 0;
  return g;
}

float NosLevel() { return CurrentGame->GetNos(); }

int NosCount() { return CurrentGame->GetNosCount(); }

float ShakeFactor() { return CurrentGame->GetShakeFactor(); }

float SpeedbreakerLevel() { return CurrentGame->GetSpeedbreaker(); }

bool MetricUnits() { return CurrentGame->IsMetric(); }

bool BoostAvailable() { return CurrentGame->HasBoost(); }

bool NosAvailable() { return CurrentGame->HasNos(); }

bool PerfectZone() { return CurrentGame->IsInPerfectZone(); }
