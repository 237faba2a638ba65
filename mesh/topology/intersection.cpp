// Segment and face intersection: the segment tests against one face or a whole
// object, the inside tests of a point, and the mapping at a point of a face.
#include "mesh/object/object3d.h"

#include <math.h>  // Required for: sqrtf()

namespace {

enum Range { kExact, kApprox };

// The object's record of a crossing: KeyRatio once the crossing lies inside
// the triangle, the hit only when it also lies in the segment's range.
bool SegmentTriangle(CObject3D* o, const CVector& A, const CVector& B, const CVector& P0, const CVector& P1,
                     const CVector& P2, const CVector& normal, Range range) {
  float ratio = 0;
  const int r = SegmentCrossesTriangle(A, B, P0, P1, P2, SMALLF, range == kExact, &ratio);
  if (r == 0) return false;
  const CVector d = B - A;
  o->KeyRatio = ratio * sqrtf(d.Norme2());
  if (r == 1) return false;
  o->HitPoint = A + d * ratio;
  o->HitRatio = ratio;
  o->HitNormal = normal;
  return true;
}

// The face test of face i of o on its Calc positions; faces with corners outside
// the vertex array miss.
bool ObjectFace(CObject3D* o, int i, const CVector& A, const CVector& B, Range range) {
  const CFace& f = o->Faces[i];
  if (!FaceCornersValid(*o, f)) return false;
  const CVertex* V = o->Vertices;
  return SegmentTriangle(o, A, B, V[f.v0].Calc, V[f.v1].Calc, V[f.v2].Calc, f.NormCalc, range);
}

bool HasFaces(const CObject3D* o) { return o->Faces && o->nFaces > 0; }

bool HasCorners(const CFace* f) { return f && f->v[0] && f->v[1] && f->v[2]; }

}  // namespace

// Moller and Trumbore, two-sided. The parameter runs along B - A itself, so that
// a segment ending on the face gives a ratio of exactly 1; det is compared as it
// would be on a unit direction.
int SegmentCrossesTriangle(const CVector& A, const CVector& B, const CVector& P0, const CVector& P1,
                           const CVector& P2, float tolerance, bool exact, float* ratioOut) {
  const CVector d = B - A;
  const float L2 = d.Norme2();
  if (!(L2 >= 1.1754944e-38f)) return 0;  // zero length (or NaN): nothing to hit
  const float len = sqrtf(L2);

  const CVector e1 = P1 - P0, e2 = P2 - P0;
  CVector p;
  p.cross(d, e2);
  const float det = e1.dot(p);
  if (!(f_abs(det) >= tolerance * len)) return 0;  // parallel to the face

  const CVector s = A - P0;
  const float u = s.dot(p) / det;
  if (!(u >= 0.0f && u <= 1.0f)) return 0;
  CVector q;
  q.cross(s, e1);
  const float w = d.dot(q) / det;
  if (!(w >= 0.0f && u + w <= 1.0f)) return 0;

  const float ratio = e2.dot(q) / det;
  const float t = ratio * len;
  *ratioOut = ratio;
  if (exact) return ratio >= 0.0f && ratio <= 1.0f ? 2 : 1;
  return t >= -tolerance && t <= len + tolerance ? 2 : 1;
}

bool CObject3D::IntersectFace(CVector& a, CVector& b, CFace* f) {
  if (!HasCorners(f)) return false;
  return SegmentTriangle(this, a, b, f->v[0]->Calc, f->v[1]->Calc, f->v[2]->Calc, f->NormCalc, kExact);
}

bool CObject3D::IntersectFaceApprox(CVector& a, CVector& b, CFace* f) {
  if (!HasCorners(f)) return false;
  return SegmentTriangle(this, a, b, f->v[0]->Calc, f->v[1]->Calc, f->v[2]->Calc, f->NormCalc, kApprox);
}

bool CObject3D::IntersectFaceMatrix(CVector& a, CVector& b, CFace* f, CVector& n) {
  if (!HasCorners(f)) return false;
  return SegmentTriangle(this, a, b, f->v[0]->Stok0, f->v[1]->Stok0, f->v[2]->Stok0, n, kExact);
}

