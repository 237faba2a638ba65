// Faces that no view of a family sees, found on a depth raster per view
// (write pass, then test pass) and dropped with the vertices only they used.
#include "modelling/raster/hidden.h"

#include <math.h>    // Required for: cosf(), sinf()
#include <string.h>  // Required for: memcpy()

#include <algorithm>  // Required for: std::fill
#include <new>        // Required for: std::nothrow

#include "foundation/matrix.h"
#include "mesh/collision/pobgenerator.h"
#include "mesh/object/object3d.h"
#include "mesh/object/physicobject.h"
#include "modelling/hooks.h"
#include "modelling/raster/depth.h"

namespace {

const int kRaster = 4096;
const int kRaster360 = 2048;
const int kViews = 37;

bool Usable(const CObject3D* o) { return o && AllFaceCornersValid(*o); }

// The rotation of view i (1 to 36) of the 37-view family, in degrees.
void ViewRotation(int i, float* a, float* b, float* c) {
  static const float kSteps[7] = {45, 25, 65, 80, 12, 33, 6};
  static const float kTilts[8][3] = {{20, 20, 0},  {-20, 20, 0},  {0, 20, 20},  {0, 20, -20},
                                     {20, -20, 0}, {-20, -20, 0}, {0, -20, 20}, {0, -20, -20}};
  *a = *b = *c = 0.0f;
  if (i <= 28) {
    const float v = kSteps[(i - 1) / 4];
    switch ((i - 1) % 4) {
      case 0: *a = v; break;
      case 1: *a = -v; break;
      case 2: *c = v; break;
      default: *c = -v; break;
    }
  } else {
    const float* t = kTilts[i - 29];
    *a = t[0], *b = t[1], *c = t[2];
  }
}

CMatrix ViewMatrix(const CMatrix& M, int i) {
  CMatrix Mi = M;
  if (i >= 1 && i < kViews) {
    float a, b, c;
    ViewRotation(i, &a, &b, &c);
    Mi.RotationDegre(a, b, c);
  }
  return Mi;
}

// The base that turns direction d onto +y.
CMatrix BaseAlong(const CVector& d) {
  CMatrix O;
  O.Id();
  O.Orientation_y(CVector{0, 0, 0}, d);
  return O.Inverse4x4();
}

// Factor of one raster axis: an axis without a finite, positive extent maps
// every point to 0.
float AxisScale(float lo, float hi) {
  const float e = hi - lo;
  if (!(e > 0.0f) || e > 3.0e38f) return 0.0f;
  return 1.0f / e;
}

float RasterCoordinate(float t, float lo, float last, float inv) {
  return inv == 0.0f ? 0.0f : (t - lo) * last * inv;
}

// Transformed positions by M and their bounds.
void Transform(CObject3D* obj, const CMatrix& M, CVector* min, CVector* max) {
  max->Init(-10000000, -10000000, -10000000);
  min->Init(10000000, 10000000, 10000000);
  for (int j = 0; j < obj->nVertices; ++j) {
    CVector& t = obj->Vertices[j].Calc;
    t = obj->Vertices[j].Stok * M;
    if (t.x > max->x) max->x = t.x;
    if (t.y > max->y) max->y = t.y;
    if (t.z > max->z) max->z = t.z;
    if (t.x < min->x) min->x = t.x;
    if (t.y < min->y) min->y = t.y;
    if (t.z < min->z) min->z = t.z;
  }
}

// Raster point of a transformed position for the views from above: column
// from x, row from z, depth y.
struct UpperProjection {
  CVector min;
  float ix, iz, last;

