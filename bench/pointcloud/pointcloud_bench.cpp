// The point-cloud kernels beside their peers, each pair on the same input with
// the same output checked before timing: the k-d tree's build and 1-NN queries
// over 1,000,000 seeded points and the 10-NN of 200,000 beside nanoflann
// (leaf size 13, the same float rows); Matrix::solve of 6 x 6 normal equations
// and Matrix::svd of 3 x 3 beside Eigen's FullPivLU and JacobiSVD; and the
// threaded translation averaging of 8 scans with eight job slots beside one.
#include <benchmark/benchmark.h>

#include <Eigen/Dense>
#include <nanoflann.hpp>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "mesh/object/object3d.h"
#include "modelling/pointcloud/kdtree.h"
#include "modelling/pointcloud/matrix.h"
#include "modelling/scene/pointaverage.h"
#include "pairs.h"
#include "scan_patch.h"
#include "scene/qel.h"
#include "scene/selection.h"

namespace {

struct Rows {
  std::vector<float> v;  // three floats a point
  size_t kdtree_get_point_count() const { return v.size() / 3; }
  float kdtree_get_pt(size_t i, size_t d) const { return v[3 * i + d]; }
  template <class Box>
  bool kdtree_get_bbox(Box&) const {
    return false;
  }
};

typedef nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<float, Rows>, Rows, 3, unsigned> Flann;

// Points of a bumpy surface with noise, from a 64-bit LCG: a scan's spread.
const Rows& Cloud(size_t n, uint64_t seed) {
  static std::vector<std::pair<uint64_t, std::unique_ptr<Rows>>> made;
  for (const auto& m : made)
    if (m.first == (seed ^ n)) return *m.second;
  auto r = std::make_unique<Rows>();
  r->v.resize(3 * n);
  uint64_t x = seed;
  auto next = [&x] {
    x = x * 6364136223846793005ULL + 1442695040888963407ULL;
    return (float)((x >> 40) & 0xFFFFFF) / 16777216.0f;
  };
  for (size_t i = 0; i < n; ++i) {
    const float a = next() * 20, b = next() * 20;
    r->v[3 * i] = a;
    r->v[3 * i + 1] = 0.5f * sinf(a) * cosf(0.7f * b) + 0.01f * next();
    r->v[3 * i + 2] = b;
  }
  made.emplace_back(seed ^ n, std::move(r));
  return *made.back().second;
}

kdtree::KDTreeArray ArrayOf(const Rows& r) {
  kdtree::KDTreeArray a;
  a.values = const_cast<float*>(r.v.data());
  a.count = (int)r.kdtree_get_point_count();
  a.dims = 3;
  return a;
}

// The k nearest squared distances of each query, sorted, both ways; "" when equal.
std::string CheckNeighbours(const Rows& points, const Rows& queries, int k, size_t count) {
  const kdtree::KDTreeArray a = ArrayOf(points);
  kdtree::KDTree ours(a, true, -1);
  Flann peer(3, points, nanoflann::KDTreeSingleIndexAdaptorParams(13));
  std::vector<kdtree::KDTreeResult> items(k);
  kdtree::KDTreeResultVector r;
  r.items = items.data();
  r.capacity = k;
  std::vector<unsigned> idx(k);
  std::vector<float> d(k);
  for (size_t q = 0; q < count; ++q) {
    const float* p = &queries.v[3 * q];
    const kdtree::floatvector fv = {p[0], p[1], p[2]};
    ours.n_nearest(fv, k, r);
    const size_t found = peer.knnSearch(p, k, idx.data(), d.data());
    if ((int)found != r.count) return "the counts differ";
    std::vector<float> mine;
    for (int i = 0; i < r.count; ++i) mine.push_back(r.items[i].sqdist);
    std::sort(mine.begin(), mine.end());
    std::sort(d.begin(), d.begin() + found);
    for (size_t i = 0; i < found; ++i)
      if (fabsf(mine[i] - d[i]) > 1e-6f * (1 + d[i])) return "the distances differ";
  }
  return "";
}

void OursBuild(benchmark::State& state) {
  const Rows& p = Cloud(1000000, 11);
  const kdtree::KDTreeArray a = ArrayOf(p);
  for (auto _ : state) {
    kdtree::KDTree t(a, true, -1);
    benchmark::DoNotOptimize(t.root);
  }
}

void FlannBuild(benchmark::State& state) {
  const Rows& p = Cloud(1000000, 11);
  for (auto _ : state) {
    Flann t(3, p, nanoflann::KDTreeSingleIndexAdaptorParams(13));
    benchmark::DoNotOptimize(&t);
  }
}

void OursQueries(benchmark::State& state, int k, size_t n) {
  const Rows& p = Cloud(n, 11);
  const Rows& q = Cloud(n, 12);
  const std::string fault = CheckNeighbours(p, q, k, 2000);
  if (!fault.empty()) return state.SkipWithError(fault.c_str());
  const kdtree::KDTreeArray a = ArrayOf(p);
  kdtree::KDTree t(a, true, -1);
  std::vector<kdtree::KDTreeResult> items(k);
  kdtree::KDTreeResultVector r;
  r.items = items.data();
  r.capacity = k;
  for (auto _ : state) {
    float sum = 0;
    for (size_t i = 0; i < n; ++i) {
      const kdtree::floatvector fv = {q.v[3 * i], q.v[3 * i + 1], q.v[3 * i + 2]};
      t.n_nearest(fv, k, r);
      sum += r.items[0].sqdist;
    }
    benchmark::DoNotOptimize(sum);
  }
}

void FlannQueries(benchmark::State& state, int k, size_t n) {
  const Rows& p = Cloud(n, 11);
  const Rows& q = Cloud(n, 12);
  const std::string fault = CheckNeighbours(p, q, k, 2000);
  if (!fault.empty()) return state.SkipWithError(fault.c_str());
  Flann t(3, p, nanoflann::KDTreeSingleIndexAdaptorParams(13));
  std::vector<unsigned> idx(k);
  std::vector<float> d(k);
  for (auto _ : state) {
    float sum = 0;
    for (size_t i = 0; i < n; ++i) {
      t.knnSearch(&q.v[3 * i], k, idx.data(), d.data());
      sum += d[0];
    }
    benchmark::DoNotOptimize(sum);
  }
}

// ---- Matrix kernels beside Eigen ----

// The 6 x 6 normal equations AᵀA x = Aᵀb of 200 seeded point-to-plane rows.
struct NormalSystem {
  float N[36], c[6];
};
const NormalSystem& Normal6() {
  static NormalSystem s;
  static bool made = false;
  if (made) return s;
  uint64_t x = 77;
  auto next = [&x] {
    x = x * 6364136223846793005ULL + 1442695040888963407ULL;
    return (float)((x >> 40) & 0xFFFFFF) / 8388608.0f - 1.0f;
  };
  for (float& v : s.N) v = 0;
  for (float& v : s.c) v = 0;
  for (int r = 0; r < 200; ++r) {
    float a[6], b = next();
    for (float& v : a) v = next();
    for (int i = 0; i < 6; ++i) {
      for (int j = 0; j < 6; ++j) s.N[6 * i + j] += a[i] * a[j];
      s.c[i] += a[i] * b;
    }
  }
  made = true;
  return s;
}

std::string CheckSolve6() {
  const NormalSystem& s = Normal6();
  Matrix N(6, 6, s.N), c(6, 1, s.c);
  if (!c.solve(N, 1e-20f)) return "singular";
  Eigen::Matrix<float, 6, 6, Eigen::RowMajor> A(s.N);
  const Eigen::Matrix<float, 6, 1> x = A.fullPivLu().solve(Eigen::Matrix<float, 6, 1>(s.c));
  for (int i = 0; i < 6; ++i)
    if (fabsf(x[i] - c.at(i, 0)) > 1e-4f * (1 + fabsf(x[i]))) return "the solutions differ";
  return "";
}

void OursSolve6(benchmark::State& state) {
  const std::string fault = CheckSolve6();
  if (!fault.empty()) return state.SkipWithError(fault.c_str());
  const NormalSystem& s = Normal6();
  for (auto _ : state) {
    Matrix N(6, 6, s.N), c(6, 1, s.c);
    c.solve(N, 1e-20f);
    benchmark::DoNotOptimize(c.at(0, 0));
  }
}

void EigenSolve6(benchmark::State& state) {
  const std::string fault = CheckSolve6();
  if (!fault.empty()) return state.SkipWithError(fault.c_str());
  const NormalSystem& s = Normal6();
  for (auto _ : state) {
    Eigen::Matrix<float, 6, 6, Eigen::RowMajor> A(s.N);
    const Eigen::Matrix<float, 6, 1> x = A.fullPivLu().solve(Eigen::Matrix<float, 6, 1>(s.c));
    benchmark::DoNotOptimize(x[0]);
  }
}

const float kCovariance[9] = {2.0f, 0.3f, -0.4f, 0.3f, 1.5f, 0.2f, -0.4f, 0.2f, 0.7f};

std::string CheckSvd3() {
  Matrix U, W, V;
  Matrix(3, 3, kCovariance).svd(U, W, V);
  Eigen::Matrix<float, 3, 3, Eigen::RowMajor> A(kCovariance);
  const Eigen::JacobiSVD<Eigen::Matrix3f> svd(A, Eigen::ComputeFullU | Eigen::ComputeFullV);
  for (int i = 0; i < 3; ++i)
    if (fabsf(svd.singularValues()[i] - W.at(i, 0)) > 1e-5f) return "the singular values differ";
  return "";
}

void OursSvd3(benchmark::State& state) {
  const std::string fault = CheckSvd3();
  if (!fault.empty()) return state.SkipWithError(fault.c_str());
  for (auto _ : state) {
    Matrix U, W, V;
    Matrix(3, 3, kCovariance).svd(U, W, V);
    benchmark::DoNotOptimize(W.at(0, 0));
  }
}

void EigenSvd3(benchmark::State& state) {
  const std::string fault = CheckSvd3();
  if (!fault.empty()) return state.SkipWithError(fault.c_str());
  for (auto _ : state) {
    Eigen::Matrix<float, 3, 3, Eigen::RowMajor> A(kCovariance);
    const Eigen::JacobiSVD<Eigen::Matrix3f> svd(A, Eigen::ComputeFullU | Eigen::ComputeFullV);
    benchmark::DoNotOptimize(svd.singularValues()[0]);
  }
}

// ---- The averaging: eight job slots beside one ----

// 8 scans of about 50,000 faces (158 x 158 quads), each shifted a little, selected.
void EightScans() {
  for (int i = 0; i < Scene.nbWorld; ++i) DeleteObject(Scene.World[i]), Scene.World[i] = nullptr;
  Scene.nbWorld = 0;
  for (int k = 0; k < 8; ++k) {
    CMatrix M;
    M.Id();
    M.Translation(0.05f * (k % 3), 0, 0.04f * (k % 2) + 10.0f * k);
    CObject3D* o = new CObject3D;
    ScanPatch(*o, 158, 0.08f, &M);
    WorldObjectSelected[Scene.nbWorld] = 1;
    Scene.World[Scene.nbWorld++] = o;
  }
}

std::vector<CVector> Placed() {
  std::vector<CVector> p;
  for (int i = 0; i < Scene.nbWorld; ++i) {
    Scene.World[i]->Calculate();
    p.push_back(Scene.World[i]->Vertices[0].Calc);
  }
  return p;
}

void Average(benchmark::State& state, int slots) {
  static std::vector<CVector> reference[2];
  if (reference[0].empty())
    for (int run = 0; run < 2; ++run) {
      EightScans();
      FitSlotsInUse = run ? 1 : FIT_SLOT_COUNT;
      ApplyFitPointCloudTranslateAverage();
      reference[run] = Placed();
    }
  for (size_t i = 0; i < reference[0].size(); ++i)
    if ((reference[0][i] - reference[1][i]).Norme() > 0)
      return state.SkipWithError("eight slots and one place the scans differently");
  for (auto _ : state) {
    state.PauseTiming();
    EightScans();
    FitSlotsInUse = slots;
    state.ResumeTiming();
    ApplyFitPointCloudTranslateAverage();
  }
  FitSlotsInUse = FIT_SLOT_COUNT;
}

void Setup() {
  benchmark::RegisterBenchmark("pointcloud/kdtree_build/ours", OursBuild)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("pointcloud/kdtree_build/nanoflann", FlannBuild)->Unit(benchmark::kMillisecond);
  AddPair("k-d tree build, 1,000,000 points", "pointcloud/kdtree_build/ours", "pointcloud/kdtree_build/nanoflann",
          1.5);
  benchmark::RegisterBenchmark("pointcloud/kdtree_1nn/ours", OursQueries, 1, (size_t)1000000)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("pointcloud/kdtree_1nn/nanoflann", FlannQueries, 1, (size_t)1000000)
      ->Unit(benchmark::kMillisecond);
  AddPair("1,000,000 1-NN queries", "pointcloud/kdtree_1nn/ours", "pointcloud/kdtree_1nn/nanoflann", 1.3);
  benchmark::RegisterBenchmark("pointcloud/kdtree_10nn/ours", OursQueries, 10, (size_t)200000)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("pointcloud/kdtree_10nn/nanoflann", FlannQueries, 10, (size_t)200000)
      ->Unit(benchmark::kMillisecond);
  AddPair("10-NN of 200,000 points", "pointcloud/kdtree_10nn/ours", "pointcloud/kdtree_10nn/nanoflann", 1.5);
  benchmark::RegisterBenchmark("pointcloud/solve6/ours", OursSolve6);
  benchmark::RegisterBenchmark("pointcloud/solve6/eigen_fullpivlu", EigenSolve6);
  AddPair("6 x 6 normal equations", "pointcloud/solve6/ours", "pointcloud/solve6/eigen_fullpivlu", 2.0);
  benchmark::RegisterBenchmark("pointcloud/svd3/ours", OursSvd3);
  benchmark::RegisterBenchmark("pointcloud/svd3/eigen_jacobisvd", EigenSvd3);
  AddPair("3 x 3 SVD", "pointcloud/svd3/ours", "pointcloud/svd3/eigen_jacobisvd", 2.0);
  benchmark::RegisterBenchmark("pointcloud/average/eight_slots", Average, (int)FIT_SLOT_COUNT)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1);
  benchmark::RegisterBenchmark("pointcloud/average/one_slot", Average, 1)->Unit(benchmark::kMillisecond)->Iterations(1);
  AddPair("translation averaging of 8 scans, eight slots / one", "pointcloud/average/eight_slots",
          "pointcloud/average/one_slot", 1.0);
}

const BenchSetup kSetup(Setup);

}  // namespace
