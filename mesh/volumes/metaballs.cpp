// Metaball sets: the sources, the potential and its normal, and the
// polygonisation of the iso-level through the shared sweep.
#include "mesh/volumes/metaballs.h"

#include <cmath>
#include <cstring>

#include "mesh/volumes/isosurface.h"

CMetaballs METABALLS;

IsoSurfaceBufferFunction IsoSurfaceBufferHook = nullptr;

CMetaballs::CMetaballs() {
  for (CMetaBall& b : Balls) b.negative = 0;
  for (CMetaTube& t : Tubes) t.negative = 0;
}

CMetaballs::~CMetaballs() {}

bool CMetaballs::AddMetaball(const CVector& centre, float radius) {
  if (nBalls < 0 || nBalls >= METABALLS_MAX_BALLS) return false;
  Balls[nBalls++] = CMetaBall{centre, radius, 0};
  return true;
}

bool CMetaballs::SubMetaball(const CVector& centre, float radius) {
  if (nBalls < 0 || nBalls >= METABALLS_MAX_BALLS) return false;
  Balls[nBalls++] = CMetaBall{centre, radius, 1};
  return true;
}

bool CMetaballs::AddMetaballTube(const CVector& a, const CVector& b, float va, float vb) {
  if (nTubes < 0 || nTubes >= METABALLS_MAX_TUBES) return false;
  Tubes[nTubes++] = CMetaTube{a, b, va, vb, 0};
  return true;
}

bool CMetaballs::SubMetaballTube(const CVector& a, const CVector& b, float va, float vb) {
  if (nTubes < 0 || nTubes >= METABALLS_MAX_TUBES) return false;
  Tubes[nTubes++] = CMetaTube{a, b, va, vb, 1};
  return true;
}

void CMetaballs::SetEquipotentielle(float level, float scale) {
  Equipotentielle = level;
  Scale = scale * 0.01f;
}

float dist(const CVector& a, const CVector& b) {
  const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
  return x * x + y * y + z * z;
}

float DistancePointSegment(const CVector& p, const CVector& a, const CVector& b) {
  const CVector ab = b - a;
  const float t = (p - a).dot(ab);
  if (t <= 0) return dist(p, a);
  const float L = ab.dot(ab);
  if (L <= t) return dist(p, b);
  const CVector q = a + (t / L) * ab;
  return dist(p, q);
}

float PotentielPointSegment(const CVector& p, const CVector& a, const CVector& b, float va, float vb) {
  const CVector ab = b - a;
  const float t = (p - a).dot(ab);
  if (t <= 0) return va;
  const float L = ab.dot(ab);
  if (L <= t) return vb;
  return va + t * (vb - va) / L;
}

namespace {

int MetaballsCount(int n, int most) { return n < 0 ? 0 : n > most ? most : n; }

}  // namespace

float CMetaballs::Potentiel(const CVector& p) const {
  float f = 0;
  const int nb = MetaballsCount(nBalls, METABALLS_MAX_BALLS), nt = MetaballsCount(nTubes, METABALLS_MAX_TUBES);
  for (int i = 0; i < nb; ++i) {
    const CMetaBall& b = Balls[i];
    const float s = b.radius / dist(p, b.centre);
    f += b.negative ? -s : s;
  }
  for (int i = 0; i < nt; ++i) {
    const CMetaTube& t = Tubes[i];
    const float s = PotentielPointSegment(p, t.a, t.b, t.va, t.vb) / DistancePointSegment(p, t.a, t.b);
    f += t.negative ? -s : s;
  }
  return f;
}