  UpperProjection(const CVector& lo, const CVector& hi, int size)
      : min(lo), ix(AxisScale(lo.x, hi.x)), iz(AxisScale(lo.z, hi.z)), last((float)(size - 1)) {}
  CVector operator()(const CVector& t) const {
    return CVector{RasterCoordinate(t.x, min.x, last, ix), RasterCoordinate(t.z, min.z, last, iz), t.y};
  }
};

// Installs the faces of tag 0 with the vertices they use; nothing seen keeps
// everything.
void KeepSeen(CObject3D* obj) {
  CObject3D* r = obj->DuplicateSelected2(0);
  if (!r) return;
  ReplaceArrays(obj, r->Vertices, r->nVertices, r->Faces, r->nFaces);
  // The key frames follow the kept vertices.
  DropKeys(obj);
  for (int k = 0; k < KeyCount(r); ++k) {
    obj->Keys[k] = r->Keys[k];
    r->Keys[k] = nullptr;
  }
  obj->nKeys = KeyCount(r);
  r->nKeys = 0;
  r->Vertices = nullptr;
  r->Faces = nullptr;
  r->nVertices = r->nFaces = 0;
  DeleteObject(r);
  obj->SetFaces();
  obj->Modified = 1;
}

float* NewRaster(int size) { return new (std::nothrow) float[(size_t)size * (size_t)size]; }

// Every pixel to depth: the first row filled, the others copied from it.
void ClearRaster(float* raster, int size, float depth) {
  std::fill(raster, raster + size, depth);
  for (int y = 1; y < size; ++y) memcpy(raster + (size_t)y * size, raster, sizeof(float) * size);
}

// One view from above of M: write pass, test pass; tag 0 for what is seen.
// store keeps the raster points in Stok0 for the test pass; firstView applies
// the rule that a face culled in the first view is kept.
void UpperView(CObject3D* obj, const CMatrix& M, float s, float* raster, bool store, bool firstView) {
  CVector min, max;
  Transform(obj, M, &min, &max);
  ClearRaster(raster, kRaster, max.y);
  const UpperProjection project(min, max, kRaster);
  CVertex* v = obj->Vertices;
  if (store)
    for (int j = 0; j < obj->nVertices; ++j) v[j].Stok0 = project(v[j].Calc);
  for (int i = 0; i < obj->nFaces; ++i) {
    const CFace& f = obj->Faces[i];
    if (store)
      TriZ(v[f.v0].Stok0, v[f.v1].Stok0, v[f.v2].Stok0, raster, kRaster, 0, s);
    else
      TriZ(project(v[f.v0].Calc), project(v[f.v1].Calc), project(v[f.v2].Calc), raster, kRaster, 0, s);
  }
  for (int i = 0; i < obj->nFaces; ++i) {
    CFace& f = obj->Faces[i];
    const CVector a = store ? v[f.v0].Stok0 : project(v[f.v0].Calc);
    const CVector b = store ? v[f.v1].Stok0 : project(v[f.v1].Calc);
    const CVector c = store ? v[f.v2].Stok0 : project(v[f.v2].Calc);
    if (!TriZ(a, b, c, raster, kRaster, 1, s)) f.tag = 0;
    if (firstView && f_abs(s) > SMALLF && !TriZCull(a, b, c, s)) f.tag = 0;
  }
}

void Unseen(CObject3D* obj, const CMatrix& M, float s, int views, bool store) {
  if (!Usable(obj) || obj->nFaces == 0) return;
  float* raster = NewRaster(kRaster);
  if (!raster) return;
  for (int i = 0; i < obj->nFaces; ++i) obj->Faces[i].tag = 1;
  for (int i = 0; i < views; ++i) UpperView(obj, ViewMatrix(M, i), s, raster, store, i == 0);
  delete[] raster;
  KeepSeen(obj);
}

}  // namespace

void OptimizeUnseenProj(CObject3D* obj, const CMatrix& M, float s, int views) {
  Unseen(obj, M, s, views, true);
}

void OptimizeUnseenProj(CObject3D* obj, const CMatrix& M, float s) { OptimizeUnseenProj(obj, M, s, kViews); }

void OptimizeUnseenProj(CObject3D* obj, float a, float b, float c, float s) {
  CMatrix M;
  M.Id();
  M.RotationDegre(a, b, c);
  OptimizeUnseenProj(obj, M, s, kViews);
}

void OptimizeUnseenProj2(CObject3D* obj, const CMatrix& M, float s) { Unseen(obj, M, s, 1, false); }

void OptimizeVerticalUpper(CObject3D* obj, float s) { OptimizeUnseenProj(obj, 0.0f, 0.0f, 0.0f, s); }

