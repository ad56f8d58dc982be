// The preview's pictures are the imaging library's: 32-bit ARGB, row-major,
// top row first.
#pragma once

#include "imaging/picture.h"

using imaging::Picture;
