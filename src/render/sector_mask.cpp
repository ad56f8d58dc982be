#include "render/sector_mask.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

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

bool Same(D3DXVECTOR2 a, D3DXVECTOR2 b) { return a.x == b.x && a.y == b.y; }

uint32_t Test(const MaskSector& sector, int x, int y, D3DCOLOR inside, D3DCOLOR outside) {
  return sector.Contains(static_cast<float>(x), static_cast<float>(y)) ? inside : outside;
}

// Columns [begin, end) of row y, `pixels` pointing at column `begin`, given
// the row's splits of the sector's two rays.
void FillRow(const MaskSector& sector, const RowSplit& a, const RowSplit& b, int y, int begin,
             int end, uint32_t* pixels, D3DCOLOR inside, D3DCOLOR outside) {
  auto cut = [&](int column) { return std::clamp(column, begin, end); };
  // The two ordered pairs merged into one order.
  int cuts[6] = {begin, cut(a.lo), cut(a.hi), cut(b.lo), cut(b.hi), end};
  if (cuts[3] < cuts[1]) std::swap(cuts[1], cuts[3]);
  if (cuts[4] < cuts[2]) std::swap(cuts[2], cuts[4]);
  if (cuts[3] < cuts[2]) std::swap(cuts[2], cuts[3]);
  for (int i = 0; i < 5; ++i) {
    const int first = cuts[i], last = cuts[i + 1];
    if (first >= last) continue;
    if (IsCertain(a, first, last) && IsCertain(b, first, last)) {
      const bool in = SignOf(a, first) && !SignOf(b, first);
      FillRun(pixels + (first - begin), last - first, in != sector.reflex ? inside : outside);
    } else {
      for (int x = first; x < last; ++x) pixels[x - begin] = Test(sector, x, y, inside, outside);
    }
  }
}

constexpr double kCos45 = 0.70710678118654752;
// Spans no longer than this are tested pixel by pixel.
constexpr int kFewPixels = 8;
// The sine below which a cone counts as touching a line through its apex.
constexpr double kClearSine = 0.01;

struct Direction {
  double x, y;
  bool unit;  // false for a ray of no length
};

Direction DirectionOf(D3DXVECTOR2 O, D3DXVECTOR2 R) {
  const double x = double{R.x} - O.x, y = double{R.y} - O.y;
  const double length = std::hypot(x, y);
  if (!(length > 0)) return {0, 0, false};
  return {x / length, y / length, true};
}

// The sine of the turn from the ray of `f` to `d`, with the sign of the
// cross product that tests a point along `d` against the ray of `f`.
double SineTo(const Direction& f, const Direction& d) { return d.y * f.x - d.x * f.y; }

struct Box {
  double left = HUGE_VAL, top = HUGE_VAL, right = -HUGE_VAL, bottom = -HUGE_VAL;
  void Add(double x, double y) {
    left = std::min(left, x);
    right = std::max(right, x);
    top = std::min(top, y);
    bottom = std::max(bottom, y);
  }
};

// Adds to `box` the part of the mask ([0, columns] × [0, rows]) that the
// cone from O (inside it) between directions d1 and d2, less than 180
// degrees apart, covers: where its two rays leave the mask, and the corners
// that lie within it.
void AddCone(Box& box, D3DXVECTOR2 O, const Direction& d1, const Direction& d2, int columns,
             int rows) {
  for (const Direction* d : {&d1, &d2}) {
    double t = HUGE_VAL;
    if (d->x > 0) t = std::min(t, (columns - O.x) / d->x);
    if (d->x < 0) t = std::min(t, -O.x / d->x);
    if (d->y > 0) t = std::min(t, (rows - O.y) / d->y);
    if (d->y < 0) t = std::min(t, -O.y / d->y);
    if (t == HUGE_VAL) t = 0;
    box.Add(O.x + d->x * t, O.y + d->y * t);
  }
  const double turn = d1.x * d2.y - d1.y * d2.x;
  const double corners[4][2] = {
      {0, 0}, {double(columns), 0}, {0, double(rows)}, {double(columns), double(rows)}};
  for (const auto& corner : corners) {
    const double x = corner[0] - O.x, y = corner[1] - O.y;
    const double from1 = d1.x * y - d1.y * x, to2 = x * d2.y - y * d2.x;
    if ((turn >= 0 && from1 >= 0 && to2 >= 0) || (turn <= 0 && from1 <= 0 && to2 <= 0))
      box.Add(corner[0], corner[1]);
  }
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
  if (!IsFinite(sector.O) || !IsFinite(sector.A) || !IsFinite(sector.B)) {
    for (int y = 0; y < rows; ++y) {
      for (int x = 0; x < columns; ++x) row(y)[x] = Test(sector, x, y, inside, outside);
    }
    return;
  }
  const RayCross rayA(sector.O, sector.A, columns);
  const RayCross rayB(sector.O, sector.B, columns);
  for (int y = 0; y < rows; ++y) {
    FillRow(sector, rayA.Split(y), rayB.Split(y), y, 0, columns, row(y), inside, outside);
  }
}

