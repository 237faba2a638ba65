// ReduceSimplyfier and ReduceSimplyfierEdges of a bumpy sphere (radius 1) of
// about 200k, 1M and 2M faces to 50% and 10%, its welds included, beside
// meshoptimizer's vertex remap (the exact weld) and meshopt_simplify to the
// same face count. Each side gets a fresh copy of the sphere outside the
// timing; both face counts are checked against the target before timing.
// Warm rows time calls after an untimed one on each side; the first-call rows
// time one call in a fresh child and give its peak memory (peak_MiB). The
// decimate_error rows measure both results against the source: the largest
// distance of a vertex of one surface to the other (both ways, CGAL's AABB
// tree) and the volume change, printed for each size. CGAL's Garland-Heckbert
// edge collapse of the welded 1M sphere to the same ratios is timed for the
// report, without a pair.
#include <benchmark/benchmark.h>
#include <unistd.h>  // Required for: _exit()

#if defined(VELMORA_MESHOPTIMIZER)
#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/AABB_triangle_primitive.h>
#include <CGAL/Simple_cartesian.h>
#if defined(VELMORA_GARLAND_HECKBERT)
#include <CGAL/Surface_mesh.h>
#include <CGAL/Surface_mesh_simplification/Policies/Edge_collapse/Count_ratio_stop_predicate.h>
#include <CGAL/Surface_mesh_simplification/Policies/Edge_collapse/GarlandHeckbert_plane_policies.h>
#include <CGAL/Surface_mesh_simplification/edge_collapse.h>
#endif
#include <math.h>
#include <meshoptimizer.h>
#include <stdio.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "boolean_inputs.h"
#include "fresh_call.h"
#include "mesh/object/object3d.h"
#include "modelling/decimate/decimate.h"
#include "modelling/weld/weld.h"
#include "pairs.h"

namespace {

// 2 x n x (n - 1) faces: 200,344, 1,001,112 and 2,002,000.
const struct {
  const char* tag;
  int n;
} kSizes[] = {{"200k", 317}, {"1M", 708}, {"2M", 1001}};

// The sphere of n segments, made on first use and kept.
CObject3D* Source(int n) {
  static std::map<int, CObject3D*> made;
  CObject3D*& o = made[n];
  if (!o) {
    o = new CObject3D;
    BooleanBumpySphere(o, 1.0f, n, 0.08f, 1.0f, CVector{0.013f, 0.011f, 0.017f});
  }
  return o;
}

typedef CObject3D* (*Entry)(CObject3D*, int, bool);

// A reduction of a copy; the result (the caller's) or null.
CObject3D* Reduce(Entry entry, int n, int percent) {
  CObject3D* copy = Source(n)->Duplicate2();
  CObject3D* r = entry(copy, percent, false);
  DeleteObject(copy);
  return r;
}

// The sphere as the unindexed triangles meshoptimizer is given.
struct Soup {
  std::vector<float> corners;  // three floats a corner
};

Soup MakeSoup(int n) {
  const CObject3D* o = Source(n);
  Soup s;
  s.corners.reserve((size_t)o->nFaces * 9);
  for (int i = 0; i < o->nFaces; ++i) {
    const CFace& f = o->Faces[i];
    for (int v : {f.v0, f.v1, f.v2}) {
      const CVector& p = o->Vertices[v].Stok;
      s.corners.insert(s.corners.end(), {p.x, p.y, p.z});
    }
  }
  return s;
}

// An indexed triangle mesh: a result of either side, or the source.
struct Indexed {
  std::vector<float> positions;
  std::vector<unsigned> indices;
};

// The remap, meshopt_simplify to percent of the faces; the simplified mesh
// (its positions those of the remapped vertices, unused ones included).
Indexed Peer(const Soup& soup, int percent) {
  const size_t count = soup.corners.size() / 3;
  std::vector<unsigned> remap(count);
  const size_t unique =
      meshopt_generateVertexRemap(remap.data(), nullptr, count, soup.corners.data(), count, sizeof(float) * 3);
  std::vector<unsigned> indices(count);
  meshopt_remapIndexBuffer(indices.data(), nullptr, count, remap.data());
  Indexed r;
  r.positions.resize(unique * 3);
  meshopt_remapVertexBuffer(r.positions.data(), soup.corners.data(), count, sizeof(float) * 3, remap.data());
  const size_t target = (size_t)((long long)percent * (long long)(count / 3) / 100) * 3;
  r.indices.resize(count);
  const size_t n = meshopt_simplify(r.indices.data(), indices.data(), count, r.positions.data(), unique,
                                    sizeof(float) * 3, target, 1.0f, 0, nullptr);
  r.indices.resize(n);
  return r;
}

Indexed Arrays(const CObject3D* o) {
  Indexed r;
  for (int i = 0; i < o->nVertices; ++i) {
    const CVector& p = o->Vertices[i].Stok;
    r.positions.insert(r.positions.end(), {p.x, p.y, p.z});
  }
  for (int i = 0; i < o->nFaces; ++i)
    r.indices.insert(r.indices.end(), {(unsigned)o->Faces[i].v0, (unsigned)o->Faces[i].v1, (unsigned)o->Faces[i].v2});
  return r;
}

// Both face counts near the target: ours within a face, the peer within 1%
// below it. An empty string when they are.
std::string CountsWrong(int faces, size_t theirs, int want) {
  if (faces >= want - 1 && faces <= want && theirs <= (size_t)want && theirs >= (size_t)(want * 0.99)) return "";
  return "faces " + std::to_string(faces) + " / " + std::to_string(theirs) + ", target " + std::to_string(want);
}

typedef CGAL::Simple_cartesian<double> K;
typedef std::vector<K::Triangle_3>::const_iterator TriangleIt;
typedef CGAL::AABB_tree<CGAL::AABB_traits<K, CGAL::AABB_triangle_primitive<K, TriangleIt>>> Tree;

std::vector<K::Triangle_3> Triangles(const Indexed& m) {
  std::vector<K::Triangle_3> t;
  t.reserve(m.indices.size() / 3);
  auto at = [&m](unsigned i) { return K::Point_3(m.positions[i * 3], m.positions[i * 3 + 1], m.positions[i * 3 + 2]); };
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3)
    t.emplace_back(at(m.indices[i]), at(m.indices[i + 1]), at(m.indices[i + 2]));
  return t;
}

