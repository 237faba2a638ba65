// The vegetation pass (the model by distance, the culling of the editor's form,
// the maps only for a calculated scene), the detail wireframe of the render
// copies and the mirror test that leaves objects out of the reflection.
#include <math.h>
#include <string.h>

#include "../view_fixture.h"
#include "editor/viewport/vegetation.h"
#include "render/builtin_effects.h"
#include "scene/scenehooks.h"
#include "world/vegetal.h"

namespace {

class Vegetation : public ViewTest {
 protected:
  int keptStencil = 0;

  void SetUp() override {
    ViewTest::SetUp();
    keptStencil = STENCILSHADOW_MANIA;
    ASSERT_TRUE(Render.BEGIN());
    StartRecordingDraws();
  }
  void TearDown() override {
    STENCILSHADOW_MANIA = keptStencil;
    Scene.SuperRendu = 0;
    Render.LoadWorldMatrixId();
    Render.END();
    ViewTest::TearDown();
  }

  // Vegetal i of the editor scene: a near and a far model at p (the scene frees them).
  static void AddVegetal(CVector p) {
    VegetalPair& pair = Scene.Vegetals[Scene.nbVegetals++];
    pair.Near = new CVegetal;
    pair.Far = new CVegetal;
    pair.Near->position = pair.Far->position = p;
  }

