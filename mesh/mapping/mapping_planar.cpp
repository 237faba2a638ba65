// Planar texture mapping: box projections of the selected vertices, and
// projections of flat or connected face groups that each fill the unit square.
// Also the selection scope that every mapping command works on.
#include <stddef.h>  // Required for: size_t

#include <vector>  // Required for: std::vector (faces of each group)

#include "mesh/collision/pobgenerator.h"  // Required for: CPOBGenerator::POBFrom2
#include "mesh/mapping/mapping.h"
#include "mesh/object/object3d.h"
#include "mesh/topology/edges.h"

namespace {

const float kBoxStart = 10000000.0f;
const int kExcluded = -666;  // face tag that keeps a face out of every group
const float kRadialAngles[4] = {0.0f, 1.5707964f, 3.1415927f, 4.712389f};

float Axis(const CVector& p, int k) { return k == 0 ? p.x : (k == 1 ? p.y : p.z); }

// (x - lo) / d, or 0 along an axis without extent.
float Ratio(float x, float lo, float d) { return d != 0.0f ? (x - lo) / d : 0.0f; }

struct AxisBox {
  CVector lo, hi, d;
};

// Box of the Stok of the vertices whose tag is nonzero (of every vertex when all).
AxisBox StokBox(const CObject3D& o, bool all) {
  AxisBox b;
  b.lo.Init(kBoxStart, kBoxStart, kBoxStart);
  b.hi.Init(-kBoxStart, -kBoxStart, -kBoxStart);
  for (int i = 0; i < o.nVertices; ++i) {
    const CVertex& p = o.Vertices[i];
    if (!all && p.tag == 0) continue;
    for (int k = 0; k < 3; ++k) {
      float* lo = k == 0 ? &b.lo.x : (k == 1 ? &b.lo.y : &b.lo.z);
      float* hi = k == 0 ? &b.hi.x : (k == 1 ? &b.hi.y : &b.hi.z);
      const float v = Axis(p.Stok, k);
      if (v < *lo) *lo = v;
      if (v > *hi) *hi = v;
    }
  }
  b.d = b.hi - b.lo;
  return b;
}

// Map of p from the box axes ku and kv.
CVector2 Project(const CVector& p, const AxisBox& b, int ku, int kv) {
  CVector2 m;
  m.Init(Ratio(Axis(p, ku), Axis(b.lo, ku), Axis(b.d, ku)), Ratio(Axis(p, kv), Axis(b.lo, kv), Axis(b.d, kv)));
  return m;
}

// Work marks back to 0; with dropSelection the face selection too.
void ClearMarks(CObject3D* o, bool dropSelection) {
  for (int i = 0; i < o->nFaces; ++i) {
    o->Faces[i].tag = 0;
    if (dropSelection) o->Faces[i].tag2 = 0;
  }
  for (int i = 0; i < o->nVertices; ++i) {
    o->Vertices[i].tag = 0;
    o->Vertices[i].flags = 0;
  }
}

// The axis with the smallest value, ties going to x, then y.
int Smallest(float x, float y, float z) {
  if (x <= y && x <= z) return 0;
  return y <= z ? 1 : 2;
}

const CVector& S(const CObject3D& o, int v) { return o.Vertices[v].Stok; }

// The first outline entry that leaves every other outline point on its inner side
// (a convex-hull edge); false when none does.
bool HullEdge(const CObject3D& o, EdgeListD& el, const CVector& n, int& a, int& b) {
  for (int k = 0; k < el.nOpen; ++k) {
    const int ka = el.Open[k].a, kb = el.Open[k].b;
    el.Open[k].mark = 1;
    // Without a following entry (faces wound both ways) only a and b are spared.
    const int j = el.Next(kb);
    const int f = j >= 0 ? el.Open[j].b : -1;
    if (j >= 0) el.Open[j].mark = 1;
    CVector q;
    q.cross(n, S(o, kb) - S(o, ka));
    q.Normalise();
    const float m = q.dot(S(o, ka));
    bool inside = true;
    for (int e = 0; e < el.nOpen && inside; ++e) {
      const int ends[2] = {el.Open[e].a, el.Open[e].b};
      for (int x : ends) {
        if (x == ka || x == kb || x == f) continue;
        if (q.dot(S(o, x)) - m > SMALLF) {
          inside = false;
          break;
        }
      }
    }
    el.Open[k].mark = 0;
    if (j >= 0) el.Open[j].mark = 0;
    if (inside) {
      a = ka;
      b = kb;
      return true;
    }
  }
  return false;
}

// Turns the frame so that V points along the horizontal direction from the
// vertical axis towards the group.
// U comes in as the unit edge direction; V is rebuilt from the summed vertex normal.
void OrientRadially(CObject3D* o, const std::vector<int>& faces, int group, CVector& U, CVector& V) {
  CVector sum{0, 0, 0}, nv{0, 0, 0};
  for (int fi : faces) {
    const CFace& f = o->Faces[fi];
    for (int c : {f.v0, f.v1, f.v2}) {
      CVertex& p = o->Vertices[c];
      if (p.tag == group) continue;  // each vertex once
      p.tag = group;
      sum += p.Stok;
      nv += p.Norm;
    }
  }
  nv.Normalise();
  V.cross(nv, U);
  V.Normalise();
  CVector r{sum.x, 0.0f, sum.z};
  r.Normalise();
  if (f_abs(U.dot(r)) > f_abs(V.dot(r))) {
    const CVector u0 = U, v0 = V;
    float best = -10000.0f;
    for (float angle : kRadialAngles) {
      CMatrix m;
      m.Id();
      m.RotationAngleVecteur(nv, angle);
      const CVector u1 = u0 * m, v1 = v0 * m;
      const float score = f_abs(v1.dot(r));
      if (score > best) {
        best = score;
        U = u1;
        V = v1;
      }
    }
  }
  if (V.dot(r) < 0.0f) V = -V;
}

// Maps one group (its faces in index order) onto the unit square; a group without
// a convex outline edge or without extent on either frame axis keeps its mapping.
void MapGroup(CObject3D* o, const std::vector<int>& faces, int start, int group, bool radial) {
  CVector n = o->Faces[start].Norm;
  for (int fi : faces)
    if (o->Faces[fi].Norm.Norme() > 0.5f) n = o->Faces[fi].Norm;

  EdgeListD el;
  el.Init(3 * (int)faces.size() + 3);
  for (int fi : faces) {
    const CFace& f = o->Faces[fi];
    el.AddEdge(f.v0, f.v1);
    el.AddEdge(f.v1, f.v2);
    el.AddEdge(f.v2, f.v0);
  }
  if (el.nOpen < 3) return;
  int a = -1, b = -1;
  if (!HullEdge(*o, el, n, a, b)) return;

  CVector U = S(*o, a) - S(*o, b), V;
  U.Normalise();
  if (radial) {
    OrientRadially(o, faces, group, U, V);
  } else {
    V.cross(n, U);
    V.Normalise();
  }

  const CVector origin = S(*o, b);
  float minU = 0.0f, minV = 0.0f;
  for (int e = 0; e < el.nOpen; ++e) {
    for (int x : {el.Open[e].a, el.Open[e].b}) {
      const CVector d = S(*o, x) - origin;
      if (d.dot(U) < minU) minU = d.dot(U);
      if (d.dot(V) < minV) minV = d.dot(V);
    }
  }
  const CVector corner = origin + minU * U + minV * V;
  float extU = 0.0f, extV = 0.0f;
  for (int e = 0; e < el.nOpen; ++e) {
    for (int x : {el.Open[e].a, el.Open[e].b}) {
      const CVector d = S(*o, x) - corner;
      if (f_abs(d.dot(U)) > extU) extU = f_abs(d.dot(U));
      if (f_abs(d.dot(V)) > extV) extV = f_abs(d.dot(V));
    }
  }
  if (!(extU > 0.0f) || !(extV > 0.0f)) return;

  // A vertex shared by several faces gets the same value from each.
  for (int fi : faces) {
    const CFace& f = o->Faces[fi];
    for (int c : {f.v0, f.v1, f.v2}) {
      CVertex& p = o->Vertices[c];
      const CVector d = p.Stok - corner;
      p.Map.Init(d.dot(U) / extU, d.dot(V) / extV);
    }
  }
}

void GroupProjection(CObject3D* o, bool connected, bool radial) {
  bool any = false;
  for (int i = 0; i < o->nFaces; ++i) {
    o->Faces[i].tag = 0;
    if (o->Faces[i].tag2 != 0) any = true;
  }
  o->SetFaces();
  o->CalculateNormals(-1);
  if (connected) o->SetF012();
  for (int i = 0; i < o->nFaces; ++i) {
    CFace& f = o->Faces[i];
    if ((any && f.tag2 == 0) || !FaceCornersValid(*o, f)) f.tag = kExcluded;
  }

  // Numbering every group first gives the same groups as mapping each one before
  // the next is filled: the fills read no mapping.
  int groups = 0;
  std::vector<int> starts;
  for (int i = 0; i < o->nFaces; ++i) {
    if (o->Faces[i].tag != 0) continue;
    ++groups;
    if (connected)
      o->TagCloseToCloseFaces2(i, i, groups);
    else
      o->TagCoplanarFaces(i, i, groups);
    o->Faces[i].tag = groups;
    starts.push_back(i);
  }
  std::vector<std::vector<int>> members((size_t)groups);
  for (int i = 0; i < o->nFaces; ++i) {
    const int t = o->Faces[i].tag;
    if (t >= 1 && t <= groups) members[(size_t)t - 1].push_back(i);
  }
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].tag = 0;
  for (int g = 1; g <= groups; ++g) MapGroup(o, members[(size_t)g - 1], starts[(size_t)g - 1], g, radial);

