// One rigid-body step of a 64-bone tree (636 unknowns) as calcPhysicFullBonesTree
// runs it, beside the same step whose dense system is solved by Eigen 3's
// PartialPivLU: both sides assemble the system and write the keys with the same
// code, and start every call from the same keys. Warm and first calls; the
// solutions are checked equal (1e-3) before timing, and the share of the solve
// in each side's step is printed.
#include <benchmark/benchmark.h>
#include <math.h>
#include <stdio.h>

#include <Eigen/Dense>
#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "elapsed.h"
#include "first_call.h"
#include "modelling/bones/bonetree.h"
#include "modelling/bones/physictree.h"
#include "pairs.h"

namespace {

constexpr int kBones = 64;
constexpr int kKey = 0, kVit = 1;
constexpr float kDt = 0.05f, kMomentum = 1.0f, kVelocity = 1.0f;
constexpr int kBase = 1;
const CVector kMove = {0.2f, 0, 0.1f};
const CVector kGravity = {0, 0.1f, 0};

// A chain of bones hanging down y, each a little off the one above.
CTree* Chain() {
  CTree* t = new CTree;
  CNode* prev = nullptr;
  for (int i = 0; i < kBones; ++i) {
    CNode* n = new CNode(prev, i);
    if (prev) prev->Add(n);
    n->Pivot.Init(0.05f * sinf(0.3f * i), float(i), 0.05f * cosf(0.2f * i));
    n->Scale.Init(1, 1, 1);
    if (!prev) t->Root = n;
    prev = n;
  }
  t->NbEntriesCache = -1;
  return t;
}

// The keys every call starts from: a slight turn about z and small velocities.
void Reset(CTree* t) {
  for (int i = 0; i < kBones; ++i) {
    CNode* n = nullptr;
    t->GetNodeById(t->Root, &n, i);
    const float a = 0.01f * float(i);
    for (int k : {kKey, kVit}) {
      n->KeyQuaternion[k].s = cosf(a), n->KeyQuaternion[k].x = 0, n->KeyQuaternion[k].y = 0;
      n->KeyQuaternion[k].z = sinf(a);
      n->KeyEuler[k].Init(0.01f * float(i % 5), 0, 0.02f);
      n->KeyTranslate[k].Init(0, 0.001f * float(i), 0);
      n->KeyScale[k].Init(1, 1, 1);
    }
  }
}

bool Ours(CTree* t) {
  return CalculatePhysicBonesTree(t, kKey, kVit, kMove, kDt, kBase, kMomentum, kVelocity, kGravity) ==
         PHYSIC_TREE_DONE;
}

bool Peer(CTree* t) {
  PhysicTreeSystem system;
  if (AssemblePhysicTree(t, kKey, kVit, kMove, kBase, kMomentum, kVelocity, kGravity, &system) != PHYSIC_TREE_DONE ||
      !system.A.m)
    return false;
  const int u = system.A.rows;
  using RowMajor = Eigen::Matrix<float, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
  const Eigen::PartialPivLU<Eigen::MatrixXf> lu(Eigen::Map<const RowMajor>(system.A.m, u, u));
  const Eigen::VectorXf x = lu.solve(Eigen::Map<const Eigen::VectorXf>(system.b.m, u));
  ApplyPhysicTree(t, system, x.data(), kKey, kVit, kDt, kBase);
  return true;
}

// The state keys every bone ends with (angular and linear velocity, rotation).
std::vector<float> State(CTree* t) {
  std::vector<float> out;
  for (int i = 0; i < kBones; ++i) {
    CNode* n = nullptr;
    t->GetNodeById(t->Root, &n, i);
    const CVector& w = n->KeyEuler[kVit];
    const CVector& v = n->KeyTranslate[kVit];
    const CQuaternion& q = n->KeyQuaternion[kKey];
    for (float f : {w.x, w.y, w.z, v.x, v.y, v.z, q.s, q.x, q.y, q.z}) out.push_back(f);
  }
  return out;
}

// Milliseconds a call of work takes, the best of a few.
template <typename Work>
double BestMs(const Work& work) {
  double best = 1e30;
  for (int r = 0; r < 5; ++r) {
    const auto start = std::chrono::steady_clock::now();
    work();
    best = std::min(best, MillisSince(start));
  }
  return best;
}

void Register() {
  static CTree* ours = Chain();
  static CTree* peer = Chain();
  Reset(ours);
  Reset(peer);
  if (!Ours(ours) || !Peer(peer)) {
    printf("bone-tree step: a side failed\n");
    return;
  }
  const std::vector<float> a = State(ours), b = State(peer);
  double worst = 0;
  for (size_t k = 0; k < a.size(); ++k) worst = std::max(worst, double(fabsf(a[k] - b[k])));
  if (!(worst <= 1e-3)) {
    printf("bone-tree step: the two sides differ by %g; not timed\n", worst);
    return;
  }
  // The solve's share: each side's step beside the assembly and key writing alone.
  PhysicTreeSystem system;
  const double assemble = BestMs([&] {
    Reset(ours);
    AssemblePhysicTree(ours, kKey, kVit, kMove, kBase, kMomentum, kVelocity, kGravity, &system);
  });
  const double apply = BestMs([&] {
    std::vector<float> zero(size_t(system.A.rows), 0.0f);
    ApplyPhysicTree(ours, system, zero.data(), kKey, kVit, kDt, kBase);
  });
  const double whole = BestMs([&] {
    Reset(ours);
    Ours(ours);
  });
  const double whole_peer = BestMs([&] {
    Reset(peer);
    Peer(peer);
  });
  printf("bone-tree step, %d bones, %d unknowns: the two sides agree within %.2g; step %.2f ms (solve %.0f%%), "
         "with Eigen %.2f ms (solve %.0f%%); assembly %.3f ms, key writing %.4f ms\n",
         kBones, system.A.rows, worst, whole, 100 * (whole - assemble - apply) / whole, whole_peer,
         100 * (whole_peer - assemble - apply) / whole_peer, assemble, apply);

  benchmark::RegisterBenchmark("bonetree_physics_step/64", [](benchmark::State& s) {
    for (auto _ : s) {
      Reset(ours);
      if (!Ours(ours)) s.SkipWithError("the step failed");
    }
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("eigen_partialpivlu_step/64", [](benchmark::State& s) {
    for (auto _ : s) {
      Reset(peer);
      if (!Peer(peer)) s.SkipWithError("the step failed");
    }
  })->Unit(benchmark::kMillisecond);
  AddPair("calcPhysicFullBonesTree step, 64 bones (636 unknowns), warm: our elimination vs Eigen PartialPivLU",
          "bonetree_physics_step/64", "eigen_partialpivlu_step/64", 2.0);

  benchmark::RegisterBenchmark("bonetree_physics_step_first/64", [](benchmark::State& s) {
    TimeFirstCalls(s, [] { Reset(ours); }, [] { return Ours(ours); }, "the step failed");
  })->UseManualTime()->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("eigen_partialpivlu_step_first/64", [](benchmark::State& s) {
    TimeFirstCalls(s, [] { Reset(peer); }, [] { return Peer(peer); }, "the step failed");
  })->UseManualTime()->Unit(benchmark::kMillisecond);
  AddPair("calcPhysicFullBonesTree step, 64 bones (636 unknowns), first call: ours vs Eigen PartialPivLU",
          "bonetree_physics_step_first/64/manual_time", "eigen_partialpivlu_step_first/64/manual_time", 2.0);
}

const BenchSetup setup(Register);

}  // namespace
