// Seam charts with their checker atlas (MappingCoordsSeams at 0.7, kernel
// steps: charting, projections, tiles, packing, mapping moved into the atlas)
// on a 100k-face scanned-like blob, beside CGAL's LSCM parameterization of the
// same charts; and the organic spherical mapping (MapAplatir) of a sphere
// beside LSCM on the same sphere cut along its seam. The mean angle distortion
// of both sides is reported with each pair.
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Simple_cartesian.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/Surface_mesh_parameterization/LSCM_parameterizer_3.h>
#include <CGAL/Surface_mesh_parameterization/parameterize.h>
#include <benchmark/benchmark.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <map>
#include <string>
#include <vector>

#include "mesh/object/object3d.h"
#include "modelling/atlas/texcoo.h"
#include "modelling/mapping/seamcharts.h"
#include "modelling/mapping/sphere.h"
#include "pairs.h"

namespace seams_bench {

using Kernel = CGAL::Simple_cartesian<double>;
using Mesh = CGAL::Surface_mesh<Kernel::Point_3>;
using VertexIndex = Mesh::Vertex_index;
namespace SMP = CGAL::Surface_mesh_parameterization;

// A latitude-longitude sphere about y: rows - 1 rings of cols vertices and two
// poles, 2 cols (rows - 1) faces wound outwards. bumps > 0 adds low waves and
// seeded noise (a scanned look). With cut, ring column 0 is doubled at the end
// so that the faces across the seam use the copy: the surface becomes a disk.
CObject3D* Sphere(int rows, int cols, float bumps, bool cut) {
  const int ring = cols + (cut ? 1 : 0);
  const int nv = (rows - 1) * ring + 2, nf = 2 * cols * (rows - 1);
  CObject3D* o = new CObject3D;
  o->Init(nv, nf);
  srand(12345);
  auto radius = [&](double t, double p) {
    if (bumps <= 0) return 1.0;
    const double noise = (rand() / (double)RAND_MAX - 0.5) * 0.004;
    return 1.0 + bumps * (sin(5 * t) * cos(3 * p) + 0.4 * sin(11 * t + 2 * p)) + noise;
  };
  for (int i = 1; i < rows; ++i)
    for (int j = 0; j < ring; ++j) {
      const double t = M_PI * i / rows, p = 2 * M_PI * (j % cols) / cols, r = radius(t, p);
      o->Vertices[(i - 1) * ring + j].Stok =
          CVector{(float)(r * sin(t) * cos(p)), (float)(r * cos(t)), (float)(r * sin(t) * sin(p))};
    }
  if (cut) {  // the copies take the positions of column 0
    for (int i = 1; i < rows; ++i) o->Vertices[(i - 1) * ring + cols].Stok = o->Vertices[(i - 1) * ring].Stok;
  }
  const int top = nv - 2, bottom = nv - 1;
  o->Vertices[top].Stok = CVector{0, (float)radius(0, 0), 0};
  o->Vertices[bottom].Stok = CVector{0, -(float)radius(M_PI, 0), 0};
  int f = 0;
  auto at = [&](int i, int j) { return (i - 1) * ring + (cut ? j : j % cols); };
  for (int j = 0; j < cols; ++j) {
    o->Faces[f++].Init(top, at(1, j + 1), at(1, j));
    o->Faces[f++].Init(bottom, at(rows - 1, j), at(rows - 1, j + 1));
    for (int i = 1; i < rows - 1; ++i) {
      o->Faces[f++].Init(at(i, j), at(i, j + 1), at(i + 1, j));
      o->Faces[f++].Init(at(i, j + 1), at(i + 1, j + 1), at(i + 1, j));
    }
  }
  o->SetFaces();
  o->CalculateNormals(-1);
  // Outward: the first face's normal points away from the centre.
  const CFace& first = o->Faces[2];
  const CVector c = (o->Vertices[first.v0].Stok + o->Vertices[first.v1].Stok + o->Vertices[first.v2].Stok) / 3.0f;
  if (first.Norm.dot(c) < 0) {
    for (int k = 0; k < o->nFaces; ++k) ReverseCorners(o->Faces[k]);
    o->SetFaces();
    o->CalculateNormals(-1);
  }
  return o;
}

double Angle(double ax, double ay, double az, double bx, double by, double bz) {
  const double d = ax * bx + ay * by + az * bz, n = sqrt((ax * ax + ay * ay + az * az) * (bx * bx + by * by + bz * bz));
  if (!(n > 0)) return 0;
  double c = d / n;
  c = c > 1 ? 1 : c < -1 ? -1 : c;
  return acos(c);
}

// Mean |angle in space - angle in the mapping| over the corners, in degrees.
struct Distortion {
  double sum = 0;
  long corners = 0;
  void Add(const CVector p[3], const double uv[3][2]) {
    for (int k = 0; k < 3; ++k) {
      const CVector& a = p[k];
      const CVector& b = p[(k + 1) % 3];
      const CVector& c = p[(k + 2) % 3];
      const double s = Angle(b.x - a.x, b.y - a.y, b.z - a.z, c.x - a.x, c.y - a.y, c.z - a.z);
      const double* x = uv[k];
      const double* y = uv[(k + 1) % 3];
      const double* z = uv[(k + 2) % 3];
      const double m = Angle(y[0] - x[0], y[1] - x[1], 0, z[0] - x[0], z[1] - x[1], 0);
      sum += fabs(s - m) * 180 / M_PI;
      ++corners;
    }
  }
  double Mean() const { return corners ? sum / corners : 0; }
};

// Vertex mapping scaled by (sx, sy) against the positions.
double VertexDistortion(const CObject3D* o, double sx, double sy) {
  Distortion d;
  for (int i = 0; i < o->nFaces; ++i) {
    const CFace& f = o->Faces[i];
    const int c[3] = {f.v0, f.v1, f.v2};
    CVector p[3];
    double uv[3][2];
    for (int k = 0; k < 3; ++k) {
      p[k] = o->Vertices[c[k]].Stok;
      uv[k][0] = o->Vertices[c[k]].Map.u * sx, uv[k][1] = o->Vertices[c[k]].Map.v * sy;
    }
    d.Add(p, uv);
  }
  return d.Mean();
}

// ---- Seam charts ----

CObject3D* Blob() {
  static CObject3D* o = Sphere(224, 224, 0.12f, false);
  return o;
}

struct SeamResult {
  int charts = 0;
  int width = 0, height = 0;
  double distortion = 0;
};

// The command's kernel steps on a copy; the copy is made outside the timing.
SeamResult OursSeams(benchmark::State* s, bool measure) {
  if (s) s->PauseTiming();
  CObject3D* o = Blob()->Duplicate2();
  if (s) s->ResumeTiming();
  SeamResult r;
  SeamCharts charts;
  r.charts = SeamCharting(o, 0.7f, false, &charts);
  unsigned char* atlas = SeamChartAtlas(o, charts, &r.width, &r.height);
  for (int i = 0; i < o->nFaces; ++i)
    if (o->Faces[i].nT < 0) o->Faces[i].nT = 0;
  PTTS_remapNoMod(o, 0);
  free(atlas);
  if (measure) r.distortion = VertexDistortion(o, r.width, r.height);
  if (s) s->PauseTiming();
  DeleteObject(o);
  if (s) s->ResumeTiming();
  return r;
}

// One chart as a mesh of its own, with the positions of its corners.
struct Chart {
  Mesh mesh;
  Mesh::Halfedge_index border;
  bool usable = false;
};

Mesh ToMesh(const CObject3D* o, const int* faces, int count) {
  Mesh m;
  std::map<int, VertexIndex> index;
  for (int j = 0; j < count; ++j) {
    const CFace& f = o->Faces[faces[j]];
    VertexIndex v[3];
    const int c[3] = {f.v0, f.v1, f.v2};
    for (int k = 0; k < 3; ++k) {
      auto it = index.find(c[k]);
      if (it == index.end()) {
        const CVector& p = o->Vertices[c[k]].Stok;
        it = index.emplace(c[k], m.add_vertex(Kernel::Point_3(p.x, p.y, p.z))).first;
      }
      v[k] = it->second;
    }
    m.add_face(v[0], v[1], v[2]);
  }
  return m;
}

void Prepare(Chart& c) {
  c.border = CGAL::Polygon_mesh_processing::longest_border(c.mesh).first;
  c.usable = c.border != Mesh::null_halfedge();
}

std::vector<Chart>& PeerCharts() {
  static std::vector<Chart> charts = [] {
    CObject3D* o = Blob()->Duplicate2();
    SeamCharts list;
    SeamCharting(o, 0.7f, false, &list);
    std::vector<Chart> out((size_t)list.count);
    for (int c = 1; c <= list.count; ++c) {
      out[c - 1].mesh = ToMesh(o, list.faces + list.first[c - 1], list.first[c] - list.first[c - 1]);
      Prepare(out[c - 1]);
    }
    DeleteObject(o);
    return out;
  }();
  return charts;
}

using UvMap = Mesh::Property_map<VertexIndex, Kernel::Point_2>;

UvMap Uv(Mesh& m) { return m.add_property_map<VertexIndex, Kernel::Point_2>("v:uv").first; }

double MeshDistortion(Mesh& m, UvMap uv) {
  Distortion d;
  for (Mesh::Face_index f : m.faces()) {
    CVector p[3];
    double q[3][2];
    int k = 0;
    for (VertexIndex v : m.vertices_around_face(m.halfedge(f))) {
      if (k == 3) break;
      const Kernel::Point_3& a = m.point(v);
      p[k] = CVector{(float)a.x(), (float)a.y(), (float)a.z()};
      q[k][0] = uv[v].x(), q[k][1] = uv[v].y();
      ++k;
    }
    if (k == 3) d.Add(p, q);
  }
  return d.Mean();
}

// LSCM on every chart with a border; the number parameterized.
int PeerSeams(std::vector<Chart>& charts, double* distortion) {
  int done = 0;
  Distortion all;
  for (Chart& c : charts) {
    if (!c.usable) continue;
    UvMap uv = Uv(c.mesh);
    if (SMP::parameterize(c.mesh, SMP::LSCM_parameterizer_3<Mesh>(), c.border, uv) == SMP::OK) {
      ++done;
      if (distortion) {
        const double m = MeshDistortion(c.mesh, uv);
        all.sum += m * 3.0 * c.mesh.number_of_faces();
        all.corners += 3L * c.mesh.number_of_faces();
      }
    }
  }
  if (distortion) *distortion = all.Mean();
  return done;
}

// ---- Organic spherical mapping ----

CObject3D* Ball(int rows) {
  static std::map<int, CObject3D*> balls;
  CObject3D*& o = balls[rows];
  if (!o) o = Sphere(rows, rows, 0, false);
  return o;
}

Chart& CutBall(int rows) {
  static std::map<int, Chart> cut;
  auto it = cut.find(rows);
  if (it == cut.end()) {
    CObject3D* o = Sphere(rows, rows, 0, true);
    std::vector<int> all;
    for (int i = 0; i < o->nFaces; ++i) all.push_back(i);
    Chart c;
    c.mesh = ToMesh(o, all.data(), (int)all.size());
    Prepare(c);
    DeleteObject(o);
    it = cut.emplace(rows, std::move(c)).first;
  }
  return it->second;
}

double OursOrganic(benchmark::State* s, int rows, bool measure) {
  if (s) s->PauseTiming();
  CObject3D* o = Ball(rows)->Duplicate2();
  if (s) s->ResumeTiming();
  MapAplatir(o, 0, 1);
  const double d = measure ? VertexDistortion(o, 1, 1) : 0;
  if (s) s->PauseTiming();
  DeleteObject(o);
  if (s) s->ResumeTiming();
  return d;
}

bool PeerOrganic(Chart& c, double* distortion) {
  UvMap uv = Uv(c.mesh);
  const bool ok = c.usable && SMP::parameterize(c.mesh, SMP::LSCM_parameterizer_3<Mesh>(), c.border, uv) == SMP::OK;
  if (ok && distortion) *distortion = MeshDistortion(c.mesh, uv);
  return ok;
}

void Register() {
  benchmark::RegisterBenchmark("seam_atlas/100k", [](benchmark::State& s) {
    const SeamResult r = OursSeams(nullptr, true);
    double peer = 0;
    const int done = PeerSeams(PeerCharts(), &peer);
    if (r.charts <= 0 || r.width <= 0 || done <= 0) {
      s.SkipWithError("no charts");
      return;
    }
    for (auto _ : s) benchmark::DoNotOptimize(OursSeams(&s, false));
    s.counters["faces"] = Blob()->nFaces;
    s.counters["charts"] = r.charts;
    s.counters["lscm_charts"] = done;
    s.counters["atlas_w"] = r.width;
    s.counters["atlas_h"] = r.height;
    s.counters["angle_dist_deg"] = r.distortion;
    s.counters["lscm_angle_dist_deg"] = peer;
  })->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("cgal_lscm_charts/100k", [](benchmark::State& s) {
    std::vector<Chart>& charts = PeerCharts();
    for (auto _ : s) benchmark::DoNotOptimize(PeerSeams(charts, nullptr));
  })->Unit(benchmark::kMillisecond)->UseRealTime();
  AddPair("MappingCoordsSeams 0.7 (charts, tiles, packing, remap) on 100k faces vs CGAL LSCM on the same charts",
          "seam_atlas/100k/real_time", "cgal_lscm_charts/100k/real_time", 1.0);

  // 100 rows and columns: 19,800 faces; 50: 4,900.
  for (int rows : {50, 100}) {
    const std::string n = std::to_string(2 * rows * (rows - 1));
    benchmark::RegisterBenchmark(("map_aplatir_organic/" + n).c_str(), [rows](benchmark::State& s) {
      double peer = 0;
      if (!PeerOrganic(CutBall(rows), &peer)) {
        s.SkipWithError("LSCM failed on the cut sphere");
        return;
      }
      const double ours = OursOrganic(nullptr, rows, true);
      for (auto _ : s) benchmark::DoNotOptimize(OursOrganic(&s, rows, false));
      s.counters["faces"] = Ball(rows)->nFaces;
      s.counters["angle_dist_deg"] = ours;
      s.counters["lscm_angle_dist_deg"] = peer;
    })->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(rows > 50 ? 1 : 2);
    benchmark::RegisterBenchmark(("cgal_lscm_cut_sphere/" + n).c_str(), [rows](benchmark::State& s) {
      Chart& c = CutBall(rows);
      for (auto _ : s) benchmark::DoNotOptimize(PeerOrganic(c, nullptr));
    })->Unit(benchmark::kMillisecond)->UseRealTime();
    AddPair("MapAplatir ORGANIC on a " + n + "-face sphere vs CGAL LSCM on it cut along its seam",
            "map_aplatir_organic/" + n + "/iterations:" + (rows > 50 ? "1" : "2") + "/real_time",
            "cgal_lscm_cut_sphere/" + n + "/real_time", 2.0);
  }
}
const BenchSetup setup(Register);

}  // namespace seams_bench
