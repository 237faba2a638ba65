// The dense solver of the joint systems beside Eigen 3.4's PartialPivLU<float>: a solve
// (ResolveAXB against factor and solve) and an inverse (Inverse() against factor and
// inverse) of the same seeded, diagonally dominant float systems at n = 16, 64 and 150,
// one thread each. Both sides start from the matrix every time and allocate their results;
// the two answers are checked to agree before anything is timed.
#include <benchmark/benchmark.h>

#include <Eigen/Dense>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "foundation/matrix_mxn.h"
#include "pairs.h"

namespace {

struct DenseSystem {
  int n;
  CMatrix_MxN A, b;
  Eigen::MatrixXf eA;
  Eigen::VectorXf eb;
};

// Entries in [-1, 1) and a diagonal of n + 1 from a 64-bit LCG: well conditioned, and
// elimination without row exchange is as stable as with it.
const DenseSystem& System(int n) {
  static std::vector<std::unique_ptr<DenseSystem>> made;
  for (const auto& s : made)
    if (s->n == n) return *s;
  auto s = std::make_unique<DenseSystem>();
  s->n = n;
  s->A.Init(n, n);
  s->b.Init(n, 1);
  s->eA.resize(n, n);
  s->eb.resize(n);
  uint64_t r = 0x9E3779B97F4A7C15ULL ^ (uint64_t)n;
  const auto next = [&r] {
    r = r * 6364136223846793005ULL + 1442695040888963407ULL;
    return (float)((r >> 40) & 0xFFFFFF) / 8388608.0f - 1.0f;
  };
  for (int i = 0; i < n; i++) {
    for (int j = 0; j < n; j++) s->A.m[i * n + j] = next();
    s->A.m[i * n + i] += (float)(n + 1);
    s->b.m[i] = next();
  }
  for (int i = 0; i < n; i++) {
    s->eb[i] = s->b.m[i];
    for (int j = 0; j < n; j++) s->eA(i, j) = s->A.m[i * n + j];
  }
  made.push_back(std::move(s));
  return *made.back();
}

// Largest difference over the largest magnitude of the peer's answer.
double RelativeGap(const float* ours, const float* peer, int count) {
  double gap = 0, scale = 0;
  for (int i = 0; i < count; i++) {
    gap = std::max(gap, std::fabs((double)ours[i] - (double)peer[i]));
    scale = std::max(scale, std::fabs((double)peer[i]));
  }
  return scale > 0 ? gap / scale : gap;
}

std::string CheckSolve(const DenseSystem& s) {
  std::unique_ptr<CMatrix_MxN> x(s.A.ResolveAXB(&s.b));
  if (!x) return "ResolveAXB refused the system";
  const Eigen::VectorXf ex = Eigen::PartialPivLU<Eigen::MatrixXf>(s.eA).solve(s.eb);
  return RelativeGap(x->m, ex.data(), s.n) < 1e-4 ? "" : "the solutions differ";
}

std::string CheckInverse(const DenseSystem& s) {
  std::unique_ptr<CMatrix_MxN> inv(s.A.Inverse());
  if (!inv) return "Inverse refused the matrix";
  // Eigen is column-major: compare its transpose's storage with our row-major array.
  const Eigen::MatrixXf einv = Eigen::PartialPivLU<Eigen::MatrixXf>(s.eA).inverse().transpose();
  return RelativeGap(inv->m, einv.data(), s.n * s.n) < 1e-4 ? "" : "the inverses differ";
}

void OursSolve(benchmark::State& state, int n) {
  const DenseSystem& s = System(n);
  const std::string fault = CheckSolve(s);
  if (!fault.empty()) return state.SkipWithError(fault.c_str());
  for (auto _ : state) {
    std::unique_ptr<CMatrix_MxN> x(s.A.ResolveAXB(&s.b));
    benchmark::DoNotOptimize(x->m[0]);
  }
}

void EigenSolve(benchmark::State& state, int n) {
  const DenseSystem& s = System(n);
  const std::string fault = CheckSolve(s);
  if (!fault.empty()) return state.SkipWithError(fault.c_str());
  for (auto _ : state) {
    Eigen::PartialPivLU<Eigen::MatrixXf> lu(s.eA);
    Eigen::VectorXf x = lu.solve(s.eb);
    benchmark::DoNotOptimize(x.data()[0]);
  }
}

void OursInverse(benchmark::State& state, int n) {
  const DenseSystem& s = System(n);
  const std::string fault = CheckInverse(s);
  if (!fault.empty()) return state.SkipWithError(fault.c_str());
  for (auto _ : state) {
    std::unique_ptr<CMatrix_MxN> inv(s.A.Inverse());
    benchmark::DoNotOptimize(inv->m[0]);
  }
}

void EigenInverse(benchmark::State& state, int n) {
  const DenseSystem& s = System(n);
  const std::string fault = CheckInverse(s);
  if (!fault.empty()) return state.SkipWithError(fault.c_str());
  for (auto _ : state) {
    Eigen::PartialPivLU<Eigen::MatrixXf> lu(s.eA);
    Eigen::MatrixXf inv = lu.inverse();
    benchmark::DoNotOptimize(inv.data()[0]);
  }
}

void Register() {
  Eigen::setNbThreads(1);
  for (int n : {16, 64, 150}) {
    const std::string tag = "/n:" + std::to_string(n);
    const auto reg = [n](const std::string& name, void (*fn)(benchmark::State&, int)) {
      benchmark::RegisterBenchmark(name.c_str(), [fn, n](benchmark::State& st) { fn(st, n); })
          ->Unit(benchmark::kMicrosecond);
      return name;
    };
    AddPair("ResolveAXB vs Eigen PartialPivLU<float> factor and solve, n = " + std::to_string(n),
            reg("dense_ours_solve" + tag, OursSolve), reg("dense_eigen_solve" + tag, EigenSolve), 2.0);
    AddPair("Inverse() vs Eigen PartialPivLU<float> factor and inverse, n = " + std::to_string(n),
            reg("dense_ours_inverse" + tag, OursInverse), reg("dense_eigen_inverse" + tag, EigenInverse), 2.0);
  }
}
const BenchSetup setup(Register);

}  // namespace
