// Voxel navigation meshes: the working mesh centred (and turned onto its axes),
// its surface sampled into the voxel grid, the voxel boxes welded, their inner
// walls removed, the shell simplified and appended to the current table.
#include "world/scene/voxelnav.h"

#include <float.h>   // Required for: FLT_MIN
#include <math.h>    // Required for: sqrtf()
#include <stdint.h>  // Required for: uint64_t

#include <vector>

#include "foundation/matrix.h"
#include "mesh/builder/builder.h"
#include "mesh/collision/pobgenerator.h"
#include "mesh/object/object3d.h"
#include "mesh/object/physicobject.h"  // Required for: CPOB
#include "modelling/objecttags.h"      // Required for: resetobjecttags()
#include "modelling/weld/weld.h"       // Required for: ConvertLinear()
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected
#include "world/progress.h"

namespace {

// The builder's caps: what reaches the result at most.
const int kMaxVertices = 1500000, kMaxFaces = 500000;

int Count(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? (int)SCENE_OBJECTS : n; }

int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// Every selected object of the current table placed and gathered, or a copy of
// the current object; null when there is none.
CObject3D* WorkingMesh(bool added) {
  CObject3D* const* table = added ? Scene.Added : Scene.World;
  const int count = Count(added ? Scene.nbAdded : Scene.nbWorld);
  if (!TOGGLE_SELECTION) {
    const int i = Scene.Focus;
    if (i < 0 || i >= count || !table[i]) return nullptr;
    return table[i]->Duplicate2();
  }
  long long nv = 0, nf = 0;
  for (int i = 0; i < count; ++i)
    if (WorldObjectSelected[i] && table[i]) nv += table[i]->nVertices, nf += table[i]->nFaces;
  if (nv <= 0 || nf <= 0) return nullptr;
  CGenerator* g = NewGenerator((int)(nv < kMaxVertices ? nv : kMaxVertices), (int)(nf < kMaxFaces ? nf : kMaxFaces));
  if (!g) return nullptr;
  for (int i = 0; i < count; ++i) {
    if (!WorldObjectSelected[i] || !table[i]) continue;
    table[i]->Calculate();
    g->AddCalc(table[i]);
  }
  CObject3D* w = g->pResObjet();
  DeleteGenerator(g);
  w->Coo.Init(0, 0, 0);
  w->Rot.Init(0, 0, 0);
  w->Status = 2;
  return w;
}

VoxelNavResult Build(int resolution, int shift, bool horizontal) {
  const bool added = TOGGLE_ADDED != 0;
  const int tableCount = Count(added ? Scene.nbAdded : Scene.nbWorld);
  if (tableCount >= SCENE_OBJECTS) return VOXELNAV_FULL;
  CObject3D* W = WorkingMesh(added);
  if (!W) return VOXELNAV_NOTHING;
  if (W->nVertices <= 0 || W->nFaces <= 0 || !AllFaceCornersValid(*W)) {
    DeleteObject(W);
    return VOXELNAV_NOTHING;
  }

  // Centre.
  W->Calculate();
  CVector c = {0, 0, 0};
  for (int i = 0; i < W->nVertices; ++i) c = c + W->Vertices[i].Calc;
  c = c * (1.0f / (float)W->nVertices);
  for (int i = 0; i < W->nVertices; ++i) W->Vertices[i].Stok = W->Vertices[i].Calc - c;
  W->Coo.Init(0, 0, 0);
  W->Rot.Init(0, 0, 0);
  for (int f = 0; f < W->nFaces; ++f) W->Faces[f].tag = 0;

  // Orientation onto the principal axes (plain variant, one object).
  CMatrix R;
  R.Id();
  if (!horizontal && !TOGGLE_SELECTION) {
    CPOBGenerator gen;
    if (CPOB* B = gen.POBFrom2(W, 0, 0)) {
      for (int a = 0; a < 3; ++a) {
        R.m[4 * a] = B->axis[a].x;
        R.m[4 * a + 1] = B->axis[a].y;
        R.m[4 * a + 2] = B->axis[a].z;
      }
      W->Physic.FreePob(B);
      CMatrix back = R.Inverse4x4();
      CMatrix backNormals = back;
      W->Apply(back, backNormals);
    }
  }
  W->CalculateNormals(-1);
  W->Calculate();
  CObject3D* welded = WeldedVoxelBoxes(W, resolution, shift, horizontal);
  DeleteObject(W);
  if (!welded) return VOXELNAV_NOTHING;

  TagInnerWalls(welded);
  CObject3D* L = welded->DuplicateSelected2(0);
  VoxelNavResult result = VOXELNAV_NOTHING;
  if (L) {
    CMatrix normals = R;
    L->Apply(R, normals);
    L->CalculateNormals(-1);
    L->Coo = c;
    for (int f = 0; f < L->nFaces; ++f) {
      CFace& face = L->Faces[f];
      face.tag = 0;
      face.nL = 0;
      face.nT = 0;
      face.tag2 = 0;
    }
    CObject3D* T = Opt(L);
    DeleteObject(L);
    if (T) {
      resetobjecttags(T);
      T->Status = welded->Status;
      T->Status2 = welded->Status2;
      T->CalculateNormals(-1);
      T->SceneID = Scene.SceneID;
      T->Modified = 1;
      CObject3D** table = added ? Scene.Added : Scene.World;
      table[tableCount] = T;
      if (added)
        Scene.nbAdded = tableCount + 1;
      else
        Scene.nbWorld = tableCount + 1;
      result = VOXELNAV_MADE;
    }
  }
  WorldProgress(1.0f);
  DeleteObject(welded);
  return result;
}

}  // namespace

