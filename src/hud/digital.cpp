#include "hud/digital.h"

int HUD_Digital::CountDigits(int n) {
  if (n < 10) return 1;
  if (n < 100) return 2;
  if (n < 1000) return 3;
  if (n < 10000) return 4;
  return -1;
}
