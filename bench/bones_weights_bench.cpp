// The automatic weights. APPROXBONES of 1M vertices round 256 temporary nodes
// beside the same binding answered by nanoflann's k-d tree (2-nearest query
// under the same rule: plain distance below 10,000, the lower slot on equal
// distances; tree built in the timing), one thread each, outputs compared
// before timing. CalculateWeightsTree followed by SmoothWeights on a 100k-face
// body with 60 nodes, reported, and at a tenth of the size beside the literal
// growth (slot-order scans, recursive walk) with the same smoothing. The
// first call of each side is timed once and printed.
#include <benchmark/benchmark.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <chrono>
#include <nanoflann.hpp>
#include <random>
#include <string>
#include <vector>

#include "mesh/object/object3d.h"
#include "modelling/bones/autoweights.h"
#include "modelling/bones/bonetree.h"
#include "modelling/bones/smoothweights.h"
#include "pairs.h"
#include "tests/support/bone_weights_literal.h"

namespace {

// A skeleton of n nodes grown from a root in a body-sized box (each node a
// step of 4 to 12 from a random earlier one), owned for the program.
std::vector<CNode*> BwSkeleton(int n, unsigned seed, float spread) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(-1, 1);
  std::vector<CNode*> nodes;
  for (int i = 0; i < n; ++i) {
    CNode* x = new CNode(nullptr, i);
    if (i > 0) {
      CNode* p = nodes[rng() % (unsigned)i];
      CVector d{u(rng), u(rng) + 0.6f, u(rng)};
      d.Normalise();
      x->Pivot = p->Pivot + d * (spread * (8 + 4 * u(rng)));
      p->Add(x);
    }
    nodes.push_back(x);
  }
  return nodes;
}

// 256 nodes, and 1M vertices on a skin round the bones: each a point along a
// random bone pushed 2 to 8 away from it.
struct BwNodes {
  std::vector<CNode*> nodes = BwSkeleton(256, 7, 1.0f);
  CObject3D* skin = nullptr;
  BwNodes() {
    // Parents are looked up once here: the skin is made a million times.
    std::vector<CNode*> parent(nodes.size(), nullptr);
    for (CNode* x : nodes)
      for (int k = 0; k < x->NbChilds; ++k) parent[x->Childs[k]->Id] = x;
    skin = new CObject3D;
    const int count = 1000000;
    skin->Init(count, 0);
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(-1, 1), t(0, 1);
    for (int i = 0; i < count; ++i) {
      const CNode* a = nodes[1 + rng() % (unsigned)(nodes.size() - 1)];
      const CNode* p = parent[a->Id];
      CVector d{u(rng), u(rng), u(rng)};
      d.Normalise();
      skin->Vertices[i].Stok = p->Pivot + (a->Pivot - p->Pivot) * t(rng) + d * (2 + 6 * t(rng));
    }
  }
};

BwNodes& BwInput() {
  static BwNodes* input = new BwNodes;
  return *input;
}

// The pivots copied next to each other for the tree (as our cells copy theirs).
struct BwPivots {
  std::vector<CVector> p;
  size_t kdtree_get_point_count() const { return p.size(); }
  float kdtree_get_pt(size_t i, size_t dim) const { return dim == 0 ? p[i].x : dim == 1 ? p[i].y : p[i].z; }
  template <class Box>
  bool kdtree_get_bbox(Box&) const {
    return false;
  }
};
typedef nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<float, BwPivots>, BwPivots, 3, unsigned>
    BwTree;

// The two nearest by plain distance below 10000, the lower slot on equal
// distances; the bound is kept just above the second so that equal distances
// are offered.
struct BwTwoSet {
  const CVector* pivots;
  CVector q;
  float key[2] = {10000.0f, 10000.0f};
  int slot[2] = {-1, -1};
  bool full() const { return true; }
  float worstDist() const {
    const float r = slot[1] >= 0 ? key[1] : 10000.0f;
    return r * r * 1.0001f;
  }
  bool addPoint(float, unsigned s) {
    const float k = (pivots[s] - q).Norme();
    if (!(k < 10000.0f)) return true;
    auto before = [&](int j) { return slot[j] < 0 || k < key[j] || (k == key[j] && (int)s < slot[j]); };
    if (before(0)) {
      key[1] = key[0], slot[1] = slot[0];
      key[0] = k, slot[0] = (int)s;
    } else if (before(1)) {
      key[1] = k, slot[1] = (int)s;
    }
    return true;
  }
};

