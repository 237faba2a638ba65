// Oriented wrap-around mappings: the marking of the faces to map, the two
// angle conventions, the seam and range fix, and the four axis choices.
#include "modelling/mapping/cylindrical.h"

#include <math.h>  // Required for: acosf(), atanf(), fabsf(), fmodf(), sqrtf()

#include "foundation/matrix.h"
#include "foundation/vector.h"  // Required for: SMALLF
#include "mesh/collision/pobgenerator.h"
#include "mesh/object/object3d.h"
#include "mesh/object/physicobject.h"  // Required for: CPOB
#include "modelling/hooks.h"           // Required for: ModellingShowBox()

namespace {

const float kPi = 3.14159265f;
const float kTwoPi = 6.2831853f;
const float kInvTwoPi = 0.15915494f;

// The faces to map and their corners get tag 1: the selected faces, or every
// face and every vertex when none is selected. True when some face was.
bool Mark(CObject3D* obj) {
  for (int i = 0; i < obj->nVertices; ++i) obj->Vertices[i].tag = 0;
  bool any = false;
  for (int i = 0; i < obj->nFaces; ++i) {
    CFace& f = obj->Faces[i];
    // Any selection mark counts, so that the box builders find the face at tag 1.
    f.tag = f.tag2 != 0 ? 1 : 0;
    if (!f.tag) continue;
    obj->Vertices[f.v0].tag = obj->Vertices[f.v1].tag = obj->Vertices[f.v2].tag = 1;
    any = true;
  }
  if (!any) {
    for (int i = 0; i < obj->nVertices; ++i) obj->Vertices[i].tag = 1;
    for (int i = 0; i < obj->nFaces; ++i) obj->Faces[i].tag = 1;
  }
  return any;
}

bool Usable(CObject3D* obj) {
  if (!obj || !AllFaceCornersValid(*obj)) return false;
  obj->Modified = 1;
  return obj->nVertices > 0 && obj->nFaces > 0;
}

// The angle of (e, g) from e towards g, in 0..2 pi.
float PositionAngle(float e, float g) {
  if (fabsf(e) < SMALLF) return g > 0 ? kPi * 0.5f : kPi * 1.5f;
  float c = e / sqrtf(e * e + g * g);
  if (c > 1.0f) c = 1.0f;
  if (c < -1.0f) c = -1.0f;
  const float a = acosf(c);
  return g < 0 ? kTwoPi - a : a;
}

// The cylinder angle of a point whose coordinates along b0 and b1 are v and d.
float CylinderAngle(float v, float d) {
  float a;
  if (d > 0) {
    a = atanf(v / d);
    if (a < 0) a += kTwoPi;
  } else if (d < 0) {
    a = kPi - atanf(v / -d);
  } else {
    a = v > 0 ? kPi * 0.5f : kPi * 1.5f;
  }
  while (a < 0) a += kTwoPi;
  while (a > kTwoPi) a -= kTwoPi;
  return a;
}

// s / range, 0 for a range that is not above 0.
float Ratio(float s, float range) { return range > 0 ? s / range : 0.0f; }

struct Frame {
  CVector axis, b0, b1;

