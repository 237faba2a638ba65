// CalculateMergedVoxel at N = 100 over a scan of 100,352 faces (two crossing
// bumpy ellipsoids) beside Embree 3 doing the same job: a BVH of the faces
// (built in the timed call, as our row lists are), the same 3 N^2 axis rays
// with every hit collected through an intersection filter, then the same
// face-order cap, sort, clean-up, way out of lone hits and fill of the three
// grids; each crossing is put where our test puts it (on the face's plane
// along the ray), so that a hit on a cell boundary falls alike. The flag must
// be equal and the grids byte-equal but for rays through a shared edge, which
// our test may miss (at most one in 1,000 rays), before timing. One
// thread each (Embree's device is made with threads=1). The warm rows time
// calls after an untimed one; the first-call rows one call in a fresh child;
// the peak memory of one call is printed beside each.
#include <benchmark/benchmark.h>
#include <embree3/rtcore.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "embree/object_geometry.h"
#include "first_call.h"
#include "mesh/object/object3d.h"
#include "modelling/mapping/precalc.h"  // PrecalcDistFaces()
#include "modelling/scene/remodelize.h"
#include "modelling/transfer/grid3d.h"  // RAYON_MINIMAL_COLLIDE_REMODEL
#include "pairs.h"
#include "peak_memory.h"
#include "scan_blobs.h"

namespace {

const int kN = 100;

// The scan in its own space with its face centres and radii, and the frame of
// a level-1 rebuild (the box widened by 0.2 of the radius).
struct Frame {
  CObject3D* o = nullptr;
  CVector lo, hi;
  float c[3] = {0, 0, 0};
};

const Frame& TheFrame() {
  static Frame f = [] {
    Frame r;
    r.o = scan_blobs::Scan(113);
    CObject3D* o = r.o;
    const float radius = o->CalculateRadius();
    Box(o, r.lo, r.hi);
    const float m = 0.2f * radius;
    r.lo = r.lo - CVector{m, m, m};
    r.hi = r.hi + CVector{m, m, m};
    RAYON_MINIMAL_COLLIDE_REMODEL = 0.01f * radius;
    o->SetFaces();
    for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].Calc = o->Vertices[i].Stok;
    for (int i = 0; i < o->nFaces; ++i) o->Faces[i].NormCalc = o->Faces[i].Norm;
    PrecalcDistFaces(o);
    const CVector e = r.hi - r.lo;
    const float k = 1.0f / (float)(kN - 1);
    r.c[0] = e.x * k, r.c[1] = e.y * k, r.c[2] = e.z * k;
    return r;
  }();
  return f;
}

struct Grids {
  std::vector<unsigned char> g[3];
  int flag = 0;
  explicit Grids(size_t cells) {
    for (auto& v : g) v.assign(cells, 0);
  }
};

bool Ours(Grids& out) {
  const Frame& f = TheFrame();
  out.flag = CalculateMergedVoxel(f.o, kN, out.g[0].data(), out.g[1].data(), out.g[2].data(), f.lo, f.c[0], f.c[1],
                                  f.c[2], f.hi);
  return true;
}

// The peer.
struct PeerHit {
  CVector p, n;
  int face;
};

struct PeerContext {
  RTCIntersectContext ctx;  // first: the filter gets this address back
  std::vector<int>* faces;
};

void PeerFilter(const RTCFilterFunctionNArguments* args) {
  PeerContext* c = (PeerContext*)args->context;
  c->faces->push_back((int)((RTCHit*)args->hit)->primID);
  args->valid[0] = 0;  // go on: every hit is wanted
}

RTCDevice PeerDevice() {
  static RTCDevice device = rtcNewDevice("threads=1");
  return device;
}

int PeerCell(float t, float lo, float extent, int n) {
  const float q = (t - lo) * (float)n / extent;
  if (!(q > 0)) return 0;
  const int k = q >= (float)n ? n : (int)q;
  return k >= n ? n - 1 : k;
}

// The same order and clean-up as the rebuild's: an exchange sort along the
// axis (a stable sort past 256 hits), then runs of entering or leaving hits
// collapsed.
void PeerSortAndClean(std::vector<PeerHit>& hits, std::vector<PeerHit>& kept, int axis) {
  const int k = (int)hits.size();
  if (k > 256) {
    std::stable_sort(hits.begin(), hits.end(),
                     [axis](const PeerHit& a, const PeerHit& b) { return (&a.p.x)[axis] < (&b.p.x)[axis]; });
  } else {
    for (int i = 0; i < k; ++i)
      for (int j = i + 1; j < k; ++j)
        if ((&hits[j].p.x)[axis] < (&hits[i].p.x)[axis]) std::swap(hits[i], hits[j]);
  }
  kept.clear();
  for (const PeerHit& h : hits) {
    const float d1 = (&h.n.x)[axis];
    const float d0 = kept.empty() ? 0.0f : (&kept.back().n.x)[axis];
    if (d0 < 0 && d1 < 0)
      kept.back() = h;
    else if (!(d0 > 0 && d1 > 0))
      kept.push_back(h);
  }
  hits.swap(kept);
}

