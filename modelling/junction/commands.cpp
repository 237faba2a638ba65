// The whole-object junctions: the loops of each object found from its open
// borders, one chosen per object, and the order along the main axis.
#include "modelling/junction/commands.h"

#include <vector>

#include "mesh/collision/pobgenerator.h"
#include "mesh/object/object3d.h"
#include "modelling/borders/rings.h"   // Required for: SelectVerticesCut()
#include "modelling/junction/loops.h"
#include "modelling/select/exterior.h"  // Required for: BoxCalc()

namespace {

enum { LOOP_COPY_POINTS = 1024 };

struct ObjectLoops {
  int count = 0;
  std::vector<CVector> p[2];
  CVector centre[2];
};

// Selects the object's open-border vertices and copies its loops (without
// the repeated point); false when it has none or one is too long to copy.
bool UploadLoops(CObject3D* obj, ObjectLoops& loops) {
  SelectVerticesCut(obj);
  CVector lo, hi;
  BoxCalc(obj, lo, hi);
  obj->SetF012Near();
  JUNK.edgeCount = 0;
  JUNK.loopCounts[0][0] = JUNK.loopCounts[0][1] = JUNK.loopCounts[1][0] = JUNK.loopCounts[1][1] = 0;
  const int r = JUNK.ARRuploadVoid(obj, 0, obj->Status != 0 ? 1.0f : -1.0f);
  if (r <= 0) return false;
  loops.count = r;
  for (int l = 0; l < r; ++l) {
    const int n = JUNK.loopCounts[0][l] - 1;
    if (n <= 0 || n > LOOP_COPY_POINTS) return false;
    loops.p[l].assign(JUNK.loopPoints[0][l], JUNK.loopPoints[0][l] + n);
    CVector c{0, 0, 0};
    for (const CVector& q : loops.p[l]) c += q;
    loops.centre[l] = c / (float)n;
  }
  return true;
}

// Unselects the vertices at the points of every loop but the chosen one.
void KeepLoop(CObject3D* obj, ObjectLoops& loops, int chosen) {
  for (int l = 0; l < loops.count; ++l)
    if (l != chosen)
      for (CVector& q : loops.p[l]) UnSelect(obj, q);
}

// The objects' faces in one object at their world positions, selections kept.
CObject3D* MergeWorld(CObject3D* const* objs, int n) {
  int nv = 0, nf = 0;
  for (int k = 0; k < n; ++k) nv += objs[k]->nVertices, nf += objs[k]->nFaces;
  CObject3D* m = new CObject3D;
  m->Init(nv, nf);
  int v0 = 0, f0 = 0;
  for (int k = 0; k < n; ++k) {
    CObject3D* o = objs[k];
    o->Calculate();
    for (int i = 0; i < o->nVertices; ++i) {
      CVertex& d = m->Vertices[v0 + i];
      const CVertex& s = o->Vertices[i];
      d = s;
      d.Stok = s.Calc;
      d.Norm = s.NormCalc;
    }
    for (int i = 0; i < o->nFaces; ++i) {
      CFace& d = m->Faces[f0 + i];
      d = o->Faces[i];
      d.v0 += v0, d.v1 += v0, d.v2 += v0;
      d.Norm = o->Faces[i].NormCalc;
      d.tag = 0;
    }
    v0 += o->nVertices;
    f0 += o->nFaces;
  }
  m->SetFaces();
  m->Calculate();
  return m;
}

// The axis of the objects' oriented box with the largest half size (the later
// of equals); null box: the x axis.
CVector MainAxis(CObject3D* const* objs, int n) {
  CObject3D* m = MergeWorld(objs, n);
  CVector d{1, 0, 0};
  CPOBGenerator gen;
  CPOB* box = gen.POBFrom2(m, 0, 0);
  if (box) {
    int best = 0;
    for (int k = 1; k < 3; ++k)
      if (box->extentMax[k] >= box->extentMax[best]) best = k;
    d = box->axis[best];
    d.Normalise();
    m->Physic.FreePob(box);
  }
  DeleteObject(m);
  return d;
}

float LowestAlong(CObject3D* obj, CVector& d) {
  const float lo = distminiU(obj, d), hi = distmaxiU(obj, d);
  return hi < lo ? -1000000.0f : lo;
}

bool FaceCornersOk(CObject3D* o) { return o && AllFaceCornersValid(*o); }

}  // namespace