  explicit Frame(const CVector& a) : axis(a) {
    b0.Base(axis, 0);
    b1.Base(axis, 1);
  }
  float Angle(const CVector& w) const { return CylinderAngle(w.dot(b0), w.dot(b1)); }
};

// The box axis chosen by its half sizes; a three-way tie gives the third.
int MainAxis(const CPOB& box) {
  const float m0 = box.extentMax[0], m1 = box.extentMax[1], m2 = box.extentMax[2];
  int k = 0;
  if (m0 >= m1 && m0 >= m2) k = 0;
  if (m0 <= m1 && m1 >= m2) k = 1;
  if (m1 <= m2 && m0 <= m2) k = 2;
  return k;
}

// The extremes of (p - c) . axis over the marked vertices.
void Heights(const CObject3D* obj, const CVector& c, const CVector& axis, float* lo, float* hi) {
  *lo = 10000000.0f, *hi = -10000000.0f;
  for (int i = 0; i < obj->nVertices; ++i) {
    if (obj->Vertices[i].tag != 1) continue;
    const float h = (obj->Vertices[i].Stok - c).dot(axis);
    if (h < *lo) *lo = h;
    if (h > *hi) *hi = h;
  }
}

// The angle of the marked vertex farthest along b1 (past 0), measured from
// centre; 0 when none lies on that side.
float ReferenceAngle(const CObject3D* obj, const CVector& centre, const Frame& fr) {
  float best = 0.0f, r = 0.0f;
  for (int i = 0; i < obj->nVertices; ++i) {
    if (obj->Vertices[i].tag != 1) continue;
    const CVector w = obj->Vertices[i].Stok - centre;
    const float s = w.dot(fr.b1);
    if (s > best) {
      best = s;
      r = fr.Angle(w);
    }
  }
  return r;
}

float TurnsFrom(float angle, float r) {
  float a = angle - r;
  if (a < 0) a += kTwoPi;
  return a * kInvTwoPi;
}

// Per marked face: corners below 0.5 gain 1 across a seam (a u range above
// 0.9); then every marked corner is rescaled to fill 0..1 over all marked
// faces (a coordinate without range becomes 0) and the face mapping copied
// into the vertices.
void SeamAndRange(CObject3D* obj) {
  float umin = 10000.0f, umax = -10000.0f, vmin = 10000.0f, vmax = -10000.0f;
  for (int i = 0; i < obj->nFaces; ++i) {
    CFace& f = obj->Faces[i];
    if (!f.tag) continue;
    CVector2* m[3] = {&f.mp0, &f.mp1, &f.mp2};
    float hi = -1000.0f, lo = 1000.0f;
    for (CVector2* p : m) {
      if (p->u > hi) hi = p->u;
      if (p->u < lo) lo = p->u;
    }
    if (hi - lo > 0.9f)
      for (CVector2* p : m)
        if (p->u < 0.5f) p->u += 1.0f;
    for (CVector2* p : m) {
      if (p->u < umin) umin = p->u;
      if (p->u > umax) umax = p->u;
      if (p->v < vmin) vmin = p->v;
      if (p->v > vmax) vmax = p->v;
    }
  }
  for (int i = 0; i < obj->nFaces; ++i) {
    CFace& f = obj->Faces[i];
    if (!f.tag) continue;
    CVector2* m[3] = {&f.mp0, &f.mp1, &f.mp2};
    for (CVector2* p : m) {
      p->u = Ratio(p->u - umin, umax - umin);
      p->v = Ratio(p->v - vmin, vmax - vmin);
    }
  }
  obj->SetMappingVerticesFromFaces();
}

enum class From { Positions, Normals };

// OrientedBox and OrientedNorms.
bool Extent(CObject3D* obj, From angle) {
  if (!Usable(obj)) return false;
  const bool any = Mark(obj);
  obj->SetMappingFacesFromVertices();

  CVector c{0, 0, 0};
  CVector lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
  double sx = 0, sy = 0, sz = 0;
  int count = 0;
  for (int i = 0; i < obj->nVertices; ++i) {
    if (obj->Vertices[i].tag != 1) continue;
    const CVector& p = obj->Vertices[i].Stok;
    sx += p.x, sy += p.y, sz += p.z;
    ++count;
    if (p.x < lo.x) lo.x = p.x;
    if (p.y < lo.y) lo.y = p.y;
    if (p.z < lo.z) lo.z = p.z;
    if (p.x > hi.x) hi.x = p.x;
    if (p.y > hi.y) hi.y = p.y;
    if (p.z > hi.z) hi.z = p.z;
  }
  if (any && count > 0) c.Init((float)(sx / count), (float)(sy / count), (float)(sz / count));
  const float dx = hi.x - lo.x, dy = hi.y - lo.y, dz = hi.z - lo.z;
  // The first of the largest extents.
  CVector axis{1, 0, 0};
  if (dy > dx && dy >= dz) axis.Init(0, 1, 0);
  if (dz > dx && dz > dy) axis.Init(0, 0, 1);
  const Frame fr(axis);
  float hmin, hmax;
  Heights(obj, c, axis, &hmin, &hmax);

  CMatrix R;
  if (angle == From::Normals) {
    CMatrix M;
    M.Id();
    M.Orientation_z(CVector{0, 0, 0}, axis);
    R.Inverse4x4(M);
  }
  for (int i = 0; i < obj->nFaces; ++i) {
    CFace& f = obj->Faces[i];
    if (!f.tag) continue;
    const int corner[3] = {f.v0, f.v1, f.v2};
    CVector2* m[3] = {&f.mp0, &f.mp1, &f.mp2};
    for (int k = 0; k < 3; ++k) {
      const CVertex& v = obj->Vertices[corner[k]];
      const CVector w = v.Stok - c;
      float a;
      if (angle == From::Positions) {
        a = PositionAngle(w.dot(fr.b0), w.dot(fr.b1));
      } else {
        const CVector n = v.Norm * R;
        a = PositionAngle(n.x, n.y);
      }
      m[k]->u = a * kInvTwoPi;
      m[k]->v = Ratio(w.dot(axis) - hmin, hmax - hmin);
    }
  }
  SeamAndRange(obj);
  return true;
}

// The part axis closest in direction to A (first of ties), turned along A,
// with its half length.
void PartAxis(const CPOB& part, const CVector& A, CVector* axis, float* half) {
  float d[3];
  for (int k = 0; k < 3; ++k) d[k] = part.axis[k].dot(A);
  int best = 0;
  for (int k = 1; k < 3; ++k)
    if (fabsf(d[k]) > fabsf(d[best])) best = k;
  *axis = part.axis[best];
  axis->Normalise();
  if (d[best] < 0) axis->neg();
  *half = part.extentMax[best];
}

}  // namespace