// The largest distance of a vertex of from (one a face uses) to the surface of to.
double LargestDistance(const Indexed& from, const Indexed& to) {
  const std::vector<K::Triangle_3> t = Triangles(to);
  Tree tree(t.begin(), t.end());
  tree.accelerate_distance_queries();
  std::vector<char> used(from.positions.size() / 3, 0);
  for (unsigned i : from.indices) used[i] = 1;
  double largest = 0;
  for (size_t i = 0; i < used.size(); ++i)
    if (used[i])
      largest = std::max(largest, tree.squared_distance(K::Point_3(from.positions[i * 3], from.positions[i * 3 + 1],
                                                                   from.positions[i * 3 + 2])));
  return sqrt(largest);
}

double Volume(const Indexed& m) {
  double v = 0;
  for (const K::Triangle_3& t : Triangles(m)) {
    const K::Vector_3 a = t[0] - CGAL::ORIGIN, b = t[1] - CGAL::ORIGIN, c = t[2] - CGAL::ORIGIN;
    v += CGAL::scalar_product(a, CGAL::cross_product(b, c));
  }
  return v / 6;
}

// FNV-1a over the positions and mappings of the vertices and the face corners:
// the same figure before and after a change of the code means the same output.
unsigned Checksum(const CObject3D* o) {
  unsigned h = 2166136261u;
  auto mix = [&h](const void* data, size_t n) {
    const unsigned char* b = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 16777619u;
  };
  for (int i = 0; i < o->nVertices; ++i) {
    mix(&o->Vertices[i].Stok, sizeof(CVector));
    mix(&o->Vertices[i].Map, sizeof o->Vertices[i].Map);
  }
  for (int i = 0; i < o->nFaces; ++i) {
    const int c[3] = {o->Faces[i].v0, o->Faces[i].v1, o->Faces[i].v2};
    mix(c, sizeof c);
  }
  return h;
}

