// ReduceSimplyfier and ReduceSimplyfierEdges of a bumpy sphere of about 1M
// faces to 50% and 10%, its welds included, beside meshoptimizer's vertex remap
// (the exact weld) and meshopt_simplify to the same face count. Each side gets
// a fresh copy of the sphere outside the timing; both face counts are checked
// against the target before timing. CGAL's Garland-Heckbert edge collapse of
// the welded sphere to the same ratios is timed for the report, without a pair.
#include <benchmark/benchmark.h>

#if defined(VELMORA_MESHOPTIMIZER)
#if defined(VELMORA_GARLAND_HECKBERT)
#include <CGAL/Simple_cartesian.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/Surface_mesh_simplification/Policies/Edge_collapse/Count_ratio_stop_predicate.h>
#include <CGAL/Surface_mesh_simplification/Policies/Edge_collapse/GarlandHeckbert_plane_policies.h>
#include <CGAL/Surface_mesh_simplification/edge_collapse.h>
#endif
#include <meshoptimizer.h>

#include <string>
#include <vector>

#include "boolean_inputs.h"
#include "mesh/object/object3d.h"
#include "modelling/decimate/decimate.h"
#include "modelling/weld/weld.h"
#include "pairs.h"

namespace {

// 2 x 708 x 707 = 1,001,112 faces.
CObject3D* Source() {
  static CObject3D* o = [] {
    CObject3D* s = new CObject3D;
    BooleanBumpySphere(s, 1.0f, 708, 0.08f, 1.0f, CVector{0.013f, 0.011f, 0.017f});
    return s;
  }();
  return o;
}

typedef CObject3D* (*Entry)(CObject3D*, int, bool);

int Ours(Entry entry, int percent) {
  CObject3D* copy = Source()->Duplicate2();
  CObject3D* r = entry(copy, percent, false);
  const int faces = r ? r->nFaces : 0;
  if (r) DeleteObject(r);
  DeleteObject(copy);
  return faces;
}

// The sphere as the unindexed triangles meshoptimizer is given.
struct Soup {
  std::vector<float> corners;  // three floats a corner
  std::vector<unsigned> indices;
};

Soup MakeSoup() {
  const CObject3D* o = Source();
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

size_t Peer(const Soup& soup, int percent) {
  const size_t count = soup.corners.size() / 3;
  std::vector<unsigned> remap(count);
  const size_t unique =
      meshopt_generateVertexRemap(remap.data(), nullptr, count, soup.corners.data(), count, sizeof(float) * 3);
  std::vector<unsigned> indices(count);
  meshopt_remapIndexBuffer(indices.data(), nullptr, count, remap.data());
  std::vector<float> positions(unique * 3);
  meshopt_remapVertexBuffer(positions.data(), soup.corners.data(), count, sizeof(float) * 3, remap.data());
  const size_t target = (size_t)((long long)percent * (long long)(count / 3) / 100) * 3;
  std::vector<unsigned> out(count);
  const size_t n = meshopt_simplify(out.data(), indices.data(), count, positions.data(), unique, sizeof(float) * 3,
                                    target, 1.0f, 0, nullptr);
  return n / 3;
}

#if defined(VELMORA_GARLAND_HECKBERT)
typedef CGAL::Simple_cartesian<double> GhKernel;
typedef CGAL::Surface_mesh<GhKernel::Point_3> GhMesh;

// The sphere welded as the decimation welds it, as a surface mesh.
const GhMesh& WeldedMesh() {
  static const GhMesh m = [] {
    CObject3D* copy = Source()->Duplicate2();
    CObject3D* w = ConvertLinear(copy, SMALLF, 100.0f);
    GhMesh r;
    std::vector<GhMesh::Vertex_index> v;
    for (int i = 0; i < w->nVertices; ++i) {
      const CVector& p = w->Vertices[i].Stok;
      v.push_back(r.add_vertex(GhKernel::Point_3(p.x, p.y, p.z)));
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
      SMS::GarlandHeckbert_plane_policies<GhMesh, GhKernel> gh(m);
      SMS::edge_collapse(m, stop, CGAL::parameters::get_cost(gh.get_cost()).get_placement(gh.get_placement()));
      faces = m.number_of_faces();
    }
    s.counters["faces"] = (double)faces;
  })->Unit(benchmark::kMillisecond)->UseRealTime();
}
#endif

void Register() {
#if defined(VELMORA_GARLAND_HECKBERT)
  RegisterGarlandHeckbert(50);
  RegisterGarlandHeckbert(10);
#endif
  const struct {
    const char* name;
    Entry entry;
    int percent;
  } cases[] = {{"reduce_simplyfier/1M/50", ReduceSimplyfier, 50},
               {"reduce_simplyfier/1M/10", ReduceSimplyfier, 10},
               {"reduce_simplyfier_edges/1M/50", ReduceSimplyfierEdges, 50},
               {"reduce_simplyfier_edges/1M/10", ReduceSimplyfierEdges, 10}};
  for (const auto& c : cases) {
    const Entry entry = c.entry;
    const int percent = c.percent;
    const std::string peer = std::string("meshopt_simplify/1M/") + std::to_string(percent) + "/" + c.name;
    benchmark::RegisterBenchmark(c.name, [entry, percent](benchmark::State& s) {
      const int want = percent * Source()->nFaces / 100;
      int faces = Ours(entry, percent);
      // Both sides reach the face count: ours within a face, the peer within 1%.
      const size_t theirs = Peer(MakeSoup(), percent);
      if (faces < want - 1 || faces > want || theirs > (size_t)want || theirs < (size_t)(want * 0.99)) {
        s.SkipWithError(("faces " + std::to_string(faces) + " / " + std::to_string(theirs) + ", target " +
                         std::to_string(want))
                            .c_str());
        return;
      }
      for (auto _ : s) {
        s.PauseTiming();
        CObject3D* copy = Source()->Duplicate2();
        s.ResumeTiming();
        CObject3D* r = entry(copy, percent, false);
        s.PauseTiming();
        faces = r ? r->nFaces : 0;
        if (r) DeleteObject(r);
        DeleteObject(copy);
        s.ResumeTiming();
      }
      s.counters["faces"] = faces;
    })->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark(peer.c_str(), [percent](benchmark::State& s) {
      size_t faces = 0;
      for (auto _ : s) {
        s.PauseTiming();
        const Soup soup = MakeSoup();
        s.ResumeTiming();
        faces = Peer(soup, percent);
      }
      s.counters["faces"] = (double)faces;
    })->Unit(benchmark::kMillisecond)->UseRealTime();
    AddPair(std::string(c.name) + " vs meshoptimizer vertex remap + meshopt_simplify", std::string(c.name) + "/real_time",
            peer + "/real_time", 2.0);
  }
}
const BenchSetup setup(Register);

}  // namespace
#endif
