// The strict tree reduction of an imported skeleton: 1,000 bones with 200,000
// bound vertices reduced below 255 bones, beside the literal form that
// searches the whole list for every parent and scans the vertices for every
// vertex box. Both get a fresh copy of the skeleton and binding each time and
// must leave the same tree and binding (checked before timing). The first
// call of each side is reported apart (first_call_ms), the timed iterations
// are warm.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "mesh/object/object3d.h"
#include "modelling/bones/reducestrict.h"
#include "modelling/bones/skinnodes.h"
#include "pairs.h"
#include "tests/support/reduce_literal.h"

namespace {

enum { kReduceBenchBones = 1000, kReduceBenchVertices = 200000, kReduceBenchTarget = 255 };

void ReduceBenchCheck(bool ok, const char* what) {
  if (ok) return;
  fprintf(stderr, "bones_reduce benchmark: %s\n", what);
  abort();
}

struct ReduceBenchBone {
  int parent;
  CVector pivot;
};

// A seeded skeleton of long chains with forks (at most four children a bone)
// and vertices near the bones, two slots each.
struct ReduceBenchInput {
  std::vector<ReduceBenchBone> bones;
  std::vector<CVertex> vertices;
  ReduceBenchInput() {
    unsigned s = 12345;
    auto next = [&s](unsigned n) {
      s = s * 1664525u + 1013904223u;
      return (s >> 8) % n;
    };
    std::vector<int> children(kReduceBenchBones, 0);
    bones.push_back({-1, {0, 0, 0}});
    for (int i = 1; i < kReduceBenchBones; ++i) {
      int p = next(10) < 7 ? i - 1 : (int)next((unsigned)i);
      while (children[p] >= 4) p = (p + 1) % i;
      ++children[p];
      const CVector& q = bones[p].pivot;
      bones.push_back({p, {q.x + ((int)next(200) - 100) * 0.004f, q.y + ((int)next(200) - 60) * 0.004f,
                           q.z + ((int)next(200) - 100) * 0.004f}});
    }
    vertices.resize(kReduceBenchVertices);
    for (CVertex& v : vertices) {
      v = CVertex{};
      const int b = (int)next(kReduceBenchBones);
      const CVector& q = bones[b].pivot;
      v.Stok.Init(q.x + next(100) * 0.001f, q.y + next(100) * 0.001f, q.z + next(100) * 0.001f);
      const unsigned short ids[4] = {(unsigned short)b, (unsigned short)next(kReduceBenchBones), 0, 0};
      SetBoneIndices(v, ids);
      v.Diffuse.Init(0.7f, 0.3f, 0, 0);
    }
  }
};

const ReduceBenchInput& ReduceBenchPristine() {
  static const ReduceBenchInput input;
  return input;
}

// A fresh skeleton and object from the pristine input.
struct ReduceBenchStage {
  CObject3D obj;
  CNode* root = nullptr;
  void Make() {
    const ReduceBenchInput& in = ReduceBenchPristine();
    std::vector<CNode*> made;
    for (size_t i = 0; i < in.bones.size(); ++i) {
      CNode* n = new CNode(nullptr, (int)i);
      n->Pivot = in.bones[i].pivot;
      if (in.bones[i].parent >= 0) made[in.bones[i].parent]->Add(n);
      made.push_back(n);
    }
    root = made[0];
    if (!obj.Vertices) obj.Init(kReduceBenchVertices, 0);
    for (int i = 0; i < kReduceBenchVertices; ++i) obj.Vertices[i] = in.vertices[i];
  }
  void Release() {
    if (!root) return;
    std::vector<CNode*> work{root};
    while (!work.empty()) {
      CNode* n = work.back();
      work.pop_back();
      for (int k = 0; k < n->NbChilds; ++k) work.push_back(n->Childs[k]);
      delete n;
    }
    root = nullptr;
  }
  ~ReduceBenchStage() {
    Release();
    obj.Free();
  }
};

// The surviving tree (parent position and pivot of each listed bone) and the binding.
struct ReduceBenchResult {
  int count;
  std::vector<float> tree;
  std::vector<unsigned short> slots;
};

ReduceBenchResult ReduceBenchOutcome(int count, const CObject3D& obj) {
  ReduceBenchResult r{count, {}, {}};
  for (int i = 0; i < REC_NB_NODES; ++i) {
    const CNode* p = PREV_RECNODES(i);
    r.tree.insert(r.tree.end(), {p ? (float)p->Id : -1.0f, REC_NODES[i]->Pivot.x, REC_NODES[i]->Pivot.y,
                                 REC_NODES[i]->Pivot.z});
  }
  for (int v = 0; v < obj.nVertices; ++v)
    for (int k = 0; k < 4; ++k) r.slots.push_back(BoneIndex(obj.Vertices[v], k));
  return r;
}

using ReduceBenchFn = int (*)(CObject3D*, CNode*, int);

int ReduceBenchOurs(CObject3D* o, CNode* root, int target) { return ReduceTreeStrict(o, root, target); }
int ReduceBenchLiteral(CObject3D* o, CNode* root, int target) {
  return reduce_literal::ReduceTreeStrict(o, root, target);
}

const ReduceBenchResult& ReduceBenchExpected() {
  static const ReduceBenchResult want = [] {
    ReduceBenchStage st;
    st.Make();
    const int n = ReduceBenchLiteral(&st.obj, st.root, kReduceBenchTarget);
    return ReduceBenchOutcome(n, st.obj);
  }();
  return want;
}

void ReduceBenchRun(benchmark::State& state, ReduceBenchFn fn) {
  ReduceBenchStage st;
  st.Make();
  const auto t0 = std::chrono::steady_clock::now();
  const int n = fn(&st.obj, st.root, kReduceBenchTarget);
  const double first = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  const ReduceBenchResult got = ReduceBenchOutcome(n, st.obj);  // before the lists are reused
  const ReduceBenchResult& want = ReduceBenchExpected();
  ReduceBenchCheck(n > 0 && n < kReduceBenchTarget, "the skeleton was not reduced below the target");
  ReduceBenchCheck(got.count == want.count && got.tree == want.tree, "the reduced trees differ");
  ReduceBenchCheck(got.slots == want.slots, "the bindings differ");
  for (auto _ : state) {
    state.PauseTiming();
    st.Release();
    st.Make();
    state.ResumeTiming();
    benchmark::DoNotOptimize(fn(&st.obj, st.root, kReduceBenchTarget));
  }
  state.counters["first_call_ms"] = first;
  state.counters["bones_left"] = n;
}

void ReduceBenchRegister() {
  benchmark::RegisterBenchmark("ReduceTreeStrict/1000_bones_200k_vertices_to_255",
                               [](benchmark::State& s) { ReduceBenchRun(s, ReduceBenchOurs); })
      ->Unit(benchmark::kMillisecond)
      ->Iterations(3);
  benchmark::RegisterBenchmark("ReduceTreeStrict_literal/1000_bones_200k_vertices_to_255",
                               [](benchmark::State& s) { ReduceBenchRun(s, ReduceBenchLiteral); })
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1);
  AddPair("ReduceTreeStrict of 1,000 bones and 200,000 vertices to 255 vs the whole-list parent search",
          "ReduceTreeStrict/1000_bones_200k_vertices_to_255/iterations:3",
          "ReduceTreeStrict_literal/1000_bones_200k_vertices_to_255/iterations:1", 1.0);
}

const BenchSetup reduce_bench_setup(ReduceBenchRegister);

}  // namespace
