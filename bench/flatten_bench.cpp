// Border flattening (FlattenEdges, no check) of a 1024 x 1024 vertex grid patch
// beside the same steps with the falloff's nearest border vertex found by
// nanoflann's k-d tree (built in the timing): the weld, the border marks, the
// move to the box side and the falloff, on a copy of the same patch each
// round. Every position is compared before timing.
#include <benchmark/benchmark.h>
#include <math.h>
#include <string.h>

#include <nanoflann.hpp>
#include <string>
#include <vector>

#include "mesh/object/object3d.h"
#include "modelling/borders/flatten.h"
#include "modelling/weld/weld.h"
#include "pairs.h"

namespace {

enum { kSide = 1024 };

// A gently rolling patch of kSide x kSide vertices, one unit apart, thinnest
// along y, normals up.
CObject3D* Patch() {
  const int n = kSide - 1;
  CObject3D* o = new CObject3D;
  o->Init(kSide * kSide, 2 * n * n);
  for (int z = 0; z < kSide; ++z)
    for (int x = 0; x < kSide; ++x) {
      CVertex& v = o->Vertices[z * kSide + x];
      v.Stok = CVector{(float)x, 8.0f * sinf(x * 0.01f) * cosf(z * 0.013f), (float)z};
      v.Map.Init((float)x / n, (float)z / n);
    }
  int f = 0;
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      const int a = z * kSide + x, b = a + 1, c = a + kSide + 1, d = a + kSide;
      o->Faces[f++].Init(a, c, b);
      o->Faces[f++].Init(a, d, c);
    }
  o->SetFaces();
  o->CalculateNormals(-1);
  return o;
}

struct Cloud {
  std::vector<float> u, v;
  size_t kdtree_get_point_count() const { return u.size(); }
  float kdtree_get_pt(size_t i, size_t dim) const { return dim == 0 ? u[i] : v[i]; }
  template <class Box>
  bool kdtree_get_bbox(Box&) const {
    return false;
  }
};
typedef nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<float, Cloud>, Cloud, 2, unsigned> Tree;

float& Coord(CVector& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }
float Coord(const CVector& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

// FlattenEdges(obj, 1, 0) step by step, its border grid replaced by the tree.
void TreeFlatten(CObject3D* obj) {
  CVector mn, mx;
  Box(obj, mn, mx);
  const CVector size = mx - mn;
  CObject3D* work = obj->Duplicate2();
  work->SetMappingFacesFromVertices();
  CObject3D* copy = ConvertLinear(work, SMALLF, 100.0f, 1);
  DeleteObject(work);
  if (!copy) return;
  copy->SetF012();
  CVertex* V = copy->Vertices;
  const int nv = copy->nVertices, nf = copy->nFaces;
  const int axis = size.z < size.y && size.z < size.x ? 2 : size.y < size.z && size.y < size.x ? 1 : 0;
  for (int i = 0; i < nv; ++i) V[i].tag = 0;
  float normalSum = 0;
  for (int i = 0; i < nf; ++i) {
    const CFace& f = copy->Faces[i];
    const int ends[3][2] = {{f.v0, f.v1}, {f.v1, f.v2}, {f.v2, f.v0}};
    const int across[3] = {f.f01, f.f12, f.f20};
    for (int e = 0; e < 3; ++e)
      if (across[e] < 0) V[ends[e][0]].tag = V[ends[e][1]].tag = 1;
    normalSum += Coord(f.Norm, axis);
  }
  std::vector<int> border;
  for (int i = 0; i < nv; ++i) {
    V[i].tag2 = V[i].tag;
    if (V[i].tag) border.push_back(i);
  }
  const float side = normalSum / (float)nf > 0 ? Coord(mn, axis) : Coord(mx, axis);
  for (int i : border) Coord(V[i].Stok, axis) = side;
  const int ua = axis == 0 ? 1 : 0, va = axis == 2 ? 1 : 2;
  const float R = 0.075f * size.Norme(), R2 = R * R;
  Cloud cloud;
  for (int i : border) {
    cloud.u.push_back(Coord(V[i].Stok, ua));
    cloud.v.push_back(Coord(V[i].Stok, va));
  }
  Tree tree(2, cloud, nanoflann::KDTreeSingleIndexAdaptorParams(10));
  tree.buildIndex();
  for (int i = 0; i < nv; ++i) {
    if (V[i].tag) continue;
    CVector& p = V[i].Stok;
    const float q[2] = {Coord(p, ua), Coord(p, va)};
    unsigned k;
    float d2;
    tree.knnSearch(q, 1, &k, &d2);
    if (!(d2 < R2)) continue;
    float w = sqrtf(d2) / R;
    if (w > 1) w = 1;
    float& c = Coord(p, axis);
    c = c + (Coord(V[border[k]].Stok, axis) - c) * (1 - w);
  }
  copy->SetMappingVerticesFromFaces();  // may replace the vertex array
  for (int i = 0; i < copy->nVertices; ++i) copy->Vertices[i].tag = copy->Vertices[i].tag2 ? 1 : 0;
  ReplaceArrays(obj, copy->Vertices, copy->nVertices, copy->Faces, copy->nFaces);
  copy->Vertices = nullptr;
  copy->Faces = nullptr;
  copy->nVertices = copy->nFaces = 0;
  DeleteObject(copy);
  obj->SetFaces();
  obj->Modified = 1;
}

CObject3D* Source() {
  static CObject3D* patch = Patch();
  return patch;
}

void Register() {
  benchmark::RegisterBenchmark("flatten_edges/1024x1024", [](benchmark::State& s) {
    CObject3D* a = Source()->Duplicate2();
    CObject3D* b = Source()->Duplicate2();
    FlattenEdges(a, 1.0f, 0);
    TreeFlatten(b);
    bool same = a->nVertices == b->nVertices && a->nFaces == b->nFaces;
    for (int i = 0; same && i < a->nVertices; ++i)
      same = memcmp(&a->Vertices[i].Stok, &b->Vertices[i].Stok, sizeof(CVector)) == 0 &&
             a->Vertices[i].tag2 == b->Vertices[i].tag2;
    DeleteObject(a);
    DeleteObject(b);
    if (!same) {
      s.SkipWithError("the positions differ");
      return;
    }
    for (auto _ : s) {
      s.PauseTiming();
      CObject3D* o = Source()->Duplicate2();
      s.ResumeTiming();
      FlattenEdges(o, 1.0f, 0);
      s.PauseTiming();
      DeleteObject(o);
      s.ResumeTiming();
    }
    s.counters["vertices"] = Source()->nVertices;
  })->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("flatten_edges_nanoflann/1024x1024", [](benchmark::State& s) {
    for (auto _ : s) {
      s.PauseTiming();
      CObject3D* o = Source()->Duplicate2();
      s.ResumeTiming();
      TreeFlatten(o);
      s.PauseTiming();
      DeleteObject(o);
      s.ResumeTiming();
    }
    s.counters["vertices"] = Source()->nVertices;
  })->Unit(benchmark::kMillisecond)->UseRealTime();
  AddPair("FlattenEdges 1024 x 1024 grid vs the same steps with nanoflann's k-d tree",
          "flatten_edges/1024x1024/real_time", "flatten_edges_nanoflann/1024x1024/real_time", 1.2);
}
const BenchSetup setup(Register);

}  // namespace
