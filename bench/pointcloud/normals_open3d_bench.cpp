// The normals of a point set beside Open3D 0.16's EstimateNormals with
// KDTreeSearchParamKNN(10): 1,000,000 points of a sphere of radius 2 with a
// radial noise of 0.2 %, both sides building their own tree and computing
// every normal from its 10 nearest points, on one thread (Open3D's OpenMP team
// held to one). Before timing, the normals agree up to sign: |dot| > 0.999 for
// all but 0.1 % of the points. Each run starts with no normals on either side.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <open3d/Open3D.h>

#include <stdlib.h>  // Required for: setenv()

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "mesh/object/object3d.h"
#include "modelling/pointcloud/objectfits.h"  // ICP_COMPUTE_NORMALS
#include "pairs.h"

namespace {

const int kPoints = 1000000;

struct Cloud {
  std::vector<CVector> points;
  std::unique_ptr<open3d::geometry::PointCloud> peer;
};

const Cloud& TheCloud() {
  static Cloud c;
  if (!c.points.empty()) return c;
  unsigned seed = 12345;
  for (int i = 0; i < kPoints; ++i) {
    const double z = 1 - 2 * (i + 0.5) / kPoints, s = sqrt(1 - z * z), a = M_PI * (3 - sqrt(5.0)) * (i + 0.5);
    seed = seed * 1103515245u + 12345u;
    const double k = 2 * (1 + 0.002 * (((seed >> 8) & 0xFFFF) / 32767.5 - 1));
    c.points.push_back(CVector{(float)(k * s * cos(a)), (float)(k * s * sin(a)), (float)(k * z)});
  }
  c.peer = std::make_unique<open3d::geometry::PointCloud>();
  for (const CVector& p : c.points) c.peer->points_.emplace_back(p.x, p.y, p.z);
  return c;
}

// Our normals into o, a fresh object of the cloud's points.
void OursNormals(CObject3D* o) { ICP_COMPUTE_NORMALS(o, 0); }

CObject3D* OurObject(const Cloud& c) {
  CObject3D* o = new CObject3D;
  o->Init(kPoints, 0);
  for (int i = 0; i < kPoints; ++i) o->Vertices[i].Stok = c.points[(size_t)i];
  return o;
}

void PeerNormals(open3d::geometry::PointCloud& p) {
  p.normals_.clear();
  p.normals_.shrink_to_fit();
  p.EstimateNormals(open3d::geometry::KDTreeSearchParamKNN(10));
}

std::string Check() {
  static std::string fault = "unchecked";
  if (fault != "unchecked") return fault;
  const Cloud& c = TheCloud();
  CObject3D* o = OurObject(c);
  OursNormals(o);
  PeerNormals(*c.peer);
  int apart = 0;
  for (int i = 0; i < kPoints; ++i) {
    const CVector& n = o->Vertices[i].Norm;
    const Eigen::Vector3d& m = c.peer->normals_[(size_t)i];
    if (!(fabs(n.x * m.x() + n.y * m.y() + n.z * m.z()) > 0.999)) ++apart;
  }
  DeleteObject(o);
  printf("normals of 1,000,000 points: %d differ from Open3D's by more than 0.999 in |dot|\n", apart);
  fault = apart > kPoints / 1000 ? "the normals differ" : "";
  return fault;
}

void Ours(benchmark::State& state) {
  const std::string fault = Check();
  if (!fault.empty()) return state.SkipWithError(fault.c_str());
  const Cloud& c = TheCloud();
  for (auto _ : state) {
    state.PauseTiming();
    CObject3D* o = OurObject(c);
    state.ResumeTiming();
    OursNormals(o);
    benchmark::DoNotOptimize(o->Vertices[0].Norm.x);
    state.PauseTiming();
    DeleteObject(o);
    state.ResumeTiming();
  }
}

void Peer(benchmark::State& state) {
  const std::string fault = Check();
  if (!fault.empty()) return state.SkipWithError(fault.c_str());
  open3d::geometry::PointCloud& p = *TheCloud().peer;
  for (auto _ : state) {
    PeerNormals(p);
    benchmark::DoNotOptimize(p.normals_[0].x());
  }
}

void Setup() {
  open3d::utility::SetVerbosityLevel(open3d::utility::VerbosityLevel::Error);
  // Open3D sizes some of its teams by the cores unless OMP_NUM_THREADS is set.
  setenv("OMP_NUM_THREADS", "1", 1);
  omp_set_num_threads(1);
  benchmark::RegisterBenchmark("pointcloud/normals_1M/ours", Ours)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("pointcloud/normals_1M/open3d", Peer)->Unit(benchmark::kMillisecond);
  AddPair("normals of 1,000,000 points from their 10 nearest, one thread", "pointcloud/normals_1M/ours",
          "pointcloud/normals_1M/open3d", 1.5);
}

const BenchSetup kSetup(Setup);

}  // namespace