float PeerPerimeter(const CObject3D* o, const CFace& f) {
  const CVector &p0 = o->Vertices[f.v0].Stok, &p1 = o->Vertices[f.v1].Stok, &p2 = o->Vertices[f.v2].Stok;
  return (p1 - p0).Norme() + (p2 - p1).Norme() + (p0 - p2).Norme();
}

bool Peer(Grids& out) {
  const Frame& fr = TheFrame();
  CObject3D* o = fr.o;
  RTCDevice device = PeerDevice();
  RTCScene scene = rtcNewScene(device);
  RTCGeometry t = ObjectGeometry(device, o, true);
  rtcSetGeometryIntersectFilterFunction(t, PeerFilter);
  rtcCommitGeometry(t);
  rtcAttachGeometry(scene, t);
  rtcReleaseGeometry(t);
  rtcCommitScene(scene);

  const CVector lo = fr.lo, hi = fr.hi, extent = hi - lo;
  const size_t N = kN;
  std::vector<int> faces;
  std::vector<PeerHit> hits, kept;
  PeerContext ctx;
  rtcInitIntersectContext(&ctx.ctx);
  ctx.faces = &faces;
  out.flag = 0;
  const struct {
    int axis, outer, inner;
  } passes[3] = {{2, 0, 1}, {0, 2, 1}, {1, 2, 0}};
  for (int p = 0; p < 3; ++p) {
    const int a = passes[p].axis, uo = passes[p].outer, ui = passes[p].inner;
    unsigned char* grid = out.g[p].data();
    for (int i = 0; i < kN; ++i)
      for (int j = 0; j < kN; ++j) {
        CVector s = lo;
        (&s.x)[uo] = (&lo.x)[uo] + (float)i * fr.c[uo];
        (&s.x)[ui] = (&lo.x)[ui] + (float)j * fr.c[ui];
        RTCRayHit rh;
        rh.ray.org_x = s.x, rh.ray.org_y = s.y, rh.ray.org_z = s.z;
        rh.ray.dir_x = a == 0, rh.ray.dir_y = a == 1, rh.ray.dir_z = a == 2;
        rh.ray.tnear = 0, rh.ray.tfar = (&extent.x)[a];
        rh.ray.mask = ~0u, rh.ray.flags = 0, rh.ray.time = 0;
        rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
        faces.clear();
        rtcIntersect1(scene, &ctx.ctx, &rh);
        // In face order, the first VOXEL_RAY_HITS kept, as the rebuild keeps them.
        std::sort(faces.begin(), faces.end());
        if (faces.size() > VOXEL_RAY_HITS) faces.resize(VOXEL_RAY_HITS);
        hits.clear();
        for (const int f : faces) {
          // The crossing on the ray at the plane of the face.
          const CFace& F = o->Faces[f];
          const CVector& P0 = o->Vertices[F.v0].Calc;
          const CVector e1 = o->Vertices[F.v1].Calc - P0, e2 = o->Vertices[F.v2].Calc - P0;
          CVector d = {0, 0, 0}, pv, q;
          (&d.x)[a] = (&extent.x)[a];
          pv.cross(d, e2);
          const float det = e1.dot(pv);
          const CVector sv = s - P0;
          q.cross(sv, e1);
          hits.push_back({s + d * (e2.dot(q) / det), F.NormCalc, f});
        }
        if (hits.size() == 1) {
          const PeerHit h = hits[0];
          const float per = PeerPerimeter(o, o->Faces[h.face]);
          hits.push_back({h.p - h.n * per, h.n * -1.0f, h.face});
        }
        PeerSortAndClean(hits, kept, a);
        for (size_t k = 0; k + 1 < hits.size(); k += 2) {
          const int t0 = PeerCell((&hits[k].p.x)[a], (&lo.x)[a], (&extent.x)[a], kN);
          const int t1 = PeerCell((&hits[k + 1].p.x)[a], (&lo.x)[a], (&extent.x)[a], kN);
          if (a == 2 && hits[k].n.z < 0) out.flag = 1;
          for (int tt = t0; tt < t1; ++tt) {
            size_t cell[3];
            cell[uo] = (size_t)i, cell[ui] = (size_t)j, cell[a] = (size_t)tt;
            grid[cell[0] + N * cell[1] + N * N * cell[2]] = 255;
          }
        }
      }
  }
  rtcReleaseScene(scene);
  return true;
}

