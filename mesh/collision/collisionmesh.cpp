#include "mesh/collision/collisionmesh.h"

#include <math.h>

#include <limits>

#include "mesh/object/object3d.h"

namespace {

void SetCentreAndHalfSize(CFace& f, const CVector& c, const CVector& h) {
  f.mp0.x = c.x, f.mp0.y = c.y, f.mp1.x = c.z;
  f.mp1.y = h.x, f.mp2.x = h.y, f.mp2.y = h.z;
}

// Three coordinates in four lanes; each lane does the scalar sum of its axis.
typedef float Float4 __attribute__((vector_size(16)));

inline Float4 Load(const CVector& p) { return Float4{p.x, p.y, p.z, 0.0f}; }
inline Float4 Splat(float v) { return Float4{v, v, v, v}; }
inline CVector Stored(Float4 v) { return CVector{v[0], v[1], v[2]}; }
// v where it is below (above) the bound, else the bound.
inline Float4 Lower(Float4 bound, Float4 v) { return v < bound ? v : bound; }
inline Float4 Upper(Float4 bound, Float4 v) { return v > bound ? v : bound; }

// A matrix by columns: p times M is x c0 + y c1 + z c2, plus t for a point,
// summed in CObject3D::Calculate's order so that the world data comes out bit
// for bit the same.
struct Columns {
  Float4 c0, c1, c2, t;
  explicit Columns(const CMatrix& M) {
    const float* m = M.m;
    c0 = Float4{m[0], m[1], m[2], 0.0f};
    c1 = Float4{m[4], m[5], m[6], 0.0f};
    c2 = Float4{m[8], m[9], m[10], 0.0f};
    t = Float4{m[12], m[13], m[14], 0.0f};
  }
  Float4 Direction(const CVector& p) const { return (c0 * Splat(p.x) + c1 * Splat(p.y)) + c2 * Splat(p.z); }
  Float4 Point(const CVector& p) const { return Direction(p) + t; }
};

bool KeysUsable(const CObject3D* o) {
  return o->nKeys >= 1 && o->Key1 >= 0 && o->Key1 < o->nKeys && o->Key2 >= 0 && o->Key2 < o->nKeys &&
         o->Keys[o->Key1] && o->Keys[o->Key2];
}

}  // namespace

CVector CollisionCentre(const CFace& f) { return CVector{f.mp0.x, f.mp0.y, f.mp1.x}; }
CVector CollisionHalfSize(const CFace& f) { return CVector{f.mp1.y, f.mp2.x, f.mp2.y}; }

bool CCollisionMesh::Start(CObject3D* obj, float response, float friction) {
  Tree.Free();
  Object = obj;
  planes_.clear();
  planesObject_ = nullptr;
  planesFaces_ = nullptr;
  Response = response;
  Friction = friction;
  if (!obj) return false;
  obj->Calculate();
  M.Id();
  M.RotationDegre(obj->Rot);
  M.Translation(obj->Coo);
  return true;
}

void CCollisionMesh::Init(CObject3D* obj, float response, float friction, int depth) {
  if (Start(obj, response, friction)) Tree.Build(depth, obj);
}

void CCollisionMesh::Init2(CObject3D* obj, float response, float friction, int depth) {
  if (Start(obj, response, friction)) Tree.BuildWithFigures(depth, obj);
}

void CCollisionMesh::Init3(CObject3D* obj, float response, float friction, int depth) {
  if (Start(obj, response, friction)) Tree.BuildWithFigures2(depth, obj);
}

void CCollisionMesh::OwnerMatrix(const CMatrix& m) {
  M = m;
  Owner = 1;
}

const CCollisionMesh::FacePlane* CCollisionMesh::FacePlanes() const {
  const CObject3D* o = Object;
  if (!o || o != planesObject_ || o->Faces != planesFaces_ || o->nFaces <= 0 || planes_.size() != size_t(o->nFaces))
    return nullptr;
  return planes_.data();
}

void CCollisionMesh::Actualise(int) {
  if (!Object) return;
  ActualiseStart();
  ActualisePart part;
  ActualiseVertices(0, Object->nVertices, part);
  ActualiseFaces(0, Object->nFaces, part);
  ActualiseEnd(&part, 1);
}

void CCollisionMesh::ActualiseStart() {
  CObject3D* o = Object;
  if (!o) return;
  CMatrix R;
  R.Id();
  if (!Owner) {
    R.RotationDegre(o->Rot);
    M = R;
    M.Translation(o->Coo);
  } else {
    R = M;
    R.m[12] = R.m[13] = R.m[14] = 0.0f;
  }
  turn_ = R;
  planes_.resize(o->Faces && o->nFaces > 0 ? size_t(o->nFaces) : 0);
  planesObject_ = o;
  planesFaces_ = o->Faces;
}

