// Whole-object edits of texture slots and reference fields, and the vertex
// colour used as blend weights: ramps across the object and two-matrix blending.
#include "mesh/object/object3d.h"

void CObject3D::SetRefTexture() {
  for (int i = 0; i < nVertices; ++i) Vertices[i].tag = 0;
  for (int i = 0; i < nFaces; ++i) {
    CFace& f = Faces[i];
    f.ref = 0;
    f.tag = 0;
    f.tag2 = 0;
    f.nT = 0;
    f.nT2 = 0;
    f.nL = 0;
    f.nLV = 0;
  }
}

void CObject3D::SetTexture(int nt) {
  for (int i = 0; i < nFaces; ++i) Faces[i].nT = (short)nt;
}

void CObject3D::SetTexture2(int nt) {
  for (int i = 0; i < nFaces; ++i) Faces[i].nT2 = (short)nt;
}

namespace {

// The measure a ramp runs along: the distance from the origin or one coordinate.
float Measure(const CVector& p, char axis) {
  switch (axis) {
    case 'R':
      return p.Norme();
    case 'X':
      return p.x;
    case 'Y':
      return p.y;
    default:
      return p.z;
  }
}

float& Component(CRGBA& c, int slot) {
  switch (slot) {
    case 0:
      return c.r;
    case 1:
      return c.g;
    case 2:
      return c.b;
    default:
      return c.a;
  }
}

}  // namespace

// A slot outside 0..3 is refused. Where the object has no extent along the
// measure (one vertex, or all at the same value) every weight is 0.
void CObject3D::SetBlend(int slot, char axis) {
  if (slot < 0 || slot > 3) return;
  if (axis != 'R' && axis != 'X' && axis != 'Y' && axis != 'Z') return;
  float lo = 10000000.0f, hi = -10000000.0f;
  for (int i = 0; i < nVertices; ++i) {
    const float m = Measure(Vertices[i].Stok, axis);
    if (m < lo) lo = m;
    if (m > hi) hi = m;
  }
  const float extent = hi - lo;
  for (int i = 0; i < nVertices; ++i) {
    const float m = Measure(Vertices[i].Stok, axis);
    Component(Vertices[i].Diffuse, slot) = extent > 0.0f ? (m - lo) / extent : 0.0f;
  }
}

void CObject3D::ApplyBlending(int, CMatrix a, CMatrix b) {
  for (int i = 0; i < nVertices; ++i) {
    CVertex& v = Vertices[i];
    const float w = v.Diffuse.r;
    const CVector pa = v.Stok * a;
    const CVector pb = v.Stok * b;
    v.Stok = w * pa + (1.0f - w) * pb;
  }
}
