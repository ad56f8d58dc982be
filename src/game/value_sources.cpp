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

int RpmOnesDigit() { return RpmWhole() % 10 + 1; }

int RpmTensDigit() { return RpmWhole() / 10 % 10 + 1; }

int RpmHundredsDigit() { return RpmWhole() / 100 % 10 + 1; }

int RpmThousandsDigit() { return RpmWhole() / 1000 % 10 + 1; }

float SpeedDisplay() {
  float s = CurrentGame->GetSpeed();
  if (s > 999) s = 999;
  return std::fabs(s);
}

int SpeedOnesDigit() { return SpeedWhole() % 10 + 1; }

int SpeedTensDigit() { return SpeedWhole() / 10 % 10 + 1; }

int SpeedHundredsDigit() { return SpeedWhole() / 100 % 10 + 1; }

float BoostClamped() {
  float b = CurrentGame->GetBoost();
  if (b > 20) b = 20;
  if (b < -20) b = -20;
  return b;
}

int GearCell() {
  int g = CurrentGame->GetGear();
  if (g == 0) g = 12;
  if (g == 1) g = 11;
  if (g > 12 || g < 0) g = 0;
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
