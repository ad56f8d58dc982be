// The pixels of a circular sector's mask, pure geometry: which pixels a
// sector holds, the whole mask written run by run, and the wedge a moved ray
// sweeps rewritten alone. CircleSprite keeps the texture they are written to.
#pragma once

#include "system.h"

// The geometry of one mask computation: the centre O and two points A and B
// on the rays that bound the sector, in mask pixels. Inside lies where the
// ray O→A turns clockwise onto P and the ray O→B does not; `reflex` takes
// the complement, for sectors wider than 180 degrees.
struct MaskSector {
  D3DXVECTOR2 O;
  D3DXVECTOR2 A;
  D3DXVECTOR2 B;
  bool reflex;

  // The test of the single pixel P = (x, y) by the two cross products.
  // Every pixel of a mask is decided exactly as this decides it.
  bool Contains(float x, float y) const;
};

// Writes `columns` × `rows` 32-bit pixels, rows `pitch` bytes apart: `inside`
// where sector.Contains holds, `outside` elsewhere. Along each row the sign of
// a cross product only changes near the point where the row crosses its ray,
// so only the few pixels close to a crossing are tested one by one; the runs
// between them are filled whole.
void FillSectorMask(const MaskSector& sector, int columns, int rows, int pitch, void* pixels,
                    D3DCOLOR inside, D3DCOLOR outside);

// Where a mask that holds `before` must be rewritten to hold `after`, when
// that is less than all of it: exactly one ray moved, by less than 45
// degrees, about the same centre inside the mask, and the sector stayed on
// the same side of 180 degrees. Every pixel whose test differs between the
// two sectors lies inside `area`; false when the whole mask must be written.
bool WedgeArea(const MaskSector& before, const MaskSector& after, int columns, int rows,
               RECT& area);

// Rewrites, within `area` (as WedgeArea gave it), the pixels whose test may
// differ between `before` and `after`, as FillSectorMask would write them
// for `after`; `pixels` points at the area's top-left pixel, rows `pitch`
// bytes apart.
void FillWedge(const MaskSector& before, const MaskSector& after, int columns, const RECT& area,
               int pitch, void* pixels, D3DCOLOR inside, D3DCOLOR outside);
