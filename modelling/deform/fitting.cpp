// Selection fitting between two objects, re-orientation by the oriented box
// and the stretch by height.
#include "modelling/deform/fitting.h"

#include "foundation/vector.h"
#include "mesh/collision/pobgenerator.h"
#include "mesh/object/object3d.h"
#include "mesh/object/physicobject.h"  // Required for: CPOB
#include "modelling/deform/planefit.h"    // Required for: PlaneFitSelection()
#include "modelling/pointcloud/objectfits.h"  // Required for: ICP_FIT_VERTICESSEL()
#include "modelling/weld/weld.h"       // Required for: CleanNaN()

namespace {

int SelectedCount(const CObject3D* o) {
  int n = 0;
  for (int i = 0; i < o->nVertices; ++i)
    if (o->Vertices[i].tag2) ++n;
  return n;
}

CVector SelectedCentroid(const CObject3D* o, int n) {
  CVector s{0.0f, 0.0f, 0.0f};
  for (int i = 0; i < o->nVertices; ++i)
    if (o->Vertices[i].tag2) s += o->Vertices[i].Calc;
  return s / (float)n;
}

void MoveSelected(CObject3D* o, const CVector& d) {
  for (int i = 0; i < o->nVertices; ++i)
    if (o->Vertices[i].tag2) o->Vertices[i].Calc += d;
}

// Stok from Calc through the inverse of the object's placement.
void BackToObjectSpace(CObject3D* o) {
  CMatrix W;
  W.Id();
  W.RotationDegre(o->Rot);
  W.Translation(o->Coo);
  const CMatrix inv = W.Inverse4x4();
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].Stok = o->Vertices[i].Calc * inv;
}

bool HasVertices(const CObject3D* o) { return o && o->nVertices > 0 && o->Vertices; }

}  // namespace

void FitFromSelectedVertices(CObject3D* a, CObject3D* b) {
  if (!a || !b || a == b) return;
  CleanNaN(a);
  CleanNaN(b);
  if (!HasVertices(a) || !HasVertices(b)) return;
  const int na = SelectedCount(a), nb = SelectedCount(b);
  if (na == 0 || nb == 0) return;
  a->Calculate();
  b->Calculate();
  const CVector ca = SelectedCentroid(a, na), cb = SelectedCentroid(b, nb);
  const CVector m = (ca + cb) * 0.5f;
  MoveSelected(a, m - ca);
  MoveSelected(b, m - cb);

  const CMatrix fit = ICP_FIT_VERTICESSEL(a, b);
  for (int i = 0; i < a->nVertices; ++i)
    if (a->Vertices[i].tag2) a->Vertices[i].Calc = a->Vertices[i].Calc * fit;

  for (int i = 0; i < a->nVertices; ++i) {
    CVertex& v = a->Vertices[i];
    if (!v.tag2) continue;
    float best = 10000.0f;
    int found = -1;
    for (int j = 0; j < b->nVertices; ++j) {
      if (!b->Vertices[j].tag2) continue;
      const float d = (b->Vertices[j].Calc - v.Calc).Norme2();
      if (d < best) best = d, found = j;
    }
    if (found >= 0) v.Calc = b->Vertices[found].Calc;
  }

  BackToObjectSpace(a);
  BackToObjectSpace(b);
  a->CalculateNormals(-1);
  b->CalculateNormals(-1);
  a->Modified = 1;
  b->Modified = 1;
}

void UnsetFromOrientedBox(CObject3D* obj) {
  if (!obj || !AllFaceCornersValid(*obj)) return;
  CleanNaN(obj);
  // The clean-up has just tagged every vertex and face it kept: the selection
  // decides the tags again.
  PlaneFitSelection(obj);
  CVertex* V = obj->Vertices;

  CPOBGenerator generator;
  CPOB* box = generator.POBFrom2(obj, 1, 0);
  if (!box) return;
  const CVector c = box->centre;
  CMatrix M;
  M.Id();
  for (int r = 0; r < 3; ++r) {
    M.m[4 * r + 0] = box->axis[r].x;
    M.m[4 * r + 1] = box->axis[r].y;
    M.m[4 * r + 2] = box->axis[r].z;
  }
  obj->Physic.FreePob(box);
  const CMatrix inv = M.Inverse4x4();
  for (int i = 0; i < obj->nVertices; ++i) V[i].Stok = (V[i].Stok - c) * inv + c;
  obj->Modified = 1;
}

namespace {

struct Band {
  int n = 0;
  float mean = 0.0f, hi = 0.0f, lo = 0.0f;
};

// The selected vertices' count and heights; the selection is cleared.
Band TakeSelectedBand(CObject3D* obj) {
  Band b;
  double sum = 0.0;
  for (int i = 0; i < obj->nVertices; ++i) {
    CVertex& v = obj->Vertices[i];
    if (!v.tag2) continue;
    const float y = v.Stok.y;
    if (b.n == 0 || y > b.hi) b.hi = y;
    if (b.n == 0 || y < b.lo) b.lo = y;
    sum += y;
    ++b.n;
    v.tag2 = 0;
  }
  if (b.n) b.mean = (float)(sum / b.n);
  return b;
}

// (int)(span / (hi - lo) + 1) capped at 16; 0 when that is no valid count
// (no selection, or every selected vertex at one height).
int Passes(float span, const Band& b) {
  if (b.n == 0 || !(b.hi > b.lo)) return 0;
  const float q = span / (b.hi - b.lo) + 1.0f;
  if (!(q >= 1.0f)) return 0;
  return q >= 16.0f ? 16 : (int)q;
}

// dir 1: the heights above each level grow; -1: those below.
void Stretch(CObject3D* obj, int dir) {
  if (!obj || !obj->Vertices || obj->nVertices <= 0) {
    if (obj) obj->Modified = 1;
    return;
  }
  CVertex* V = obj->Vertices;
  float end = V[0].Stok.y;
  for (int i = 1; i < obj->nVertices; ++i) {
    const float y = V[i].Stok.y;
    if (dir > 0 ? y > end : y < end) end = y;
  }
  const Band b = TakeSelectedBand(obj);
  const float span = dir > 0 ? end - b.mean : b.mean - end;
  const int passes = Passes(span, b);
  for (int i = 0; i < passes; ++i) {
    const float step = (float)i * span / (float)passes;
    const float level = dir > 0 ? b.mean + step : b.mean - step;
    for (int k = 0; k < obj->nVertices; ++k) {
      float& y = V[k].Stok.y;
      if (dir > 0 ? y > level : y < level) y = (y - level) * 1.1f + level;
    }
  }
  obj->Modified = 1;
}

}  // namespace

void StretchDown(CObject3D* obj) { Stretch(obj, 1); }
void StretchUp(CObject3D* obj) { Stretch(obj, -1); }
