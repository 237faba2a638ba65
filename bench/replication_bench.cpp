// The replications beside plain containers doing the same work.
// Grid: GRID 4 4 4 of a 2,000-face bank object (729 copies registered in the
// world table, then released), beside 729 std::vector copies of the same vertex
// and face arrays with their corner pointers set, placed at the same lattice
// points (then released). Populate: POPULATED with N 8 (512 cells, 67 million
// draws and their swaps, 51 copies of a cube), beside the same lattice, the same
// number of draws and swaps with std::minstd_rand over a std::vector of
// positions and 51 vector copies of the cube. The outputs are compared before
// timing.
#include <benchmark/benchmark.h>
#include <math.h>
#include <stdio.h>

#include <random>
#include <set>
#include <tuple>
#include <vector>

#include "editor/dialogs/replication.h"
#include "editor/state/banks.h"          // Required for: Bank_Object
#include "editor/state/extra_drawing.h"  // Required for: BANK_OBJ_NUMBER, LOCAL_CREATE_OBJECT
#include "foundation/random.h"           // Required for: initrandom()
#include "mesh/object/object3d.h"
#include "pairs.h"
#include "scene/qel.h"

namespace {

enum { COLUMNS = 100, ROWS = 10, HALF = 4, CELLS_SIDE = 8 };

// A rippled sheet of 100 x 10 quads: 2,000 faces.
CObject3D* Sheet() {
  CObject3D* o = new CObject3D;
  o->Init((COLUMNS + 1) * (ROWS + 1), 2 * COLUMNS * ROWS);
  for (int r = 0; r <= ROWS; ++r)
    for (int c = 0; c <= COLUMNS; ++c)
      o->Vertices[r * (COLUMNS + 1) + c].Stok.Init((float)c * 0.1f, 0.2f * sinf((float)c * 0.5f), (float)r * 0.1f);
  int f = 0;
  for (int r = 0; r < ROWS; ++r)
    for (int c = 0; c < COLUMNS; ++c) {
      const int a = r * (COLUMNS + 1) + c;
      o->Faces[f++].Init(a, a + 1, a + COLUMNS + 2);
      o->Faces[f++].Init(a, a + COLUMNS + 2, a + COLUMNS + 1);
    }
  o->SetFaces();
  return o;
}

CObject3D* Cube() {
  CObject3D* o = new CObject3D;
  o->Cube2i(1, 1, 1);
  return o;
}

void ClearWorld() {
  for (int i = 0; i < Scene.nbWorld && i < SCENE_OBJECTS; ++i) DeleteObject(Scene.World[i]), Scene.World[i] = nullptr;
  Scene.nbWorld = 0;
  Scene.Focus = Scene.FocusOld = 0;
}

// A copy made by the peers.
struct Copy {
  std::vector<CVertex> vertices;
  std::vector<CFace> faces;
  CVector position;
  CVector rotation;
};

Copy CopyOf(const CObject3D* o) {
  Copy c{std::vector<CVertex>(o->Vertices, o->Vertices + o->nVertices),
         std::vector<CFace>(o->Faces, o->Faces + o->nFaces), CVector{0, 0, 0}, CVector{0, 0, 0}};
  for (CFace& f : c.faces) f.v[0] = &c.vertices[f.v0], f.v[1] = &c.vertices[f.v1], f.v[2] = &c.vertices[f.v2];
  return c;
}

// ---- Grid ----

int OursGrid() {
  BANK_OBJ_NUMBER = 0;
  const int n = GRID(HALF, HALF, HALF, 50);
  return n;
}

void PeerGrid(std::vector<Copy>* out) {
  const CObject3D* t = Bank_Object[0];
  CVector lo{10000, 10000, 10000}, hi{-10000, -10000, -10000};
  for (int i = 0; i < t->nVertices; ++i) {
    const CVector& p = t->Vertices[i].Stok;
    lo = CVector{fminf(lo.x, p.x), fminf(lo.y, p.y), fminf(lo.z, p.z)};
    hi = CVector{fmaxf(hi.x, p.x), fmaxf(hi.y, p.y), fmaxf(hi.z, p.z)};
  }
  const float f = 150.0f * 0.01f;
  const CVector step{(hi.x - lo.x) * f, (hi.y - lo.y) * f, (hi.z - lo.z) * f}, base = LOCAL_CREATE_OBJECT;
  out->clear();
  out->reserve(729);
  for (int i = -HALF; i <= HALF; ++i)
    for (int j = -HALF; j <= HALF; ++j)
      for (int k = -HALF; k <= HALF; ++k) {
        out->push_back(CopyOf(t));
        out->back().position =
            CVector{base.x + (float)i * step.x, base.y + (float)j * step.y, base.z + (float)k * step.z};
      }
}

bool SameVertices(const CObject3D* o, const Copy& c) {
  if (o->nVertices != (int)c.vertices.size() || o->nFaces != (int)c.faces.size()) return false;
  for (int i = 0; i < o->nVertices; ++i)
    if ((o->Vertices[i].Stok - c.vertices[i].Stok).Norme() > 0) return false;
  for (int i = 0; i < o->nFaces; ++i)
    if (o->Faces[i].v0 != c.faces[i].v0 || o->Faces[i].v2 != c.faces[i].v2) return false;
  return true;
}

bool CompareGrid() {
  ClearWorld();
  const int n = OursGrid();
  std::vector<Copy> peer;
  PeerGrid(&peer);
  bool same = n == 729 && (int)peer.size() == 729 && Scene.nbWorld == 729;
  for (int i = 0; same && i < 729; ++i)
    same = SameVertices(Scene.World[i], peer[i]) && (Scene.World[i]->Coo - peer[i].position).Norme() < 1e-5f;
  fprintf(stderr, "replication grid: %d copies beside %zu, %s\n", n, peer.size(), same ? "same" : "DIFFERENT");
  ClearWorld();
  return same;
}

// ---- Populate ----

int OursPopulate() {
  BANK_OBJ_NUMBER = 1;
  POPULATED_numbers = CELLS_SIDE, POPULATED_density = 10, POPULATED_scale = 66, POPULATED_seed = 0;
  initrandom();
  return POPULATED();
}

// The same lattice, shuffle passes, count and per-copy draws.
void PeerPopulate(std::minstd_rand* random, std::vector<Copy>* out) {
  const CObject3D* t = Bank_Object[1];
  const int N = CELLS_SIDE, M = N * N * N;
  std::vector<CVector> cells((size_t)M);
  const float u = 0.01f * sqrtf(0.75f), s = 166.0f, half = (float)N * 0.5f;
  for (int k = 0; k < N; ++k)
    for (int j = 0; j < N; ++j)
      for (int i = 0; i < N; ++i)
        cells[(size_t)(i + N * (j + N * k))] =
            CVector{((float)i - half) * u * s, ((float)j - half) * u * s, ((float)k - half) * u * s};
  for (int pass = 0; pass < M; ++pass)
    for (int a = 0; a < M; ++a)
      for (int b = a + 1; b < M; ++b)
        if ((*random)() % 1000 >= 501) std::swap(cells[(size_t)a], cells[(size_t)b]);
  const int count = M * 10 / 100;
  const CVector base = LOCAL_CREATE_OBJECT;
  out->clear();
  for (int c = 0; c < count; ++c) {
    out->push_back(CopyOf(t));
    Copy& k = out->back();
    const float f = (float)((*random)() % 100) * 0.005f + 1.0f;
    for (CVertex& v : k.vertices) v.Stok *= f;
    const float rx = (float)((*random)() % 360), ry = (float)((*random)() % 360), rz = (float)((*random)() % 360);
    k.rotation = CVector{rx, ry, rz};
    k.position = cells[(size_t)c] + base;
  }
}

// Both pick count distinct cells of the same lattice.
bool ComparePopulate() {
  ClearWorld();
  const int n = OursPopulate();
  std::minstd_rand random(1);
  std::vector<Copy> peer;
  PeerPopulate(&random, &peer);
  const float step = 0.01f * sqrtf(0.75f) * 166.0f;
  auto cell = [&](const CVector& p) {
    const CVector d = p - LOCAL_CREATE_OBJECT;
    return std::make_tuple((int)lroundf(d.x / step), (int)lroundf(d.y / step), (int)lroundf(d.z / step));
  };
  std::set<std::tuple<int, int, int>> ours, theirs;
  bool onLattice = true;
  for (int i = 0; i < Scene.nbWorld; ++i) {
    const auto c = cell(Scene.World[i]->Coo);
    ours.insert(c);
    for (const int x : {std::get<0>(c), std::get<1>(c), std::get<2>(c)}) onLattice = onLattice && x >= -4 && x <= 3;
  }
  for (const Copy& c : peer) theirs.insert(cell(c.position));
  const bool same = n == 51 && peer.size() == 51 && ours.size() == 51 && theirs.size() == 51 && onLattice &&
                    Scene.World[0]->nVertices == (int)peer[0].vertices.size();
  fprintf(stderr, "replication populate: %d copies on %zu cells beside %zu on %zu, %s\n", n, ours.size(),
          peer.size(), theirs.size(), same ? "same work" : "DIFFERENT");
  ClearWorld();
  return same;
}

bool gridSame = false, populateSame = false;

void Register() {
  Bank_Object[0] = Sheet();
  Bank_Object[1] = Cube();
  LOCAL_CREATE_OBJECT = CVector{1, 2, 3};
  gridSame = CompareGrid();
  populateSame = ComparePopulate();
  benchmark::RegisterBenchmark("GRID/4_4_4_2000_faces", [](benchmark::State& s) {
    if (!gridSame) s.SkipWithError("the copies differ");
    for (auto _ : s) {
      benchmark::DoNotOptimize(OursGrid());
      ClearWorld();
    }
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("vector_copies/729_2000_faces", [](benchmark::State& s) {
    if (!gridSame) s.SkipWithError("the copies differ");
    std::vector<Copy> out;
    for (auto _ : s) {
      PeerGrid(&out);
      benchmark::DoNotOptimize(out.data());
      out.clear();
    }
  })->Unit(benchmark::kMillisecond);
  AddPair("GRID 4 4 4 of a 2,000-face template vs 729 std::vector copies", "GRID/4_4_4_2000_faces",
          "vector_copies/729_2000_faces", 1.5);
  benchmark::RegisterBenchmark("POPULATED/N8_density10", [](benchmark::State& s) {
    if (!populateSame) s.SkipWithError("the populations differ");
    for (auto _ : s) {
      benchmark::DoNotOptimize(OursPopulate());
      ClearWorld();
    }
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("minstd_rand_shuffle/N8_density10", [](benchmark::State& s) {
    if (!populateSame) s.SkipWithError("the populations differ");
    std::minstd_rand random(1);
    std::vector<Copy> out;
    for (auto _ : s) {
      PeerPopulate(&random, &out);
      benchmark::DoNotOptimize(out.data());
      out.clear();
    }
  })->Unit(benchmark::kMillisecond);
  AddPair("POPULATED N 8 vs the same draws and swaps with std::minstd_rand", "POPULATED/N8_density10",
          "minstd_rand_shuffle/N8_density10", 1.3);
}

const BenchSetup setup(Register);

}  // namespace