bool OrientedBox(CObject3D* obj) { return Extent(obj, From::Positions); }

bool OrientedNorms(CObject3D* obj) { return Extent(obj, From::Normals); }

bool OrientedCyl(CObject3D* obj, bool keepU) {
  if (!Usable(obj)) return false;
  Mark(obj);
  CPOBGenerator generator;
  CPOB* box = generator.POBFrom2(obj, 1, 0);
  if (!box) return false;
  ModellingShowBox(0, obj, box);
  CVector axis = box->axis[MainAxis(*box)];
  const Frame fr(axis);
  obj->SetMappingFacesFromVertices();
  float hmin, hmax;
  Heights(obj, box->centre, axis, &hmin, &hmax);
  const float r = ReferenceAngle(obj, box->centre, fr);
  for (int i = 0; i < obj->nFaces; ++i) {
    CFace& f = obj->Faces[i];
    if (!f.tag) continue;
    const int corner[3] = {f.v0, f.v1, f.v2};
    CVector2* m[3] = {&f.mp0, &f.mp1, &f.mp2};
    for (int k = 0; k < 3; ++k) {
      const CVector w = obj->Vertices[corner[k]].Stok - box->centre;
      m[k]->v = Ratio(w.dot(axis) - hmin, hmax - hmin);
      if (!keepU) m[k]->u = TurnsFrom(fr.Angle(w), r);
    }
  }
  SeamAndRange(obj);
  delete box;
  return true;
}

bool OrientedCyli(CObject3D* obj, int level, bool keepU) {
  if (!Usable(obj)) return false;
  const int depth = level > 0 ? 1 : 0;
  Mark(obj);
  CPOBGenerator generator;
  CPOB* root = generator.POBFrom2zero(obj, 1, depth + 1);
  if (!root) return false;
  Mark(obj);
  ModellingShowBox(0, obj, root);
  CVector A = root->axis[MainAxis(*root)];
  A.Normalise();

  const int count = depth == 0 ? 2 : 4;
  const float band = depth == 0 ? 0.5f : 0.25f;
  CPOB* parts[4] = {nullptr, nullptr, nullptr, nullptr};
  CPOB* first = root->first;
  CPOB* second = root->second;
  delete root;
  if (depth == 0) {
    parts[0] = first, parts[1] = second;
  } else {
    CPOB* children[2] = {first, second};
    for (int c = 0; c < 2; ++c) {
      if (!children[c]) continue;
      parts[2 * c] = children[c]->first;
      parts[2 * c + 1] = children[c]->second;
      delete children[c];
    }
  }
  for (int k = 0; k < count; ++k) ModellingShowBox(k + 1, obj, parts[k]);

  for (int i = 0; i < count; ++i)
    for (int j = i + 1; j < count; ++j)
      if (parts[i] && parts[j] && parts[j]->centre.dot(A) < parts[i]->centre.dot(A)) {
        CPOB* t = parts[i];
        parts[i] = parts[j];
        parts[j] = t;
      }

  for (int i = 0; i < obj->nVertices; ++i)
    if (obj->Vertices[i].tag == 1) obj->Vertices[i].coef = 1000.0f;
  for (int k = 0; k < count; ++k) {
    if (!parts[k]) continue;
    CVector axis;
    float N;
    PartAxis(*parts[k], A, &axis, &N);
    // A part without length covers no vertex.
    if (!(N > 0)) continue;
    const Frame fr(axis);
    const CVector& centre = parts[k]->centre;
    const float r = ReferenceAngle(obj, centre, fr);
    for (int i = 0; i < obj->nVertices; ++i) {
      CVertex& v = obj->Vertices[i];
      if (v.tag != 1) continue;
      const CVector w = v.Stok - centre;
      const float h = w.dot(axis);
      if (fabsf(h) >= 1.1f * N) continue;
      CVector across;
      across.cross(w, axis);
      const float distance = across.Norme();
      if (!(distance < v.coef)) continue;
      const float u = keepU ? v.Map.u : TurnsFrom(fr.Angle(w), r);
      v.Map.Init(u, (h + N) / (2 * N) * band + k * band);
      v.coef = distance;
    }
  }
  for (CPOB* p : parts) obj->Physic.FreePob(p);
  return true;
}

float modulo(float a, float b) {
  if (!(b > 0) || !__builtin_isfinite(a) || !__builtin_isfinite(b)) return a;
  // Far from the range the steps would take too long (or never change a).
  if (fabsf(a) / b > 1000000.0f) {
    float r = fmodf(a, b);
    if (r < 0) r += b;
    if (a > 0 && r == 0) r = b;
    return r;
  }
  if (a >= 0) {
    while (a > b) a -= b;
  } else {
    while (a < 0) a += b;
  }
  return a;
}
