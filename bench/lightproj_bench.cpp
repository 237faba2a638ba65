// Shadows of a 1,000-face occluder on a 10,000-face collision mesh: the group
// members (frustum query, one light volume per face group) beside a brute force
// that cuts every casting face by the light volume of every receiver face, with
// the same cutter and projection; and the light-map member's first call beside
// a second one served from its cached group volumes.
#include <benchmark/benchmark.h>
#include <math.h>
#include <stdlib.h>

#include <vector>

#include "mesh/booleans/orthobsp.h"
#include "mesh/booleans/volumebsp.h"
#include "mesh/collision/collisionmesh.h"
#include "mesh/object/object3d.h"
#include "pairs.h"
#include "platform/duzod/recording.h"
#include "render/api.h"
#include "render/shaderhooks.h"
#include "shader/vertexprogram.h"

namespace {

const int kCells = 100, kRows = 50;  // receiver: 100 x 50 quads = 10,000 faces
const int kSide = 25;                // occluder: 25 x 20 quads = 1,000 faces
const int kLight = 0;

struct Inputs {
  C3DAPI* api = nullptr;
  CObject3D* floor = nullptr;
  CObject3D* occluder = nullptr;
  CCollisionMesh* mesh = nullptr;
  CVertexBuffer* buffer = nullptr;
};
Inputs in;

void SetNormal(CObject3D* o, int f) {
  CFace& c = o->Faces[f];
  const CVector A = o->Vertices[c.v0].Stok, B = o->Vertices[c.v1].Stok, C = o->Vertices[c.v2].Stok;
  CVector n;
  n.cross(C - A, B - A);
  n.Normalise();
  c.Norm = n;
  o->Vertices[c.v0].Norm = o->Vertices[c.v1].Norm = o->Vertices[c.v2].Norm = n;
}

// A grid of w x h quads over [x0, x0 + w s] x [z0, z0 + h s] at height y(x, z),
// facing up or down. Two textures laid in irregular patches, as on a tiled
// world floor, give face groups with long, jagged outlines and holes.
CObject3D* Grid(int w, int h, float s, float x0, float z0, bool up, float (*y)(float, float)) {
  CObject3D* o = new CObject3D;
  o->Init((w + 1) * (h + 1), 2 * w * h);
  for (int j = 0; j <= h; ++j)
    for (int i = 0; i <= w; ++i) {
      CVertex& v = o->Vertices[i + j * (w + 1)];
      const float x = x0 + i * s, z = z0 + j * s;
      v.Stok = v.Calc = CVector{x, y(x, z), z};
      v.Map = v.Map2 = CVector2{{x}, {z}};
    }
  int f = 0;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      const int a = i + j * (w + 1), b = a + 1, c = a + w + 2, d = a + w + 1;
      for (int k = 0; k < 2; ++k) {
        CFace& face = o->Faces[f];
        const int p = k ? c : b, q = k ? d : c;
        if (up)
          face.Init(a, p, q);
        else
          face.Init(a, q, p);
        face.nT = short(sinf(0.9f * i) + cosf(0.7f * j + 0.4f * i) > 0.4f ? 1 : 2);
        face.tag = 1;                   // light slot 0 lit
        face.nL = kLight | 0xFEFE00;    // slots 1 and 2 hold another light
        face.nLV = 1;
        face.shadow2 = 4;
        SetNormal(o, f++);
      }
    }
  o->SetFaces();
  return o;
}

float Flat(float, float) { return 0.0f; }
float Bumpy(float x, float z) { return 0.1f * sinf(3 * x) * cosf(2 * z); }

void Drop() {
  in.api->shadowMappedBuffer = &in.api->shadowMapped;
  in.buffer->Release();
  delete in.buffer;
  delete in.mesh;
  in.floor->Free();
  delete in.floor;
  in.occluder->Free();
  delete in.occluder;
  in.api->ReleaseLightmaps();
  in.api->MiscFree();
  if (TheClass3DAPI == in.api) TheClass3DAPI = nullptr;
  delete in.api;
}