  for (int i = 0; i < o->nVertices; ++i) {
    o->Vertices[i].tag = 0;
    o->Vertices[i].flags = 0;
  }
  // The selection comes back as 0 / 1 on the same faces.
  for (int i = 0; i < o->nFaces; ++i) {
    CFace& f = o->Faces[i];
    f.tag2 = (short)(any && f.tag2 != 0 ? 1 : 0);
    f.tag = 0;
  }
}

}  // namespace

bool MappingScope(CObject3D* obj, bool markVertices) {
  bool any = false;
  for (int i = 0; i < obj->nFaces; ++i)
    if (obj->Faces[i].tag2 != 0) any = true;
  for (int i = 0; i < obj->nFaces; ++i) {
    CFace& f = obj->Faces[i];
    f.tag = any ? f.tag2 : 1;
    if (!FaceCornersValid(*obj, f)) f.tag = 0;
  }
  if (!markVertices) return any;
  for (int i = 0; i < obj->nVertices; ++i) obj->Vertices[i].tag = 0;
  for (int i = 0; i < obj->nFaces; ++i) {
    const CFace& f = obj->Faces[i];
    if (f.tag == 0) continue;
    obj->Vertices[f.v0].tag = obj->Vertices[f.v1].tag = obj->Vertices[f.v2].tag = 1;
  }
  return any;
}