const size_t kCells = (size_t)kN * kN * kN;

// Empty when both sides give the same grids and flag; else what differs.
std::string Check() {
  static std::string fault = "unchecked";
  if (fault != "unchecked") return fault;
  Grids a(kCells), b(kCells);
  Ours(a);
  Peer(b);
  size_t inside = 0, differ = 0;
  for (int g = 0; g < 3; ++g)
    for (size_t c = 0; c < kCells; ++c) inside += a.g[g][c] != 0, differ += a.g[g][c] != b.g[g][c];
  // The rays whose cells differ: (x, y) for the z grid, (y, z) for x, (x, z) for y.
  const size_t N = kN;
  const int along[3] = {2, 0, 1};
  size_t rays = 0;
  for (int g = 0; g < 3; ++g)
    for (size_t p = 0; p < N; ++p)
      for (size_t q = 0; q < N; ++q) {
        bool same = true;
        for (size_t t = 0; t < N && same; ++t) {
          size_t cell[3];
          cell[along[g]] = t, cell[(along[g] + 1) % 3] = p, cell[(along[g] + 2) % 3] = q;
          const size_t c = cell[0] + N * cell[1] + N * N * cell[2];
          same = a.g[g][c] == b.g[g][c];
        }
        rays += !same;
      }
  printf("voxel rays N = %d over %d faces: %zu inside cells in the three grids, %zu cells on %zu of %zu rays differ, "
         "flag %d / %d\n",
         kN, TheFrame().o->nFaces, inside, differ, rays, 3 * N * N, a.flag, b.flag);
  // A ray through a shared edge can slip between our two faces' tests (they
  // are not watertight) and meet one of Embree's: at most one ray in 1,000.
  fault = rays * 1000 <= 3 * N * N && a.flag == b.flag && inside > 0
              ? ""
              : "the grids differ on " + std::to_string(rays) + " rays (flags " + std::to_string(a.flag) + " / " +
                    std::to_string(b.flag) + ")";
  return fault;
}

template <bool ours>
void Warm(benchmark::State& s) {
  const std::string fault = Check();
  if (!fault.empty()) return s.SkipWithError(fault.c_str());
  const double peak = PeakMiB([] {
    Grids g(kCells);
    ours ? Ours(g) : Peer(g);
  });
  {
    Grids g(kCells);
    ours ? Ours(g) : Peer(g);
  }
  for (auto _ : s) {
    // Fresh zeroed grids per call, as the rebuild makes them.
    Grids g(kCells);
    benchmark::DoNotOptimize(ours ? Ours(g) : Peer(g));
  }
  s.counters["peak_MiB"] = peak;
}

template <bool ours>
void First(benchmark::State& s) {
  const std::string fault = Check();
  if (!fault.empty()) return s.SkipWithError(fault.c_str());
  double peak = -1;
  for (auto _ : s) {
    const FreshCall c = RunFresh([] {
      Grids g(kCells);
      ours ? Ours(g) : Peer(g);
    });
    if (c.seconds < 0) return s.SkipWithError("the child failed");
    s.SetIterationTime(c.seconds);
    peak = std::max(peak, c.peakMiB);
  }
  s.counters["peak_MiB"] = peak;
}

void Setup() {
  TheFrame();
  benchmark::RegisterBenchmark("voxel_merged/100", Warm<true>)->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("voxel_embree/100", Warm<false>)->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("voxel_merged_first_call/100", First<true>)
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->Iterations(4);
  benchmark::RegisterBenchmark("voxel_embree_first_call/100", First<false>)
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->Iterations(4);
  AddPair("CalculateMergedVoxel N = 100, 100k-face scan vs Embree 3 all-hit rays, warm", "voxel_merged/100/real_time",
          "voxel_embree/100/real_time", 2.0);
  AddPair("CalculateMergedVoxel N = 100, 100k-face scan vs Embree 3 all-hit rays, first call",
          "voxel_merged_first_call/100/iterations:4/manual_time", "voxel_embree_first_call/100/iterations:4/manual_time",
          2.0);
}
const BenchSetup kSetup(Setup);

}  // namespace
