// Shrink-wrapping a 10,000-vertex copy onto a 1M-face terrain with Shift held
// (every face a candidate), beside Embree 3 on one thread casting the same
// segments from each vertex over the faces that face against the direction.
// Both sides restore the copy, compute the terrain's world positions, build
// their structure (Embree's commit counted), take each vertex's nearest
// crossing and move the vertex to it, standing off by its height below the top.
#include <benchmark/benchmark.h>
#include <embree3/rtcore.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <vector>

#include "editor/text/editinput.h"  // Required for: TabKeys
#include "editor/tools/shrinkwrap.h"
#include "foundation/matrix.h"
#include "mesh/object/object3d.h"
#include "pairs.h"

namespace shrinkwrap_bench {

const int kSide = 708;  // 2 x 708 x 708: 1,002,528 faces
const float kCell = 200.0f / kSide;
const int kCopySide = 100;  // 100 x 100 vertices

float Height(float x, float z) { return 2.0f * sinf(0.11f * x) + 1.5f * cosf(0.07f * z) + 0.3f * sinf(0.9f * x + z); }

CObject3D* Terrain() {
  const int n = kSide + 1;
  CObject3D* o = new CObject3D;
  o->Init(n * n, 2 * kSide * kSide);
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++) {
      const float x = j * kCell - 100.0f, z = i * kCell - 100.0f;
      o->Vertices[i * n + j].Stok = CVector{x, Height(x, z), z};
    }
  int f = 0;
  for (int i = 0; i < kSide; i++)
    for (int j = 0; j < kSide; j++) {
      const int a = i * n + j, b = a + 1, c = a + n, d = c + 1;
      o->Faces[f++].Init(a, c, b);
      o->Faces[f++].Init(b, c, d);
    }
  o->SetFaces();
  // Up-facing normals, from the corners.
  for (int k = 0; k < o->nFaces; k++) {
    CFace& F = o->Faces[k];
    const CVector& p0 = o->Vertices[F.v0].Stok;
    const CVector e1 = o->Vertices[F.v1].Stok - p0, e2 = o->Vertices[F.v2].Stok - p0;
    CVector nrm;
    nrm.cross(e1, e2);
    if (nrm.y < 0) nrm = -nrm;
    nrm.Normalise();
    F.Norm = nrm;
  }
  return o;
}

CObject3D* Copy() {
  CObject3D* o = new CObject3D;
  o->Init(kCopySide * kCopySide, 2 * (kCopySide - 1) * (kCopySide - 1));
  for (int i = 0; i < kCopySide; i++)
    for (int j = 0; j < kCopySide; j++)
      o->Vertices[i * kCopySide + j].Stok =
          CVector{j * 0.2f - 10.0f, 0.5f + 0.5f * sinf(0.3f * i) * cosf(0.2f * j), i * 0.2f - 10.0f};
  int f = 0;
  for (int i = 0; i + 1 < kCopySide; i++)
    for (int j = 0; j + 1 < kCopySide; j++) {
      const int a = i * kCopySide + j, b = a + 1, c = a + kCopySide, d = c + 1;
      o->Faces[f++].Init(a, c, b);
      o->Faces[f++].Init(b, c, d);
    }
  o->SetFaces();
  o->Coo = CVector{13.0f, 8.0f, -21.0f};
  return o;
}

CMatrix Placement(const CObject3D* c) {
  CMatrix M;
  M.Id();
  M.Translation(c->Coo);
  return M;
}

const CVector kB{0.0f, 2.0f, 0.0f};  // the offset: length 2, searched as is

void Restore(CObject3D* c, const std::vector<CVector>& start) {
  for (int j = 0; j < c->nVertices; j++) c->Vertices[j].Stok = start[(size_t)j];
}

// Embree over the faces facing against the direction; each vertex casts both
// halves of its segment and keeps the nearer crossing.
struct EmbreeSide {
  RTCDevice device = rtcNewDevice("threads=1");