void BwApproxNanoflann(CObject3D* o, CNode** nodes, int count) {
  BwPivots cloud;
  for (int s = 0; s < count; ++s) cloud.p.push_back(nodes[s]->Pivot);
  BwTree tree(3, cloud, nanoflann::KDTreeSingleIndexAdaptorParams(10));
  tree.buildIndex();
  for (int i = 0; i < o->nVertices; ++i) {
    CVertex& v = o->Vertices[i];
    BwTwoSet set{cloud.p.data(), v.Stok};
    const float q[3] = {v.Stok.x, v.Stok.y, v.Stok.z};
    tree.findNeighbors(set, q, nanoflann::SearchParams());
    const unsigned short id[4] = {(unsigned short)(set.slot[0] < 0 ? 65535 : set.slot[0]),
                                  (unsigned short)(set.slot[1] < 0 ? 65535 : set.slot[1]), 0, 0};
    SetBoneIndices(v, id);
    v.Diffuse.Init(0.9f, 0.1f, 0, 0);
  }
}

void BwApproxOurs(CObject3D* o, CNode** nodes, int count) { APPROXBONES(o, nodes, (short)count); }

bool BwSameBinding(const CObject3D* a, const CObject3D* b) {
  for (int i = 0; i < a->nVertices; ++i)
    if (memcmp(&a->Vertices[i].Map2, &b->Vertices[i].Map2, sizeof(CVector2)) != 0 ||
        memcmp(&a->Vertices[i].Diffuse, &b->Vertices[i].Diffuse, sizeof(CRGBA)) != 0)
      return false;
  return true;
}

// A body: a tube of rings x segs round the y axis with shared corners, the
// first band selected, waving so that the skeleton's branches cross it.
CObject3D* BwBody(int rings, int segs) {
  CObject3D* o = new CObject3D;
  o->Init((rings + 1) * segs, 2 * rings * segs);
  for (int j = 0; j <= rings; ++j)
    for (int k = 0; k < segs; ++k) {
      const float a = 6.2831853f * k / segs, y = 100.0f * j / rings;
      const float r = 9 + 3 * sinf(y * 0.2f) + 2 * cosf(3 * a);
      o->Vertices[j * segs + k].Stok = CVector{r * cosf(a), y, r * sinf(a)};
    }
  int f = 0;
  for (int j = 0; j < rings; ++j)
    for (int k = 0; k < segs; ++k) {
      const int a = j * segs + k, b = j * segs + (k + 1) % segs, c = a + segs, d = b + segs;
      o->Faces[f++].Init(a, c, b);
      o->Faces[f++].Init(b, c, d);
    }
  o->SetFaces();
  o->CalculateNormals(-1);
  for (int i = 0; i < 2 * segs; ++i) o->Faces[i].tag2 = 1;
  return o;
}

// The bound body's starting state: a copy with the selection.
CObject3D* BwCopy(CObject3D* src) {
  CObject3D* o = src->Duplicate2();
  for (int i = 0; i < src->nFaces; ++i) o->Faces[i].tag2 = src->Faces[i].tag2;
  return o;
}

std::vector<CNode*>& BwBodyNodes() {
  static std::vector<CNode*>* nodes = new std::vector<CNode*>(BwSkeleton(60, 3, 0.6f));
  return *nodes;
}

void BwGrowOurs(CObject3D* o) {
  std::vector<CNode*>& n = BwBodyNodes();
  CalculateWeightsTree(o, n.data(), (short)n.size());
  SmoothWeights(o);
}

void BwGrowLiteral(CObject3D* o) {
  std::vector<CNode*>& n = BwBodyNodes();
  literal::CalculateWeightsTreeLiteral(o, n.data(), (int)n.size());
  SmoothWeights(o);
}

