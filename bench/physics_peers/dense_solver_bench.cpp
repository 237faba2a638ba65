// The dense solver of the joint systems beside Eigen 3.4's PartialPivLU<float>: a solve
// (ResolveAXB against factor and solve) and an inverse (Inverse() against factor and
// inverse) of the same seeded, diagonally dominant float systems at n = 16, 64 and 150,
// one thread each. Both sides start from the matrix every time and allocate their results;
// the two answers are checked to agree before anything is timed. Shown beside them: the
// solver on a chain-shaped joint system (16 bodies, 16 ball joints, n = 144) against the
// literal elimination over every column, whose answer it must give exactly.
#include <benchmark/benchmark.h>

#include <Eigen/Dense>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "foundation/matrix_mxn.h"
#include "matrix_reference.h"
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

// The system of a chain: body blocks (6 × 6, diagonal mass and inertia) on rows 0..95, the
// three rows of joint k tying bodies k − 1 and k (body −1: the fixed point) on rows 96..143,
// their transposes negated in the upper right, zeros in the lower right.
const CMatrix_MxN& ChainSystem(CMatrix_MxN* b) {
  static CMatrix_MxN A, rhs;
  const int bodies = 16, n = 6 * bodies + 3 * bodies;
  if (!A.m) {
    A.Init(n, n);
    rhs.Init(n, 1);
    uint64_t r = 0xC0FFEE;
    const auto next = [&r] {
      r = r * 6364136223846793005ULL + 1442695040888963407ULL;
      return (float)((r >> 40) & 0xFFFFFF) / 8388608.0f - 1.0f;
    };
    for (int i = 0; i < 6 * bodies; i++) A.m[i * n + i] = 2.0f + next();
    for (int k = 0; k < bodies; k++)
      for (int q = 0; q < 3; q++) {
        const int row = 6 * bodies + 3 * k + q;
        for (int body = k - 1; body <= k; body++) {
          if (body < 0) continue;
          for (int c = 0; c < 6; c++) {
            const float v = c == q ? (body == k ? 1.0f : -1.0f) : (c >= 3 ? 0.5f * next() : 0.0f);
            A.m[row * n + 6 * body + c] = v;
            A.m[(6 * body + c) * n + row] = -v;
          }
        }
      }
    for (int i = 0; i < n; i++) rhs.m[i] = next();
  }
  b->Init(n, 1);
  b->Duplicate(&rhs);
  return A;
}

void OursChain(benchmark::State& state) {
  CMatrix_MxN b;
  const CMatrix_MxN& A = ChainSystem(&b);
  std::unique_ptr<CMatrix_MxN> x(A.ResolveAXB(&b));
  const std::vector<float> want = LiteralResolveAXB(A.m, b.m, A.rows);
  for (int i = 0; i < A.rows; i++)
    if (!(x->m[i] == want[i])) return state.SkipWithError("the row-sparse solution differs from the literal one");
  for (auto _ : state) {
    std::unique_ptr<CMatrix_MxN> y(A.ResolveAXB(&b));
    benchmark::DoNotOptimize(y->m[0]);
  }
}

void LiteralChain(benchmark::State& state) {
  CMatrix_MxN b;
  const CMatrix_MxN& A = ChainSystem(&b);
  for (auto _ : state) {
    std::vector<float> y = LiteralResolveAXB(A.m, b.m, A.rows);
    benchmark::DoNotOptimize(y[0]);
  }
}

void Register() {
  benchmark::RegisterBenchmark("dense_ours_chain/n:144", OursChain)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("dense_literal_chain/n:144", LiteralChain)->Unit(benchmark::kMicrosecond);
  AddPair("ResolveAXB on a 16-body chain system (n = 144), row-sparse vs literal", "dense_ours_chain/n:144",
          "dense_literal_chain/n:144", 1.0);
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
