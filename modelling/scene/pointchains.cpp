// The scan chains: translation chains, the damped cyclic fit with its voxel
// overlap test, trimming and border welding.
#include "modelling/scene/pointchains.h"

#include <math.h>

#include <initializer_list>
#include <vector>

#include "foundation/matrix.h"
#include "foundation/quaternion.h"
#include "mesh/object/object3d.h"
#include "modelling/borders/openedges.h"      // Required for: FlattenEdgesSelect()
#include "modelling/decimate/decimate.h"      // Required for: ReduceSimplyfierEdges()
#include "modelling/hooks.h"                  // Required for: ModellingProgressSet()
#include "modelling/pointcloud/objectfits.h"  // Required for: ICP_FIT(), PlacementOf(), MarkFaceVertices()
#include "modelling/scene/pointfits.h"        // Required for: ICP_FIT2_FRUSTUM(), ICP_FIT2_COLOR_TR()
#include "scene/qel.h"
#include "scene/selection.h"  // Required for: WorldObjectSelected

int SelectedScans(QEL* scene, CObject3D** out, int room) {
  int m = 0;
  const int count = scene->nbWorld < 8192 ? scene->nbWorld : 8192;
  for (int i = 0; i < count && m < room; ++i) {
    CObject3D* o = scene->World[i];
    if (!WorldObjectSelected[i] || !o || o->nFaces <= 0 || !o->Faces || !AllFaceCornersValid(*o)) continue;
    out[m++] = o;
  }
  return m;
}

namespace {

std::vector<CObject3D*> Scans() {
  std::vector<CObject3D*> s(8192);
  s.resize(SelectedScans(&Scene, s.data(), 8192));
  return s;
}

void TranslateChain(bool colour) {
  const std::vector<CObject3D*> s = Scans();
  const int m = (int)s.size();
  if (m < 2) return;
  for (int k = m - 1; k >= 1; --k) {
    CObject3D* src = s[k];
    CObject3D* dst = s[k - 1];
    dst->Coo = src->Coo;
    dst->Rot = src->Rot;
    if (colour)
      ICP_FIT2_COLOR_TR(dst, src, 0, 0, 0);
    else
      ICP_FIT2_FRUSTUM(dst, src, true, false);
    dst->Modified = 1;
    ModellingProgressSet((float)k * (1.0f / (float)m));
  }
}

CVector Centroid(CObject3D* o) {
  CVector c{0, 0, 0};
  for (int f = 0; f < o->nFaces; ++f) {
    const CFace& F = o->Faces[f];
    c += o->Vertices[F.v0].Calc + o->Vertices[F.v1].Calc + o->Vertices[F.v2].Calc;
  }
  return c / (float)(3 * o->nFaces);
}

// b moved 13 % of the way to the placement ICP_FIT finds onto a, its rotation
// then folded into its vertices.
void DampedFit(CObject3D* b, CObject3D* a) {
  const CVector P0 = b->Coo, E0 = b->Rot;
  ICP_FIT(b, a);
  const CVector P1 = b->Coo, E1 = b->Rot;
  CQuaternion q0, q1, q;
  q0.SetEuler(E0.x, E0.y, E0.z);
  q1.SetEuler(E1.x, E1.y, E1.z);
  q.Slerp(&q0, &q1, 0.13f);
  q.GetEulersDeg(b->Rot.x, b->Rot.y, b->Rot.z);
  b->Coo = P0 + (P1 - P0) * 0.13f;
  CMatrix M;
  M.Id();
  M.RotationDegre(b->Rot);
  for (int i = 0; i < b->nVertices; ++i) b->Vertices[i].Stok = b->Vertices[i].Stok * M;
  b->Rot.Init(0, 0, 0);
  b->Modified = 1;
}

// The faces of b that a's surface covers facing the same way get tag 0.
void TagCovered(CObject3D* b, CObject3D* a) {
  CVector amin, amax, bmin, bmax;
  BoxCalcFace(b, bmin, bmax);
  BoxCalcFace(a, amin, amax);
  CVector lo{fminf(amin.x, bmin.x) - SMALLF3, fminf(amin.y, bmin.y) - SMALLF3, fminf(amin.z, bmin.z) - SMALLF3};
  CVector hi{fmaxf(amax.x, bmax.x) + SMALLF3, fmaxf(amax.y, bmax.y) + SMALLF3, fmaxf(amax.z, bmax.z) + SMALLF3};
  int d[3];
  VoxelGridSize(hi - lo, d);
  std::vector<CVector> grid((size_t)d[0] * d[1] * d[2], CVector{0, 0, 0});
  patchvoxel2(a, nullptr, grid.data(), d[0], d[1], d[2], 0, lo, hi);
  for (CVector& c : grid)
    if (c.Norme() > 0.1f) c.Normalise();
  patchvoxel2(b, nullptr, grid.data(), d[0], d[1], d[2], 1, lo, hi);
}

// b keeps the faces a does not cover (all of them when a covers every one).
void Trim(CObject3D* b) {
  CObject3D* d = b->DuplicateSelected2(1);
  if (!d) return;
  delete[] b->Vertices;
  delete[] b->Faces;
  b->Vertices = d->Vertices;
  b->Faces = d->Faces;
  b->nVertices = d->nVertices;
  b->nFaces = d->nFaces;
  d->Vertices = nullptr;
  d->Faces = nullptr;
  d->nVertices = d->nFaces = 0;
  DeleteObject(d);
  b->SetFaces();
  b->Modified = 1;
}

}  // namespace