  int Run(CObject3D* t, CObject3D* c, const CMatrix& M) {
    t->Calculate();
    CVector du = kB;
    du.Normalise();
    std::vector<unsigned> index;
    index.reserve((size_t)t->nFaces * 3);
    for (int k = 0; k < t->nFaces; k++) {
      const CFace& f = t->Faces[k];
      if (!(f.NormCalc.dot(du) > 0)) continue;  // faces the other way once turned over
      index.push_back((unsigned)f.v0), index.push_back((unsigned)f.v1), index.push_back((unsigned)f.v2);
    }
    RTCScene scene = rtcNewScene(device);
    rtcSetSceneFlags(scene, RTC_SCENE_FLAG_ROBUST);  // watertight: no miss along shared edges
    rtcSetSceneBuildQuality(scene, RTC_BUILD_QUALITY_LOW);
    RTCGeometry g = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
    rtcSetSharedGeometryBuffer(g, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, t->Vertices, offsetof(CVertex, Calc),
                               sizeof(CVertex), (size_t)t->nVertices);
    rtcSetSharedGeometryBuffer(g, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, index.data(), 0, 3 * sizeof(unsigned),
                               index.size() / 3);
    rtcSetGeometryBuildQuality(g, RTC_BUILD_QUALITY_LOW);
    rtcCommitGeometry(g);
    rtcAttachGeometry(scene, g);
    rtcReleaseGeometry(g);
    rtcCommitScene(scene);

    float maxY = -1000000.0f;
    for (int j = 0; j < c->nVertices; j++) maxY = fmaxf(maxY, c->Vertices[j].Stok.y);
    const CMatrix Mi = M.Inverse4x4();
    int hits = 0;
    for (int j = 0; j < c->nVertices; j++) {
      CVertex& v = c->Vertices[j];
      const CVector W = v.Stok * M;
      float best = 0;  // along kB, negative below the vertex
      bool found = false;
      for (int s = 0; s < 2; s++) {
        const CVector dir = s ? -kB : kB;
        RTCIntersectContext context;
        rtcInitIntersectContext(&context);
        RTCRayHit rh;
        rh.ray.org_x = W.x, rh.ray.org_y = W.y, rh.ray.org_z = W.z;
        rh.ray.dir_x = dir.x, rh.ray.dir_y = dir.y, rh.ray.dir_z = dir.z;
        rh.ray.tnear = 0;
        rh.ray.tfar = 100.0f;
        rh.ray.mask = 0xffffffffu;
        rh.ray.flags = 0;
        rh.ray.time = 0;
        rh.hit.geomID = rh.hit.instID[0] = RTC_INVALID_GEOMETRY_ID;
        rtcIntersect1(scene, &context, &rh);
        if (rh.hit.geomID == RTC_INVALID_GEOMETRY_ID) continue;
        if (!found || rh.ray.tfar < fabsf(best)) best = s ? -rh.ray.tfar : rh.ray.tfar;
        found = true;
      }
      if (!found || !(fabsf(best) * kB.Norme() < 10000.0f)) continue;
      hits++;
      const CVector hit = W + kB * best;
      v.Stok = (hit + du * (maxY - v.Stok.y)) * Mi;
    }
    rtcReleaseScene(scene);
    return hits;
  }
};

void Register() {
  CObject3D* t = Terrain();
  CObject3D* c = Copy();
  const std::vector<CVector> start = [c] {
    std::vector<CVector> s;
    for (int j = 0; j < c->nVertices; j++) s.push_back(c->Vertices[j].Stok);
    return s;
  }();
  const CMatrix M = Placement(c);
  EmbreeSide* embree = new EmbreeSide;

  // Same moved vertices on both sides, every one hit.
  TabKeys[329] = 1;
  CVector unused{0, 0, 0};
  SpouzeFormObjectNormal(c, t, unused, kB, M);
  std::vector<CVector> ours;
  for (int j = 0; j < c->nVertices; j++) ours.push_back(c->Vertices[j].Stok);
  Restore(c, start);
  const int hits = embree->Run(t, c, M);
  float worst = 0;
  for (int j = 0; j < c->nVertices; j++) {
    const float e = (c->Vertices[j].Stok - ours[(size_t)j]).Norme();
    if (e > 1e-3f) fprintf(stderr, "shrink-wrap: vertex %d differs by %g\n", j, e);
    worst = fmaxf(worst, e);
  }
  if (hits != c->nVertices || !(worst < 1e-3f) || c->nFaces != 2 * (kCopySide - 1) * (kCopySide - 1)) {
    fprintf(stderr, "shrink-wrap: %d of %d vertices hit, largest difference %g\n", hits, c->nVertices, worst);
    abort();
  }
  printf("shrink-wrap: %d vertices onto %d faces, largest difference %g\n", c->nVertices, t->nFaces, worst);

  benchmark::RegisterBenchmark("spouzeformobjectnormal_1m_faces", [t, c, start, M](benchmark::State& s) {
    CVector none{0, 0, 0};
    TabKeys[329] = 1;
    for (auto _ : s) {
      Restore(c, start);
      SpouzeFormObjectNormal(c, t, none, kB, M);
      benchmark::DoNotOptimize(c->Vertices[0].Stok.y);
    }
    TabKeys[329] = 0;
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("embree_nearest_segments_1m_faces", [t, c, start, M, embree](benchmark::State& s) {
    for (auto _ : s) {
      Restore(c, start);
      embree->Run(t, c, M);
      benchmark::DoNotOptimize(c->Vertices[0].Stok.y);
    }
  })->Unit(benchmark::kMillisecond);
  TabKeys[329] = 0;
  AddPair("SpouzeFormObjectNormal, 10,000 vertices onto 1M faces with Shift vs Embree commit + nearest segments",
          "spouzeformobjectnormal_1m_faces", "embree_nearest_segments_1m_faces", 1.0);
}

BenchSetup setup(Register);

}  // namespace shrinkwrap_bench