int VoxelIndex::Cell(float p, int a) const {
  const float ext = (&e.x)[a];
  if (!(ext > 0)) return 0;
  const float t = (p - (&lo.x)[a]) * (float)(n[a] - 1) / ext;
  if (!(t > 0)) return 0;
  // Past the last cell (a point beyond the box) is the last cell: the cast of a
  // float beyond int's range is not defined.
  return t < (float)(n[a] - 1) ? (int)t : n[a] - 1;
}

size_t VoxelIndex::At(const CVector& p) const {
  const int ix = Cell(p.x, 0), iy = Cell(p.y, 1), iz = Cell(p.z, 2);
  return (size_t)iz + (size_t)n[2] * ((size_t)iy + (size_t)n[1] * (size_t)ix);
}

namespace {

// One row of a face's samples: for j = 0 ... k the point Q + D (j/k s), computed
// as the whole expression computes it.
struct SampleRow {
  const VoxelIndex& index;
  CVector Q, D;
  float s, k;
  int Cell(int j, int a) const {
    const float w = ((float)j / k) * s;
    return index.Cell((&Q.x)[a] + (&D.x)[a] * w, a);
  }
  // The first sample after j, below limit, whose cell on axis a is not c (limit
  // when there is none). Every float operation on the way to a cell is monotone
  // in j, so the cells of a row run in order along each axis: a galloping search.
  int NextChange(int j, int a, int c, int limit) const {
    int lo = j, step = 1;
    int hi = j + step;
    while (hi < limit && Cell(hi, a) == c) {
      lo = hi;
      step = step < (1 << 29) ? step * 2 : step;
      hi = limit - lo > step ? lo + step : limit;
    }
    if (hi > limit) hi = limit;
    // Cell(lo) is c; hi is limit or a change. The first change lies in (lo, hi].
    while (hi - lo > 1) {
      const int mid = lo + (hi - lo) / 2;
      if (Cell(mid, a) == c)
        lo = mid;
      else
        hi = mid;
    }
    return hi;
  }
};

}  // namespace