double BwMs(void (*run)(CObject3D*), CObject3D* o) {
  const auto t0 = std::chrono::steady_clock::now();
  run(o);
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void BwRegisterGrowth(const std::string& name, void (*run)(CObject3D*), int rings, int segs) {
  benchmark::RegisterBenchmark(name.c_str(), [run, rings, segs](benchmark::State& s) {
    CObject3D* body = BwBody(rings, segs);
    for (auto _ : s) {
      s.PauseTiming();
      CObject3D* o = BwCopy(body);
      s.ResumeTiming();
      run(o);
      s.PauseTiming();
      DeleteObject(o);
      s.ResumeTiming();
    }
    s.counters["faces"] = body->nFaces;
    DeleteObject(body);
  })->Unit(benchmark::kMillisecond)->UseRealTime();
}

void BwRegister() {
  // Same output before timing, and the first calls.
  {
    BwNodes& in = BwInput();
    CObject3D* a = in.skin->Duplicate2();
    CObject3D* b = in.skin->Duplicate2();
    const auto t0 = std::chrono::steady_clock::now();
    BwApproxOurs(a, in.nodes.data(), (int)in.nodes.size());
    const auto t1 = std::chrono::steady_clock::now();
    BwApproxNanoflann(b, in.nodes.data(), (int)in.nodes.size());
    const auto t2 = std::chrono::steady_clock::now();
    const bool same = BwSameBinding(a, b);
    printf("APPROXBONES 1M vertices, 256 nodes, first call: ours %.1f ms, nanoflann %.1f ms, same binding: %s\n",
           std::chrono::duration<double, std::milli>(t1 - t0).count(),
           std::chrono::duration<double, std::milli>(t2 - t1).count(), same ? "yes" : "NO");
    DeleteObject(a);
    DeleteObject(b);
    if (same) {
      for (int side = 0; side < 2; ++side) {
        void (*run)(CObject3D*, CNode**, int) = side ? BwApproxNanoflann : BwApproxOurs;
        benchmark::RegisterBenchmark(side ? "approxbones_nanoflann/1M" : "approxbones/1M", [run](benchmark::State& s) {
          BwNodes& n = BwInput();
          CObject3D* o = n.skin->Duplicate2();
          for (auto _ : s) run(o, n.nodes.data(), (int)n.nodes.size());
          s.counters["vertices"] = o->nVertices;
          DeleteObject(o);
        })->Unit(benchmark::kMillisecond)->UseRealTime();
      }
      AddPair("APPROXBONES 1M vertices, 256 nodes vs nanoflann 2-nearest", "approxbones/1M/real_time",
              "approxbones_nanoflann/1M/real_time", 1.2);
    }
  }
  {
    CObject3D* body = BwBody(100, 50);
    CObject3D* a = BwCopy(body);
    CObject3D* b = BwCopy(body);
    const double ours = BwMs(BwGrowOurs, a), lit = BwMs(BwGrowLiteral, b);
    const bool same = a->nVertices == b->nVertices && BwSameBinding(a, b);
    CObject3D* big = BwBody(1000, 50);
    const double large = BwMs(BwGrowOurs, big);
    printf("CalculateWeightsTree + SmoothWeights, first call: 100k faces %.1f ms; 10k faces ours %.1f ms, literal %.1f "
           "ms, same binding: %s\n",
           large, ours, lit, same ? "yes" : "NO");
    DeleteObject(a);
    DeleteObject(b);
    DeleteObject(big);
    DeleteObject(body);
    BwRegisterGrowth("weights_tree_smooth/100k", BwGrowOurs, 1000, 50);
    if (same) {
      BwRegisterGrowth("weights_tree_smooth/10k", BwGrowOurs, 100, 50);
      BwRegisterGrowth("weights_tree_smooth_literal/10k", BwGrowLiteral, 100, 50);
      AddPair("CalculateWeightsTree + SmoothWeights 10k faces vs literal (reported)",
              "weights_tree_smooth/10k/real_time", "weights_tree_smooth_literal/10k/real_time", 1.0);
    }
  }
}
const BenchSetup bwSetup(BwRegister);

}  // namespace
