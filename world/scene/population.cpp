// Voxel population: the source's surface in a byte grid of cells, and every
// filled cell covered in scan order by a brick along a run of filled cells.
#include "world/scene/population.h"

#include <math.h>    // Required for: sqrtf()
#include <stdlib.h>  // Required for: rand()
#include <string.h>  // Required for: memset()

#include <vector>

#include "foundation/matrix.h"
#include "mesh/object/object3d.h"
#include "modelling/objecttags.h"  // Required for: resetobjecttags()
#include "scene/editorhooks.h"     // Required for: SendMessage()
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

int (*PopulateRandom)() = rand;
long long PopulateUncoveredCells = 0;

namespace {

int Draw() { return PopulateRandom ? PopulateRandom() : rand(); }

int Count(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? (int)SCENE_OBJECTS : n; }

// The placement table: brick slot, run length (proportional, scaled) and
// quarter turns about y.
struct Slot {
  int brick, len, lenScale, turns;
};
const Slot kSlots[16] = {{0, 1, 1, 0}, {1, 3, 3, 1}, {2, 2, 2, 1}, {3, 1, 1, 2}, {2, 2, 3, 0}, {3, 3, 3, 0},
                         {1, 2, 2, 1}, {0, 3, 1, 0}, {1, 1, 1, 2}, {3, 2, 2, 0}, {2, 3, 3, 2}, {0, 2, 2, 0},
                         {1, 1, 1, 3}, {2, 3, 3, 1}, {0, 1, 2, 0}, {3, 2, 2, 1}};

size_t Cell(int Ny, int Nz, int x, int y, int z) { return ((size_t)x * Ny + y) * Nz + z; }

// Filled cells of the run, and whether it is full.
bool Full(const unsigned char* g, int Nx, int Ny, int Nz, int x, int y, int z, int dx, int dy, int dz, int l) {
  if (l < 0) return false;
  const int n[3] = {Nx, Ny, Nz}, at[3] = {x, y, z}, d[3] = {dx, dy, dz};
  int filled = 0;
  for (int i = 0; i < l; ++i) {
    bool inside = true;
    int p[3];
    for (int a = 0; a < 3; ++a) {
      p[a] = at[a] + i * d[a];
      inside = inside && p[a] < n[a];
    }
    if (inside && g[Cell(Ny, Nz, p[0], p[1], p[2])]) ++filled;
  }
  return filled == l;
}

void ClearRun(unsigned char* g, int Nx, int Ny, int Nz, int x, int y, int z, int dx, int dy, int dz, int l) {
  for (int i = 0; i < l; ++i) {
    const int px = x + i * dx, py = y + i * dy, pz = z + i * dz;
    if (px < Nx && py < Ny && pz < Nz) g[Cell(Ny, Nz, px, py, pz)] = 0;
  }
}

// Cells a grid may have.
const long long kMaxCells = 1LL << 27;

// The size of a brick's local positions (what CPV_Bounds gives back).
CVector BrickSize(const CObject3D* b) {
  CVector lo = b->Vertices[0].Stok, hi = lo;
  for (int i = 1; i < b->nVertices; ++i) GrowBox(&lo, &hi, b->Vertices[i].Stok);
  return hi - lo;
}

// A brick without vertices, or flat on an axis, has no unit box.
bool UsableBrick(const CObject3D* b) {
  if (!b || b->nVertices <= 0 || !b->Vertices) return false;
  const CVector s = BrickSize(b);
  return s.x > 0 && s.y > 0 && s.z > 0 && s.finite();
}

int Trunc(float f) { return f > -2147483648.0f && f < 2147483648.0f ? (int)f : 0; }

PopulateResult Populate(CObject3D* m1, CObject3D* m2, CObject3D* m3, CObject3D* m4, int resolution, bool scale) {
  if (!m1) return POPULATE_REFUSED;
  CObject3D* models[4] = {m1, m2 ? m2 : m1, m3 ? m3 : m1, m4 ? m4 : (m2 ? m2 : m1)};
  for (CObject3D* m : models)
    if (!UsableBrick(m)) return POPULATE_REFUSED;
  const int i = Scene.Focus;
  const bool added = TOGGLE_ADDED != 0;
  CObject3D* object = nullptr;
  if (added) {
    if (i >= 0 && i < Count(Scene.nbAdded)) object = Scene.Added[i];
  } else if (i >= 0 && i < Count(Scene.nbWorld)) {
    object = Scene.World[i];
  }
  if (!object) return POPULATE_NONE;
  if (!AllFaceCornersValid(*object)) return POPULATE_REFUSED;
  CObject3D* source = !added && object->Status != 0 ? object->Inverse2() : object->Duplicate2();
  if (!source) return POPULATE_NONE;
  if (resolution < 1) resolution = 1;

  // The source centred; its box.
  source->Calculate();
  CVector g = {0, 0, 0};
  for (int v = 0; v < source->nVertices; ++v) g = g + source->Vertices[v].Calc;
  if (source->nVertices > 0) g = g * (1.0f / (float)source->nVertices);
  for (int v = 0; v < source->nVertices; ++v) source->Vertices[v].Stok = source->Vertices[v].Calc - g;
  source->Coo.Init(0, 0, 0);
  source->Rot.Init(0, 0, 0);
  source->Calculate();
  CVector L = {1e30f, 1e30f, 1e30f}, H = {-1e30f, -1e30f, -1e30f};
  for (int v = 0; v < source->nVertices; ++v) GrowBox(&L, &H, source->Vertices[v].Calc);
  const CVector S = H - L;
  // A flat source makes cells of no size (and a threshold of 0).
  if (source->nFaces > 0 && !(S.x >= SMALLF && S.y >= SMALLF && S.z >= SMALLF && S.finite())) {
    DeleteObject(source);
    return POPULATE_REFUSED;
  }

  CVector s[4];
  for (int b = 0; b < 4; ++b) s[b] = BrickSize(models[b]);
  int n[3] = {0, 0, 0};
  float smin[3] = {1000, 1000, 1000};
  const float Sa[3] = {S.x, S.y, S.z};
  for (int b = 0; b < 4; ++b) {
    const float sb[3] = {s[b].x, s[b].y, s[b].z};
    for (int a = 0; a < 3; ++a) {
      const int k = Trunc(Sa[a] / sb[a]);
      if (k > n[a]) n[a] = k;
      if (sb[a] < smin[a]) smin[a] = sb[a];
    }
  }
  int N[3];
  float c[3];
  long long total = 1;
  for (int a = 0; a < 3; ++a) {
    const long long cells = (long long)(n[a] > 1 ? n[a] : 1) * resolution;
    N[a] = cells < (1 << 20) ? (int)cells : 1 << 20;
    c[a] = Sa[a] / (float)N[a];
    total *= N[a];
  }
  // Bricks far smaller than the source ask for a grid no memory holds.
  if (total > kMaxCells) {
    DeleteObject(source);
    return POPULATE_TOO_LARGE;
  }
  memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
  CObject3D* bricks[4];
  for (int b = 0; b < 4; ++b) {
    bricks[b] = models[b]->Duplicate2();
    CPV_Bounds(bricks[b]);
    if (!scale) CPV_Scale(bricks[b], s[b].x / smin[0], s[b].y / smin[1], s[b].z / smin[2]);
  }
  const float cm = c[0] < c[1] ? (c[0] < c[2] ? c[0] : c[2]) : (c[1] < c[2] ? c[1] : c[2]);
  const float T = (0.33333334f * cm) * (0.33333334f * cm);
  std::vector<unsigned char> grid((size_t)total, 0);

  auto cellOf = [&](const CVector& P, int* x, int* y, int* z) {
    const float p[3] = {P.x - L.x, P.y - L.y, P.z - L.z};
    int out[3];
    for (int a = 0; a < 3; ++a) {
      const float t = p[a] * (float)(N[a] - 1) * (1.0f / Sa[a]);
      int k = t > 0 && t < 2147483648.0f ? (int)t : 0;
      out[a] = k < N[a] ? k : N[a] - 1;
    }
    *x = out[0], *y = out[1], *z = out[2];
  };
  auto fill = [&](const CVector& P) {
    int x, y, z;
    cellOf(P, &x, &y, &z);
    grid[Cell(N[1], N[2], x, y, z)] = 1;
  };
  for (int f = 0; f < source->nFaces; ++f) {
    const CFace& face = source->Faces[f];
    const CVector p0 = source->Vertices[face.v0].Calc, p1 = source->Vertices[face.v1].Calc,
                  p2 = source->Vertices[face.v2].Calc;
    CVector cr;
    cr.cross(p1 - p0, p2 - p0);
    const float l2 = cr.Norme2();
    const float A = l2 < 1.1754944e-38f ? 0.0f : 0.5f * sqrtf(l2);
    if (!(A > T)) {
      fill((p0 + p1 + p2) * 0.33333334f);
      continue;
    }
    const int m = Trunc(A * (1.0f / T));
    const float step = 1.0f / (float)m;
    for (int a = 0; a <= m; ++a)
      for (int b = 0; b <= m; ++b) {
        const float u = (float)a * step, w = (float)b * step;
        fill(p0 + (p1 - p0) * u + (p2 - p1) * (u * w));
      }
  }

  const CVector O = L + g;
  int k = 0;
  PopulateResult result = POPULATE_MADE;
  for (int x = 0; x < N[0] && result == POPULATE_MADE; ++x)
    for (int y = 0; y < N[1] && result == POPULATE_MADE; ++y)
      for (int z = 0; z < N[2] && result == POPULATE_MADE; ++z) {
        if (!grid[Cell(N[1], N[2], x, y, z)]) continue;
        int axis = 0, len = 0, turns = 0;
        CObject3D* brick = nullptr;
        // One full turn of the table at most: a cell no slot fits is left bare.
        for (int tries = 0; tries < 16 && axis == 0; ++tries) {
          k = (k + 1) % 16;
          const Slot& row = kSlots[k];
          brick = bricks[row.brick];
          turns = row.turns;
          const int draw = Draw() % 100;
          if (scale) {
            len = row.lenScale;
            axis = CPV_Voxel(grid.data(), N[0], N[1], N[2], x, y, z, len, draw);
          } else {
            len = row.len;
            const CVector& sc = brick->Maxi;
            const int lx = Trunc((float)len * sc.x), ly = Trunc((float)len * sc.y), lz = Trunc((float)len * sc.z);
            if (turns % 2)
              axis = CPV_VoxelSize(grid.data(), N[0], N[1], N[2], x, y, z, lx, ly, lz, draw);
            else
              axis = CPV_VoxelSize(grid.data(), N[0], N[1], N[2], x, y, z, lz, ly, lx, draw);
          }
        }
        if (axis == 0) {
          grid[Cell(N[1], N[2], x, y, z)] = 0;
          ++PopulateUncoveredCells;
          continue;
        }
        const float fl = (float)len;
        const CVector size = axis == 1 ? CVector{c[0] * fl, c[1], c[2]}
                             : axis == 2 ? CVector{c[0], c[1] * fl, c[2]}
                                         : CVector{c[0], c[1], c[2] * fl};
        const CVector extent = axis == 1 ? CVector{fl, 1, 1} : axis == 2 ? CVector{1, fl, 1} : CVector{1, 1, fl};
        const CVector at = {O.x + ((float)x + extent.x / 2) * c[0], O.y + ((float)y + extent.y / 2) * c[1],
                            O.z + ((float)z + extent.z / 2) * c[2]};
        if (!CPV_Add(brick, at, CVector{0, 90.0f * (float)turns, 0}, size * 1.4f)) result = POPULATE_FULL;
      }

  for (CObject3D* b : bricks) DeleteObject(b);
  DeleteObject(source);
  TOGGLE_SELECTION = 1;
  TOGGLE_ADDED = 1;
  SendMessage(1, 12, 40179, 3);
  return result;
}

}  // namespace

