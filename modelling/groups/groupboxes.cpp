// Principal-axes boxes of face groups, one group at a time or all in one pass,
// and the per-group box mapping.
#include "modelling/groups/groupboxes.h"

#include <stddef.h>  // Required for: size_t

#include <new>  // Required for: std::nothrow
#include <vector>

#include "foundation/jacobi.h"
#include "foundation/matrix.h"
#include "foundation/vector.h"
#include "mesh/object/object3d.h"
#include "mesh/object/physicobject.h"

namespace {

const float kBound = 10000.0f;

// Running sums of one group: corner positions (a vertex once per face), face
// count and scatter.
struct GroupSums {
  double sum[3] = {0, 0, 0};
  int faces = 0;
  CVector mean{0, 0, 0};
  double cov[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
  float hi[3] = {-kBound, -kBound, -kBound};
  float lo[3] = {kBound, kBound, kBound};
};

void AddCorners(GroupSums& g, const CObject3D& o, const CFace& f) {
  const int c[3] = {f.v0, f.v1, f.v2};
  for (int k = 0; k < 3; k++) {
    const CVector& p = o.Vertices[c[k]].Stok;
    g.sum[0] += p.x, g.sum[1] += p.y, g.sum[2] += p.z;
  }
  g.faces++;
}

void Centre(GroupSums& g) {
  if (g.faces == 0) return;
  const double n = 3.0 * g.faces;
  g.mean = CVector{(float)(g.sum[0] / n), (float)(g.sum[1] / n), (float)(g.sum[2] / n)};
}

void AddScatter(GroupSums& g, const CObject3D& o, const CFace& f) {
  const int c[3] = {f.v0, f.v1, f.v2};
  for (int k = 0; k < 3; k++) {
    const CVector d = o.Vertices[c[k]].Stok - g.mean;
    const float p[3] = {d.x, d.y, d.z};
    for (int i = 0; i < 3; i++)
      for (int j = 0; j < 3; j++) g.cov[i][j] += (double)p[j] * p[i];
  }
}

// Kind, centre (the mean) and the axes: the world's without faces, else the
// rows of the eigenvector matrix of the scatter, normalised.
void SetAxes(CPOB& b, const GroupSums& g) {
  b.kind = 2;
  b.centre = g.mean;
  b.axis[0] = CVector{1, 0, 0};
  b.axis[1] = CVector{0, 1, 0};
  b.axis[2] = CVector{0, 0, 1};
  if (g.faces == 0) return;
  const double n = 3.0 * g.faces;
  CMatrix C;
  C.Id();
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) C.m[4 * i + j] = (float)(g.cov[i][j] / n);
  const CMatrix V = JacobiResolve(C);
  for (int k = 0; k < 3; k++) {
    b.axis[k] = V.row(k);
    b.axis[k].Normalise();
  }
}

void Widen(GroupSums& g, const CPOB& b, const CVector& p) {
  const CVector d = p - g.mean;
  for (int k = 0; k < 3; k++) {
    const float s = b.axis[k].dot(d);
    if (s > g.hi[k]) g.hi[k] = s;
    if (s < g.lo[k]) g.lo[k] = s;
  }
}

// Centre to the middle of the projected range, half sizes; an axis along which
// nothing was projected keeps the mean and no extent.
void SetExtents(CPOB& b, const GroupSums& g) {
  b.centre = g.mean;
  for (int k = 0; k < 3; k++) {
    if (g.hi[k] < g.lo[k]) {
      b.extentMax[k] = b.extentMin[k] = 0.0f;
      continue;
    }
    b.centre += b.axis[k] * ((g.hi[k] + g.lo[k]) * 0.5f);
    b.extentMax[k] = (g.hi[k] - g.lo[k]) * 0.5f;
    b.extentMin[k] = -b.extentMax[k];
  }
}

bool Usable(const CObject3D* obj) { return obj && AllFaceCornersValid(*obj); }

// The single-group fit; marks the group's corners in the vertex flags and
// leaves the sums for the extents.
CPOB* FitOne(CObject3D* obj, int tag, GroupSums& g) {
  if (!Usable(obj)) return nullptr;
  for (int i = 0; i < obj->nVertices; i++) obj->Vertices[i].flags = 0;
  for (int f = 0; f < obj->nFaces; f++) {
    const CFace& t = obj->Faces[f];
    if (t.tag != tag) continue;
    obj->Vertices[t.v0].flags = obj->Vertices[t.v1].flags = obj->Vertices[t.v2].flags = 1;
    AddCorners(g, *obj, t);
  }
  Centre(g);
  for (int f = 0; f < obj->nFaces; f++)
    if (obj->Faces[f].tag == tag) AddScatter(g, *obj, obj->Faces[f]);
  CPOB* b = new CPOB{};
  SetAxes(*b, g);
  return b;
}

}  // namespace

CPOB* POBFromBaseRaw(CObject3D* obj, int tag) {
  GroupSums g;
  return FitOne(obj, tag, g);
}

CPOB* POBFromBase(CObject3D* obj, int tag) {
  GroupSums g;
  CPOB* b = FitOne(obj, tag, g);
  if (!b) return nullptr;
  if (g.faces > 0)
    for (int i = 0; i < obj->nVertices; i++)
      if (obj->Vertices[i].flags == 1) Widen(g, *b, obj->Vertices[i].Stok);
  SetExtents(*b, g);
  return b;
}