void CObject3D::MappingBoundsFixed(int mode) {
  static const int kPairs[3][2] = {{0, 2}, {1, 2}, {0, 1}};
  MappingScope(this, true);
  if (mode < 0 || mode > 2) return;
  const AxisBox b = StokBox(*this, false);
  for (int i = 0; i < nVertices; ++i) {
    CVertex& p = Vertices[i];
    if (p.tag != 0) p.Map = Project(p.Stok, b, kPairs[mode][0], kPairs[mode][1]);
  }
}

void CObject3D::PlanarMappingBound() {
  // Per dominant normal axis: the axes of u and v.
  static const int kPairs[3][2] = {{2, 1}, {2, 0}, {0, 1}};
  MappingScope(this, true);
  const AxisBox b = StokBox(*this, false);
  for (int i = 0; i < nVertices; ++i) {
    CVertex& p = Vertices[i];
    if (p.tag == 0) continue;
    // The largest component of the normal is the smallest of the negated ones.
    const int k = Smallest(-f_abs(p.Norm.x), -f_abs(p.Norm.y), -f_abs(p.Norm.z));
    p.Map = Project(p.Stok, b, kPairs[k][0], kPairs[k][1]);
  }
  ClearMarks(this, false);
}

void CObject3D::PlanarMappingBoundXYZ(CVector min, CVector max) {
  MappingScope(this, true);
  AxisBox b;
  b.lo = min;
  b.hi = max;
  b.d = max - min;
  const float ax = f_abs(b.d.x), ay = f_abs(b.d.y), az = f_abs(b.d.z);
  for (int i = 0; i < nVertices; ++i) {
    CVertex& p = Vertices[i];
    if (p.tag == 0) continue;
    if (ax < ay && ax < az) {
      p.Map = Project(p.Calc, b, 2, 1);
    } else if (az < ax && az < ay) {
      p.Map = Project(p.Calc, b, 0, 1);
    } else if (ay < ax && ay < az) {
      p.Map = Project(p.Calc, b, 0, 2);
      p.Map.v = 1.0f - p.Map.v;
    } else {
      p.Map = Project(p.Calc, b, 0, 2);
    }
  }
  ClearMarks(this, true);
}

