// Spherical and cylindrical texture mapping: the texture is wrapped around the
// object's origin, its vertical axis or its longest axis, face by face.
#include <math.h>  // Required for: atanf(), asinf()

#include <vector>  // Required for: std::vector

#include "mesh/mapping/mapping.h"
#include "mesh/object/object3d.h"

namespace {

const float kInv2Pi = 0.15915494f;
const float kInvPi = 0.31830987f;
const float kTwoPi = 6.2831855f;
const float kPi = 3.1415927f;
const float kBoxStart = 10000000.0f;

float Axis(const CVector& p, int k) { return k == 0 ? p.x : (k == 1 ? p.y : p.z); }

// The angle in [0, 2 pi) whose sine goes with p and cosine with q.
float WrapAngle(float p, float q) {
  if (q > 0.0f) {
    const float a = atanf(p / q);
    return a < 0.0f ? a + kTwoPi : a;
  }
  if (q < 0.0f) return kPi - atanf(p / -q);
  return p > 0.0f ? 1.5707964f : 4.712389f;
}

// Spherical latitude of p in [0, 1]; 0.5 at the origin, where it has no direction.
float Latitude(const CVector& p) {
  const float r = p.Norme();
  if (!(r > 0.0f)) return 0.5f;
  float s = p.y / r;
  if (s > 1.0f) s = 1.0f;  // rounding may carry |y| / r just past 1
  if (s < -1.0f) s = -1.0f;
  return asinf(s) * kInvPi + 0.5f;
}

// Smallest and largest coordinate k over every vertex.
void Range(const CObject3D& o, int k, float& lo, float& hi) {
  lo = kBoxStart;
  hi = -kBoxStart;
  for (int i = 0; i < o.nVertices; ++i) {
    const float v = Axis(o.Vertices[i].Stok, k);
    if (v < lo) lo = v;
    if (v > hi) hi = v;
  }
}

// The wrapped coordinates of p (before the seam rule).
CVector2 WrapPoint(const CVector& p, int axis, float lo, float range) {
  CVector2 m;
  if (axis < 0) {
    m = SphericalWrap(p);
  } else {
    const float u = WrapAngle(Axis(p, (axis + 2) % 3), Axis(p, (axis + 1) % 3)) * kInv2Pi;
    m.Init(u, range != 0.0f ? (Axis(p, axis) - lo) / range : 0.0f);
  }
  return m;
}

// Wraps every face in scope (the faces with tag2 set, or every face when none
// is; faces with a corner outside the vertex array never): u around the axis
// (spherical when axis < 0), v by latitude or along the axis over lo ... hi (0
// without extent). A face straddling the seam gets its small u values past 1.
// Each vertex is wrapped once, when a face in scope first reaches it; face tags,
// vertex tags and flags end at 0.
void Wrap(CObject3D* o, int axis, float lo, float hi) {
  bool any = false;
  for (int i = 0; i < o->nFaces && !any; ++i) any = o->Faces[i].tag2 != 0;
  const float range = hi - lo;
  std::vector<CVector2> wrapped;
  std::vector<unsigned char> done;
  if (o->nVertices > 0) {
    wrapped.resize((size_t)o->nVertices);
    done.assign((size_t)o->nVertices, 0);
  }
  for (int i = 0; i < o->nFaces; ++i) {
    CFace& f = o->Faces[i];
    f.tag = 0;
    if ((any && f.tag2 == 0) || !FaceCornersValid(*o, f)) continue;
    const int c[3] = {f.v0, f.v1, f.v2};
    CVector2 m[3];
    for (int j = 0; j < 3; ++j) {
      if (!done[c[j]]) {
        wrapped[c[j]] = WrapPoint(o->Vertices[c[j]].Stok, axis, lo, range);
        done[c[j]] = 1;
      }
      m[j] = wrapped[c[j]];
    }
    WrapSeam(m);
    for (int j = 0; j < 3; ++j) o->Vertices[c[j]].Map = m[j];
  }
  for (int i = 0; i < o->nVertices; ++i) {
    o->Vertices[i].tag = 0;
    o->Vertices[i].flags = 0;
  }
}

}  // namespace

CVector2 SphericalWrap(const CVector& p) {
  CVector2 m;
  m.Init(WrapAngle(p.x, p.z) * kInv2Pi, Latitude(p));
  return m;
}

void WrapSeam(CVector2 m[3]) {
  if (!(m[0].u > 0.85f || m[1].u > 0.85f || m[2].u > 0.85f)) return;
  for (int j = 0; j < 3; ++j)
    if (m[j].u < 0.15f) m[j].u += 1.0f;
}

void CObject3D::SphericalMapping() { Wrap(this, -1, 0.0f, 0.0f); }

void CObject3D::CylindricalMapping() {
  float lo, hi;
  Range(*this, 1, lo, hi);
  Wrap(this, 1, lo, hi);
}

void CObject3D::CylindricalMappingOrtho() {
  float lo[3], hi[3], d[3];
  for (int k = 0; k < 3; ++k) {
    Range(*this, k, lo[k], hi[k]);
    d[k] = hi[k] - lo[k];
  }
  // The strictly longest of y, then z; x otherwise.
  int axis = 0;
  if (d[1] > d[0] && d[1] > d[2])
    axis = 1;
  else if (d[2] > d[0] && d[2] > d[1])
    axis = 2;
  Wrap(this, axis, lo[axis], hi[axis]);
}

void CObject3D::CylindricalMappingCenter() {
  const CVector c = Centered();
  CylindricalMapping();
  // Back by the same shift, key frames included.
  for (int i = 0; i < nVertices; ++i) Vertices[i].Stok += c;
  const int keys = KeyCount(this);
  for (int k = 0; k < keys && nVertices > 0; ++k) {
    if (!Keys[k]) continue;
    for (int i = 0; i < nVertices; ++i) Keys[k][i].Stok += c;
  }
}