void SampleFace(const VoxelIndex& index, const CVector& A, const CVector& B, const CVector& C, float area, float t,
                unsigned char* voxels) {
  if (!(area > t)) {
    voxels[index.At((A + B + C) * (1.0f / 3))] = 1;
    return;
  }
  const float kk = area / t;
  const int k = kk < 1e6f ? (int)kk : 1000000;
  // The (k + 1)^2 samples A + (B - A) s + (C - B) (u s), s = i/k, u = j/k, row by
  // row; a row's samples share their voxels in runs, and each run is marked once.
  for (int i = 0; i <= k; ++i) {
    const float s = (float)i / (float)k;
    const SampleRow row{index, A + (B - A) * s, C - B, s, (float)k};
    for (int j = 0; j <= k;) {
      const int c[3] = {row.Cell(j, 0), row.Cell(j, 1), row.Cell(j, 2)};
      voxels[(size_t)c[2] + (size_t)index.n[2] * ((size_t)c[1] + (size_t)index.n[1] * (size_t)c[0])] = 1;
      int next = k + 1;
      for (int a = 0; a < 3; ++a) next = row.NextChange(j, a, c[a], next);
      j = next;
    }
  }
}

bool VoxelGridSize(const CVector& e, int r, int shift, bool horizontal, VoxelGrid* grid) {
  if (r < 1) r = 1;
  const float ext[3] = {e.x, e.y, e.z};
  bool flat[3];
  int flats = 0;
  for (int a = 0; a < 3; ++a) {
    flat[a] = !(ext[a] >= SMALLF);
    flats += flat[a];
  }
  if (flats >= 2) return false;
  // The strictly smallest of the axes taking part.
  int smallest = -1;
  for (int a = 0; a < 3; ++a) {
    if (flat[a]) continue;
    bool strictly = true;
    for (int b = 0; b < 3; ++b)
      if (b != a && !flat[b] && !(ext[a] < ext[b])) strictly = false;
    if (strictly) smallest = a;
  }
  // The extent of the otherwise case: y unless y is the flat axis.
  const int common = !flat[1] ? 1 : flat[0] ? 2 : 0;
  for (int a = 0; a < 3; ++a) {
    if (flat[a]) {
      grid->n[a] = 3;
    } else if (smallest >= 0) {
      const float q = ext[a] * (float)r / ext[smallest];
      grid->n[a] = a == smallest ? r : q < 1e6f ? (int)q : 1000000;
    } else {
      grid->n[a] = horizontal ? r : r + 2 * shift;
    }
    if (grid->n[a] < 1) grid->n[a] = 1;
  }
  if (smallest >= 0)
    grid->v = ext[smallest] / (float)r;
  else
    grid->v = ext[common] / (float)grid->n[common];
  // A grid an index cannot address is refused.
  if ((long long)grid->n[0] * grid->n[1] * grid->n[2] > (1LL << 30)) return false;
  return true;
}

