// The inflate push beside the same push with the coincident copies found by a
// nanoflann k-d tree (built inside the timing), on an unwelded point set of
// about one million vertices: three copies at each point of a flat grid, with
// about 20,000 points inside the brush. Both sides must give the same bytes.
#include <benchmark/benchmark.h>

#include <string.h>

#include <vector>

#include <nanoflann.hpp>

#include "editor/tools/inflate.h"
#include "mesh/object/object3d.h"
#include "pairs.h"

namespace {

const int kSide = 578, kRows = 577;  // 333,506 points, 1,000,518 vertices
const int kCopies = 3;
const float kRadius = 79.8f;  // grid steps of 1: about 20,000 points inside
const CVector kCentre{289.0f, 0.0f, 288.0f};

struct Lcg {
  unsigned state;
  unsigned Next() { return (state = state * 1664525u + 1013904223u) >> 8; }
  float Signed() { return (float)(Next() & 0xFFFF) * (2.0f / 65536.0f) - 1.0f; }
};

// Copy c of point p is vertex c * points + p, so the copies lie far apart in
// index order as in a face soup. Each copy has a normal of its own, short
// enough (under 0.1) that three pushes never bring a point near another.
CObject3D* PointSoup() {
  const int points = kSide * kRows;
  CObject3D* o = new CObject3D;
  o->Init(kCopies * points, 0);
  Lcg rng{7};
  for (int c = 0; c < kCopies; ++c)
    for (int p = 0; p < points; ++p) {
      CVertex& v = o->Vertices[c * points + p];
      v.Stok = CVector{(float)(p % kSide), 0.0f, (float)(p / kSide)};
      v.Norm = CVector{rng.Signed(), 1.0f, rng.Signed()} * 0.05f;
    }
  o->Coo = CVector{0, 0, 0};
  o->Rot = CVector{0, 0, 0};
  return o;
}

// The positions as they were before the push, for the tree.
struct Cloud {
  std::vector<CVector> at;
  size_t kdtree_get_point_count() const { return at.size(); }
  float kdtree_get_pt(size_t i, size_t dim) const { return dim == 0 ? at[i].x : dim == 1 ? at[i].y : at[i].z; }
  template <class Box>
  bool kdtree_get_bbox(Box&) const {
    return false;
  }
};
typedef nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<float, Cloud>, Cloud, 3, unsigned> Tree;

// The same push: world positions, then for each vertex within the radius its
// copies (squared distance below SMALLF, searched around its position before
// the push, which here is where its copies still are) moved by the fall-off
// times its normal.
void TreePush(CObject3D* o, CVector centre, float r, float k) {
  o->Calculate();
  CVertex* v = o->Vertices;
  const int n = o->nVertices;
  Cloud cloud;
  cloud.at.resize(n);
  for (int i = 0; i < n; ++i) cloud.at[i] = v[i].Stok;
  Tree tree(3, cloud, nanoflann::KDTreeSingleIndexAdaptorParams(10));
  tree.buildIndex();
  const nanoflann::SearchParams unsorted(32, 0, false);
  std::vector<std::pair<unsigned, float>> found;
  for (int i = 0; i < n; ++i) {
    const float d = (v[i].Calc - centre).Norme();
    if (!(d < r)) continue;
    float a = 1.0f - d / r;
    a = a < 0 ? 0 : a > 1 ? 1 : a;
    const CVector move = v[i].Norm * (k * a);
    const float q[3] = {cloud.at[i].x, cloud.at[i].y, cloud.at[i].z};
    tree.radiusSearch(q, SMALLF, found, unsorted);
    for (const auto& m : found) v[m.first].Stok += move;
  }
  o->Modified = 1;
}

void Restore(benchmark::State& s, CObject3D* o, const CObject3D* source) {
  s.PauseTiming();
  memcpy(static_cast<void*>(o->Vertices), source->Vertices, sizeof(CVertex) * source->nVertices);
  s.ResumeTiming();
}

bool SamePositions(const CObject3D* a, const CObject3D* b) {
  for (int i = 0; i < a->nVertices; ++i)
    if (memcmp(&a->Vertices[i].Stok, &b->Vertices[i].Stok, sizeof(CVector)) != 0) return false;
  return true;
}

int PointsInside(const CObject3D* o) {
  int inside = 0;
  for (int p = 0; p < kSide * kRows; ++p) inside += (o->Vertices[p].Stok - kCentre).Norme() < kRadius;
  return inside;
}

void Register() {
  CObject3D* source = PointSoup();
  // Checked once before any timing: the same bytes from both sides.
  CObject3D* ours = source->Duplicate2();
  CObject3D* peer = source->Duplicate2();
  InflateObj(ours, kCentre, kRadius, 1);
  TreePush(peer, kCentre, kRadius, 1);
  const bool same = SamePositions(ours, peer) && !SamePositions(ours, source);
  DeleteObject(ours);
  DeleteObject(peer);
  const int inside = PointsInside(source);
  const char* kOurs = "Inflate_tool_hash_grid/1M_vertices";
  const char* kPeer = "Inflate_tool_nanoflann/1M_vertices";
  // Both sides time the same loop: the positions put back, then one push.
  using Push = void (*)(CObject3D*, CVector, float, float);
  auto side = [source, same, inside](Push push) {
    return [source, same, inside, push](benchmark::State& s) {
      if (!same) {
        s.SkipWithError("the two pushes differ");
        return;
      }
      CObject3D* o = source->Duplicate2();
      for (auto _ : s) {
        Restore(s, o, source);
        push(o, kCentre, kRadius, 1);
      }
      s.counters["inside"] = inside;
      DeleteObject(o);
    };
  };
  benchmark::RegisterBenchmark(kOurs, side(InflateObj))->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(kPeer, side(TreePush))->Unit(benchmark::kMillisecond);
  AddPair("Inflate push 1M vertices: hash grid vs nanoflann k-d tree", kOurs, kPeer, 1.5);
}

const BenchSetup setup(Register);

}  // namespace
