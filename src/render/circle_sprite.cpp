#include "render/circle_sprite.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace {

// Zero-sized or unusable sides (negative, huge, not a number) give 0.
int MaskSide(float size) {
  if (!(size >= 1 && size < CircleSprite::kMaxMaskSide + 1)) return 0;
  return static_cast<int>(size);
}

}  // namespace

CircleSprite::CircleSprite(IDirect3DDevice9* device, const std::string& path, bool blendMode,
                           D3DXVECTOR2 maskSize)
    : Sprite(device, path, blendMode, maskSize) {
  const int width = MaskSide(maskSize.x), height = MaskSide(maskSize.y);
  if (width == 0 || height == 0) return;
  this->maskSize = maskSize;
  CreateMaskTexture(width, height);
}

void CircleSprite::CreateMaskTexture(int width, int height) {
  if (FAILED(device->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                   &maskTexture, nullptr)))
    maskTexture = nullptr;
  if (!maskTexture) return;
  // A new texture's content is undefined; the mask starts transparent, so
  // that nothing shows before the first computation.
  D3DLOCKED_RECT lock{};
  if (FAILED(maskTexture->LockRect(0, &lock, nullptr, 0)) || !lock.pBits) {
    maskTexture->Release();
    maskTexture = nullptr;
    return;
  }
  auto* rows = static_cast<unsigned char*>(lock.pBits);
  for (int y = 0; y < height; ++y) {
    std::memset(rows + static_cast<ptrdiff_t>(y) * lock.Pitch, 0, size_t{4} * width);
  }
  maskTexture->UnlockRect(0);
  hasMask = true;
}

void CircleSprite::SetArc(D3DXVECTOR2 pivot, float startAngle, float endAngle,
                          D3DCOLOR outsideColor, D3DCOLOR insideColor) {
  this->pivot = pivot;
  this->startAngle = startAngle;
  this->endAngle = endAngle;
  this->outsideColor = outsideColor;
  this->insideColor = insideColor;
}

void CircleSprite::RefreshMask() {
  if (std::fabs(startAngle - lastStartAngle) < 0.1 && std::fabs(endAngle - lastEndAngle) < 0.1)
    return;
  const int columns = static_cast<int>(maskSize.x), rows = static_cast<int>(maskSize.y);
  const MaskSector sector = Sector();
  RECT area{0, 0, columns, rows};
  const bool wedge = computed_ && computedInside_ == insideColor &&
                     computedOutside_ == outsideColor &&
                     WedgeArea(computedSector_, sector, columns, rows, area);
  if (area.left < area.right && area.top < area.bottom) {
    D3DLOCKED_RECT lock{};
    if (FAILED(maskTexture->LockRect(0, &lock, wedge ? &area : nullptr, 0)) || !lock.pBits) return;
    if (wedge) {
      FillWedge(computedSector_, sector, columns, area, lock.Pitch, lock.pBits, insideColor,
                outsideColor);
    } else {
      FillSectorMask(sector, columns, rows, lock.Pitch, lock.pBits, insideColor, outsideColor);
    }
    maskTexture->UnlockRect(0);
  }
  computed_ = true;
  computedSector_ = sector;
  computedInside_ = insideColor;
  computedOutside_ = outsideColor;
  lastStartAngle = startAngle;
  lastEndAngle = endAngle;
}

D3DXVECTOR2 CircleSprite::PointOnCircle(D3DXVECTOR2 O, float angle) {
  const float r = static_cast<float>((angle - 180.0) * std::numbers::pi / 180.0);
  const float R = maskSize.x > maskSize.y ? maskSize.x : maskSize.y;
  return D3DXVECTOR2(std::cos(r) * R + O.x, std::sin(r) * R + O.y);
}

MaskSector CircleSprite::Sector() {
  const D3DXVECTOR2 O(maskSize.x * pivot.x, maskSize.y * pivot.y);
  const bool reflex = std::fabs(endAngle - startAngle) > 180;
  const float first = reflex ? endAngle : startAngle;
  const float second = reflex ? startAngle : endAngle;
  return MaskSector{O, PointOnCircle(O, first), PointOnCircle(O, second), reflex};
}
