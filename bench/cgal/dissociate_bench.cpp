// The element split that DissociateElements runs (SplitElements: the copy, the
// weld, the connected groups, one object per element with its mapping and
// normals) on an object of 10,000 separate patches (300,000 faces, 240,000
// shared vertices; more pieces than a scene table holds, so the table step is
// left out) beside CGAL's connected_components and split_connected_components
// (the components passed as its face patch map) on a Surface_mesh built from
// the same arrays in the timing. Both give one mesh per element in the order
// of its lowest face; the pieces' face and vertex counts and centroids are
// compared before timing. CGAL's split filters the whole mesh once per
// component, so its time grows with faces x components.
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/connected_components.h>
#include <CGAL/Surface_mesh.h>
#include <benchmark/benchmark.h>
#include <math.h>

#include <string>
#include <vector>

#include "mesh/object/object3d.h"
#include "modelling/groups/regroup.h"
#include "pairs.h"

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Mesh = CGAL::Surface_mesh<Kernel::Point_3>;

enum { SIDE = 100, QX = 3, QZ = 5 };  // 100 x 100 patches of 3 x 5 quads

// Patch (i, j): a bumped grid of 4 x 6 points, two triangles a quad, mapped
// over its own unit square.
CObject3D* Patches() {
  const int pv = (QX + 1) * (QZ + 1), pf = 2 * QX * QZ;
  CObject3D* o = new CObject3D;
  o->Init(SIDE * SIDE * pv, SIDE * SIDE * pf);
  int v = 0, f = 0;
  for (int j = 0; j < SIDE; ++j)
    for (int i = 0; i < SIDE; ++i) {
      const int first = v;
      for (int z = 0; z <= QZ; ++z)
        for (int x = 0; x <= QX; ++x) {
          CVertex& w = o->Vertices[v++];
          w.Stok.Init(10.0f * i + x, 0.3f * sinf(0.7f * (x + i)) * cosf(0.4f * (z + j)), 10.0f * j + z);
          w.Map.Init((float)x / QX, (float)z / QZ);
        }
      for (int z = 0; z < QZ; ++z)
        for (int x = 0; x < QX; ++x) {
          const int a = first + z * (QX + 1) + x, b = a + 1, c = a + QX + 1, d = c + 1;
          o->Faces[f++].Init(a, c, b);
          o->Faces[f++].Init(b, c, d);
        }
    }
  o->SetFaces();
  o->CalculateNormals(-1);
  strcpy(o->Name, "PATCHES");
  return o;
}

CObject3D* Source() {
  static CObject3D* o = Patches();
  return o;
}

struct Piece {
  int faces, vertices;
  double x, y, z;  // centroid of the vertices
};

std::vector<Piece> OursPieces(CObject3D** parts, int n) {
  std::vector<Piece> r;
  for (int i = 0; i < n; ++i) {
    const CObject3D* p = parts[i];
    Piece q{p->nFaces, p->nVertices, 0, 0, 0};
    for (int k = 0; k < p->nVertices; ++k)
      q.x += p->Vertices[k].Stok.x, q.y += p->Vertices[k].Stok.y, q.z += p->Vertices[k].Stok.z;
    q.x /= p->nVertices, q.y /= p->nVertices, q.z /= p->nVertices;
    r.push_back(q);
  }
  return r;
}

void Release(CObject3D** parts, int n) {
  for (int i = 0; i < n; ++i) DeleteObject(parts[i]);
  delete[] parts;
}

void BuildMesh(const CObject3D* o, Mesh& m) {
  m.reserve(o->nVertices, 3 * o->nFaces / 2 + o->nVertices, o->nFaces);
  std::vector<Mesh::Vertex_index> vi((size_t)o->nVertices);
  for (int i = 0; i < o->nVertices; ++i) {
    const CVector& p = o->Vertices[i].Stok;
    vi[i] = m.add_vertex(Kernel::Point_3(p.x, p.y, p.z));
  }
  for (int i = 0; i < o->nFaces; ++i) {
    const CFace& f = o->Faces[i];
    m.add_face(vi[f.v0], vi[f.v1], vi[f.v2]);
  }
}

