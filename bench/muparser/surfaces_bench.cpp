// The implicit surface of a torus with a ridged skin at 128 cells an axis,
// beside muparser evaluating the same formula text at every grid point into an
// OpenVDB FloatGrid and volumeToMesh of it at the same level. Ours keeps each
// grid point's value for its eight cells (the formula calls no rand); the
// step-by-step reference runs the formula eight times a cell. muparser is given
// pow and triangular with the formula table's float arithmetic. Before timing,
// both meshes must span the same box within two cells. Both run on one thread.
#include <benchmark/benchmark.h>
#include <muParser.h>
#include <openvdb/openvdb.h>
#include <openvdb/tools/VolumeToMesh.h>
#include <tbb/global_control.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "mesh/volumes/scene/surfaces.h"
#include "pairs.h"
#include "script/scriptlog.h"
#include "surfaces_literal.h"

namespace {

const char kFormula[] = "(pow(x*x+z*z,0.5)-3)*(pow(x*x+z*z,0.5)-3)+y*y+0.2*triangular(4*y)";
const float kLevel = 1.0f, kCell = 32.0f / 128.0f;

CSurfaces* SurfacesBenchSurface() {
  static std::unique_ptr<CSurfaces> s;
  if (!s) {
    s = std::make_unique<CSurfaces>();
    s->VertexBuffer = 0;
    if (!s->Init(kFormula, "")) {
      std::fprintf(stderr, "surfaces bench: the formula does not compile\n");
      std::exit(1);
    }
    ActiveDebug(DEBUG_OFF);
    s->SetEquipotentielle(kLevel, 0.0001f);
    s->CellSize = kCell;
  }
  return s.get();
}

// The formula table's pow and triangular, in its float arithmetic.
double MuPow(double f, double e) { return (double)expf((float)e * logf((float)f)); }
double MuTriangular(double v) {
  const float f = (float)v;
  const float d = fabsf(f - truncf(f));
  return d < 0.5f ? 2.0f * d : 2.0f - 2.0f * d;
}

struct MuPeer {
  mu::Parser parser;
  double x = 0, y = 0, z = 0;
  std::vector<openvdb::Vec3s> points;
  std::vector<openvdb::Vec4I> quads;
  std::vector<openvdb::Vec3I> tris;
  MuPeer() {
    parser.DefineVar("x", &x);
    parser.DefineVar("y", &y);
    parser.DefineVar("z", &z);
    parser.DefineFun("pow", MuPow);
    parser.DefineFun("triangular", MuTriangular);
    parser.SetExpr(kFormula);
  }
  // Every grid point of [-16, 16]^3 evaluated into the grid, then meshed.
  size_t Mesh() {
    const int lo = (int)(-16.0f / kCell), hi = (int)(16.0f / kCell);
    openvdb::FloatGrid::Ptr grid = openvdb::FloatGrid::create(1e30f);
    grid->setTransform(openvdb::math::Transform::createLinearTransform(kCell));
    auto acc = grid->getAccessor();
    for (int i = lo; i <= hi; ++i)
      for (int j = lo; j <= hi; ++j)
        for (int k = lo; k <= hi; ++k) {
          x = (float)i * kCell, y = (float)j * kCell, z = (float)k * kCell;
          float v = (float)parser.Eval();
          if (!std::isfinite(v)) v = -FLT_MAX;
          acc.setValue(openvdb::Coord(i, j, k), v);
        }
    points.clear();
    quads.clear();
    tris.clear();
    openvdb::tools::volumeToMesh(*grid, points, tris, quads, (double)kLevel);
    return points.size();
  }
};

MuPeer* SurfacesBenchPeer() {
  static std::unique_ptr<MuPeer> p;
  if (!p) p = std::make_unique<MuPeer>();
  return p.get();
}

struct SurfacesBox {
  CVector lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
  void Add(float px, float py, float pz) {
    lo.Init(std::fmin(lo.x, px), std::fmin(lo.y, py), std::fmin(lo.z, pz));
    hi.Init(std::fmax(hi.x, px), std::fmax(hi.y, py), std::fmax(hi.z, pz));
  }
};

void BM_SurfacesCalculate(benchmark::State& state) {
  CSurfaces* s = SurfacesBenchSurface();
  for (auto _ : state) {
    s->Calculate();
    benchmark::DoNotOptimize(s->Result.nFaces);
  }
  state.counters["faces"] = s->Result.nFaces;
  s->Free();
}

void BM_SurfacesEightRuns(benchmark::State& state) {
  CSurfaces* s = SurfacesBenchSurface();
  size_t faces = 0;
  for (auto _ : state) {
    SurfacesLiteralSweep literal(*s);
    const SurfacesLiteralResult r = literal.Run();
    faces = r.faces.size() / 3;
    benchmark::DoNotOptimize(faces);
  }
  state.counters["faces"] = (double)faces;
}

void BM_MuparserVolumeToMesh(benchmark::State& state) {
  MuPeer* p = SurfacesBenchPeer();
  for (auto _ : state) benchmark::DoNotOptimize(p->Mesh());
  state.counters["faces"] = (double)(2 * p->quads.size() + p->tris.size());
}

BENCHMARK(BM_SurfacesCalculate)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SurfacesEightRuns)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MuparserVolumeToMesh)->Unit(benchmark::kMillisecond)->UseRealTime();

void SurfacesBenchSetup() {
  openvdb::initialize();
  static tbb::global_control one_thread(tbb::global_control::max_allowed_parallelism, 1);
  CSurfaces* s = SurfacesBenchSurface();
  MuPeer* p = SurfacesBenchPeer();
  s->Calculate();
  p->Mesh();
  SurfacesBox a, b;
  for (int i = 0; i < s->Result.nVertices; ++i) {
    const CVector& v = s->Result.Vertices[i].Stok;
    a.Add(v.x + s->Result.Coo.x, v.y + s->Result.Coo.y, v.z + s->Result.Coo.z);
  }
  for (const openvdb::Vec3s& v : p->points) b.Add(v.x(), v.y(), v.z());
  const float slack = 2 * kCell;
  const CVector dl = a.lo - b.lo, dh = a.hi - b.hi;
  std::printf("implicit torus, cell %g: %d faces here, %zu triangles (quads split) there\n", kCell, s->Result.nFaces,
              2 * p->quads.size() + p->tris.size());
  std::printf("  box %.3f %.3f %.3f .. %.3f %.3f %.3f and %.3f %.3f %.3f .. %.3f %.3f %.3f\n", a.lo.x, a.lo.y, a.lo.z,
              a.hi.x, a.hi.y, a.hi.z, b.lo.x, b.lo.y, b.lo.z, b.hi.x, b.hi.y, b.hi.z);
  if (s->Result.nFaces == 0 || p->points.empty() || std::fabs(dl.x) > slack || std::fabs(dl.y) > slack ||
      std::fabs(dl.z) > slack || std::fabs(dh.x) > slack || std::fabs(dh.y) > slack || std::fabs(dh.z) > slack) {
    std::fprintf(stderr, "surfaces bench: the two meshes do not span the same box\n");
    std::exit(1);
  }
  s->Free();
  AddPair("Implicit torus with ridges, k = 128, values kept per grid point vs muparser + OpenVDB volumeToMesh",
          "BM_SurfacesCalculate/real_time", "BM_MuparserVolumeToMesh/real_time", 1.0);
  AddPair("The same, eight formula runs a cell (step-by-step reference; report)", "BM_SurfacesEightRuns/real_time",
          "BM_MuparserVolumeToMesh/real_time", 1.0);
}
const BenchSetup surfaces_setup(SurfacesBenchSetup);

}  // namespace
