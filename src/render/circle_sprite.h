// A sprite that shows only a circular sector of its texture: the alpha of a
// small mask texture, computed on the processor from two angles, multiplies
// the sprite's alpha. Angle 0 points left of the centre; angles grow
// clockwise on screen (90 up, 180 right, 270 down).
#pragma once

#include "render/sprite.h"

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

class CircleSprite final : public Sprite {
 public:
  // `maskSize` is the mask's resolution in pixels; without a usable size
  // (each side truncated between 1 and kMaxMaskSide), or when the mask
  // texture cannot be made, the sprite draws unmasked. The mask starts fully
  // transparent: until its first computation the sprite shows nothing.
  CircleSprite(IDirect3DDevice9* device, const std::string& path, bool blendMode,
               D3DXVECTOR2 maskSize);

  // Called by the element before every draw.
  void SetArc(D3DXVECTOR2 pivot, float startAngle, float endAngle, D3DCOLOR outsideColor,
              D3DCOLOR insideColor);
  // Rewrites the mask only when an end of the arc has moved by 0.1 degree or
  // more since the last computation, and then only the wedge the move swept
  // when that is all that changed: the texture keeps its content between
  // frames, and each lock marks only its rectangle for upload. A lock that
  // fails leaves the last computation in place, to be drawn with.
  void RefreshMask() override;
  // A point on the ray from O at `angle`, one longer mask side away: outside
  // the mask for any centre inside it.
  D3DXVECTOR2 PointOnCircle(D3DXVECTOR2 O, float angle);
  MaskSector Sector();

  // A larger mask is a typing error rather than a picture: 4096² is 64 MiB
  // computed on the processor.
  static constexpr int kMaxMaskSide = 4096;

  D3DXVECTOR2 pivot{0, 0};  // fractions of the mask's width and height
  float startAngle = 0;
  float lastStartAngle = 0;
  float endAngle = 0;
  float lastEndAngle = 0;
  D3DCOLOR outsideColor = 0;
  D3DCOLOR insideColor = 0;

 private:
  void CreateMaskTexture(int width, int height);

  // What the mask texture holds, once computed.
  bool computed_ = false;
  MaskSector computedSector_{{0, 0}, {0, 0}, {0, 0}, false};
  D3DCOLOR computedInside_ = 0;
  D3DCOLOR computedOutside_ = 0;
};