void ApplyFitPointCloudTranslate() { TranslateChain(false); }

void ApplyFitPointCloudTranslateColor() { TranslateChain(true); }

void VoxelGridSize(const CVector& s, int out[3]) {
  const float L = fmaxf(s.x, fmaxf(s.y, s.z));
  const float e[3] = {s.x, s.y, s.z};
  for (int k = 0; k < 3; ++k) {
    const float cells = L > 0 ? 128.0f * e[k] / L : 0.0f;
    const int n = cells >= 0 && cells <= 128 ? (int)cells : cells > 128 ? 128 : 0;
    out[k] = n < 8 ? 8 : n;
  }
}

namespace {

// The cell of p, -1 outside the grid.
int CellOf(const CVector& p, int dx, int dy, int dz, const CVector& lo, const CVector& hi) {
  const float fx = (p.x - lo.x) * (float)(dx - 1) / (hi.x - lo.x);
  const float fy = (p.y - lo.y) * (float)(dy - 1) / (hi.y - lo.y);
  const float fz = (p.z - lo.z) * (float)(dz - 1) / (hi.z - lo.z);
  if (!(fx >= 0 && fx < dx && fy >= 0 && fy < dy && fz >= 0 && fz < dz)) return -1;
  return (int)fx + dx * ((int)fy + dy * (int)fz);
}

// The 169 samples of face f, by cell (-1 outside).
template <class Visit>
void ForSamples(const CObject3D* o, const CFace& F, int dx, int dy, int dz, const CVector& lo, const CVector& hi,
                Visit visit) {
  const CVector A = o->Vertices[F.v0].Calc, B = o->Vertices[F.v1].Calc, C = o->Vertices[F.v2].Calc;
  for (int i = 0; i <= 12; ++i)
    for (int j = 0; j <= 12; ++j) {
      const float a = (float)i * 0.083333336f, b = (float)j * 0.083333336f;
      const CVector p = A + (B - A) * a + (C - B) * (a * b);
      visit(CellOf(p, dx, dy, dz, lo, hi));
    }
}

bool Usable(const CObject3D* o) { return o && o->nFaces >= 0 && (o->nFaces == 0 || o->Faces) && o->Vertices; }

}  // namespace

namespace {

// Mode 0: add(cell, face) for every sample; mode 1: every face tag 1, then 0 for
// the faces all of whose samples pass covers(cell, face).
template <class Add, class Covers>
void PatchVoxels(CObject3D* obj, int dx, int dy, int dz, int mode, const CVector& lo, const CVector& hi, Add add,
                 Covers covers) {
  if (!Usable(obj) || dx < 1 || dy < 1 || dz < 1) return;
  if (mode == 1)
    for (int f = 0; f < obj->nFaces; ++f) obj->Faces[f].tag = 1;
  for (int f = 0; f < obj->nFaces; ++f) {
    CFace& F = obj->Faces[f];
    if (!FaceCornersValid(*obj, F)) continue;
    if (mode == 0) {
      ForSamples(obj, F, dx, dy, dz, lo, hi, [&](int c) {
        if (c >= 0) add(c, F);
      });
    } else if (mode == 1) {
      int covered = 0;
      ForSamples(obj, F, dx, dy, dz, lo, hi, [&](int c) {
        if (c >= 0 && covers(c, F)) ++covered;
      });
      if (covered == 169) F.tag = 0;
    }
  }
}

}  // namespace

void patchvoxel2(CObject3D* obj, CObject3D*, CVector* grid, int dx, int dy, int dz, int mode, CVector lo, CVector hi) {
  if (!grid) return;
  PatchVoxels(
      obj, dx, dy, dz, mode, lo, hi, [grid](int c, const CFace& F) { grid[c] += F.NormCalc; },
      [grid](int c, const CFace& F) {
        const CVector& n = F.NormCalc;
        return grid[c].x * n.x + grid[c].y * n.y + grid[c].z * n.z > 0.2f;
      });
}