bool CObject3D::IntersectObjet(CVector& a, CVector& b, CVector& c) {
  if (!HasFaces(this)) return false;
  const CVector A = a, B = b;
  const float before = (c - A).Norme();
  for (int i = 0; i < nFaces; ++i) {
    if (ObjectFace(this, i, A, B, kExact) && (HitPoint - A).Norme() > before) {
      HitFace = i;
      return true;
    }
  }
  return false;
}

bool CObject3D::IntersectObjetApprox(CVector& a, CVector& b, CVector& c) {
  if (!HasFaces(this)) return false;
  const CVector A = a, B = b;
  const float before = (c - A).Norme2();
  for (int i = 0; i < nFaces; ++i) {
    if (!ObjectFace(this, i, A, B, kApprox)) continue;
    HitFace = i;
    if ((HitPoint - A).Norme2() > before) return true;
  }
  return false;
}

void CObject3D::PrecomputeSides() {
  if (!HasFaces(this)) return;
  for (int i = 0; i < nFaces; ++i) {
    CFace& f = Faces[i];
    if (!FaceCornersValid(*this, f)) continue;
    const CVector& P0 = Vertices[f.v0].Calc;
    const CVector& P1 = Vertices[f.v1].Calc;
    const CVector& P2 = Vertices[f.v2].Calc;
    CVector s01, s12, s20;
    s01.cross(f.NormCalc, P1 - P0);
    s12.cross(f.NormCalc, P2 - P1);
    s20.cross(f.NormCalc, P0 - P2);
    f.SetSides(s01, s12, s20);
  }
}

bool CFace::Inside(CVector& p) {
  if (!HasCorners(this)) return false;
  if (!((p - v[0]->Calc).dot(Side01()) < 0.0f)) return false;
  if (!((p - v[1]->Calc).dot(Side12()) < 0.0f)) return false;
  return (p - v[2]->Calc).dot(Side20()) < 0.0f;
}

bool CObject3D::FaceApprox(CVector& p, CFace* f) {
  if (!HasCorners(f)) return false;
  for (int e = 0; e < 3; ++e) {
    const CVector& Pi = f->v[e]->Calc;
    const CVector& Pj = f->v[(e + 1) % 3]->Calc;
    CVector c;
    c.cross(p - Pi, Pj - Pi);
    if (!(f->NormCalc.dot(c) >= -SMALLF2)) return false;
  }
  return true;
}

// The weights (a, b, c) with a P0 + b P1 + c P2 = P, divided by their sum, are
// the in-plane weights of the point where the line from the origin through P
// meets the face's plane; they are computed that way. When the plane passes
// through the origin (no such inverse) or the line runs along the plane, P is
// projected onto the plane along its normal instead.
CVector2 CObject3D::CalculateMappingFromPointAndFace(int nf, CVector& p) {
  CVector2 uv;
  uv.Init(0.0f, 0.0f);
  if (!Faces || nf < 0 || nf >= nFaces) return uv;
  const CFace& f = Faces[nf];
  if (!FaceCornersValid(*this, f)) return uv;
  const CVertex& V0 = Vertices[f.v0];
  const CVertex& V1 = Vertices[f.v1];
  const CVertex& V2 = Vertices[f.v2];
  const CVector P0 = V0.Calc, e1 = V1.Calc - P0, e2 = V2.Calc - P0;
  CVector n;
  n.cross(e1, e2);
  const float n2 = n.Norme2();
  if (!(n2 >= 1.1754944e-38f)) return V0.Map;  // no area: no plane to work in

  const float nn = sqrtf(n2);
  float reach = P0.Norme();
  if (V1.Calc.Norme() > reach) reach = V1.Calc.Norme();
  if (V2.Calc.Norme() > reach) reach = V2.Calc.Norme();
  const float tiny = 1e-6f * nn * (reach > 1.0f ? reach : 1.0f);

  CVector Q = p;
  const float num = P0.dot(n);  // |n| times the plane's distance from the origin
  const float den = p.dot(n);
  if (f_abs(num) > tiny && f_abs(den) > 1e-6f * nn * p.Norme()) Q = p * (num / den);

  const CVector w = Q - P0;
  CVector c1, c2;
  c1.cross(w, e2);
  c2.cross(e1, w);
  const float b = c1.dot(n) / n2;
  const float c = c2.dot(n) / n2;
  const float a = 1.0f - b - c;
  uv.Init(a * V0.Map.x + b * V1.Map.x + c * V2.Map.x, a * V0.Map.y + b * V1.Map.y + c * V2.Map.y);
  return uv;
}
