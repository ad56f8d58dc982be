#include "support/mask_reference.h"

#include <cstddef>
#include <cstdint>

void FillMaskPerPixel(const MaskSector& sector, int columns, int rows, int pitch, void* pixels,
                      D3DCOLOR inside, D3DCOLOR outside) {
  auto* base = static_cast<unsigned char*>(pixels);
  for (int y = 0; y < rows; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(base + static_cast<ptrdiff_t>(y) * pitch);
    for (int x = 0; x < columns; ++x) {
      row[x] = sector.Contains(static_cast<float>(x), static_cast<float>(y)) ? inside : outside;
    }
  }
}