void UnSelect(CObject3D* obj, CVector& p) {
  if (!obj) return;
  for (int i = 0; i < obj->nVertices; ++i) {
    CVertex& v = obj->Vertices[i];
    if (v.tag2 && JunctionSame(v.Calc, p)) v.tag2 = 0;
  }
}

float distminiU(CObject3D* obj, CVector& dir) {
  float m = 1000000.0f;
  if (!obj) return m;
  for (int i = 0; i < obj->nVertices; ++i) {
    const float d = obj->Vertices[i].Calc.dot(dir);
    if (d < m) m = d;
  }
  return m;
}

float distmaxiU(CObject3D* obj, CVector& dir) {
  float m = -1000000.0f;
  if (!obj) return m;
  for (int i = 0; i < obj->nVertices; ++i) {
    const float d = obj->Vertices[i].Calc.dot(dir);
    if (d > m) m = d;
  }
  return m;
}

CObject3D* JunctionEdgesClose2(CObject3D* a, CObject3D* b, int layer) {
  if (!FaceCornersOk(a) || !FaceCornersOk(b) || a == b) return nullptr;
  ObjectLoops la, lb;
  if (!UploadLoops(a, la) || !UploadLoops(b, lb)) return nullptr;
  float da = 10000.0f, db = 10000.0f;
  int ia = 0, ib = 0;
  for (int i = 0; i < la.count; ++i)
    for (int k = 0; k < lb.count; ++k) {
      const CVector q = 0.5f * (la.centre[i] + lb.centre[k]);
      const float ea = (la.centre[i] - q).Norme(), eb = (lb.centre[k] - q).Norme();
      if (ea < da) da = ea, ia = i;
      if (eb < db) db = eb, ib = k;
    }
  KeepLoop(a, la, ia);
  KeepLoop(b, lb, ib);
  CObject3D* both[2] = {a, b};
  CVector d = MainAxis(both, 2);
  return LowestAlong(a, d) > LowestAlong(b, d) ? JUNK.Do(a, b, layer) : JUNK.Do(b, a, layer);
}

CObject3D* JunctionEdgesClose3(CObject3D* a, CObject3D* b, CObject3D* c, int layer) {
  if (!FaceCornersOk(a) || !FaceCornersOk(b) || !FaceCornersOk(c) || a == b || b == c || a == c) return nullptr;
  CObject3D* objs[3] = {a, b, c};
  ObjectLoops loops[3];
  for (int k = 0; k < 3; ++k)
    if (!UploadLoops(objs[k], loops[k])) return nullptr;
  float best[3] = {10000.0f, 10000.0f, 10000.0f};
  int chosen[3] = {0, 0, 0};
  for (int i = 0; i < loops[0].count; ++i)
    for (int j = 0; j < loops[1].count; ++j)
      for (int k = 0; k < loops[2].count; ++k) {
        const int pick[3] = {i, j, k};
        const CVector centre = (loops[0].centre[i] + loops[1].centre[j] + loops[2].centre[k]) * (1.0f / 3.0f);
        for (int o = 0; o < 3; ++o) {
          const float e = (loops[o].centre[pick[o]] - centre).Norme();
          if (e < best[o]) best[o] = e, chosen[o] = pick[o];
        }
      }
  for (int o = 0; o < 3; ++o) KeepLoop(objs[o], loops[o], chosen[o]);
  CVector d = MainAxis(objs, 3);
  const float la = LowestAlong(a, d), lb = LowestAlong(b, d), lc = LowestAlong(c, d);
  CObject3D* single = a;
  CObject3D* pair[2] = {b, c};
  if (lc > la && lc > lb) {
    single = c, pair[0] = a, pair[1] = b;
  } else if (lb > la && lb > lc) {
    single = b, pair[0] = a, pair[1] = c;
  }
  CObject3D* merged = MergeWorld(pair, 2);
  CObject3D* r = JUNK.Do(single, merged, layer);
  DeleteObject(merged);
  return r;
}
