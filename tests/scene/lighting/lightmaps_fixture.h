// Shared set-up of the light-map tests: a scene with a renderer whose light maps
// keep an RGBA copy of their texels, flat quads as world objects, hand-made light
// records and shadow trees, and the load's worker pool run over the scene.
#pragma once

#include <gtest/gtest.h>
#include <sched.h>
#include <string.h>

#include <thread>
#include <vector>

#include "../../support/lightbsp_nodes.h"
#include "../scene_fixture.h"
#include "render/api.h"
#include "scene/lighting/lightbsp.h"
#include "scene/postload.h"

// One light-map record: origin, corners A and B, normal, and J, K (orientation).
struct Record {
  CVector p0, a, b, n, j, k;
};

// Quads as pairs of triangles, each quad p, p + u, p + u + v, p + v.
struct Quad {
  CVector p, u, v;
};

inline CObject3D* MakeQuads(const char* name, const std::vector<Quad>& quads) {
  CObject3D* o = new CObject3D;
  o->Init((int)quads.size() * 4, (int)quads.size() * 2);
  snprintf(o->Name, OBJECT_NAME_SIZE, "%s", name);
  for (size_t q = 0; q < quads.size(); ++q) {
    const Quad& s = quads[q];
    const CVector c[4] = {s.p, s.p + s.u, s.p + s.u + s.v, s.p + s.v};
    const int b = (int)q * 4;
    for (int k = 0; k < 4; ++k) {
      o->Vertices[b + k].Stok = c[k];
      o->Vertices[b + k].Map.x = k == 1 || k == 2 ? 1.0f : 0.0f;
      o->Vertices[b + k].Map.y = k >= 2 ? 1.0f : 0.0f;
    }
    CFace& f0 = o->Faces[2 * q];
    CFace& f1 = o->Faces[2 * q + 1];
    f0.v0 = b, f0.v1 = b + 1, f0.v2 = b + 2;
    f1.v0 = b, f1.v1 = b + 2, f1.v2 = b + 3;
  }
  o->SetFaces();
  o->CalculateNormals(-1);
  return o;
}

class LightmapScene : public RenderedSceneTest {
 public:
  int savedSize = 0;
  void SetUp() override {
    RenderedSceneTest::SetUp();
    savedSize = SIZE_LIGHTMAPS;
    api->SetParams(29, 86);  // light maps keep an RGBA copy of their texels
    q->LightmapSize = 16;
    q->ShadowsInLightmaps = 0;
    q->SingleLight = 0;
    q->attenuationScale = 1.0f;
    q->LightFadeRadius = 12.0f;
    q->Ambient.Init(0.1f, 0.15f, 0.2f, 1.0f);
    q->AmbientSecond.Init(0.3f, 0.05f, 0.05f, 1.0f);
    q->UnderwaterColor.Init(0.35f, 0.35f, 0.8f, 1.0f);
    q->DayLightColor.Init(1.0f, 1.0f, 0.9f, 1.0f);
    q->DayLightVector.Init(0, 0, -1);
    api->lightCount = 0;
  }
  void TearDown() override {
    for (int i = 0; i < SCENE_OBJECTS; ++i) {
      q->FreeLightmapPending(i);
      delete[] q->WorldLightmapRecords[i];
      q->WorldLightmapRecords[i] = nullptr;
    }
    q->CleanGenerators();
    delete q->BSPDayLight;
    q->BSPDayLight = nullptr;
    for (CBSPLight*& b : q->BSPLights) {
      delete b;
      b = nullptr;
    }
    if (api->lightmaps) api->ReleaseLightmaps();
    api->lightCount = 0;
    SIZE_LIGHTMAPS = savedSize;
    RenderedSceneTest::TearDown();
  }
  int Maps() const { return api->lightmaps ? api->lightmaps->Count() : 0; }
  const CLightmap* Map(int i) const { return (*api->lightmaps)[i]; }
  // The RGBA copy of light map i (texels x 4 bytes).
  std::vector<unsigned char> Bytes(int i) const {
    const CLightmap* m = Map(i);
    if (!m->backupRGBA) return {};
    return std::vector<unsigned char>(m->backupRGBA, m->backupRGBA + m->backupBytes);
  }
  // Object i gets one hand-made record as light-map index 1 of all its faces.
  void OneRecord(int i, const Record& r) {
    delete[] q->WorldLightmapRecords[i];
    CVector* rec = new CVector[18]();
    const CVector v[6] = {r.p0, r.a, r.b, r.n, r.j, r.k};
    for (int k = 0; k < 6; ++k) rec[6 + k] = v[k];
    q->WorldLightmapRecords[i] = rec;
    q->WorldLightGroup[i][1] = 1;
    for (int f = 0; f < q->World[i]->nFaces; ++f) q->World[i]->Faces[f].tag = 1;
  }
  void SetLight(int n, const CVector& p, const CVector& colour, float attenuation, float range) {
    CLight3D& l = api->lights[n];
    l.pos[0] = p.x, l.pos[1] = p.y, l.pos[2] = p.z;
    l.color[0] = colour.x, l.color[1] = colour.y, l.color[2] = colour.z;
    l.attenuation = attenuation;
    l.range = range;
    if (api->lightCount <= n) api->lightCount = n + 1;
  }
  static CBSPLight* Tree(float a, float b, float c, float d) {
    CBSPLight* t = new CBSPLight;
    t->Roots.Add(lbsp_nodes::Inner(a, b, c, d, lbsp_nodes::Leaf(1), lbsp_nodes::Leaf(0)));
    return t;
  }
  // The load's pool: reservation in table order, `workers` workers, upload.
  void RunPool(int workers) {
    const int n = q->nbWorld;
    std::vector<int> objects;
    for (int i = 0; i < n; ++i) objects.push_back(i);
    q->CreateLightmapWorldObjects1(objects.data(), n, workers);
    q->PrepareLightmapWorkers();
    q->DuplicateBaseBSP();
    LM_THStart(q, workers);
    for (int i = 0; i < n; ++i) LM_THGive(i);
    LM_THFinish();
    LM_THREADS.store(0);
    LM_THWaitThreads();
    q->UploadLightmapWorldObjects();
  }
};
