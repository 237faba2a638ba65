// Inverse kinematics of a planar two-joint arm: DoInverseCinematicNoScale
// from the straight pose towards each of 100,000 reachable targets, beside the
// closed-form two-bone solution (law of cosines). Both write the shoulder's and
// the elbow's quaternions for each target; before timing, both residuals over
// every target are printed (the closed form reaches each target, the solver
// stops after its 10 sweeps), and the first pass of each over all targets is
// timed once.
#include <benchmark/benchmark.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "elapsed.h"
#include "foundation/quaternion.h"
#include "modelling/bones/bonetree.h"
#include "modelling/bones/inversecinematic.h"
#include "pairs.h"

namespace bones_ik_bench {

const int kTargets = 100000;
const float kL1 = 3.0f, kL2 = 2.0f;
const int kHand = 4;

// Root at the origin with the shoulder (1) and a second child (3), so that the
// shoulder turns too; the elbow (2) at kL1 along x and the hand (4) kL2 further.
struct Arm {
  CTree tree;
  CNode* bone[5];
  Arm() {
    const int parents[] = {-1, 0, 1, 0, 2};
    for (int i = 0; i < 5; ++i) {
      bone[i] = new CNode(parents[i] >= 0 ? bone[parents[i]] : nullptr, i);
      if (parents[i] >= 0) bone[parents[i]]->Add(bone[i]);
    }
    tree.Root = bone[0];
    bone[2]->Pivot.Init(kL1, 0, 0);
    bone[3]->Pivot.Init(0, -1, 0);
    bone[4]->Pivot.Init(kL1 + kL2, 0, 0);
  }
  ~Arm() { tree.Free(); }
  void Straighten() {
    bone[1]->Quaternion.Id();
    bone[2]->Quaternion.Id();
  }
};

CVector Forward(float t1, float t2) {
  return CVector{kL1 * cosf(t1) + kL2 * cosf(t1 + t2), kL1 * sinf(t1) + kL2 * sinf(t1 + t2), 0};
}

// Targets from seeded joint angles, away from the straight and folded arm.
std::vector<CVector> Targets() {
  std::vector<CVector> t(kTargets);
  unsigned state = 74106;
  auto next = [&state]() {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) * (1.0f / 16777216.0f);
  };
  for (CVector& p : t) {
    const float a1 = (next() * 2 - 1) * 3.1f;
    const float a2 = (0.2f + next() * 2.6f) * (next() < 0.5f ? -1.0f : 1.0f);
    p = Forward(a1, a2);
  }
  return t;
}

const CVector kStart{kL1 + kL2, 0, 0};

// Ours: the solver from the straight pose.
void Solver(Arm* arm, const CVector& target) {
  arm->Straighten();
  const CVector d = kStart - target;
  DoInverseCinematicNoScale(&arm->tree, kHand, d.x, d.y, d.z);
}

// Peer: the law of cosines, written as the same two quaternions about z.
void ClosedForm(Arm* arm, const CVector& target) {
  const float d2 = target.x * target.x + target.y * target.y;
  float c = (d2 - kL1 * kL1 - kL2 * kL2) / (2 * kL1 * kL2);
  c = c < -1 ? -1 : (c > 1 ? 1 : c);
  const float t2 = acosf(c);
  const float t1 = atan2f(target.y, target.x) - atan2f(kL2 * sinf(t2), kL1 + kL2 * cosf(t2));
  arm->bone[1]->Quaternion.Init(cosf(0.5f * t1), 0, 0, sinf(0.5f * t1));
  arm->bone[2]->Quaternion.Init(cosf(0.5f * t2), 0, 0, sinf(0.5f * t2));
}

// The hand's distance to the target under the arm's present quaternions.
float Residual(Arm* arm, const CVector& target) {
  BuildBoneChain(arm->bone[kHand], arm->tree.Root);
  CalcMatricesAndLengthsIC();
  return (positions[0] - target).Norme();
}

void Report(const char* what, std::vector<float> r) {
  std::sort(r.begin(), r.end());
  printf("  %s residual: min %.3g median %.3g p90 %.3g max %.3g\n", what, r.front(), r[r.size() / 2],
         r[r.size() * 9 / 10], r.back());
}

void Register() {
  static std::vector<CVector> targets = Targets();
  static Arm* ours = new Arm;
  static Arm* peer = new Arm;
  std::vector<float> oursResidual(kTargets), peerResidual(kTargets);
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kTargets; ++i) Solver(ours, targets[i]);
  const double oursFirst = MillisSince(start);
  start = std::chrono::steady_clock::now();
  for (int i = 0; i < kTargets; ++i) ClosedForm(peer, targets[i]);
  const double peerFirst = MillisSince(start);
  for (int i = 0; i < kTargets; ++i) {
    Solver(ours, targets[i]);
    oursResidual[i] = Residual(ours, targets[i]);
    ClosedForm(peer, targets[i]);
    peerResidual[i] = Residual(peer, targets[i]);
    if (!isfinite(oursResidual[i]) || peerResidual[i] > 1e-4f) {
      fprintf(stderr, "bones ik: target %d residuals %g (solver), %g (closed form)\n", i, oursResidual[i],
              peerResidual[i]);
      abort();
    }
  }
  printf("planar two-joint arm (lengths %.0f and %.0f), %d reachable targets, first pass: "
         "DoInverseCinematicNoScale %.1f ms, closed form %.1f ms\n",
         kL1, kL2, kTargets, oursFirst, peerFirst);
  Report("DoInverseCinematicNoScale after 10 sweeps", oursResidual);
  Report("closed form (law of cosines)", peerResidual);

  benchmark::RegisterBenchmark("doinversecinematicnoscale_two_joint_arm", [](benchmark::State& s) {
    size_t i = 0;
    for (auto _ : s) {
      Solver(ours, targets[i]);
      benchmark::DoNotOptimize(ours->bone[2]->Quaternion);
      if (++i == targets.size()) i = 0;
    }
  });
  benchmark::RegisterBenchmark("closed_form_two_bone_arm", [](benchmark::State& s) {
    size_t i = 0;
    for (auto _ : s) {
      ClosedForm(peer, targets[i]);
      benchmark::DoNotOptimize(peer->bone[2]->Quaternion);
      if (++i == targets.size()) i = 0;
    }
  });
  AddPair("DoInverseCinematicNoScale on a planar two-joint arm vs the closed-form two-bone solution, per solve",
          "doinversecinematicnoscale_two_joint_arm", "closed_form_two_bone_arm", 25);
}

BenchSetup setup(Register);

}  // namespace bones_ik_bench