void patchvoxel(CObject3D* obj, CObject3D*, unsigned char* grid, int dx, int dy, int dz, int mode, CVector lo,
                CVector hi) {
  if (!grid) return;
  PatchVoxels(
      obj, dx, dy, dz, mode, lo, hi, [grid](int c, const CFace&) { grid[c] = 1; },
      [grid](int c, const CFace&) { return grid[c] != 0; });
}

void BoxCalcFace(CObject3D* obj, CVector& mini, CVector& maxi) {
  maxi.Init(-10000000, -10000000, -10000000);
  mini.Init(10000000, 10000000, 10000000);
  if (!Usable(obj)) return;
  for (int f = 0; f < obj->nFaces; ++f) {
    const CFace& F = obj->Faces[f];
    if (!FaceCornersValid(*obj, F)) continue;
    for (int v : {F.v0, F.v1, F.v2}) {
      const CVector& p = obj->Vertices[v].Calc;
      mini.Init(fminf(mini.x, p.x), fminf(mini.y, p.y), fminf(mini.z, p.z));
      maxi.Init(fmaxf(maxi.x, p.x), fmaxf(maxi.y, p.y), fmaxf(maxi.z, p.z));
    }
  }
}

void UnitMesh(CObject3D* obj) {
  if (!obj || !obj->Vertices) return;
  for (int i = 0; i < obj->nVertices; ++i) {
    CVector p = obj->Vertices[i].Stok;
    const float n = p.Norme();
    obj->Vertices[i].Calc = n > 0 ? p / n : CVector{0, 0, 0};
  }
}

int WeldBorder(CObject3D* b, CObject3D* a, float r, const CMatrix& minv) {
  int snapped = 0;
  for (int i = 0; i < b->nVertices; ++i) {
    CVertex& v = b->Vertices[i];
    if (!v.tag2) continue;
    float best = 10000;
    int found = -1;
    for (int j = 0; j < a->nVertices; ++j) {
      if (!a->Vertices[j].tag) continue;
      const float d = (a->Vertices[j].Calc - v.Calc).Norme2();
      if (d < best) best = d, found = j;
    }
    if (found >= 0 && best < r * r) {
      v.Calc = a->Vertices[found].Calc;
      v.Stok = v.Calc * minv;
      ++snapped;
    }
  }
  return snapped;
}

void ApplyFitPointCloud() {
  const std::vector<CObject3D*> s = Scans();
  const int m = (int)s.size();
  if (m < 2) return;
  CVector G{0, 0, 0};
  for (CObject3D* o : s) {
    o->Calculate();
    G += Centroid(o);
  }
  G = G / (float)m;
  for (CObject3D* o : s) {
    o->Calculate();
    for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].Stok = o->Vertices[i].Calc - G;
    o->Coo = G;
    o->Rot.Init(0, 0, 0);
    o->Modified = 1;
  }
  for (int k = 0; k < m; ++k) DampedFit(s[(k + 1) % m], s[k]);
  for (CObject3D* o : s) o->CalculateNormals(-1);
  for (CObject3D* o : s) o->Calculate();
  for (int k = 0; k < m; ++k) TagCovered(s[(k + 1) % m], s[k]);
  for (int k = 0; k < m; ++k) {
    CObject3D* a = s[k];
    CObject3D* b = s[(k + 1) % m];
    Trim(b);
    a->Calculate();
    b->Calculate();
    FlattenEdgesSelect(b, 1, 0);
    const CMatrix minv = PlacementOf(b).Inverse4x4();
    CVector lo, hi;
    BoxCalcFace(b, lo, hi);
    const float r = 0.015f * (hi - lo).Norme();
    MarkFaceVertices(a, false);
    WeldBorder(b, a, r, minv);
  }
  for (CObject3D* o : s) o->CalculateNormals(-1);
}

bool ICP_FIT2_FRUSTUM_REDUCE(CObject3D* a, CObject3D* b) {
  if (!a || !b) return false;
  if (!a->child1) a->child1 = ReduceSimplyfierEdges(a, 50);
  if (!b->child1) b->child1 = ReduceSimplyfierEdges(b, 50);
  if (!a->child1 || !b->child1) return false;
  a->child1->Coo = a->Coo;
  a->child1->Rot = a->Rot;
  if (!ICP_FIT2_FRUSTUM(a->child1, b->child1, true, false)) return false;
  a->Coo = a->child1->Coo;
  a->Rot = a->child1->Rot;
  return true;
}