bool WedgeArea(const MaskSector& before, const MaskSector& after, int columns, int rows,
               RECT& area) {
  for (const MaskSector* s : {&before, &after}) {
    if (!IsFinite(s->O) || !IsFinite(s->A) || !IsFinite(s->B)) return false;
  }
  const D3DXVECTOR2 O = after.O;
  if (before.reflex != after.reflex || !Same(before.O, O)) return false;
  if (!(O.x >= 0 && O.x <= columns && O.y >= 0 && O.y <= rows)) return false;
  const bool aStayed = Same(before.A, after.A);
  if (aStayed == Same(before.B, after.B)) return false;
  const D3DXVECTOR2 from = aStayed ? before.B : before.A;
  const D3DXVECTOR2 to = aStayed ? after.B : after.A;
  const D3DXVECTOR2 fixed = aStayed ? after.A : after.B;
  const Direction d1 = DirectionOf(O, from), d2 = DirectionOf(O, to), f = DirectionOf(O, fixed);
  if (!d1.unit || !d2.unit || !f.unit) return false;
  if (!(d1.x * d2.x + d1.y * d2.y > kCos45)) return false;

  Box box;
  box.Add(O.x, O.y);
  AddCone(box, O, d1, d2, columns, rows);
  // Opposite the moved ray its line goes on: the moved ray's sign decides
  // only where the fixed ray's is positive (A) or not (B), and when the
  // fixed ray's line keeps that side clearly away from this cone, no pixel
  // of it changes.
  const double wanted = aStayed ? 1 : -1;
  const Direction o1{-d1.x, -d1.y, true}, o2{-d2.x, -d2.y, true};
  if (!(wanted * SineTo(f, o1) < -kClearSine && wanted * SineTo(f, o2) < -kClearSine))
    AddCone(box, O, o1, o2, columns, rows);
  // Pixels whose float test could go either way lie within a small fraction
  // of a pixel of the rays; two pixels more hold them.
  area.left = std::max(static_cast<int>(std::floor(box.left)) - 2, 0);
  area.top = std::max(static_cast<int>(std::floor(box.top)) - 2, 0);
  area.right = std::min(static_cast<int>(std::ceil(box.right)) + 3, columns);
  area.bottom = std::min(static_cast<int>(std::ceil(box.bottom)) + 3, rows);
  return true;
}

void FillWedge(const MaskSector& before, const MaskSector& after, int columns, const RECT& area,
               int pitch, void* pixels, D3DCOLOR inside, D3DCOLOR outside) {
  const bool aStayed = Same(before.A, after.A);
  const RayCross rayFixed(after.O, aStayed ? after.A : after.B, columns);
  const RayCross rayMoved(after.O, aStayed ? after.B : after.A, columns);
  const RayCross rayBefore(after.O, aStayed ? before.B : before.A, columns);
  // The fixed ray's sign under which the moved one's decides.
  const bool wanted = aStayed;
  auto* base = static_cast<unsigned char*>(pixels);
  for (int y = area.top; y < area.bottom; ++y) {
    const RowSplit moved = rayMoved.Split(y), old = rayBefore.Split(y);
    // Where the moved ray's sign is certain and the same before and after,
    // nothing changes.
    int first = old.left == moved.left ? std::min(old.lo, moved.lo) : 0;
    int last = old.right == moved.right ? std::max(old.hi, moved.hi) : columns;
    first = std::max(first, static_cast<int>(area.left));
    last = std::min(last, static_cast<int>(area.right));
    if (first >= last) continue;
    // Column area.left of row y.
    uint32_t* row = reinterpret_cast<uint32_t*>(base + ptrdiff_t{y - area.top} * pitch);
    const int left = area.left;
    // A needle's few pixels a row are quickest tested one by one.
    if (last - first <= kFewPixels) {
      for (int x = first; x < last; ++x) row[x - left] = Test(after, x, y, inside, outside);
      continue;
    }
    // Nor where the fixed ray's sign is certain and not the one wanted.
    const RowSplit fixed = rayFixed.Split(y);
    first = std::max(first, fixed.left == wanted ? 0 : fixed.lo);
    last = std::min(last, fixed.right == wanted ? columns : fixed.hi);
    if (first >= last) continue;
    FillRow(after, aStayed ? fixed : moved, aStayed ? moved : fixed, y, first, last,
            row + (first - left), inside, outside);
  }
}