struct Error {
  double toSource, fromSource, volume;  // distances; volume change in %
};

Error Measure(const Indexed& source, double sourceVolume, const Indexed& result) {
  return {LargestDistance(result, source), LargestDistance(source, result),
          100.0 * (Volume(result) - sourceVolume) / sourceVolume};
}

#if defined(VELMORA_GARLAND_HECKBERT)
typedef CGAL::Surface_mesh<K::Point_3> GhMesh;

// The 1M sphere welded as the decimation welds it, as a surface mesh.
const GhMesh& WeldedMesh() {
  static const GhMesh m = [] {
    CObject3D* copy = Source(708)->Duplicate2();
    CObject3D* w = ConvertLinear(copy, SMALLF, 100.0f);
    GhMesh r;
    std::vector<GhMesh::Vertex_index> v;
    for (int i = 0; i < w->nVertices; ++i) {
      const CVector& p = w->Vertices[i].Stok;
      v.push_back(r.add_vertex(K::Point_3(p.x, p.y, p.z)));
    }
    for (int i = 0; i < w->nFaces; ++i) r.add_face(v[w->Faces[i].v0], v[w->Faces[i].v1], v[w->Faces[i].v2]);
    DeleteObject(w);
    DeleteObject(copy);
    return r;
  }();
  return m;
}

void RegisterGarlandHeckbert(int percent) {
  const std::string name = "cgal_garland_heckbert/1M/" + std::to_string(percent);
  benchmark::RegisterBenchmark(name.c_str(), [percent](benchmark::State& s) {
    namespace SMS = CGAL::Surface_mesh_simplification;
    size_t faces = 0;
    for (auto _ : s) {
      s.PauseTiming();
      GhMesh m = WeldedMesh();
      s.ResumeTiming();
      SMS::Count_ratio_stop_predicate<GhMesh> stop(percent / 100.0);
      SMS::GarlandHeckbert_plane_policies<GhMesh, K> gh(m);
      SMS::edge_collapse(m, stop, CGAL::parameters::get_cost(gh.get_cost()).get_placement(gh.get_placement()));
      faces = m.number_of_faces();
    }
    s.counters["faces"] = (double)faces;
  })->Unit(benchmark::kMillisecond)->UseRealTime();
}
#endif

void RegisterWarm(const char* entryName, Entry entry, const char* tag, int n, int percent) {
  const std::string size = std::string(tag) + "/" + std::to_string(percent);
  const std::string ours = std::string(entryName) + "/" + size;
  const std::string peer = "meshopt_simplify/" + size + "/" + ours;
  benchmark::RegisterBenchmark(ours.c_str(), [entry, n, percent](benchmark::State& s) {
    const int want = (int)((long long)percent * Source(n)->nFaces / 100);
    CObject3D* r = Reduce(entry, n, percent);
    int faces = r ? r->nFaces : 0;
    if (r) DeleteObject(r);
    const std::string wrong = CountsWrong(faces, Peer(MakeSoup(n), percent).indices.size() / 3, want);
    if (!wrong.empty()) {
      s.SkipWithError(wrong.c_str());
      return;
    }
    for (auto _ : s) {
      s.PauseTiming();
      CObject3D* copy = Source(n)->Duplicate2();
      s.ResumeTiming();
      r = entry(copy, percent, false);
      s.PauseTiming();
      faces = r ? r->nFaces : 0;
      if (r) DeleteObject(r);
      DeleteObject(copy);
      s.ResumeTiming();
    }
    s.counters["faces"] = faces;
  })->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark(peer.c_str(), [n, percent](benchmark::State& s) {
    size_t faces = Peer(MakeSoup(n), percent).indices.size() / 3;
    for (auto _ : s) {
      s.PauseTiming();
      const Soup soup = MakeSoup(n);
      s.ResumeTiming();
      faces = Peer(soup, percent).indices.size() / 3;
    }
    s.counters["faces"] = (double)faces;
  })->Unit(benchmark::kMillisecond)->UseRealTime();
  AddPair(ours + " vs meshoptimizer vertex remap + meshopt_simplify", ours + "/real_time", peer + "/real_time", 1.5);
}

