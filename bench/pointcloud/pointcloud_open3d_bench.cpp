// The point-to-plane fit beside Open3D 0.16's RegistrationICP with
// TransformationEstimationPointToPlane: two scans of 100,000 points, the template
// the model turned 1.5 degrees and moved; both run exactly 30 iterations (no
// change threshold, correspondence distance 1e9) from the same model normals, and
// their transforms agree within 1e-4 before anything is timed.
#include <benchmark/benchmark.h>

#include <open3d/Open3D.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "modelling/pointcloud/icp.h"
#include "pairs.h"

namespace {

struct Scans {
  std::vector<float> model, templ, normals;
  std::shared_ptr<open3d::geometry::PointCloud> source, target;
};

const Scans& TheScans() {
  static Scans s;
  if (!s.model.empty()) return s;
  const int side = 316;  // 99,856 points
  const float c = cosf(0.0261799f), sn = sinf(0.0261799f);
  for (int i = 0; i < side; ++i)
    for (int j = 0; j < side; ++j) {
      const float x = i * 0.03f, z = j * 0.03f;
      const float y = 0.4f * sinf(1.1f * x) * cosf(0.8f * z) + 0.2f * sinf(2.3f * x + 0.5f * z);
      s.model.insert(s.model.end(), {x, y, z});
      s.templ.insert(s.templ.end(), {c * x - sn * y + 0.02f, sn * x + c * y - 0.01f, z + 0.015f});
    }
  const int n = (int)s.model.size() / 3;
  IcpPointToPlane f(s.model.data(), n, 3);
  float* normals = f.computeNormals(10, 5.0f);
  s.normals.assign(normals, normals + 3 * (size_t)n);
  free(normals);
  s.target = std::make_shared<open3d::geometry::PointCloud>();
  s.source = std::make_shared<open3d::geometry::PointCloud>();
  for (int i = 0; i < n; ++i) {
    s.target->points_.emplace_back(s.model[3 * i], s.model[3 * i + 1], s.model[3 * i + 2]);
    s.target->normals_.emplace_back(s.normals[3 * i], s.normals[3 * i + 1], s.normals[3 * i + 2]);
    s.source->points_.emplace_back(s.templ[3 * i], s.templ[3 * i + 1], s.templ[3 * i + 2]);
  }
  return s;
}

void OursFit(const Scans& s, Matrix& R, Matrix& t) {
  const int n = (int)s.model.size() / 3;
  IcpPointToPlane f(s.model.data(), n, 3);
  f.modelNormals = (float*)malloc(sizeof(float) * s.normals.size());
  memcpy(f.modelNormals, s.normals.data(), sizeof(float) * s.normals.size());
  f.maxIterations = 30;
  f.minDelta = 0;
  R = Matrix::eye(3);
  t = Matrix(3, 1);
  f.fit(s.templ.data(), n, R, t, -1);
}

Eigen::Matrix4d PeerFit(const Scans& s) {
  using namespace open3d::pipelines::registration;
  return RegistrationICP(*s.source, *s.target, 1e9, Eigen::Matrix4d::Identity(),
                         TransformationEstimationPointToPlane(), ICPConvergenceCriteria(0, 0, 30))
      .transformation_;
}

std::string Check() {
  const Scans& s = TheScans();
  Matrix R, t;
  OursFit(s, R, t);
  const Eigen::Matrix4d T = PeerFit(s);
  for (int a = 0; a < 3; ++a) {
    for (int b = 0; b < 3; ++b)
      if (fabs(R.at(a, b) - T(a, b)) > 1e-4) return "the rotations differ";
    if (fabs(t.at(a, 0) - T(a, 3)) > 1e-4) return "the translations differ";
  }
  return "";
}

void Ours(benchmark::State& state) {
  const std::string fault = Check();
  if (!fault.empty()) return state.SkipWithError(fault.c_str());
  for (auto _ : state) {
    Matrix R, t;
    OursFit(TheScans(), R, t);
    benchmark::DoNotOptimize(t.at(0, 0));
  }
}

void Peer(benchmark::State& state) {
  const std::string fault = Check();
  if (!fault.empty()) return state.SkipWithError(fault.c_str());
  for (auto _ : state) {
    const Eigen::Matrix4d T = PeerFit(TheScans());
    benchmark::DoNotOptimize(T(0, 3));
  }
}

void Setup() {
  open3d::utility::SetVerbosityLevel(open3d::utility::VerbosityLevel::Error);
  benchmark::RegisterBenchmark("pointcloud/icp_fit_plane/ours", Ours)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("pointcloud/icp_fit_plane/open3d", Peer)->Unit(benchmark::kMillisecond);
  AddPair("point-to-plane fit of 100,000 points, 30 iterations", "pointcloud/icp_fit_plane/ours",
          "pointcloud/icp_fit_plane/open3d", 1.5);
}

const BenchSetup kSetup(Setup);

}  // namespace
