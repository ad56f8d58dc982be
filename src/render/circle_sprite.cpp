#include "render/circle_sprite.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>

namespace {

// Eight unit roundoffs of float. The float evaluation of a cross product
// rounds four times on terms no larger than the sum of the magnitudes of its
// two products, so it lies within 4.01 roundoffs of that sum from the exact
// value; where the exact value is further from 0 than twice that, the float
// result has its sign, however this code's own doubles round.
constexpr double kCertain = 8.0 / (1 << 24);

// Where along one row the sign of one ray's cross product is certain:
// columns [0, lo) have the sign `left`, columns [hi, columns) the sign
// `right` (true: > 0); in [lo, hi) only the float evaluation can tell.
struct RowSplit {
  int lo;
  int hi;
  bool left;
  bool right;
};

// The cross product (O.x − x)(R.y − y) − (O.y − y)(R.x − x) of one ray O→R,
// which along row y is, exactly, alpha + beta·x with beta = O.y − R.y.
class RayCross {
 public:
  RayCross(D3DXVECTOR2 O, D3DXVECTOR2 R, int columns)
      : O_(O), R_(R), columns_(columns), beta_(double{O.y} - R.y) {
    invBeta_ = beta_ != 0 ? 1 / beta_ : 0;
    const double last = columns - 1;
    spanO_ = std::max(std::fabs(double{O.x}), std::fabs(O.x - last));
    spanR_ = std::max(std::fabs(double{R.x}), std::fabs(R.x - last));
  }

  RowSplit Split(double y) const {
    const double dy = R_.y - y;
    const double oy = O_.y - y;
    const double alpha = O_.x * dy - oy * R_.x;
    const double bound = kCertain * (spanO_ * std::fabs(dy) + std::fabs(oy) * spanR_) + 1e-30;
    if (beta_ == 0) {
      if (std::fabs(alpha) > bound) return {columns_, columns_, alpha > 0, alpha > 0};
      return {0, columns_, false, false};
    }
    // The columns where |alpha + beta·x| ≤ bound.
    const bool rising = beta_ > 0;
    double first = (-bound - alpha) * invBeta_;
    double last = (bound - alpha) * invBeta_;
    if (!rising) std::swap(first, last);
    return {CeilColumn(first), FloorColumn(last) + 1, !rising, rising};
  }

 private:
  // Both clamp to [-1, columns] first, so that the conversion is exact.
  int CeilColumn(double x) const {
    x = std::clamp(x, -1.0, static_cast<double>(columns_));
    const int i = static_cast<int>(x);
    return std::max(i + (x > i), 0);
  }
  int FloorColumn(double x) const {
    x = std::clamp(x, -1.0, static_cast<double>(columns_));
    const int i = static_cast<int>(x);
    return std::min(i - (x < i), columns_ - 1);
  }

  D3DXVECTOR2 O_;
  D3DXVECTOR2 R_;
  int columns_;
  double beta_;
  double invBeta_;
  double spanO_;
  double spanR_;
};

bool IsCertain(const RowSplit& split, int begin, int end) {
  return end <= split.lo || begin >= split.hi;
}

bool SignOf(const RowSplit& split, int begin) {
  return begin < split.lo ? split.left : split.right;
}

// Eight pixels per copy: the runs are the bulk of the mask.
void FillRun(uint32_t* first, int count, uint32_t value) {
  const uint32_t eight[8] = {value, value, value, value, value, value, value, value};
  int i = 0;
  for (; i + 8 <= count; i += 8) std::memcpy(first + i, eight, sizeof eight);
  if (i + 4 <= count) {
    std::memcpy(first + i, eight, sizeof eight / 2);
    i += 4;
  }
  for (; i < count; ++i) first[i] = value;
}

bool IsFinite(D3DXVECTOR2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Zero-sized or unusable sides (negative, huge, not a number) give 0.
int MaskSide(float size) {
  if (!(size >= 1 && size < CircleSprite::kMaxMaskSide + 1)) return 0;
  return static_cast<int>(size);
}

}  // namespace

bool MaskSector::Contains(float x, float y) const {
  float crossA = (O.x - x) * (A.y - y) - (O.y - y) * (A.x - x);
  float crossB = (O.x - x) * (B.y - y) - (O.y - y) * (B.x - x);
  bool inside = crossA > 0 && !(crossB > 0);
  return reflex ? !inside : inside;
}

void FillSectorMask(const MaskSector& sector, int columns, int rows, int pitch, void* pixels,
                    D3DCOLOR inside, D3DCOLOR outside) {
  auto* base = static_cast<unsigned char*>(pixels);
  auto row = [&](int y) { return reinterpret_cast<uint32_t*>(base + ptrdiff_t{y} * pitch); };
  auto test = [&](uint32_t* pixel, int x, int y) {
    *pixel = sector.Contains(static_cast<float>(x), static_cast<float>(y)) ? inside : outside;
  };
  if (!IsFinite(sector.O) || !IsFinite(sector.A) || !IsFinite(sector.B)) {
    for (int y = 0; y < rows; ++y) {
      for (int x = 0; x < columns; ++x) test(row(y) + x, x, y);
    }
    return;
  }
  const RayCross rayA(sector.O, sector.A, columns);
  const RayCross rayB(sector.O, sector.B, columns);
  for (int y = 0; y < rows; ++y) {
    uint32_t* pixel = row(y);
    const RowSplit a = rayA.Split(y);
    const RowSplit b = rayB.Split(y);
    // The two ordered pairs merged into one order.
    int cuts[6] = {0, a.lo, a.hi, b.lo, b.hi, columns};
    if (cuts[3] < cuts[1]) std::swap(cuts[1], cuts[3]);
    if (cuts[4] < cuts[2]) std::swap(cuts[2], cuts[4]);
    if (cuts[3] < cuts[2]) std::swap(cuts[2], cuts[3]);
    for (int i = 0; i < 5; ++i) {
      const int begin = cuts[i], end = cuts[i + 1];
      if (begin >= end) continue;
      if (IsCertain(a, begin, end) && IsCertain(b, begin, end)) {
        const bool in = SignOf(a, begin) && !SignOf(b, begin);
        FillRun(pixel + begin, end - begin, in != sector.reflex ? inside : outside);
      } else {
        for (int x = begin; x < end; ++x) test(pixel + x, x, y);
      }
    }
  }
}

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

void CircleSprite::FillMask(void* pixels, int pitch) {
  if (std::fabs(startAngle - lastStartAngle) < 0.1 && std::fabs(endAngle - lastEndAngle) < 0.1)
    return;
  FillSectorMask(Sector(), static_cast<int>(maskSize.x), static_cast<int>(maskSize.y), pitch,
                 pixels, insideColor, outsideColor);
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
