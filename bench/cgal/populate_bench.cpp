// PopulateSurface (the kernel of GeneratePopulated: the base's faces in a box
// tree, one vertical segment a cell, a model copy stood on the lowest hit)
// over a terrain of about 200k faces with 10,000 cells, beside the same steps
// with each segment a first-intersection query of CGAL's AABB_tree (Epick,
// built in the timing) along the ray up from the segment's foot, its hit kept
// when it lies within the segment. Both sides draw the same jitter and build
// the same copies; where the copies stand is compared before timing (a hit on
// an edge may take either face's tilt in CGAL).
#include <benchmark/benchmark.h>
#include <math.h>

#include <string>
#include <vector>

#include "foundation/matrix.h"
#include "foundation/random.h"
#include "mesh/builder/builder.h"
#include "mesh/object/object3d.h"
#include "modelling/scene/populate.h"
#include "modelling/select/exterior.h"
#include "aabb_terrain.h"
#include "pairs.h"

namespace {

using aabb_terrain::Kernel;
using aabb_terrain::Tree;
using aabb_terrain::Triangles;

enum { kCells = 320 };  // terrain cells a side: 204,800 faces

struct Input {
  CObject3D terrain;
  CObject3D model;  // 8 x 1 x 8: cells of 3.2, 100 x 100 over the terrain
  Triangles triangles;
  Input() {
    const int n = kCells;
    aabb_terrain::WavyTerrain(terrain, n);
    triangles = aabb_terrain::PlacedTriangles(terrain);
    model.Cube(8, 1, 8);
  }
};

Input& In() {
  static Input in;
  return in;
}

CObject3D* Ours() {
  Input& in = In();
  initrandom();
  return PopulateSurface(&in.terrain, 1.0f, &in.model);
}

// The same cells, draws, hits and copies, the hits from CGAL.
CObject3D* Peer() {
  Input& in = In();
  initrandom();
  CObject3D* base = &in.terrain;
  CObject3D* model = &in.model;
  CVector Wmin, Wmax, Mmin, Mmax;
  BoxCalc(base, Wmin, Wmax);
  Box(model, Mmin, Mmax);
  const float cx = 0.4f * (Mmax.x - Mmin.x), cz = 0.4f * (Mmax.z - Mmin.z);
  const float wx = Wmax.x - Wmin.x, wz = Wmax.z - Wmin.z;
  const int nx = (int)(wx / cx), nz = (int)(wz / cz);
  CGenerator* g = NewGenerator(nx * nz * model->nVertices, nx * nz * model->nFaces);
  Tree tree(in.triangles.begin(), in.triangles.end());
  const float bottom = Wmin.y - 10.0f, top = Wmax.y + 10.0f;
  const CVector origin{0, 0, 0};
  for (int i = 0; i < nx; ++i)
    for (int j = 0; j < nz; ++j) {
      const int r1 = staticrandom();
      const float x = Wmin.x + wx * (float)i / (float)nx + ((float)(r1 % 10000) * 0.0001f - 0.5f) * cx;
      const int r2 = staticrandom();
      const float z = Wmin.z + wz * (float)j / (float)nz + ((float)(r2 % 10000) * 0.0001f - 0.5f) * cz;
      const Kernel::Ray_3 ray(Kernel::Point_3(x, bottom, z), Kernel::Vector_3(0, 1, 0));
      const auto hit = tree.first_intersection(ray);
      if (!hit) continue;
      const Kernel::Point_3* p = boost::get<Kernel::Point_3>(&hit->first);
      if (!p || !(p->y() < top)) continue;
      const int face = (int)(hit->second - in.triangles.begin());
      const CVector n = -1.0f * base->Faces[face].NormCalc;
      CMatrix M, R;
      M.Id();
      M.Orientation_y(origin, n);
      R = M;
      M.Translation(x, (float)p->y(), z);
      model->Calculate(&M, &R);
      g->AddCalc(model);
    }
  CObject3D* result = g->pResObjet();
  DeleteGenerator(g);
  return result;
}

void Register() {
  benchmark::RegisterBenchmark("populate/200k", [](benchmark::State& s) {
    CObject3D* ours = Ours();
    CObject3D* peer = Peer();
    // Each copy by the mean of its vertices (the model is centred, so that is
    // where it stands, whichever face of an edge gave its tilt); copies that a
    // tie tilts differently are counted.
    float worst = 0;
    int tilted = 0;
    const bool same = ours && peer && ours->nVertices == peer->nVertices && ours->nFaces == peer->nFaces;
    const int nv = In().model.nVertices, copies = same ? ours->nVertices / nv : 0;
    for (int c = 0; c < copies; ++c) {
      CVector a{0, 0, 0}, b{0, 0, 0};
      float apart = 0;
      for (int i = c * nv; i < (c + 1) * nv; ++i) {
        a += ours->Vertices[i].Stok;
        b += peer->Vertices[i].Stok;
        apart = fmaxf(apart, (ours->Vertices[i].Stok - peer->Vertices[i].Stok).Norme());
      }
      worst = fmaxf(worst, ((a - b) / (float)nv).Norme());
      if (apart > 1e-3f) ++tilted;
    }
    DeleteObject(ours);
    DeleteObject(peer);
    if (!same || !(worst < 1e-3f)) {
      s.SkipWithError(same ? ("copies differ by up to " + std::to_string(worst)).c_str() : "copy counts differ");
      return;
    }
    for (auto _ : s) DeleteObject(Ours());
    s.counters["faces"] = In().terrain.nFaces;
    s.counters["copies"] = copies;
    s.counters["tie_tilted"] = tilted;
  })->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("cgal_aabb_populate/200k", [](benchmark::State& s) {
    for (auto _ : s) DeleteObject(Peer());
    s.counters["faces"] = In().terrain.nFaces;
  })->Unit(benchmark::kMillisecond)->UseRealTime();
  AddPair("GeneratePopulated kernel, 10,000 cells on 200k terrain faces vs CGAL AABB_tree first intersection",
          "populate/200k/real_time", "cgal_aabb_populate/200k/real_time", 1.5);
}
const BenchSetup setup(Register);

}  // namespace