CVector CPV_Bounds(CObject3D* brick) {
  if (!brick || brick->nVertices <= 0) {
    if (brick) brick->Centered();
    return CVector{-20000000, -20000000, -20000000};
  }
  CVector lo = brick->Vertices[0].Stok, hi = lo;
  for (int i = 1; i < brick->nVertices; ++i) GrowBox(&lo, &hi, brick->Vertices[i].Stok);
  const CVector size = hi - lo;
  const CVector k = {1.0f / size.x, 1.0f / size.y, 1.0f / size.z};
  for (int i = 0; i < brick->nVertices; ++i) {
    CVector& p = brick->Vertices[i].Stok;
    p.Init((p.x - lo.x) * k.x, (p.y - lo.y) * k.y, (p.z - lo.z) * k.z);
  }
  brick->Centered();
  return size;
}

void CPV_Scale(CObject3D* brick, float sx, float sy, float sz) {
  if (!brick) return;
  for (int i = 0; i < brick->nVertices; ++i) {
    CVector& p = brick->Vertices[i].Stok;
    p.Init(p.x * sx, p.y * sy, p.z * sz);
  }
  brick->Maxi.Init(sx, sy, sz);
}

bool CPV_Add(CObject3D* brick, CVector position, CVector rotation, CVector scale) {
  const int n = Count(Scene.nbAdded);
  if (!brick || n >= SCENE_OBJECTS) return false;
  CObject3D* o = brick->Duplicate2();
  if (!o) return false;
  CMatrix m, r;
  m.Id();
  m.Scaling(scale.x, scale.y, scale.z);
  r.Id();
  o->Apply(m, r);
  Scene.Added[n] = o;
  snprintf(o->Name, sizeof o->Name, "VOXELATE");
  o->Coo = position;
  o->Rot = rotation;
  resetobjecttags(o);
  o->Status2 = 2;
  o->Status = 2;
  o->CalculateNormals(-1);
  o->Layer = Scene.CurrentType;
  o->Modified = 1;
  WorldObjectSelected[n] = 1;
  Scene.nbAdded = n + 1;
  return true;
}

