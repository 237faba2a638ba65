// CloseObjectSelectedVertex on a flat ring whose inner rim, the hole, has 2,000
// vertices, beside CGAL's Polygon_mesh_processing::triangulate_hole on the same
// ring as a Surface_mesh (Epick). Both sides work on a fresh copy of the ring
// in each iteration; the patches are compared (triangle count and area)
// before timing.
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/triangulate_hole.h>
#include <CGAL/Surface_mesh.h>
#include <benchmark/benchmark.h>
#include <math.h>

#include <iterator>
#include <string>
#include <vector>

#include "mesh/object/object3d.h"
#include "modelling/borders/holes.h"
#include "pairs.h"

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Mesh = CGAL::Surface_mesh<Kernel::Point_3>;

const int kHole = 2000;

// Vertices 0 to n-1 on radius 1 (the hole, selected), n to 2n-1 on radius 2.
CObject3D* Ring(int n) {
  CObject3D* o = new CObject3D;
  o->Init(2 * n, 2 * n);
  for (int r = 0; r < 2; ++r)
    for (int k = 0; k < n; ++k) {
      const double a = 2 * M_PI * k / n;
      o->Vertices[r * n + k].Stok = CVector{(float)((1 + r) * cos(a)), 0, (float)((1 + r) * sin(a))};
      o->Vertices[r * n + k].tag2 = r == 0;
    }
  for (int k = 0; k < n; ++k) {
    const int a = k, b = (k + 1) % n, c = a + n, d = b + n;
    o->Faces[2 * k].Init(a, b, c);
    o->Faces[2 * k + 1].Init(b, d, c);
  }
  o->SetFaces();
  o->CalculateNormals(-1);
  return o;
}

CObject3D* Source() {
  static CObject3D* o = Ring(kHole);
  return o;
}

Mesh PeerSource() {
  CObject3D* o = Source();
  Mesh m;
  std::vector<Mesh::Vertex_index> v;
  for (int i = 0; i < o->nVertices; ++i) {
    const CVector& p = o->Vertices[i].Stok;
    v.push_back(m.add_vertex(Kernel::Point_3(p.x, p.y, p.z)));
  }
  for (int i = 0; i < o->nFaces; ++i) {
    const CFace& f = o->Faces[i];
    m.add_face(v[f.v0], v[f.v1], v[f.v2]);
  }
  return m;
}

// A border halfedge of the inner rim (its target lies on radius 1).
Mesh::Halfedge_index InnerBorder(const Mesh& m) {
  for (Mesh::Halfedge_index h : m.halfedges())
    if (m.is_border(h) && (int)m.target(h) < kHole) return h;
  return Mesh::null_halfedge();
}

struct Patch {
  int faces = 0;
  double area = 0;
};

Patch Ours(int& result) {
  CObject3D* o = Source()->Duplicate2();
  const int first = o->nFaces;
  result = CloseObjectSelectedVertex(o, 1.0f, false);
  Patch p;
  for (int i = first; i < o->nFaces; ++i) {
    const CFace& f = o->Faces[i];
    CVector n;
    n.cross(o->Vertices[f.v1].Stok - o->Vertices[f.v0].Stok, o->Vertices[f.v2].Stok - o->Vertices[f.v0].Stok);
    p.area += 0.5 * n.Norme();
    ++p.faces;
  }
  DeleteObject(o);
  return p;
}

Patch Peer(const Mesh& source) {
  Mesh m = source;
  std::vector<Mesh::Face_index> faces;
  CGAL::Polygon_mesh_processing::triangulate_hole(m, InnerBorder(m), std::back_inserter(faces));
  Patch p;
  for (Mesh::Face_index f : faces) {
    std::vector<Kernel::Point_3> c;
    for (Mesh::Vertex_index v : m.vertices_around_face(m.halfedge(f))) c.push_back(m.point(v));
    p.area += sqrt(CGAL::to_double(CGAL::squared_area(c[0], c[1], c[2])));
    ++p.faces;
  }
  return p;
}

void Register() {
  benchmark::RegisterBenchmark("close_selected_hole/2000", [](benchmark::State& s) {
    int result = 1;
    const Patch ours = Ours(result);
    const Patch peer = Peer(PeerSource());
    if (result != 0 || ours.faces != peer.faces || fabs(ours.area - peer.area) > 1e-4 * peer.area) {
      s.SkipWithError(("patches differ: " + std::to_string(ours.faces) + " / " + std::to_string(peer.faces) +
                       " faces, area " + std::to_string(ours.area) + " / " + std::to_string(peer.area))
                          .c_str());
      return;
    }
    for (auto _ : s) benchmark::DoNotOptimize(Ours(result));
    s.counters["faces"] = ours.faces;
  })->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("cgal_triangulate_hole/2000", [](benchmark::State& s) {
    const Mesh source = PeerSource();
    for (auto _ : s) benchmark::DoNotOptimize(Peer(source));
  })->Unit(benchmark::kMillisecond)->UseRealTime();
  AddPair("CloseObjectSelectedVertex on a 2,000-vertex planar hole vs CGAL triangulate_hole",
          "close_selected_hole/2000/real_time", "cgal_triangulate_hole/2000/real_time", 3.0);
}
const BenchSetup setup(Register);

}  // namespace