CObject3D* WeldedVoxelBoxes(CObject3D* W, int resolution, int shift, bool horizontal) {
  CVector lo = {1e30f, 1e30f, 1e30f}, hi = {-1e30f, -1e30f, -1e30f};
  for (int i = 0; i < W->nVertices; ++i) GrowBox(&lo, &hi, W->Vertices[i].Calc);
  CVector e = hi - lo;

  VoxelGrid grid;
  if (!VoxelGridSize(e, resolution, shift, horizontal, &grid)) return nullptr;
  for (int a = 0; a < 3; ++a)
    if ((&e.x)[a] < SMALLF) {  // a flat axis: a slab of one voxel about the mesh
      (&lo.x)[a] -= grid.v;
      (&e.x)[a] = 2 * grid.v;
    }
  VoxelIndex index{lo, e, {grid.n[0], grid.n[1], grid.n[2]}};
  const size_t cells = (size_t)grid.n[0] * grid.n[1] * grid.n[2];
  std::vector<unsigned char> voxels(cells, 0);
  if (shift)
    for (int ix = 1; ix + 1 < grid.n[0]; ++ix)
      for (int iy = 1; iy + 1 < grid.n[1]; ++iy)
        for (int iz = 1; iz + 1 < grid.n[2]; ++iz)
          voxels[(size_t)iz + (size_t)grid.n[2] * ((size_t)iy + (size_t)grid.n[1] * ix)] = 1;

  // Surface sampling.
  W->SetFaces();
  const float t = (grid.v / 3) * (grid.v / 3);
  const int tenth = W->nFaces / 10;
  for (int f = 0; f < W->nFaces; ++f) {
    const CFace& face = W->Faces[f];
    const CVector A = W->Vertices[face.v0].Calc, B = W->Vertices[face.v1].Calc, C = W->Vertices[face.v2].Calc;
    SampleFace(index, A, B, C, Area(&face), t, voxels.data());
    if (tenth > 0 && f % tenth == 0) WorldProgress((float)f * 0.8f / (float)W->nFaces);
  }

  // Boxes.
  float size[3];
  for (int a = 0; a < 3; ++a) size[a] = grid.n[a] > 1 ? (&e.x)[a] / (float)(grid.n[a] - 1) : (&e.x)[a];
  long long boxes = 0;
  for (unsigned char v : voxels) boxes += v != shift;
  const long long room = boxes < kMaxFaces / 12 + 1 ? boxes : kMaxFaces / 12 + 1;
  CGenerator* g = NewGenerator((int)(8 * room < kMaxVertices ? 8 * room : kMaxVertices),
                               (int)(12 * room < kMaxFaces ? 12 * room : kMaxFaces));
  if (!g) return nullptr;
  CObject3D* box = Cube(size[0], size[1], size[2]);
  box->InverseOrientation();
  for (int ix = 0; ix < grid.n[0]; ++ix)
    for (int iy = 0; iy < grid.n[1]; ++iy)
      for (int iz = 0; iz < grid.n[2]; ++iz) {
        if (voxels[(size_t)iz + (size_t)grid.n[2] * ((size_t)iy + (size_t)grid.n[1] * ix)] == shift) continue;
        box->Coo.Init(lo.x + (float)ix * size[0], lo.y + (float)iy * size[1], lo.z + (float)iz * size[2]);
        box->Rot.Init(0, 0, 0);
        box->Calculate();
        g->AddCalc(box);
      }
  DeleteObject(box);
  voxels.clear();

  CObject3D* K = g->pResObjet();
  DeleteGenerator(g);
  WorldProgress(0.85f);
  for (int f = 0; f < K->nFaces; ++f) K->Faces[f].tag2 = 0, K->Faces[f].tag = 0;
  CObject3D* welded = K->nFaces > 0 ? ConvertLinear(K, SMALLF2, 100, 1) : nullptr;
  WorldProgress(0.93f);
  DeleteObject(K);
  return welded;
}

VoxelNavResult CreateVoxelNavMesh(int resolution, int shift) { return Build(resolution, shift, false); }

VoxelNavResult CreateHorizontalVoxelNavMesh(int resolution, int shift) { return Build(resolution, shift, true); }

CObject3D* Cube(float sx, float sy, float sz) {
  const float a = sx / 2, b = sy / 2, c = sz / 2;
  CObject3D* o = new CObject3D;
  o->Init(8, 12);
  const CVector p[8] = {{-a, b, c},  {a, b, c},  {a, -b, c},  {-a, -b, c},
                        {-a, b, -c}, {a, b, -c}, {a, -b, -c}, {-a, -b, -c}};
  for (int i = 0; i < 8; ++i) {
    o->Vertices[i].Stok = p[i];
    o->Vertices[i].Map.Init(0, 0);
  }
  static const int faces[12][3] = {{6, 2, 7}, {7, 2, 3}, {5, 4, 1}, {4, 0, 1}, {4, 5, 6}, {4, 6, 7},
                                   {1, 0, 2}, {0, 3, 2}, {0, 4, 7}, {0, 7, 3}, {1, 6, 5}, {1, 2, 6}};
  for (int f = 0; f < 12; ++f) o->Faces[f].Init(faces[f][0], faces[f][1], faces[f][2]);
  o->SetFaces();
  o->CalculateNormals(-1);
  o->SetRefTexture();
  return o;
}

float Area(const CFace* face) {
  if (!face || !face->v[0] || !face->v[1] || !face->v[2]) return 0;
  const CVector a = face->v[0]->Calc, b = face->v[1]->Calc, c = face->v[2]->Calc;
  CVector n;
  n.cross(b - a, c - a);
  const float l2 = n.Norme2();
  return l2 < FLT_MIN ? 0.0f : 0.5f * sqrtf(l2);
}

