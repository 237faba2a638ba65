// Light-map baking: the images of one index against a float32 transcription
// (tests/fixtures/lightmaps/make_bake.py), the lighting cases one texel at a
// time, slots the tables do not hold, failed bakes, the data the workers only
// read, the terrain scene's day light and cube shadows, shadow samples from an
// outside sampler, and the worker pool giving the same bytes at any size.
#include <math.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

#include "../../support/fixture.h"
#include "../../support/light_scenes.h"
#include "lightmaps_fixture.h"
#include "scene/lighting/lightmapshadows.h"
#include "world/vegetal.h"

namespace {

using Texels = std::vector<unsigned char>;

class LightmapBake : public LightmapScene {
 public:  // the case table's set-ups reach in
  unsigned char block[8 * 16 * 16 * 4];
  unsigned char* images[8];
  // The 4 x 4 quad of the transcription (make_bake.py) at size 8: one record,
  // light 0 in slot 0 and the day light in slot 3.
  int TranscribedQuad() {
    q->LightmapSize = 8;
    q->InitLightmaps();
    const int i = AddWorld(MakeQuads("quad", {{{1, 2, 0.5f}, {4, 0, 0}, {0, 4, 0}}}));
    CObject3D* o = q->World[i];
    o->Coo.Init(0.5f, -1.0f, 0.0f);
    o->Status = 2;
    OneRecord(i, {{1, 2, 0.5f}, {5, 2, 0.5f}, {1, 6, 0.5f}, {0, 0, -1}, {1, 0, 0}, {0, 1, 0}});
    const int slots[6] = {0, -1, -1, -666, -1, -1};
    for (int j = 0; j < 6; ++j) o->Properties[j] = slots[j];
    SetLight(0, {3.5f, 1.5f, 3.0f}, {0.5f, 0.35f, 0.2f}, 0.5f, 20);
    q->attenuationScale = 1.5f;
    q->LightFadeRadius = 6;
    q->DayLightVector.Init(0.3f, -0.2f, -0.9f);
    q->DayLightColor.Init(0.3f, 0.25f, 0.2f, 1.0f);
    return i;
  }
  void SetUp() override {
    LightmapScene::SetUp();
    for (int j = 0; j < 8; ++j) images[j] = block + j * 16 * 16 * 4;
  }
  // A unit quad as light-map index 1 of world object i, placed at the origin,
  // its normal (0, 0, 1) in the world.
  int UnitQuad(const char* name, int status) {
    const int i = AddWorld(MakeQuads(name, {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}));
    q->World[i]->Status = status;
    OneRecord(i, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, status != 0 ? -1.0f : 1.0f}, {1, 0, 0}, {0, 1, 0}});
    for (int j = 0; j < 6; ++j) q->World[i]->Properties[j] = -1;
    return i;
  }
  const unsigned char* At(int image, int r, int c) const { return images[image] + 4 * (r * SIZE_LIGHTMAPS + c); }
  Texels Image(int j) const { return Texels(images[j], images[j] + 4 * SIZE_LIGHTMAPS * SIZE_LIGHTMAPS); }
  // The layer-1 texel (r, g, b) of world object i's light map under the world point
  // p (x and z), found through the Map2 coordinates of the face holding p.
  Texels TexelUnder(int i, CVector p) const {
    const CObject3D* o = q->World[i];
    for (int f = 0; f < o->nFaces; ++f) {
      const CFace& F = o->Faces[f];
      const CVertex &a = o->Vertices[F.v0], &b = o->Vertices[F.v1], &c = o->Vertices[F.v2];
      const float det = (b.Stok.x - a.Stok.x) * (c.Stok.z - a.Stok.z) - (c.Stok.x - a.Stok.x) * (b.Stok.z - a.Stok.z);
      const float u = ((p.x - a.Stok.x) * (c.Stok.z - a.Stok.z) - (c.Stok.x - a.Stok.x) * (p.z - a.Stok.z)) / det;
      const float v = ((b.Stok.x - a.Stok.x) * (p.z - a.Stok.z) - (p.x - a.Stok.x) * (b.Stok.z - a.Stok.z)) / det;
      if (u < 0 || v < 0 || u + v > 1) continue;
      const Texels map = Bytes(F.nL);
      const int w = (int)lroundf(sqrtf((float)map.size() / 4));
      const float x = a.Map2.x + (b.Map2.x - a.Map2.x) * u + (c.Map2.x - a.Map2.x) * v;
      const float y = a.Map2.y + (b.Map2.y - a.Map2.y) * u + (c.Map2.y - a.Map2.y) * v;
      const int col = std::min(w - 1, std::max(0, (int)(x * w))), row = std::min(w - 1, std::max(0, (int)(y * w)));
      const size_t at = 4 * ((size_t)row * w + col);
      return Texels(map.begin() + at, map.begin() + at + 3);
    }
    return {};
  }
};