CPOB* POBsFromBase(CObject3D* obj, int n) {
  if (!Usable(obj) || n < 1 || n > obj->nFaces + 1) return nullptr;
  std::vector<GroupSums> g((size_t)n);
  for (int i = 0; i < obj->nVertices; i++) obj->Vertices[i].tag = 0;
  for (int f = 0; f < obj->nFaces; f++) {
    const CFace& t = obj->Faces[f];
    obj->Vertices[t.v0].tag = obj->Vertices[t.v1].tag = obj->Vertices[t.v2].tag = t.tag;
    if (t.tag >= 1 && t.tag < n) AddCorners(g[t.tag], *obj, t);
  }
  for (int k = 1; k < n; k++) Centre(g[k]);
  for (int f = 0; f < obj->nFaces; f++) {
    const CFace& t = obj->Faces[f];
    if (t.tag >= 1 && t.tag < n) AddScatter(g[t.tag], *obj, t);
  }
  CPOB* boxes = new (std::nothrow) CPOB[(size_t)n]();
  if (!boxes) return nullptr;
  for (int k = 1; k < n; k++) SetAxes(boxes[k], g[k]);
  for (int i = 0; i < obj->nVertices; i++) {
    const int k = obj->Vertices[i].tag;
    if (k >= 1 && k < n && g[k].faces > 0) Widen(g[k], boxes[k], obj->Vertices[i].Stok);
  }
  for (int k = 1; k < n; k++) SetExtents(boxes[k], g[k]);
  return boxes;
}

int MappingInsideGroups(CObject3D* obj, int mode) {
  if (!Usable(obj)) return 0;
  const int n = mode < 0 ? obj->TagSelectingFacesCloseNear() : obj->TagSelectingFacesClose();
  if (n < 1) return n;

  std::vector<CVector> normal((size_t)n, CVector{0, 0, 0}), sum((size_t)n, CVector{0, 0, 0});
  std::vector<int> count((size_t)n, 0);
  for (int i = 0; i < obj->nVertices; i++) obj->Vertices[i].tag = 0;
  for (int f = 0; f < obj->nFaces; f++) {
    const CFace& t = obj->Faces[f];
    if (t.tag >= 1 && t.tag < n) normal[t.tag] = t.Norm;
    obj->Vertices[t.v0].tag = obj->Vertices[t.v1].tag = obj->Vertices[t.v2].tag = t.tag;
  }
  for (int i = 0; i < obj->nVertices; i++) {
    const int k = obj->Vertices[i].tag;
    if (k >= 1 && k < n) sum[k] += obj->Vertices[i].Stok, count[k]++;
  }

  CPOB* boxes = POBsFromBase(obj, n);
  if (!boxes) return n;
  std::vector<CMatrix> frame((size_t)n);
  for (int k = 0; k < n; k++) frame[k].Id();
  for (int k = 1; k < n; k++) {
    if (count[k] == 0) continue;
    const CPOB& b = boxes[k];
    int a = 0;
    for (int j = 1; j < 3; j++)
      if (b.extentMax[j] >= b.extentMax[a]) a = j;
    CVector A = b.axis[a];
    if (A.y < 0) A.neg();
    CVector N = normal[k];
    CVector across;
    across.cross(A, N);
    if (across.Norme() <= SMALLF) {
      // The normal runs along the long axis: the flattest other axis stands in.
      const int o1 = (a + 1) % 3, o2 = (a + 2) % 3;
      N = b.extentMax[o1] < b.extentMax[o2] ? b.axis[o1] : b.axis[o2];
      across.cross(A, N);
    }
    CMatrix F;
    F.Id();
    F.m[0] = across.x, F.m[1] = across.y, F.m[2] = across.z;
    F.m[4] = A.x, F.m[5] = A.y, F.m[6] = A.z;
    F.m[8] = N.x, F.m[9] = N.y, F.m[10] = N.z;
    F.Translation(sum[k] / (float)count[k]);
    frame[k] = F.Inverse4x4();
  }
  delete[] boxes;

  std::vector<CVector> lo((size_t)n, CVector{kBound, kBound, kBound}), hi((size_t)n, CVector{-kBound, -kBound, -kBound});
  for (int i = 0; i < obj->nVertices; i++) {
    CVertex& v = obj->Vertices[i];
    const int k = v.tag >= 1 && v.tag < n ? v.tag : 0;
    v.Calc = v.Stok * frame[k];
    if (k != 0) GrowBox(&lo[k], &hi[k], v.Calc);
  }
  for (int i = 0; i < obj->nVertices; i++) {
    CVertex& v = obj->Vertices[i];
    const int k = v.tag;
    if (k < 1 || k >= n) continue;
    const float dx = hi[k].x - lo[k].x, dy = hi[k].y - lo[k].y;
    const float u = dx > 0 ? (v.Calc.x - lo[k].x) / dx : 0.0f;
    const float w = dy > 0 ? (v.Calc.y - lo[k].y) / dy : 0.0f;
    if (mode == 0)
      v.Map.Init(u, w);
    else
      v.Stok0 = CVector{u, w, 0};
  }
  obj->Modified = 1;
  return n;
}