// One call in a fresh child per iteration, the input copied in the child
// before the timing; time and peak memory.
void RegisterFirstCall(const char* tag, int n, int percent) {
  const std::string size = std::string(tag) + "/" + std::to_string(percent);
  const std::string ours = "reduce_simplyfier_first_call/" + size;
  const std::string peer = "meshopt_simplify_first_call/" + size;
  // A child whose result misses the target fails, and the row with it.
  benchmark::RegisterBenchmark(ours.c_str(), [n, percent](benchmark::State& s) {
    const int want = (int)((long long)percent * Source(n)->nFaces / 100);
    CObject3D* copy = nullptr;
    FirstCalls(
        s, [&] { copy = Source(n)->Duplicate2(); },
        [&] {
          CObject3D* r = ReduceSimplyfier(copy, percent, false);
          const int faces = r ? r->nFaces : 0;
          if (r) DeleteObject(r);
          if (!CountsWrong(faces, (size_t)want, want).empty()) _exit(1);
        });
  })->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
  benchmark::RegisterBenchmark(peer.c_str(), [n, percent](benchmark::State& s) {
    const int want = (int)((long long)percent * Source(n)->nFaces / 100);
    Soup soup;
    FirstCalls(
        s, [&] { soup = MakeSoup(n); },
        [&] {
          if (!CountsWrong(want, Peer(soup, percent).indices.size() / 3, want).empty()) _exit(1);
        });
  })->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
  AddPair("ReduceSimplyfier " + size + " vs meshoptimizer remap + meshopt_simplify, first call",
          ours + "/iterations:3/manual_time", peer + "/iterations:3/manual_time", 1.5);
}

void RegisterError(const char* tag, int n, int percent) {
  const std::string name = std::string("decimate_error/") + tag + "/" + std::to_string(percent);
  benchmark::RegisterBenchmark(name.c_str(), [tag, n, percent](benchmark::State& s) {
    for (auto _ : s) {
      const Indexed source = Arrays(Source(n));
      const double volume = Volume(source);
      CObject3D* r = Reduce(ReduceSimplyfier, n, percent);
      if (!r) {
        s.SkipWithError("no result");
        return;
      }
      const Indexed mine = Arrays(r);
      const unsigned checksum = Checksum(r);
      DeleteObject(r);
      const Indexed theirs = Peer(MakeSoup(n), percent);
      const Error a = Measure(source, volume, mine), b = Measure(source, volume, theirs);
      printf("decimation error %s faces to %d%% (%zu / %zu faces), radius 1: largest distance to the source"
             " %.5f / %.5f, from the source %.5f / %.5f, volume %+.3f%% / %+.3f%%"
             " (ReduceSimplyfier / meshopt_simplify); our checksum %08x\n",
             tag, percent, mine.indices.size() / 3, theirs.indices.size() / 3, a.toSource, b.toSource, a.fromSource,
             b.fromSource, a.volume, b.volume, checksum);
      s.counters["ours_distance"] = std::max(a.toSource, a.fromSource);
      s.counters["peer_distance"] = std::max(b.toSource, b.fromSource);
      s.counters["ours_volume_pct"] = a.volume;
      s.counters["peer_volume_pct"] = b.volume;
    }
  })->Unit(benchmark::kMillisecond)->Iterations(1);
}

void Register() {
  // The first calls run before the rest: a child forked from a heap with freed
  // blocks reuses pages the trim does not hand back, and shows less memory.
  for (const auto& size : kSizes) RegisterFirstCall(size.tag, size.n, 10);
#if defined(VELMORA_GARLAND_HECKBERT)
  RegisterGarlandHeckbert(50);
  RegisterGarlandHeckbert(10);
#endif
  for (const auto& size : kSizes)
    for (int percent : {50, 10}) RegisterWarm("reduce_simplyfier", ReduceSimplyfier, size.tag, size.n, percent);
  for (int percent : {50, 10}) RegisterWarm("reduce_simplyfier_edges", ReduceSimplyfierEdges, "1M", 708, percent);
  for (const auto& size : kSizes)
    for (int percent : {50, 10}) RegisterError(size.tag, size.n, percent);
}
const BenchSetup setup(Register);

}  // namespace
#endif