TEST_F(LightmapBake, ImagesMatchTheTranscriptionInBothShadowModes) {
  const Texels want = ReadFixture("lightmaps/bake_quad.bin");
  ASSERT_EQ(want.size(), 2u * 8 * 8 * 8 * 4);
  const int i = TranscribedQuad();
  q->BSPLights[0] = Tree(0.6f, 0.8f, 0, -2.9f);
  q->BSPDayLight = Tree(0, 1, 0, -2.2f);
  q->DuplicateBaseBSP();
  for (int mode = 0; mode < 2; ++mode)
    for (int worker : {-1, 5}) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << " worker " << worker);
      q->ShadowsInLightmaps = mode == 0;
      memset(block, 0xEE, sizeof block);
      ASSERT_TRUE(q->BakeLightmapIndex(i, worker, 1, images));
      for (int j = 0; j < 8; ++j) {
        const size_t at = ((size_t)mode * 8 + j) * 8 * 8 * 4;
        EXPECT_EQ(Image(j), Texels(want.begin() + at, want.begin() + at + 8 * 8 * 4)) << "image " << j;
      }
    }
}

// An outside shadow sampler answers every 2 x 2 sample in place of the trees:
// answering from the same planes at the world points it is given, with the
// scene holding no tree, gives the transcription's shadowed images.
struct PlaneSampler {
  CBSPLight* light;
  CBSPLight* day;
  std::vector<std::pair<int, int>> asked;  // (light, worker)
  static bool Lit(void* context, int t, int light, const CVector& p) {
    PlaneSampler* s = (PlaneSampler*)context;
    if (s->asked.empty() || s->asked.back() != std::make_pair(light, t)) s->asked.push_back({light, t});
    return (light == -666 ? s->day : s->light)->Lighted(p);
  }
};

TEST_F(LightmapBake, AnOutsideSamplerAnswersTheShadowSamples) {
  const Texels want = ReadFixture("lightmaps/bake_quad.bin");
  ASSERT_EQ(want.size(), 2u * 8 * 8 * 8 * 4);
  const int i = TranscribedQuad();
  q->ShadowsInLightmaps = 1;
  std::unique_ptr<CBSPLight> light(Tree(0.6f, 0.8f, 0, -2.9f)), day(Tree(0, 1, 0, -2.2f));
  PlaneSampler sampler{light.get(), day.get(), {}};
  LightmapShadowSource = LightmapShadowSampler{PlaneSampler::Lit, &sampler};
  memset(block, 0xEE, sizeof block);
  const bool baked = q->BakeLightmapIndex(i, 5, 1, images);
  LightmapShadowSource = LightmapShadowSampler{};
  ASSERT_TRUE(baked);
  for (int j = 0; j < 8; ++j) {
    const size_t at = (size_t)j * 8 * 8 * 4;  // the shadowed mode comes first
    EXPECT_EQ(Image(j), Texels(want.begin() + at, want.begin() + at + 8 * 8 * 4)) << "image " << j;
  }
  const std::vector<std::pair<int, int>> asked{{0, 5}, {-666, 5}};
  EXPECT_EQ(sampler.asked, asked);
}

