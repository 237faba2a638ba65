// Edits of existing texture coordinates: quarter turns, free rotation, mirrors
// and scaling of the vertices of the selected faces (all faces when none).
#include <math.h>  // Required for: sinf(), cosf()

#include "mesh/mapping/mapping.h"
#include "mesh/object/object3d.h"

namespace {

const float kBoundStart = 10000000.0f;

// Bounding rectangle of the Map of the vertices in scope.
struct MapBounds {
  float umin, umax, vmin, vmax;
  float Wu() const { return umax - umin; }
  float Wv() const { return vmax - vmin; }
  // Without width or height (or without vertices) there is nothing to turn within.
  bool Flat() const { return !(Wu() > 0.0f) || !(Wv() > 0.0f); }
};

MapBounds ScopeBounds(const CObject3D& o) {
  MapBounds b{kBoundStart, -kBoundStart, kBoundStart, -kBoundStart};
  for (int i = 0; i < o.nVertices; ++i) {
    const CVertex& p = o.Vertices[i];
    if (p.tag == 0) continue;
    if (p.Map.u < b.umin) b.umin = p.Map.u;
    if (p.Map.u > b.umax) b.umax = p.Map.u;
    if (p.Map.v < b.vmin) b.vmin = p.Map.v;
    if (p.Map.v > b.vmax) b.vmax = p.Map.v;
  }
  return b;
}

// Applies fn(u, v) to the Map of every vertex in scope.
template <class Fn>
void EachInScope(CObject3D* o, Fn fn) {
  for (int i = 0; i < o->nVertices; ++i) {
    CVertex& p = o->Vertices[i];
    if (p.tag != 0) fn(p.Map.u, p.Map.v);
  }
}

// Quarter turn inside the scope's bounds: (a, b) becomes (b, 1 - a) to the left,
// (1 - b, a) to the right, in coordinates normalised over the bounds.
void TurnWithinBounds(CObject3D* o, bool left) {
  MappingScope(o, true);
  const MapBounds b = ScopeBounds(*o);
  if (b.Flat()) return;
  const float wu = b.Wu(), wv = b.Wv();
  EachInScope(o, [&](float& u, float& v) {
    const float x = (u - b.umin) / wu, y = (v - b.vmin) / wv;
    u = (left ? y : 1.0f - y) * wu + b.umin;
    v = (left ? 1.0f - x : x) * wv + b.vmin;
  });
}

}  // namespace

void CObject3D::RotateLeftMap() {
  MappingScope(this, true);
  EachInScope(this, [](float& u, float& v) {
    const float a = u;
    u = v;
    v = 1.0f - a;
  });
}

void CObject3D::RotateRightMap() {
  MappingScope(this, true);
  EachInScope(this, [](float& u, float& v) {
    const float a = u;
    u = 1.0f - v;
    v = a;
  });
}

void CObject3D::RotateLeftMapL() { TurnWithinBounds(this, true); }

void CObject3D::RotateRightMapL() { TurnWithinBounds(this, false); }

void CObject3D::RotateMapL(float degrees) {
  MappingScope(this, true);
  const MapBounds b = ScopeBounds(*this);
  if (b.Flat()) return;
  const float t = degrees * 0.017453294f;
  const float s = sinf(t), c = cosf(t);
  const float uc = (b.umin + b.umax) * 0.5f, vc = (b.vmin + b.vmax) * 0.5f;
  const float wu = b.Wu(), wv = b.Wv();
  // 0.70710677 shrinks a square turned by 45 degrees into its old bounds.
  EachInScope(this, [&](float& u, float& v) {
    const float a = (u - uc) / wu, e = (v - vc) / wv;
    u = wu * 0.70710677f * (a * c + e * s) + uc;
    v = wv * 0.70710677f * (e * c - a * s) + vc;
  });
}

void CObject3D::InvertXMapL() {
  MappingScope(this, true);
  const float top = ScopeBounds(*this).umax;
  EachInScope(this, [&](float& u, float&) { u = top - u; });
}

void CObject3D::InvertYMapL() {
  MappingScope(this, true);
  const float top = ScopeBounds(*this).vmax;
  EachInScope(this, [&](float&, float& v) { v = top - v; });
}

void CObject3D::MappingScale(float su, float sv) {
  MappingScope(this, true);
  EachInScope(this, [&](float& u, float& v) {
    u *= su;
    v *= sv;
  });
}

void CObject3D::ScaleMappingCoordinate(float su, float sv) {
  for (int i = 0; i < nVertices; ++i) {
    Vertices[i].Map.u *= su;
    Vertices[i].Map.v *= sv;
  }
}
