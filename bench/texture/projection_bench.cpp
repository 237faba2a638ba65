// ProjectMappingFrom of a 50k-face wavy sheet onto another tessellation of it
// (8 workers) beside CGAL's AABB_tree: the closest source point of every
// target vertex and the barycentric transfer of the source mapping there, over
// 8 threads, the tree built in the timing. Before timing, 95% of the vertex
// pairs of both must agree within 1e-3. Then the probe phase against its
// literal triple scan at 5k faces (same pairs bit for bit), ours through the
// bins of the faces by place as the projection runs it. The first calls of
// both sides (the check's) are reported as first_ms and peer_first_ms.
#include <benchmark/benchmark.h>
#include <math.h>
#include <string.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "../cgal/aabb_terrain.h"
#include "mesh/object/object3d.h"
#include "modelling/mapping/precalc.h"
#include "modelling/transfer/grid3d.h"
#include "modelling/transfer/projection.h"
#include "pairs.h"
#include "projection_literal.h"

namespace projection_bench {

using aabb_terrain::Kernel;
using aabb_terrain::Tree;
using aabb_terrain::Triangles;

enum { kWorkers = 8 };

float Height(float x, float z) { return 1.0f + 0.02f * sinf(4.0f * x) * cosf(3.0f * z); }

// n x n quads over [x0, x0 + s]^2 on the wavy sheet, mapped (x, z), normals made.
void Sheet(CObject3D& o, int n, float x0, float s) {
  o.Init((n + 1) * (n + 1), 2 * n * n);
  for (int z = 0; z <= n; ++z)
    for (int x = 0; x <= n; ++x) {
      CVertex& v = o.Vertices[z * (n + 1) + x];
      const float px = x0 + s * x / n, pz = x0 + s * z / n;
      v.Stok = CVector{px, Height(px, pz), pz};
      v.Map.Init(px, pz);
    }
  for (int z = 0, f = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      const int a = z * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
      o.Faces[f++].Init(a, c, b);
      o.Faces[f++].Init(b, c, d);
    }
  o.SetFaces();
  o.CalculateNormals(-1);
  o.SetMappingFacesFromVertices();
}

struct Input {
  CObject3D source, target;
  Triangles triangles;
  Input(int sourceSide, int targetSide) {
    Sheet(source, sourceSide, 0.0f, 1.0f);
    Sheet(target, targetSide, 0.02f, 0.96f);
    for (int i = 0; i < source.nVertices; ++i) source.Vertices[i].Calc = source.Vertices[i].Stok;
    triangles = aabb_terrain::PlacedTriangles(source);
  }
};

Input& Large() {
  static Input in(158, 158);  // 49,928 faces each
  return in;
}

int Eight() { return kWorkers; }

double Milliseconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// Our projection on a fresh copy of the target; the vertex pairs out.
void Ours(std::vector<CVector2>& pairs, benchmark::State* s) {
  Input& in = Large();
  if (s) s->PauseTiming();
  CObject3D* t = in.target.Duplicate2();
  if (s) s->ResumeTiming();
  int (*saved)() = RemapProcessorCount;
  RemapProcessorCount = Eight;
  ProjectMappingFrom(t, &in.source, 20);
  RemapProcessorCount = saved;
  if (s) s->PauseTiming();
  // One pair a target vertex: the first corner that uses it.
  pairs.assign(in.target.nVertices, CVector2{-1, -1});
  for (int i = 0; i < t->nFaces; ++i) {
    const CFace& f = t->Faces[i];
    const CFace& g = in.target.Faces[i];
    const int c[3] = {g.v0, g.v1, g.v2};
    const CVector2 m[3] = {f.mp0, f.mp1, f.mp2};
    for (int k = 0; k < 3; ++k)
      if (pairs[c[k]].x < 0) pairs[c[k]] = m[k];
  }
  DeleteObject(t);
  if (s) s->ResumeTiming();
}

// The peer: closest point and primitive, then the source face's barycentric mapping.
void Peer(std::vector<CVector2>& pairs) {
  Input& in = Large();
  Tree tree(in.triangles.begin(), in.triangles.end());
  tree.accelerate_distance_queries();
  pairs.assign(in.target.nVertices, CVector2{0, 0});
  auto work = [&](int first, int end) {
    for (int i = first; i < end; ++i) {
      const CVector& p = in.target.Vertices[i].Stok;
      const auto hit = tree.closest_point_and_primitive(Kernel::Point_3(p.x, p.y, p.z));
      const int face = (int)(hit.second - in.triangles.begin());
      const CFace& f = in.source.Faces[face];
      const CVertex &a = in.source.Vertices[f.v0], &b = in.source.Vertices[f.v1], &c = in.source.Vertices[f.v2];
      const double qx = hit.first.x(), qy = hit.first.y(), qz = hit.first.z();
      const double e0[3] = {b.Stok.x - (double)a.Stok.x, b.Stok.y - (double)a.Stok.y, b.Stok.z - (double)a.Stok.z};
      const double e1[3] = {c.Stok.x - (double)a.Stok.x, c.Stok.y - (double)a.Stok.y, c.Stok.z - (double)a.Stok.z};
      const double d[3] = {qx - a.Stok.x, qy - a.Stok.y, qz - a.Stok.z};
      auto dot = [](const double* u, const double* v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; };
      const double d00 = dot(e0, e0), d01 = dot(e0, e1), d11 = dot(e1, e1), d20 = dot(d, e0), d21 = dot(d, e1);
      const double den = d00 * d11 - d01 * d01;
      const double v = (d11 * d20 - d01 * d21) / den, w = (d00 * d21 - d01 * d20) / den, u = 1 - v - w;
      pairs[i] = CVector2{(float)(u * a.Map.x + v * b.Map.x + w * c.Map.x),
                          (float)(u * a.Map.y + v * b.Map.y + w * c.Map.y)};
    }
  };
  std::thread threads[kWorkers];
  const int n = in.target.nVertices, per = (n + kWorkers - 1) / kWorkers;
  for (int k = 0; k < kWorkers; ++k) threads[k] = std::thread(work, std::min(n, k * per), std::min(n, (k + 1) * per));
  for (auto& t : threads) t.join();
}

// The probe phase over a whole 5k target: the library's or the literal one.
struct Small {
  Input in{50, 50};
  Grid3D* grid = new Grid3D;
  RemapJob job;
  Small() {
    job.Radius = in.source.CalculateRadius();
    PrecalcDistFaces(&in.source);
    in.source.SetF012Near();
    grid->Affect(&in.source);
    // As the projection runs it: the bins of the faces by place (the literal
    // scan walks the whole cell).
    job.Bins = MakeRemapBins(&in.source, grid);
    PrecalcDistFaces(&in.target);
    job.First = 0;
    job.End = in.target.nFaces;
    job.Source = &in.source;
    job.Target = &in.target;
    job.Grid = grid;
  }
  std::vector<float> Run(bool literal) {
    for (int i = 0; i < in.target.nFaces; ++i) in.target.Faces[i].tag3 = 0;
    literal ? LiteralProbePhase(&job) : RemapProbePhase(&job);
    std::vector<float> out;
    for (int i = 0; i < in.target.nFaces; ++i) {
      const CFace& f = in.target.Faces[i];
      out.insert(out.end(), {f.mp0.x, f.mp0.y, f.mp1.x, f.mp1.y, f.mp2.x, f.mp2.y, (float)f.tag3});
    }
    return out;
  }
};

Small& Five() {
  static Small s;
  return s;
}

void Register() {
  benchmark::RegisterBenchmark("project_mapping/50k", [](benchmark::State& s) {
    std::vector<CVector2> ours, peer;
    auto t = std::chrono::steady_clock::now();
    Ours(ours, nullptr);
    const double first = Milliseconds(t);
    t = std::chrono::steady_clock::now();
    Peer(peer);
    const double peerFirst = Milliseconds(t);
    size_t close = 0;
    for (size_t i = 0; i < ours.size(); ++i)
      if (fabsf(ours[i].x - peer[i].x) <= 1e-3f && fabsf(ours[i].y - peer[i].y) <= 1e-3f) ++close;
    if (close * 100 < ours.size() * 95) {
      s.SkipWithError(("only " + std::to_string(close) + " of " + std::to_string(ours.size()) + " pairs agree").c_str());
      return;
    }
    for (auto _ : s) Ours(ours, &s);
    s.counters["faces"] = Large().target.nFaces;
    s.counters["first_ms"] = first;
    s.counters["peer_first_ms"] = peerFirst;
  })->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("cgal_closest_transfer/50k", [](benchmark::State& s) {
    std::vector<CVector2> peer;
    for (auto _ : s) Peer(peer);
    s.counters["vertices"] = Large().target.nVertices;
  })->Unit(benchmark::kMillisecond)->UseRealTime();
  AddPair("ProjectMappingFrom 50k onto 50k faces, 8 workers, vs CGAL AABB_tree closest point + barycentric, 8 threads",
          "project_mapping/50k/real_time", "cgal_closest_transfer/50k/real_time", 1.5);

  benchmark::RegisterBenchmark("remap_probe_phase/5k", [](benchmark::State& s) {
    if (Five().Run(false) != Five().Run(true)) {
      s.SkipWithError("the probe phase differs from its literal form");
      return;
    }
    for (auto _ : s) Five().Run(false);
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("remap_probe_phase_literal/5k", [](benchmark::State& s) {
    for (auto _ : s) Five().Run(true);
  })->Unit(benchmark::kMillisecond);
  AddPair("Mapping projection probe phase at 5k faces vs its literal triple scan", "remap_probe_phase/5k",
          "remap_probe_phase_literal/5k", 1.0);
}
const BenchSetup setup(Register);

}  // namespace projection_bench