// One texel at a time: layer bytes (r, g, b) of layers 1 to 7 and the direction
// bytes at texel (0, 0), and layer 1's red at texel (0, 1) (-1: not checked).
TEST_F(LightmapBake, LightingCases) {
  struct Row {
    const char* what;
    std::function<int(LightmapBake*)> setUp;  // the object
    unsigned char layers[7][3];
    unsigned char direction[4];
    int nextRed;
  };
  const auto day = [](LightmapBake* t, const char* name, int status, int shadows, float c) {
    const int i = t->UnitQuad(name, status);
    t->q->World[i]->Properties[0] = -666;
    t->q->ShadowsInLightmaps = shadows;
    t->q->DayLightColor.Init(c, c, c, 1.0f);
    return i;
  };
  const auto point = [](LightmapBake* t, int light, int slot, const CVector& p, float c, float att, float range) {
    const int i = t->UnitQuad("LAKEUNDERWATER1", 2);  // no ambient in either mode
    t->q->World[i]->Properties[0] = slot;
    t->q->SingleLight = 1;
    t->SetLight(light, p, {c, c, c}, att, range);
    return i;
  };
  const Row rows[] = {
      {"underwater: no ambient and the underwater colour",
       [&](LightmapBake* t) {
         t->q->UnderwaterColor.Init(0.5f, 0.25f, 0.75f, 1.0f);
         return day(t, "LAKEUNDERWATERX", 1, 1, 1.0f);
       },
       {{127, 63, 191}, {0, 0, 0}, {127, 63, 191}, {0, 0, 0}, {127, 63, 191}, {0, 0, 0}, {127, 63, 191}},
       {128, 128, 255, 128},
       -1},
      {"two of four mask samples lit: half, four: all",
       [&](LightmapBake* t) {
         t->q->UnderwaterColor.Init(1, 1, 1, 1);
         t->q->BSPDayLight = Tree(1, 0, 0, -0.1f);  // samples at x = 0 dark, from 0.125 on lit
         return day(t, "UNDERWATER", 1, 1, 1.0f);
       },
       {{127, 127, 127}, {0, 0, 0}, {127, 127, 127}, {0, 0, 0}, {127, 127, 127}, {0, 0, 0}, {127, 127, 127}},
       {128, 128, 255, 128},
       255},
      {"distance 10 with R 12: a third of the attenuation",
       [&](LightmapBake* t) { return point(t, 0, 0, {0, 0, 10}, 1.0f, 1.0f / 9.0f, 20); },
       {{76, 76, 76}, {0, 0, 0}, {76, 76, 76}, {0, 0, 0}, {76, 76, 76}, {0, 0, 0}, {76, 76, 76}},
       {128, 128, 255, 128},
       -1},
      {"distance 13 past R 12: no colour, a direction",
       [&](LightmapBake* t) { return point(t, 0, 0, {5, 0, 12}, 1.0f, 0.1f, 20); },
       {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
       {103, 128, 252, 128},
       -1},
      {"turned away from the day light, light-map shadows",
       [&](LightmapBake* t) {
         t->q->DayLightVector.Init(0, 0, 1);
         return day(t, "wall", 1, 1, 1.0f);
       },
       {{25, 38, 51}, {25, 38, 51}, {25, 38, 51}, {25, 38, 51}, {25, 38, 51}, {25, 38, 51}, {25, 38, 51}},
       {128, 128, 255, 128},
       -1},
      {"turned away from the day light, shadow trees",
       [&](LightmapBake* t) {
         t->q->DayLightVector.Init(0, 0, 1);
         return day(t, "wall", 1, 0, 1.0f);
       },
       {{76, 12, 12}, {76, 12, 12}, {76, 12, 12}, {76, 12, 12}, {76, 12, 12}, {76, 12, 12}, {76, 12, 12}},
       {128, 128, 255, 128},
       -1},
      {"single light: odd layers the ambient and slot 0, even the ambient",
       [&](LightmapBake* t) {
         const int i = day(t, "yard", 2, 0, 0.5f);
         t->q->World[i]->Properties[3] = -666;  // left out with one light
         t->q->SingleLight = 1;
         return i;
       },
       {{153, 165, 178}, {25, 38, 51}, {153, 165, 178}, {25, 38, 51}, {153, 165, 178}, {25, 38, 51}, {153, 165, 178}},
       {128, 128, 255, 128},
       -1},
      {"six empty slots: every layer the ambient",
       [&](LightmapBake* t) { return t->UnitQuad("yard", 2); },
       {{25, 38, 51}, {25, 38, 51}, {25, 38, 51}, {25, 38, 51}, {25, 38, 51}, {25, 38, 51}, {25, 38, 51}},
       {128, 128, 255, 128},
       25},
      {"a light without a shadow tree (256 and above) is lit",
       [&](LightmapBake* t) {
         t->q->ShadowsInLightmaps = 1;
         return point(t, 280, 280, {0, 0, 1}, 0.2f, 1.0f, 20);
       },
       {{51, 51, 51}, {0, 0, 0}, {51, 51, 51}, {0, 0, 0}, {51, 51, 51}, {0, 0, 0}, {51, 51, 51}},
       {128, 128, 255, 128},
       -1},
      {"a slot past the light table is empty",
       [&](LightmapBake* t) { return point(t, 2, 5, {0, 0, 1}, 0.2f, 1.0f, 20); },
       {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
       {128, 128, 255, 128},
       -1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    q->LightmapSize = 4;
    q->InitLightmaps();
    const int i = r.setUp(this);
    ASSERT_TRUE(q->BakeLightmapIndex(i, -1, 1, images));
    for (int m = 1; m <= 7; ++m) {
      const unsigned char* t = At(m == 1 ? 0 : m, 0, 0);
      EXPECT_EQ(Texels(t, t + 4), Texels({r.layers[m - 1][0], r.layers[m - 1][1], r.layers[m - 1][2], 255})) << m;
    }
    EXPECT_EQ(Texels(At(1, 0, 0), At(1, 0, 0) + 4), Texels(r.direction, r.direction + 4));
    if (r.nextRed >= 0) EXPECT_EQ(At(0, 0, 1)[0], r.nextRed);
    EmptyScene(q);
    q->Renderer = api;
    delete q->BSPDayLight;
    q->BSPDayLight = nullptr;
    q->SingleLight = 0;
    q->ShadowsInLightmaps = 0;
    q->DayLightVector.Init(0, 0, -1);
    api->lightCount = 0;
  }
}

// The day light seen through an object under physics: the texel of its kind-2
// texture where the segment towards the day light meets it.
TEST_F(LightmapBake, EmitanceReadsTheTextureWhereTheDayLightCrosses) {
  const int e = AddWorld(MakeQuads("glass", {{{-1, -1, 0}, {2, 0, 0}, {0, 2, 0}}}));
  CObject3D* o = q->World[e];
  o->Coo.Init(0, 0, 5);
  for (int f = 0; f < o->nFaces; ++f) o->Faces[f].nT = 3;
  TextureSlot& t = q->Textures[3];
  t.Present = 1;
  t.TextureKind = 2;
  t.Width = t.Height = 2;
  t.Pixels = (unsigned char*)calloc(2 * 2 * 4, 1);
  const unsigned char texel3[4] = {200, 100, 50, 255};
  memcpy(t.Pixels + 12, texel3, 4);
  q->DayLightVector.Init(0, 0, -1);
  const struct {
    CVector p;
    float r, g, b;
  } rows[] = {{{0.25f, 0.5f, 0}, 200 / 255.0f, 100 / 255.0f, 50 / 255.0f},  // meets at u 0.62, v 0.74: texel (1, 1)
              {{5, 5, 0}, 0, 0, 0}};                                     // passes beside it
  for (const auto& r : rows) {
    float c[3] = {-1, -1, -1};
    q->CalcLightingEmitance(o, r.p, &c[0], &c[1], &c[2]);
    EXPECT_EQ(c[0], r.r);
    EXPECT_EQ(c[1], r.g);
    EXPECT_EQ(c[2], r.b);
  }
  t.TextureKind = 0;  // not an emitter texture
  float c[3] = {-1, -1, -1};
  q->CalcLightingEmitance(o, rows[0].p, &c[0], &c[1], &c[2]);
  EXPECT_EQ(c[0] + c[1] + c[2], 0.0f);
}

// Records that memory refused: the object's sets keep their numbers and go up
// filled with the ambient colour.
TEST_F(LightmapBake, AFailedBakeKeepsTheNumbersWithAmbientSets) {
  q->InitLightmaps();
  const CVector x = {1, 0, 0}, y = {0, 1, 0}, z = {0, 0, 1};
  AddWorld(MakeQuads("a", {{{0, 0, 0}, 7 * x, 7 * y}, {{10, 0, 0}, 7 * y, 7 * z}}));
  AddWorld(MakeQuads("b", {{{0, 0, 0}, 7 * x, 7 * y}}));
  for (int i = 0; i < 2; ++i) q->CreateLightmapWorldObject1(i);
  delete[] q->WorldLightmapRecords[0];
  q->WorldLightmapRecords[0] = nullptr;
  for (int i = 0; i < 2; ++i) q->CreateLightmapWorldObject2(0, i);
  q->UploadLightmapWorldObjects();
  ASSERT_EQ(Maps(), 8 + 24);
  EXPECT_EQ(q->World[0]->Faces[0].nL, 8);
  EXPECT_EQ(q->World[0]->Faces[2].nL, 16);
  EXPECT_EQ(q->World[1]->Faces[0].nL, 24);
  Texels ambient;
  for (int t = 0; t < 16 * 16; ++t) ambient.insert(ambient.end(), {25, 38, 51, 255});
  for (int m = 8; m < 24; ++m) EXPECT_EQ(Bytes(m), ambient) << m;
  EXPECT_EQ(Bytes(24)[0], 76);  // baked: the second ambient
}

// Vegetal boxes and the matrices of the objects under physics are made before
// the workers start; a job leaves them alone.
TEST_F(LightmapBake, WhatTheJobsReadIsMadeBeforeTheyStart) {
  CVegetalParams params = {};
  params.levels = 1;
  CVegetal full, bare;
  full.params = &params;
  full.position.Init(10, 0, -2);
  full.objects[0] = MakeQuads("trunk", {{{0, 0, 0}, {2, 0, 0}, {0, 0, 4}}});
  full.objects[1] = MakeQuads("leaves", {{{-1, -1, 4}, {2, 0, 0}, {0, 2, 0}}});
  bare.position.Init(1, 1, 1);
  q->Vegetals[0].Near = &full;
  q->Vegetals[0].Far = &bare;
  q->nbVegetals = 1;
  q->InitLightmaps();
  const int i = AddWorld(MakeQuads("ground", {{{0, 0, 0}, {4, 0, 0}, {0, 4, 0}}}));
  const int e = AddWorld(MakeQuads("crate", {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}));
  q->World[e]->EnvPhysic = 1;
  q->World[e]->Coo.Init(3, 4, 5);
  q->World[e]->Vertices[0].Calc.Init(0, 0, 0);
  q->CreateLightmapWorldObject1(i);
  q->CreateLightmapWorldObject2(0, i);
  EXPECT_EQ(full.boxFlag, 0);
  EXPECT_EQ(q->World[e]->Vertices[0].Calc.x, 0.0f);
  q->PrepareLightmapWorkers();
  EXPECT_EQ(full.boxFlag, 1);
  EXPECT_EQ(full.boxMin.x, 8.5f);  // 1.5 x -1 + 10
  EXPECT_EQ(full.boxMin.y, -1.5f);
  EXPECT_EQ(full.boxMin.z, -2.0f);
  EXPECT_EQ(full.boxMax.x, 13.0f);
  EXPECT_EQ(full.boxMax.y, 1.5f);
  EXPECT_EQ(full.boxMax.z, 4.0f);  // 1.5 x 4 - 2
  EXPECT_EQ(full.boxCentre.x, 10.75f);
  EXPECT_EQ(bare.boxMin.x, 10000000.0f);
  EXPECT_EQ(bare.boxMax.z, -10000000.0f);
  EXPECT_EQ(q->World[e]->Vertices[0].Calc.x, 3.0f);  // world positions of the emitter test
  CObject3D* cube = q->CubeVegetal(&full);
  ASSERT_NE(cube, nullptr);
  EXPECT_EQ(cube->Coo.x, 10.0f);
  DeleteObject(cube);
  q->Vegetals[0] = {};
  q->nbVegetals = 0;
  for (CObject3D* o : full.objects) DeleteObject(o);
  for (CObject3D*& o : full.objects) o = nullptr;
}

// The terrain scene baked on one thread: the terrain, kept inverted as the engine
// keeps exterior objects, faces the day light in the open in both shadow modes;
// with shadows in the light maps, a point that cube2's side x 8 hides from the
// light keeps the ambient colour alone.
TEST_F(LightmapBake, TerrainFacesTheDayLightAndTheCubesShadeIt) {
  q->LightmapSize = 128;
  const Texels ambient{25, 38, 51};  // the ambient colour, status 2
  const CVector open{-12.5f, 0, -12.5f}, shaded{8.45f, 0, -3.5f};
  for (int shadows : {0, 1}) {
    SCOPED_TRACE(shadows);
    lightscenes::BuildTerrainScene(q, api);
    q->ShadowsInLightmaps = shadows;
    q->Boxes();
    ASSERT_EQ(q->World[0]->Properties[0], -666);
    q->CalculeBSPDayLight(0);
    q->InitLightmaps();
    q->CreateLightmapWorldObject(0);
    const Texels lit = TexelUnder(0, open);
    ASSERT_EQ(lit.size(), 3u);
    for (int k = 0; k < 3; ++k) EXPECT_GT((int)lit[k], (int)ambient[k]) << k;
    if (shadows) {
      EXPECT_FALSE(q->BSPDayLight->Lighted(shaded));
      EXPECT_EQ(TexelUnder(0, shaded), ambient);
    }
    api->ReleaseLightmaps();
    delete q->BSPDayLight;
    q->BSPDayLight = nullptr;
    EmptyScene(q);
    q->Renderer = api;
  }
}

// The pool (and the reservation's threads) with 1, 2, 4, 8 and 32 workers,
// twenty runs each: the texels and numbers of one worker. Then the same with
// the shadow trees built from the slabs on as many workers (five runs each).
TEST_F(LightmapBake, ThreadsGiveTheSameBytesAtAnyPoolSize) {
  for (const bool built : {false, true}) {
    SCOPED_TRACE(built ? "trees built from the scene" : "trees given");
    std::vector<Texels> runs[2];
    std::vector<int> numbers[2];
    std::vector<int> sizes{1};
    for (int workers : {2, 4, 8, 32})
      for (int r = 0; r < (built ? 5 : 20); ++r) sizes.push_back(workers);
    for (size_t s = 0; s < sizes.size(); ++s) {
      SCOPED_TRACE(testing::Message() << sizes[s] << " workers, run " << s);
      const int k = s == 0 ? 0 : 1;
      runs[1].clear();
      numbers[1].clear();
      q->LightmapSize = 8;
      q->ShadowsInLightmaps = 1;
      q->InitLightmaps();
      SetLight(0, {2, 2, 3}, {0.6f, 0.5f, 0.4f}, 0.3f, 30);
      SetLight(1, {-3, 1, 2}, {0.2f, 0.4f, 0.6f}, 0.2f, 30);
      q->DayLightVector.Init(0.3f, 0.2f, -1.0f);
      if (!built) {
        q->BSPLights[0] = Tree(1, 0, 0, -1.3f);
        q->BSPLights[1] = Tree(0, 1, 0, -0.7f);
        q->BSPDayLight = Tree(1, 1, 0, -2.5f);
      }
      for (int k = 0; k < 12; ++k) {
        const float w = 1.5f + (float)(k % 4) * 2.0f;
        const int i = AddWorld(MakeQuads(k == 5 ? "POOLUNDERWATER" : "slab",
                                         {{{0, 0, 0}, {w, 0, 0}, {0, 3, 0}}, {{0, 0, 0}, {0, 0, 2}, {w, 0, 0}}}));
        q->World[i]->Status = k % 3;
        q->World[i]->Coo.Init((float)k, 0.5f, 0);
        q->World[i]->Rot.Init(0, 0, (float)(15 * k));
      }
      if (built) {
        q->Boxes();
        q->CalculeShadowTrees(true, 0, 1, sizes[s]);
        int trees = q->BSPDayLight->Roots.Count();
        for (int l = 0; l < 2; ++l) trees += q->BSPLights[l]->Roots.Count();
        ASSERT_GT(trees, 0);
      }
      for (int k = 0; k < 12; ++k) {
        const int slots[6] = {0, 1, -666, k % 2 ? 1 : -1, -1, 0};
        for (int j = 0; j < 6; ++j) q->World[k]->Properties[j] = slots[j];
      }
      // Object 7 is under physics with an emitter texture: every job reads it.
      q->World[7]->EnvPhysic = 1;
      for (int f = 0; f < q->World[7]->nFaces; ++f) q->World[7]->Faces[f].nT = 3;
      TextureSlot& t = q->Textures[3];
      t.Present = 1;
      t.TextureKind = 2;
      t.Width = t.Height = 2;
      t.Pixels = (unsigned char*)calloc(2 * 2 * 4, 1);
      for (int b = 0; b < 16; ++b) t.Pixels[b] = (unsigned char)(40 + 13 * b);
      RunPool(sizes[s]);
      for (int m = 0; m < Maps(); ++m) runs[k].push_back(Bytes(m));
      for (int i = 0; i < q->nbWorld; ++i)
        for (int f = 0; f < q->World[i]->nFaces; ++f) numbers[k].push_back(q->World[i]->Faces[f].nL);
      q->CleanGenerators();
      EmptyScene(q);
      q->Renderer = api;
      delete q->BSPDayLight;
      q->BSPDayLight = nullptr;
      for (CBSPLight*& b : q->BSPLights) delete b, b = nullptr;
      ASSERT_EQ(runs[0].size(), 8u + 12 * 16);
      if (k == 1) {
        ASSERT_EQ(runs[1], runs[0]);
        ASSERT_EQ(numbers[1], numbers[0]);
      }
    }
  }
}

}  // namespace
