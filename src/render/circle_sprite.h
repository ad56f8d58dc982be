// A sprite that shows only a circular sector of its texture: the alpha of a
// small mask texture, computed on the processor from two angles
// (render/sector_mask.h), multiplies the sprite's alpha. Angle 0 points left of the centre; angles
// grow clockwise on screen (90 up, 180 right, 270 down).
#pragma once

#include "render/sector_mask.h"
#include "render/sprite.h"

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