CVector CMetaballs::Gradiant(const CVector& p) const {
  const float f0 = Potentiel(p);
  CVector g = {0, 0, 0};
  if (nTubes == 0) {
    const int nb = MetaballsCount(nBalls, METABALLS_MAX_BALLS);
    for (int i = 0; i < nb; ++i) {
      const CMetaBall& b = Balls[i];
      const CVector d = p - b.centre;
      const float d2 = d.dot(d);
      const float k = 2 * b.radius / (d2 * d2);
      g = b.negative ? g + k * d : g - k * d;
    }
  } else {
    const float h = SMALLF2;
    CVector a = p, c = p;
    a.x += h, c.x -= h;
    g.x = Potentiel(a) - Potentiel(c);
    a = p, c = p;
    a.y += h, c.y -= h;
    g.y = Potentiel(a) - Potentiel(c);
    a = p, c = p;
    a.z += h, c.z -= h;
    g.z = Potentiel(a) - Potentiel(c);
  }
  g.Normalise();
  const CVector q = p + 0.1f * g;
  if (Potentiel(q) > f0) g.neg();
  return g;
}

void CMetaballs::Init() {
  const float e = Extent;
  WorldMin.Init(e, e, e);
  WorldMax.Init(-e, -e, -e);
  const float iso = Equipotentielle;
  auto widen = [this](const CVector& c, float m) {
    const float lo[3] = {c.x - m, c.y - m, c.z - m}, hi[3] = {c.x + m, c.y + m, c.z + m};
    float* mn[3] = {&WorldMin.x, &WorldMin.y, &WorldMin.z};
    float* mx[3] = {&WorldMax.x, &WorldMax.y, &WorldMax.z};
    for (int a = 0; a < 3; ++a) {
      if (lo[a] < *mn[a]) *mn[a] = lo[a];
      if (hi[a] > *mx[a]) *mx[a] = hi[a];
    }
  };
  if (iso > 0) {
    const int nb = MetaballsCount(nBalls, METABALLS_MAX_BALLS), nt = MetaballsCount(nTubes, METABALLS_MAX_TUBES);
    for (int i = 0; i < nb; ++i) widen(Balls[i].centre, Balls[i].radius / iso);
    for (int i = 0; i < nt; ++i) {
      widen(Tubes[i].a, 2 * Tubes[i].va / iso);
      widen(Tubes[i].b, Tubes[i].vb / iso);
    }
  }
  WorldMin = WorldMin - CVector{1, 1, 1};
  WorldMax = WorldMax + CVector{1, 1, 1};
  if (CellSize > 0) {
    // Bounds past 2^28 cells are kept there; such grids are refused later.
    auto cell = [](float w, float cs) {
      const float c = w / cs;
      if (!(c > -268435456.0f)) return -268435456;
      if (!(c < 268435456.0f)) return 268435456;
      return (int)c;
    };
    CellMin[0] = cell(WorldMin.x, CellSize), CellMin[1] = cell(WorldMin.y, CellSize), CellMin[2] = cell(WorldMin.z, CellSize);
    CellMax[0] = cell(WorldMax.x, CellSize), CellMax[1] = cell(WorldMax.y, CellSize), CellMax[2] = cell(WorldMax.z, CellSize);
  }
}

CVector CMetaballs::EquiPotentielle(const CVector& P, const CVector& Q, float vP, float vQ, int steps) const {
  const float iso = Equipotentielle;
  CVector A = P, B = Q;
  float vA = vP, vB = vQ;
  if (vP < iso) A = Q, vA = vQ, B = P, vB = vP;
  if (!((vA > iso && iso > vB) || (vA < iso && iso < vB))) return A;
  const float small2 = SMALLF2;
  CVector X = A + ((iso - vA) / (vB - vA)) * (B - A);
  float f = IsoClampValue(Potentiel(X));
  for (int s = 0; s < steps; ++s) {
    if (std::fabs(f - iso) <= small2) break;
    if (f >= iso)
      A = X, vA = f;
    else
      B = X, vB = f;
    X = A + ((iso - vA) / (vB - vA)) * (B - A);
    f = IsoClampValue(Potentiel(X));
  }
  if (f >= iso) return X + ((iso - f) / (vB - f)) * (B - X);
  return A + ((iso - vA) / (f - vA)) * (X - A);
}