// The brute force: every receiver face facing the light is shadowed by cutting
// all casting faces by its light volume and projecting the inside pieces by the
// ray formula. Returns the number of inside pieces.
int BruteForce(CObject3D* floor, CObject3D* occ, const CVector& L) {
  CBSPVolumic vol;
  vol.Reserve(20000, 20000);
  int inside = 0;
  std::vector<CVector> projected;
  for (int r = 0; r < floor->nFaces; ++r) {
    const CFace& f = floor->Faces[r];
    vol.nVertices = occ->nVertices;
    for (int i = 0; i < occ->nVertices; ++i) {
      vol.Vertices[i] = CShortVertexMap{};
      vol.Vertices[i].Calc = occ->Vertices[i].Calc;
    }
    vol.BuildVolumeFace(floor, r, -1, -1, L);
    int n = 0;
    for (int i = 0; i < occ->nFaces; ++i) {
      const CFace& c = occ->Faces[i];
      if (c.tag != 1) continue;
      if (n >= vol.MaxFaces && !vol.Reserve(0, 1)) break;
      CShortFaceMap& p = vol.Faces[n++];
      p = CShortFaceMap{};
      p.v0 = c.v0, p.v1 = c.v1, p.v2 = c.v2;
      p.vp0 = &vol.Vertices[c.v0], p.vp1 = &vol.Vertices[c.v1], p.vp2 = &vol.Vertices[c.v2];
    }
    vol.nFaces = n;
    vol.ListePlans(vol.Root);
    vol.nFaces = vol.CutFaces(0, vol.Faces, vol.nFaces, -1);
    const CVector nr = f.NormCalc, A = floor->Vertices[f.v0].Calc;
    projected.resize(size_t(vol.nVertices));
    for (int i = 0; i < vol.nFaces; ++i) {
      CShortFaceMap& p = vol.Faces[i];
      if (!vol.ShortFaceInside(vol.Root, &p)) continue;
      ++inside;
      for (int v : {p.v0, p.v1, p.v2}) {
        const CVector P = vol.Vertices[v].Calc;
        projected[size_t(v)] = L + (P - L) * ((nr.dot(A) - nr.dot(L)) / (nr.dot(P) - nr.dot(L)));
      }
    }
    vol.Free();
  }
  vol.FreeWorking();
  return inside;
}

void Register() {
  InstallRecordingOnce();
  ShaderInstallCompiler();
  C3DAPI* api = in.api = new C3DAPI;
  api->InitVideoWindowed(640, 480, 0);
  api->SetLightPoint(kLight, CVector{0.3f, 12, 0.2f}, 1, 1, 1, 1, 100);
  api->lightmaps = new CList<CLightmap>;
  for (int i = 0; i < 4; ++i) {
    CLightmap* m = api->lightmaps->InsertLast();
    m->page = i;
    m->tileX = m->tileY = i;
  }
  in.buffer = new CVertexBuffer;
  in.buffer->format = 135 | VB_TEX1 | VB_TEX2;
  in.buffer->Init(200000, 600000);
  api->shadowMappedBuffer = in.buffer;

  in.floor = Grid(kCells, kRows, 0.2f, -10, -5, true, Flat);
  in.mesh = new CCollisionMesh;
  in.mesh->Init2(in.floor, 0, 0, 10);
  in.occluder = Grid(kSide, 20, 0.12f, -1.5f, -1.2f, false, Bumpy);
  in.occluder->Coo = CVector{0, 2, 0};
  atexit(Drop);
  DuzodClearLog();

  benchmark::RegisterBenchmark("LightShadowsMeshMapping2/1k_on_10k", [](benchmark::State& s) {
    for (auto _ : s) {
      in.api->LightShadowsMeshMapping2(kLight, in.occluder, in.mesh);
      benchmark::DoNotOptimize(in.buffer->index_count);
      DuzodClearLog();
    }
    s.counters["triangles"] = in.buffer->index_count / 3;
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("LightShadowsMeshMappingBL_first/1k_on_10k", [](benchmark::State& s) {
    for (auto _ : s) {
      s.PauseTiming();
      in.mesh->Tree.clean();
      s.ResumeTiming();
      in.api->LightShadowsMeshMappingBL(kLight, in.occluder, in.mesh, 16);
      benchmark::DoNotOptimize(in.buffer->index_count);
    }
    s.counters["triangles"] = in.buffer->index_count / 3;
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("LightShadowsMeshMappingBL_cached/1k_on_10k", [](benchmark::State& s) {
    in.api->LightShadowsMeshMappingBL(kLight, in.occluder, in.mesh, 16);
    for (auto _ : s) {
      in.api->LightShadowsMeshMappingBL(kLight, in.occluder, in.mesh, 16);
      benchmark::DoNotOptimize(in.buffer->index_count);
    }
    s.counters["triangles"] = in.buffer->index_count / 3;
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("brute_force_face_by_face/1k_on_10k", [](benchmark::State& s) {
    // The occluder placed and tagged as the members leave it.
    in.api->LightShadowsMeshMapping2(kLight, in.occluder, in.mesh);
    const float* p = in.api->lights[kLight].pos;
    const CVector L{p[0], p[1], p[2]};
    int inside = 0;
    for (auto _ : s) {
      inside = BruteForce(in.floor, in.occluder, L);
      benchmark::DoNotOptimize(inside);
    }
    s.counters["pieces"] = inside;
  })->Unit(benchmark::kMillisecond);
  AddPair("Shadows on a collision mesh by groups vs every face pair", "LightShadowsMeshMapping2/1k_on_10k",
          "brute_force_face_by_face/1k_on_10k", 0.2);
  AddPair("Light-map shadows vs every face pair", "LightShadowsMeshMappingBL_first/1k_on_10k",
          "brute_force_face_by_face/1k_on_10k", 0.2);
  AddPair("Light-map shadows from cached volumes vs building them", "LightShadowsMeshMappingBL_cached/1k_on_10k",
          "LightShadowsMeshMappingBL_first/1k_on_10k", 1.0 / 3);
}

const BenchSetup lightproj_setup(Register);

}  // namespace