  // Depth-bias changes to v in the device log: the vegetation shadow maps set 8.
  static int BiasCalls(int v) {
    int n = 0;
    for (int i = 0; i < DuzodLogCount(); ++i) {
      const DuzodCall* c = DuzodLogAt(i);
      if (strcmp(c->name, "MTLZBias") == 0 && c->int_count > 0 && c->ints[0] == v) ++n;
    }
    return n;
  }
};

TEST(VegetalModel, NearCloserThanFortyUnitsElseFar) {
  CVegetal near, far;
  VegetalPair pair = {&near, &far};
  const struct {
    CVector position;
    bool nearModel;
  } rows[] = {
      {{0, 0, 39.99f}, true},
      {{0, 0, 40}, false},      // exactly 40 takes the second model
      {{24, 0, 32}, false},     // 40 along a slant
      {{24, 0, 31.99f}, true},
      {{0, -100, 0}, false},
  };
  for (const auto& r : rows) {
    near.position = r.position;
    far.position = CVector{0, 0, 0};  // only the first model's position counts
    EXPECT_EQ(VegetalModelFor(pair, CVector{0, 0, 0}), r.nearModel ? &near : &far)
        << r.position.x << " " << r.position.y << " " << r.position.z;
  }
  // Seen from elsewhere.
  near.position = CVector{10, 0, 0};
  EXPECT_EQ(VegetalModelFor(pair, CVector{10, 0, 40}), &far);
  EXPECT_EQ(VegetalModelFor(pair, CVector{10, 0, 30}), &near);
  VegetalPair empty = {nullptr, &far};
  EXPECT_EQ(VegetalModelFor(empty, CVector{0, 0, 0}), nullptr);
}

TEST_F(Vegetation, EveryVegetalPlacedAndMapsOnlyWhenCalculated) {
  AddVegetal(CVector{1, 2, 3});
  AddVegetal(CVector{-4, 5, 60});
  Scene.DayLightVector = CVector{0, -20, 0};
  STENCILSHADOW_MANIA = 1;
  const struct {
    int calculated;
    CVector lastWorld;  // the last translation loaded
    int mapBiases;
  } rows[] = {
      {0, {-4, 5, 60}, 0},  // vegetals, no maps
      {1, {0, 1, 0}, 1},    // then the shadow maps, moved towards the sun
  };
  for (const auto& r : rows) {
    Scene.SuperRendu = r.calculated;
    DuzodClearLog();
    Render.SetParams(4, 0);
    DrawVegetauxShadowMapsandLightmaps();
    EXPECT_EQ(Render.world.m[12], r.lastWorld.x) << r.calculated;
    EXPECT_EQ(Render.world.m[13], r.lastWorld.y) << r.calculated;
    EXPECT_EQ(Render.world.m[14], r.lastWorld.z) << r.calculated;
    EXPECT_EQ(BiasCalls(8), r.mapBiases) << r.calculated;
    EXPECT_NE(DuzodGetState()->cull, 0) << "the editor's form culls";
    EXPECT_EQ(DuzodGetState()->zbias, 0);
  }
  // Without the stencil-shadow switch a calculated scene draws no shadow map.
  STENCILSHADOW_MANIA = 0;
  DuzodClearLog();
  DrawVegetauxShadowMapsandLightmaps();
  EXPECT_EQ(BiasCalls(8), 0);
  EXPECT_EQ(Render.world.m[14], 60);
}

TEST_F(Vegetation, TheScenesFormLeavesCullingAndTakesAnyScene) {
  AddVegetal(CVector{7, 0, 0});
  Render.SetParams(4, 0);
  DuzodClearLog();
  DrawVegetauxShadowMapsandLightmapsOf(&Scene);
  EXPECT_EQ(Render.world.m[12], 7);
  EXPECT_EQ(DuzodGetState()->cull, 0);
  EXPECT_EQ(DuzodCountCalls("MTLSetCull"), 0);
  // Through the scene's hook once the editor has filled it.
  DrawVegetauxShadowMapsandLightmapsHook = DrawVegetauxShadowMapsandLightmapsOf;
  Render.LoadWorldMatrixId();
  DrawVegetauxShadowMapsandLightmaps(&Scene);
  EXPECT_EQ(Render.world.m[12], 7);
  DrawVegetauxShadowMapsandLightmapsHook = nullptr;
  DrawVegetauxShadowMapsandLightmapsOf(nullptr);
  // A pair without its near model and a hostile count are passed over.
  Scene.Vegetals[1] = VegetalPair{nullptr, nullptr};
  Scene.nbVegetals = SCENE_OBJECTS + 5;
  DrawVegetauxShadowMapsandLightmapsOf(&Scene);
  Scene.nbVegetals = 1;
}

// An object with only its box and position.
struct Boxed {
  CObject3D o;
  Boxed(CVector mini, CVector maxi, float y) {
    o.Mini = mini;
    o.Maxi = maxi;
    o.Coo = CVector{0, y, 0};
  }
};

TEST(PlaneRefl, LeftOutOnlyAboveALevelSinglePlaneMirror) {
  const float n89 = sqrtf(1 - 0.89f * 0.89f);
  const struct {
    const char* what;
    int planes;
    float plane[4];
    CVector mini, maxi;
    float y;
    bool leftOut;
  } rows[] = {
      {"a little above", 1, {0, 1, 0, 0}, {-1, 0.5f, -1}, {1, 2.01f, 1}, 1, true},
      {"top exactly 2 above", 1, {0, 1, 0, 0}, {-1, 0.5f, -1}, {1, 2, 1}, 1, false},
      {"two mirror planes", 2, {0, 1, 0, 0}, {-1, 0.5f, -1}, {1, 5, 1}, 1, false},
      {"no mirror plane", 0, {0, 1, 0, 0}, {-1, 0.5f, -1}, {1, 5, 1}, 1, false},
      {"normal y 0.89", 1, {n89, 0.89f, 0, 0}, {-1, 0.5f, -1}, {1, 5, 1}, 1, false},
      {"normal y 0.89 unnormalised", 1, {3 * n89, 3 * 0.89f, 0, 7}, {-1, 0.5f, -1}, {1, 5, 1}, 1, false},
      {"level, normalised first", 1, {0, -4, 0, 2}, {-1, 0.5f, -1}, {1, 5, 1}, 1, true},
      {"zero normal", 1, {0, 0, 0, 1}, {-1, 0.5f, -1}, {1, 5, 1}, 1, false},
      {"mostly below, placed below", 1, {0, 1, 0, 0}, {-1, -10, -1}, {1, 3, 1}, -1, false},
      {"mostly below, placed above", 1, {0, 1, 0, 0}, {-1, -10, -1}, {1, 3, 1}, 1, true},
      {"footprint over 0.8 of the mirror's", 1, {0, 1, 0, 0}, {-9, 0.5f, -9}, {9, 5, 9}, 1, false},
      {"footprint 0.8 of the mirror's", 1, {0, 1, 0, 0}, {-8, 0.5f, -10}, {8, 5, 10}, 1, true},
  };
  for (const auto& r : rows) {
    // The mirror: a 20 x 20 box whose bottom is 0, its first two plane slots filled.
    Boxed mirror({-10, 0, -10}, {10, 0.1f, 10}, 0);
    mirror.o.nPlanes = r.planes;
    for (int k = 0; k < 8; ++k) mirror.o.Params[k] = r.plane[k % 4];
    Boxed obj(r.mini, r.maxi, r.y);
    EXPECT_EQ(PlaneRefl(&obj.o, &mirror.o), r.leftOut) << r.what;
  }
}

TEST(PlaneRefl, NoMirrorOrTheMirrorItself) {
  Boxed mirror({-10, 0, -10}, {10, 0.1f, 10}, 0);
  mirror.o.nPlanes = 1;
  mirror.o.Params[1] = 1;
  Boxed obj({-1, 0.5f, -1}, {1, 5, 1}, 1);
  EXPECT_TRUE(PlaneRefl(&obj.o, &mirror.o));
  EXPECT_FALSE(PlaneRefl(&mirror.o, &mirror.o));
  EXPECT_FALSE(PlaneRefl(nullptr, &mirror.o));
  EXPECT_FALSE(PlaneRefl(&obj.o, nullptr));
  // A stale count past the six planes an object holds.
  mirror.o.nPlanes = 1000;
  EXPECT_FALSE(PlaneRefl(&obj.o, &mirror.o));
}

bool SameMatrix(const CMatrix& a, const CMatrix& b) { return memcmp(a.m, b.m, sizeof a.m) == 0; }

// The view as the device's shaders take it: y up (column 1 negated).
CMatrix YUp(CMatrix view) {
  for (int k : {1, 5, 9, 13}) view.m[k] = -view.m[k];
  return view;
}

TEST_F(Vegetation, DetailsDrawSixPointsAFaceAndPutTheRendererBack) {
  CObject3D* a = PlacedBox({0, 0, 10}, 2);
  CObject3D* b = PlacedBox({3, -1, 20}, 4);
  b->Rot = CVector{0, 90, 30};
  CObject3D* none = new CObject3D;  // no faces: nothing drawn
  Scene.World[0] = a;
  Scene.World[1] = none;
  Scene.World[2] = nullptr;
  Scene.World[3] = b;
  Scene.nbWorld = 4;
  CVertexBuffer ownBuffer, ownEffect;
  Render.vertexBuffer = &ownBuffer;
  Render.effect = &ownEffect;
  const unsigned char batch = Render.drawingBatch;

  show_details();

  EXPECT_EQ(Render.vertexBuffer, &ownBuffer);
  EXPECT_EQ(Render.effect, &ownEffect);
  EXPECT_EQ(Render.drawingLines, 0);
  EXPECT_EQ(Render.drawingBatch, batch);
  const std::vector<SeenDraw> draws = SeenDraws();
  ASSERT_EQ(draws.size(), 2u);
  const CObject3D* drawn[] = {a, b};
  for (int k = 0; k < 2; ++k) {
    const SeenDraw& d = draws[k];
    EXPECT_STREQ(d.call->name, "MTLDrawPrimitivesLines");
    EXPECT_EQ(d.call->ints[0], 6 * drawn[k]->nFaces);
    EXPECT_EQ((int)d.record->count, 6 * drawn[k]->nFaces);
    EXPECT_EQ(d.effect, &effect_hll_diffuse_nomap);
    // MODEL: rotation in degrees, then the position, through the view's matrices.
    CMatrix world;
    world.Id();
    world.RotationDegre(drawn[k]->Rot);
    world.Translation(drawn[k]->Coo);
    const CMatrix expected = world * YUp(Render.view) * Render.proj;
    float model[16];
    ASSERT_TRUE(DrawMatrix(d, "MODEL", model));
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(model[i], expected.m[i], 1e-4) << k << " " << i;
  }
  EXPECT_TRUE(SameMatrix(Render.view, MVIEW));
}

TEST_F(Vegetation, DetailsOfADamagedMeshStillSixPointsAFace) {
  CObject3D* o = new CObject3D;
  o->Init(3, 2);
  o->Faces[0].Init(0, 1, 2);
  o->Faces[1].Init(0, 7, -3);  // corners outside the mesh stand at the origin
  Scene.World[0] = o;
  Scene.nbWorld = 1;
  show_details();
  const std::vector<SeenDraw> draws = SeenDraws();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].call->ints[0], 12);
  // A hostile count reads no further than the table.
  Scene.nbWorld = SCENE_OBJECTS + 1;
  show_details();
  Scene.nbWorld = 1;
}

}  // namespace