void OptimizeVerticalUpperView(CObject3D* obj, float s, const CVector& dir) {
  CVector d = dir;
  d.Normalise();
  OptimizeUnseenProj(obj, BaseAlong(d), s, kViews);
}

void OptimizeVerticalUpperView2(CObject3D* obj, float s, const CVector& dir) {
  CVector d = dir;
  d.Normalise();
  OptimizeUnseenProj2(obj, BaseAlong(d), s);
}

void OptimizeVerticalUpperAround(CObject3D* obj, float s) {
  static const float kDirections[6][3] = {
      {0.5f, 0.3f, 0.0f},           {0.25f, 0.3f, 0.4330127f},   {-0.25f, 0.3f, 0.4330127f},
      {-0.5f, 0.3f, -4.371139e-8f}, {-0.25f, 0.3f, -0.4330127f}, {0.25f, 0.3f, -0.4330127f}};
  for (const float* k : kDirections) {
    CVector d{k[0], k[1], k[2]};
    d.Normalise();
    OptimizeUnseenProj(obj, BaseAlong(d), s, kViews);
  }
  OptimizeVerticalUpper(obj, s);
}

void OptimizeVerticalUpperOrientation(CObject3D* obj, float s) {
  if (!Usable(obj) || obj->nFaces == 0) return;
  obj->Calculate();
  CPOBGenerator generator;
  CPOB* box = generator.POBFrom2(obj, 0, 0);
  if (!box) return;
  int axis = 0;
  for (int k = 1; k < 3; ++k)
    if (f_abs(box->extentMax[k]) <= f_abs(box->extentMax[axis])) axis = k;
  CVector d = box->axis[axis] * f_abs(box->extentMax[axis]);
  obj->Physic.FreePob(box);
  int vote = 0;
  for (int i = 0; i < obj->nFaces; ++i) vote += obj->Faces[i].NormCalc.dot(d) * s > 0.0f ? 1 : -1;
  if (vote > 0) d = d * -1.0f;
  OptimizeUnseenProj(obj, BaseAlong(d), s, kViews);
}

void OptimizeVerticalUpper360(CObject3D* obj, float, int) {
  if (!Usable(obj) || obj->nFaces == 0) return;
  obj->CalculateRadius();
  float* raster = NewRaster(kRaster360);
  if (!raster) return;
  for (int i = 0; i < obj->nFaces; ++i) obj->Faces[i].tag = 1;
  CVertex* v = obj->Vertices;
  const float last = (float)(kRaster360 - 1);
  for (int c = -8; c < 8; ++c) {
    ModellingProgressSet((float)(c + 8) * 0.061875f);
    const float e = (float)c * 0.19634955f;
    for (int k = -8; k < 8; ++k) {
      const float a = (float)k * 0.3926991f;
      const CVector P{cosf(e) * cosf(a), sinf(e), cosf(e) * sinf(a)};
      CMatrix view;
      view.Id();
      view.View(P, P * -1.0f, 0.0f);
      CVector min, max;
      Transform(obj, view, &min, &max);
      ClearRaster(raster, kRaster360, max.z);
      const float ix = AxisScale(min.x, max.x), iy = AxisScale(min.y, max.y);
      for (int j = 0; j < obj->nVertices; ++j) {
        const CVector& t = v[j].Calc;
        v[j].Stok0.Init(RasterCoordinate(t.x, min.x, last, ix), RasterCoordinate(t.y, min.y, last, iy), t.z);
      }
      for (int i = 0; i < obj->nFaces; ++i) {
        const CFace& f = obj->Faces[i];
        TriZ(v[f.v0].Stok0, v[f.v1].Stok0, v[f.v2].Stok0, raster, kRaster360, 0, 0.0f);
      }
      for (int i = 0; i < obj->nFaces; ++i) {
        CFace& f = obj->Faces[i];
        if (!TriZ(v[f.v0].Stok0, v[f.v1].Stok0, v[f.v2].Stok0, raster, kRaster360, 1, 0.0f)) f.tag = 0;
      }
    }
  }
  delete[] raster;
  KeepSeen(obj);
}