CObject3D* Opt(CObject3D* obj) {
  if (!obj) return nullptr;
  for (int f = 0; f < obj->nFaces; ++f) obj->Faces[f].tag2 = 0, obj->Faces[f].tag = 0;
  CObject3D* r = obj->OptimizeMeshBooleanTag(1, false);
  return r ? r : obj->Duplicate2();
}

int TagInnerWalls(CObject3D* obj) {
  const int nf = obj ? obj->nFaces : 0;
  for (int f = 0; f < nf; ++f) obj->Faces[f].tag = 0;
  if (nf <= 1) return 0;
  int marked = 0;
  auto mark = [obj, &marked](int f) {
    if (!obj->Faces[f].tag) obj->Faces[f].tag = 1, ++marked;
  };
  auto sorted = [obj](int f, int k[3]) {
    const CFace& face = obj->Faces[f];
    int a = face.v0, b = face.v1, c = face.v2, t;
    if (a > b) t = a, a = b, b = t;
    if (b > c) t = b, b = c, c = t;
    if (a > b) t = a, a = b, b = t;
    k[0] = a, k[1] = b, k[2] = c;
  };
  // Faces of three different corners pair when they hold the same three
  // (open addressing on the sorted triples).
  size_t size = 16;
  while (size < 2 * (size_t)nf) size <<= 1;
  std::vector<int> slots(size, -1);
  std::vector<int> single;  // faces of one corner three times
  for (int f = 0; f < nf; ++f) {
    int k[3];
    sorted(f, k);
    if (k[0] == k[2]) single.push_back(f);
    if (k[0] == k[1] || k[1] == k[2]) continue;
    uint64_t h = (uint64_t)(unsigned)k[0] * 0x9E3779B97F4A7C15ull;
    h ^= (uint64_t)(unsigned)k[1] * 0xC2B2AE3D27D4EB4Full;
    h ^= (uint64_t)(unsigned)k[2] * 0x165667B19E3779F9ull;
    h ^= h >> 29;
    for (size_t s = (size_t)h & (size - 1);; s = (s + 1) & (size - 1)) {
      const int other = slots[s];
      if (other < 0) {
        slots[s] = f;
        break;
      }
      int o[3];
      sorted(other, o);
      if (o[0] == k[0] && o[1] == k[1] && o[2] == k[2]) {
        mark(other);
        mark(f);
        break;
      }
    }
  }
  // The rule's corner case: a face x, x, x shares exactly three corner pairs
  // and its sum with a face x, y, z of y + z = 2x (welded degenerate faces).
  if (!single.empty()) {
    for (int f = 0; f < nf; ++f) {
      int k[3];
      sorted(f, k);
      if (k[0] == k[1] || k[1] == k[2]) continue;
      for (int g : single) {
        const int x = obj->Faces[g].v0;
        if ((k[0] == x || k[1] == x || k[2] == x) && (long long)k[0] + k[1] + k[2] == 3LL * x) mark(f), mark(g);
      }
    }
  }
  return marked;
}

namespace {

bool Inside(float v, float lo, float hi) { return v >= lo && v <= hi; }

const CFace* FaceOf(CObject3D* obj, int f) { return obj && f >= 0 && f < obj->nFaces ? &obj->Faces[f] : nullptr; }

}  // namespace

int BoundFaceXZ(CObject3D* obj, int f, CVector& p) {
  const CFace* face = FaceOf(obj, f);
  return face && Inside(p.x, face->mp0.x, face->mp1.x) && Inside(p.z, face->mp0.y, face->mp1.y) ? 1 : 0;
}

int BoundFaceXY(CObject3D* obj, int f, CVector& p) {
  const CFace* face = FaceOf(obj, f);
  return face && Inside(p.x, face->mp0.x, face->mp1.x) && Inside(p.y, face->mp2.x, face->mp2.y) ? 1 : 0;
}

int BoundFaceYZ(CObject3D* obj, int f, CVector& p) {
  const CFace* face = FaceOf(obj, f);
  return face && Inside(p.y, face->mp2.x, face->mp2.y) && Inside(p.z, face->mp0.y, face->mp1.y) ? 1 : 0;
}
