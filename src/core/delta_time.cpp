#include "core/delta_time.h"

float deltaTime = 0;