void CCollisionMesh::ActualiseVertices(int from, int to, ActualisePart& part) {
  CObject3D* o = Object;
  if (!o) return;
  // World positions and normals (a key out of range reads the rest positions,
  // as Calculate does with these matrices), and the extent, in object space
  // about the origin.
  const CMatrix& R = turn_;
  const bool keyed = KeysUsable(o);
  const CShortVertex* A = keyed ? o->Keys[o->Key1] : nullptr;
  const CShortVertex* B = keyed ? o->Keys[o->Key2] : nullptr;
  const float t = o->KeyRatio;
  const Columns place(M), turn(R);
  Float4 extent = Splat(-10000000.0f);
  for (int i = from < 0 ? 0 : from; i < to && i < o->nVertices; ++i) {
    CVertex& v = o->Vertices[i];
    if (keyed) {
      const CVector P = (B[i].Stok - A[i].Stok) * t + A[i].Stok;
      const CVector N = (B[i].Norm - A[i].Norm) * t + A[i].Norm;
      v.Calc = P * M;
      v.NormCalc = CVector{N.x * R.m[0] + N.y * R.m[4] + N.z * R.m[8], N.x * R.m[1] + N.y * R.m[5] + N.z * R.m[9],
                           N.x * R.m[2] + N.y * R.m[6] + N.z * R.m[10]};
    } else {
      v.Calc = Stored(place.Point(v.Stok));
      v.NormCalc = Stored(turn.Direction(v.Norm));
    }
    const CVector& s = v.Stok;
    extent = Upper(extent, Float4{fabsf(s.x), fabsf(s.y), fabsf(s.z), 0.0f});
  }
  part.extent = Stored(extent);
}

void CCollisionMesh::ActualiseFaces(int from, int to, ActualisePart& part) {
  CObject3D* o = Object;
  if (!o) return;
  // World normals (from the corners' with keys), centres, half-sizes and the
  // box, which starts at the first corner of the first face.
  const bool keyed = KeysUsable(o);
  const Columns turn(turn_);
  const CVertex* V = o->Vertices;
  const int nv = o->nVertices;
  const Float4 third = Splat(0.33333334f);
  const float inf = std::numeric_limits<float>::infinity();
  Float4 lo = Splat(0.0f), hi = Splat(0.0f), restLo = Splat(inf), restHi = Splat(-inf);
  bool first = true;
  const float none = std::numeric_limits<float>::quiet_NaN();
  for (int f = from < 0 ? 0 : from; f < to && f < o->nFaces; ++f) {
    CFace& c = o->Faces[f];
    if (!keyed) c.NormCalc = Stored(turn.Direction(c.Norm));
    FacePlane& plane = planes_[size_t(f)];
    plane = {{0, 0, 0}, none, {0, 0, 0}, {0, 0, 0}, none};
    if (!V || c.v0 < 0 || c.v0 >= nv || c.v1 < 0 || c.v1 >= nv || c.v2 < 0 || c.v2 >= nv) continue;
    if (keyed) {
      CVector n = V[c.v0].NormCalc + V[c.v1].NormCalc + V[c.v2].NormCalc;
      n.Normalise();
      c.NormCalc = n;
    }
    const Float4 a = Load(V[c.v0].Calc), b = Load(V[c.v1].Calc), d = Load(V[c.v2].Calc);
    const Float4 centre = ((a + b) + d) * third;
    const Float4 up = Upper(Upper(Upper(centre, a), b), d) - centre;
    const Float4 down = centre - Lower(Lower(Lower(centre, a), b), d);
    plane.c = Stored(centre);
    plane.h = Stored(up > down ? up : down);
    SetCentreAndHalfSize(c, plane.c, plane.h);
    if (c.v[0] && c.v[1] && c.v[2]) {
      const CVector& p0 = c.v[0]->Calc;
      const CVector n = c.NormCalc;
      plane.n = n;
      plane.w = n.dot(p0);
      CVector e;
      e.cross(c.v[2]->Calc - p0, c.v[1]->Calc - p0);
      CVector off;
      off.cross(e, n);
      const float ee = e.dot(e), nn = n.dot(n);
      if (off.dot(off) <= 1e-10f * ee * nn) plane.k = 1.0f / (ee * nn);
    }
    if (first) lo = hi = a, first = false;
    lo = Lower(Lower(Lower(lo, a), b), d);
    hi = Upper(Upper(Upper(hi, a), b), d);
    restLo = Lower(Lower(Lower(restLo, a), b), d);
    restHi = Upper(Upper(Upper(restHi, a), b), d);
  }
  part.has = !first;
  part.lo = Stored(lo), part.hi = Stored(hi);
  part.restLo = Stored(restLo), part.restHi = Stored(restHi);
}

void CCollisionMesh::ActualiseEnd(const ActualisePart* parts, int count) {
  if (!Object) return;
  // The parts folded in order as one pass would have folded their values:
  // the largest (smallest) value met first wins, and a box already begun
  // passes over values that are not numbers, as the comparisons do.
  Float4 extent = Splat(-10000000.0f);
  for (int k = 0; k < count; ++k) extent = Upper(extent, Load(parts[k].extent));
  Extent = Stored(extent);
  const float r2 = Extent.x * Extent.x + Extent.y * Extent.y + Extent.z * Extent.z;
  Radius = r2 < 1.1754944e-38f ? 0.0f : sqrtf(r2);
  if (Extent.x < SMALLF2) Extent.x = SMALLF2;
  if (Extent.y < SMALLF2) Extent.y = SMALLF2;
  if (Extent.z < SMALLF2) Extent.z = SMALLF2;
  Ready = 1;
  Float4 lo = Splat(0.0f), hi = Splat(0.0f);
  bool first = true;
  for (int k = 0; k < count; ++k) {
    const ActualisePart& p = parts[k];
    if (!p.has) continue;
    if (first) {
      lo = Load(p.lo), hi = Load(p.hi), first = false;
    } else {
      lo = Lower(lo, Load(p.restLo));
      hi = Upper(hi, Load(p.restHi));
    }
  }
  Mini = Stored(lo);
  Maxi = Stored(hi);
}