void CObject3D::PlanarMappingBoundOrtho() {
  MappingScope(this, false);
  CPOBGenerator generator;
  CPOB* box = generator.POBFrom2(this, 1, 0);
  if (box) {
    const CVector A[3] = {box->axis[0], box->axis[1], box->axis[2]};
    delete box;
    MappingScope(this, true);
    float lo[3] = {kBoxStart, kBoxStart, kBoxStart}, hi[3] = {-kBoxStart, -kBoxStart, -kBoxStart};
    for (int i = 0; i < nVertices; ++i) {
      if (Vertices[i].tag == 0) continue;
      for (int k = 0; k < 3; ++k) {
        const float s = Vertices[i].Stok.dot(A[k]);
        if (s < lo[k]) lo[k] = s;
        if (s > hi[k]) hi[k] = s;
      }
    }
    const int kv = A[1].y > A[2].y ? 1 : 2;
    for (int i = 0; i < nVertices; ++i) {
      CVertex& p = Vertices[i];
      if (p.tag == 0) continue;
      p.Map.Init(Ratio(p.Stok.dot(A[0]), lo[0], hi[0] - lo[0]), Ratio(p.Stok.dot(A[kv]), lo[kv], hi[kv] - lo[kv]));
    }
  }
  for (int i = 0; i < nFaces; ++i) Faces[i].tag = 0;
  for (int i = 0; i < nVertices; ++i) Vertices[i].tag = 0;
}

void CObject3D::PlanarMappingBound2() {
  // Per thinnest axis: the axes of a and b.
  static const int kPairs[3][2] = {{2, 1}, {2, 0}, {0, 1}};
  MappingScope(this, false);
  const AxisBox b = StokBox(*this, true);
  const int k = Smallest(b.d.x, b.d.y, b.d.z);
  for (int i = 0; i < nFaces; ++i) {
    const CFace& f = Faces[i];
    if (f.tag == 0) continue;
    const bool back = Axis(f.Norm, k) < 0.1f;
    for (int c : {f.v0, f.v1, f.v2}) {
      CVertex& p = Vertices[c];
      CVector2 m = Project(p.Stok, b, kPairs[k][0], kPairs[k][1]);
      if (back) m.u += 1.0f;
      m.u *= 0.5f;
      p.Map = m;
    }
  }
  ClearMarks(this, true);
}

void CObject3D::PlanarMapping() {
  GroupProjection(this, false, false);
  InvertYMap();
}

void CObject3D::PlanarMappingRadial() { GroupProjection(this, false, true); }

void CObject3D::PlanarMappingClose() {
  GroupProjection(this, true, false);
  InvertYMap();
}

void CObject3D::PlanarMappingCloseRadial() { GroupProjection(this, true, true); }