namespace {

// The set as a field for the sweep. Its vertices are shared only at one
// place: shared within SMALLF, as the search within the column starts and
// layers would have them, two crossings of different edges near one point
// made one vertex in some cells and two in others, and the mesh cracks there.
struct MetaballsField {
  const CMetaballs* set;
  int steps;
  void ExactSharing() {}
  float Value(const CVector& p) const { return set->Potentiel(p); }
  CVector Place(const CVector& P, float vP, const CVector& Q, float vQ, float) const {
    return set->EquiPotentielle(P, Q, vP, vQ, steps);
  }
};

}  // namespace

int64_t CMetaballs::Calculate() {
  if (nBalls <= 0 && nTubes <= 0) {
    Result.nVertices = Result.nFaces = 0;
    return -1;
  }
  const int steps = VertexBuffer ? 1 : Iter;
  auto empty = [this]() {
    if (Built) Result.Free();
    Result.Init(0, 0);
    Built = 1;
    Centre.Init(0, 0, 0);
    Result.Coo = Centre;
    strcpy(Result.Name, "Metaballs");
    if (VB && IsoSurfaceBufferHook) IsoSurfaceBufferHook(&VB, nullptr, Normals, 1);
    nCells = 0;
    return 0;
  };
  if (!(Equipotentielle > 0) || !(CellSize > 0)) return empty();
  Init();
  int mn[3], mx[3];
  for (int a = 0; a < 3; ++a) mn[a] = CellMin[a] - 3, mx[a] = CellMax[a] + 3;
  MetaballsField field{this, steps};
  IsoSurfaceSweep<MetaballsField> sweep;
  if (!sweep.Begin(mn, mx, CellSize)) return empty();
  const int nb = MetaballsCount(nBalls, METABALLS_MAX_BALLS), nt = MetaballsCount(nTubes, METABALLS_MAX_TUBES);
  for (int i = 0; i < nb; ++i)
    if (!sweep.Activate(Balls[i].centre)) return empty();
  for (int i = 0; i < nt; ++i)
    for (int s = 0; s < 20; ++s) {
      const CMetaTube& t = Tubes[i];
      const CVector p = t.a + ((float)s * 0.05f) * (t.b - t.a);
      if (!sweep.Activate(p)) return empty();
    }
  sweep.Evaluate(field);
  if (!sweep.Sweep(field, Equipotentielle)) return empty();
  nCells = sweep.cells;

  const int nv = (int)sweep.vertices.size(), nf = (int)(sweep.faces.size() / 3);
  if (Built) Result.Free();
  Result.Init(nv, nf);
  Built = 1;
  Centre.Init(0, 0, 0);
  if (Centring && nv > 0) {
    CVector s = {0, 0, 0};
    for (const CVector& v : sweep.vertices) s = s + v;
    Centre.Init(s.x / (float)nv, s.y / (float)nv, s.z / (float)nv);
  }
  for (int i = 0; i < nf; ++i) Result.Faces[i].Init(sweep.faces[3 * i], sweep.faces[3 * i + 1], sweep.faces[3 * i + 2]);
  for (int i = 0; i < nv; ++i) Result.Vertices[i].Stok = sweep.vertices[i] - Centre;
  Result.SetFaces();
  for (int i = 0; i < nv; ++i) {
    const CVector n = Gradiant(sweep.vertices[i]);
    CVertex& v = Result.Vertices[i];
    v.Norm = n;
    if (Normals)
      v.Map.Init(n.x / 2 + 0.5f, n.y / 2);
    else
      v.Map.Init((n.x + n.z) / 4 + 0.5f, n.y / 2 + 0.5f);
  }
  Result.Coo = Centre;
  strcpy(Result.Name, "Metaballs");
  if (VertexBuffer && IsoSurfaceBufferHook) IsoSurfaceBufferHook(&VB, &Result, Normals, 0);
  return nCells;
}

void CMetaballs::Free() {
  Built = 0;
  if (VertexBuffer && VB && IsoSurfaceBufferHook) IsoSurfaceBufferHook(&VB, nullptr, Normals, 1);
  Result.Free();
}
