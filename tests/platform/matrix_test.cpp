// D3DXMatrixTransformation2D against points worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "standin/d3dx9.h"

namespace {

struct Point {
  float x, y;
};

// v · M for a row vector (x, y, 0, 1).
Point Apply(const D3DXMATRIX& m, Point p) {
  return {p.x * m._11 + p.y * m._21 + m._41, p.x * m._12 + p.y * m._22 + m._42};
}

constexpr float QuarterTurn = std::numbers::pi_v<float> / 2;

struct Case {
  const char* name;
  const D3DXVECTOR2* scalingCenter;
  float scalingRotation;
  const D3DXVECTOR2* scaling;
  const D3DXVECTOR2* rotationCenter;
  float rotation;
  const D3DXVECTOR2* translation;
  Point from, to;
};

TEST(MatrixTransformation2D, MapsPointsByThePublishedFormula) {
  const D3DXVECTOR2 half(0.5f, 0.5f), placed(800, 385);
  const D3DXVECTOR2 twice(2, 2), pivot(1, 0), moved(10, 20);
  const D3DXVECTOR2 stretchX(3, 1), centre(2, 2), aroundTen(10, 0);
  const Case cases[] = {
      {"nothing is the identity", nullptr, 0, nullptr, nullptr, 0, nullptr, {7, -3}, {7, -3}},
      // A 300-unit texture at half scale, 10 from the right and 5 from the
      // bottom of a 960 × 540 viewport.
      {"placement, top-left", nullptr, 0, &half, nullptr, 0, &placed, {0, 0}, {800, 385}},
      {"placement, bottom-right", nullptr, 0, &half, nullptr, 0, &placed, {300, 300}, {950, 535}},
      {"a positive angle turns +x toward +y",
       nullptr,
       0,
       nullptr,
       nullptr,
       QuarterTurn,
       nullptr,
       {1, 0},
       {0, 1}},
      {"the rotation centre stays",
       nullptr,
       0,
       nullptr,
       &aroundTen,
       QuarterTurn,
       nullptr,
       {10, 0},
       {10, 0}},
      {"about the rotation centre",
       nullptr,
       0,
       nullptr,
       &aroundTen,
       QuarterTurn,
       nullptr,
       {11, 0},
       {10, 1}},
      {"scale, then rotate about the centre, then translate",
       nullptr,
       0,
       &twice,
       &pivot,
       QuarterTurn,
       &moved,
       {1, 0},
       {11, 21}},
      // Scaling along the axis turned by the scaling rotation, about the
      // scaling centre: x scaled by 3 becomes y scaled by 3.
      {"scaling centre and rotation",
       &centre,
       QuarterTurn,
       &stretchX,
       nullptr,
       0,
       nullptr,
       {2, 3},
       {2, 5}},
      {"scaling centre and rotation, other axis",
       &centre,
       QuarterTurn,
       &stretchX,
       nullptr,
       0,
       nullptr,
       {3, 2},
       {3, 2}},
  };
  for (const Case& c : cases) {
    D3DXMATRIX m;
    EXPECT_EQ(D3DXMatrixTransformation2D(&m, c.scalingCenter, c.scalingRotation, c.scaling,
                                         c.rotationCenter, c.rotation, c.translation),
              &m);
    const Point p = Apply(m, c.from);
    EXPECT_NEAR(p.x, c.to.x, 1e-4) << c.name;
    EXPECT_NEAR(p.y, c.to.y, 1e-4) << c.name;
    EXPECT_EQ(m._33, 1.0f) << c.name;
    EXPECT_EQ(m._44, 1.0f) << c.name;
  }
}

}  // namespace