int CPV_VoxelSize(unsigned char* g, int Nx, int Ny, int Nz, int x, int y, int z, int lx, int ly, int lz, int draw) {
  if (!g) return 0;
  const bool fx = Full(g, Nx, Ny, Nz, x, y, z, 1, 0, 0, lx), fy = Full(g, Nx, Ny, Nz, x, y, z, 0, 1, 0, ly),
             fz = Full(g, Nx, Ny, Nz, x, y, z, 0, 0, 1, lz);
  int axis = 0;
  if (fx && fy)
    axis = draw <= 50 ? 2 : 1;
  else if (fy && fz)
    axis = draw <= 50 ? 3 : 2;
  else if (fx && fz)
    axis = draw <= 50 ? 3 : 1;
  else if (fx)
    axis = 1;
  else if (fy)
    axis = 2;
  else if (fz)
    axis = 3;
  if (axis == 1) ClearRun(g, Nx, Ny, Nz, x, y, z, 1, 0, 0, lx);
  if (axis == 2) ClearRun(g, Nx, Ny, Nz, x, y, z, 0, 1, 0, ly);
  if (axis == 3) ClearRun(g, Nx, Ny, Nz, x, y, z, 0, 0, 1, lz);
  return axis;
}

int CPV_Voxel(unsigned char* g, int Nx, int Ny, int Nz, int x, int y, int z, int len, int draw) {
  return CPV_VoxelSize(g, Nx, Ny, Nz, x, y, z, len, len, len, draw);
}

PopulateResult CreatePopulateVoxel(CObject3D* m1, CObject3D* m2, CObject3D* m3, CObject3D* m4, int resolution) {
  return Populate(m1, m2, m3, m4, resolution, false);
}

PopulateResult CreatePopulateVoxelScale(CObject3D* m1, CObject3D* m2, CObject3D* m3, CObject3D* m4,
                                        int resolution) {
  return Populate(m1, m2, m3, m4, resolution, true);
}
