// The straightforward form of the circle mask: the two cross products for
// every pixel. The product fills masks by rows and spans; tests and the
// benchmark hold it against this.
#pragma once

#include "render/circle_sprite.h"

void FillMaskPerPixel(const MaskSector& sector, int columns, int rows, int pitch, void* pixels,
                      D3DCOLOR inside, D3DCOLOR outside);
