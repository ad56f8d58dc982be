// D3DXMatrixTransformation2D by its published formula (row vectors, v · M).
#include <cmath>

#include "standin/src/objects.h"

namespace {

// Scales by (sx, sy), then moves by (tx, ty).
D3DXMATRIX Affine(float sx, float sy, float tx, float ty) {
  D3DXMATRIX m{};
  m._11 = sx;
  m._22 = sy;
  m._33 = m._44 = 1;
  m._41 = tx;
  m._42 = ty;
  return m;
}

D3DXMATRIX Identity() { return Affine(1, 1, 0, 0); }
D3DXMATRIX Translation(float x, float y) { return Affine(1, 1, x, y); }
D3DXMATRIX Scaling(float x, float y) { return Affine(x, y, 0, 0); }

// A positive angle turns +x toward +y.
D3DXMATRIX RotationZ(float angle) {
  D3DXMATRIX m = Identity();
  const float c = std::cos(angle), s = std::sin(angle);
  m._11 = c;
  m._12 = s;
  m._21 = -s;
  m._22 = c;
  return m;
}

D3DXMATRIX operator*(const D3DXMATRIX& a, const D3DXMATRIX& b) {
  D3DXMATRIX r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      for (int k = 0; k < 4; ++k) r.m[i][j] += a.m[i][k] * b.m[k][j];
  return r;
}

std::string VectorText(const D3DXVECTOR2* v) {
  return v ? standin::FloatText({v->x, v->y}) : "null";
}

}  // namespace

D3DXMATRIX* WINAPI D3DXMatrixTransformation2D(D3DXMATRIX* out, const D3DXVECTOR2* scalingCenter,
                                              float scalingRotation, const D3DXVECTOR2* scaling,
                                              const D3DXVECTOR2* rotationCenter, float rotation,
                                              const D3DXVECTOR2* translation) {
  if (standin::CallLogOn())
    standin::LogCall("D3DXMatrixTransformation2D", {},
                     VectorText(scalingCenter) + " | " + standin::FloatText({scalingRotation}) +
                         " | " + VectorText(scaling) + " | " + VectorText(rotationCenter) + " | " +
                         standin::FloatText({rotation}) + " | " + VectorText(translation));
  const D3DXVECTOR2 sc = scalingCenter ? *scalingCenter : D3DXVECTOR2(0, 0);
  const D3DXVECTOR2 rc = rotationCenter ? *rotationCenter : D3DXVECTOR2(0, 0);
  const D3DXMATRIX ms = scaling ? Scaling(scaling->x, scaling->y) : Identity();
  const D3DXMATRIX mt = translation ? Translation(translation->x, translation->y) : Identity();
  *out = Translation(-sc.x, -sc.y) * RotationZ(-scalingRotation) * ms * RotationZ(scalingRotation) *
         Translation(sc.x, sc.y) * Translation(-rc.x, -rc.y) * RotationZ(rotation) *
         Translation(rc.x, rc.y) * mt;
  return out;
}