void Peer(const CObject3D* o, std::vector<Mesh>& pieces) {
  Mesh m;
  BuildMesh(o, m);
  auto patch = m.add_property_map<Mesh::Face_index, std::size_t>("f:cc", 0).first;
  CGAL::Polygon_mesh_processing::connected_components(m, patch);
  pieces.clear();
  CGAL::Polygon_mesh_processing::split_connected_components(m, pieces,
                                                            CGAL::parameters::face_patch_map(patch));
}

std::vector<Piece> PeerPieces(const std::vector<Mesh>& pieces) {
  std::vector<Piece> r;
  for (const Mesh& m : pieces) {
    Piece q{(int)m.number_of_faces(), (int)m.number_of_vertices(), 0, 0, 0};
    for (const auto v : m.vertices()) {
      const auto& p = m.point(v);
      q.x += p.x(), q.y += p.y(), q.z += p.z();
    }
    q.x /= q.vertices, q.y /= q.vertices, q.z /= q.vertices;
    r.push_back(q);
  }
  return r;
}

void Register() {
  benchmark::RegisterBenchmark("split_elements/300k", [](benchmark::State& s) {
    int n = 0;
    CObject3D** parts = SplitElements(Source(), &n);
    const std::vector<Piece> ours = OursPieces(parts, n);
    Release(parts, n);
    std::vector<Mesh> meshes;
    Peer(Source(), meshes);
    const std::vector<Piece> peer = PeerPieces(meshes);
    if (ours.size() != peer.size()) {
      s.SkipWithError(("piece counts differ: " + std::to_string(ours.size()) + " and " +
                       std::to_string(peer.size())).c_str());
      return;
    }
    for (size_t i = 0; i < ours.size(); ++i) {
      const Piece &a = ours[i], &b = peer[i];
      if (a.faces != b.faces || a.vertices != b.vertices || fabs(a.x - b.x) > 1e-3 || fabs(a.y - b.y) > 1e-3 ||
          fabs(a.z - b.z) > 1e-3) {
        s.SkipWithError(("piece " + std::to_string(i) + " differs").c_str());
        return;
      }
    }
    for (auto _ : s) {
      parts = SplitElements(Source(), &n);
      s.PauseTiming();
      Release(parts, n);
      s.ResumeTiming();
    }
    s.counters["faces"] = Source()->nFaces;
    s.counters["pieces"] = (double)ours.size();
  })->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("cgal_split_components/300k", [](benchmark::State& s) {
    std::vector<Mesh> meshes;
    for (auto _ : s) {
      Peer(Source(), meshes);
      s.PauseTiming();
      meshes.clear();
      s.ResumeTiming();
    }
    s.counters["faces"] = Source()->nFaces;
  })->Unit(benchmark::kMillisecond)->UseRealTime();
  // For scale: the Surface_mesh build and connected_components alone.
  benchmark::RegisterBenchmark("cgal_connected_components/300k", [](benchmark::State& s) {
    for (auto _ : s) {
      Mesh m;
      BuildMesh(Source(), m);
      auto patch = m.add_property_map<Mesh::Face_index, std::size_t>("f:cc", 0).first;
      benchmark::DoNotOptimize(CGAL::Polygon_mesh_processing::connected_components(m, patch));
    }
  })->Unit(benchmark::kMillisecond)->UseRealTime();
  AddPair("DissociateElements (SplitElements) 10,000 patches, 300k faces vs CGAL connected_components + split_connected_components",
          "split_elements/300k/real_time", "cgal_split_components/300k/real_time", 1.5);
}
const BenchSetup setup(Register);

}  // namespace
