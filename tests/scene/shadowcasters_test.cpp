// The casters of one light's shadow map on the recording device: which added
// objects cast (shown or shadow-only, the zone and its large-radius exception),
// the light's world objects only after another caster, water surfaces.
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "draw_fixture.h"
#include "render/api.h"
#include "scene/effectslots.h"
#include "scene/qel.h"
#include "scene_fixture.h"

namespace {

constexpr int kSun = -666;

class ShadowCasters : public RenderedSceneTest {
 protected:
  CMatrix camera;
  CVector direction = {0, -1, 0};
  QEL::wolight list;

  void SetUp() override {
    RenderedSceneTest::SetUp();
    ASSERT_EQ(api->InitVideoWindowed(64, 48, 0), 1);
    api->SetViewport(0, 0, 64, 48);
    api->focal = 1;
    api->SetProjection();
    q->shadowsMethod = 1;
    q->shaders_init();
    q->Camera = CVector{0, 5, -20};
    q->Target = CVector{0, 0, 0};
    q->ZFarShadows = 500;
    camera.View(q->Camera, q->Target - q->Camera, 0);
    // The sun's map view from above the target.
    const CVector eye = {0, 160, 0};
    CMatrix sun;
    sun.View(eye, direction, 0);
    api->LoadViewMatrix(sun);
    q->shadowMapEye = eye;
    q->shadowMapDirection = direction;
    q->shadowLevelHigh = 1;  // the stored slots decide
    for (CVector& v : q->viewPyramid) v.Init(0, 0, 0);  // no frame's view: every shadow reaches it
    ASSERT_TRUE(api->BEGIN());
  }
  void TearDown() override {
    api->END();
    duzod::record::SetLogging(false);
    EXPECT_EQ(DuzodValidationFailures(), 0) << DuzodValidationMessages();
    q->shaders_kill();
    q->WaterEffect[0] = 0;
    memset(q->WorldLightingMode, 0, sizeof q->WorldLightingMode);
    RenderedSceneTest::TearDown();
  }

  // A world object lit by the sun in its first slot.
  int World(CVector p, float r, int status, int planes, bool visible) {
    CObject3D* o = PlacedCube("world", p, r, status);
    o->Properties[0] = kSun;
    o->nPlanes = planes;
    o->Status5 = visible;
    o->Status4 = -1;
    const int n = AddWorld(o);
    q->WorldVisible[n] = 1;
    q->WorldLightingMode[n] = 1;
    q->WorldVB[n] = api->CreateMultiGroupFrom(o, 0x8D);
    EXPECT_TRUE(q->WorldVB[n]);
    return n;
  }
  // An added object standing in zone, lit by the sun in its first slot.
  int Added(CVector p, float r, int zone) {
    CObject3D* o = PlacedCube("added", p, r);
    o->Properties[0] = kSun;
    o->Lit = 1;
    const int n = AddAdded(o);
    q->CreateVertexBufferAdded(n, 0);
    q->AddedVisible[n] = 1;
    q->AddedGround[n] = o->Status4 = zone;
    return n;
  }
  int Draws(const CVertexBuffer* vb) {
    int k = 0;
    for (const SeenDraw& d : SeenDraws()) k += d.geometry == vb && EffectName(q, d.effect) == "SHADOWZBUFFER";
    return k;
  }
};

// The cases of one added object and one world object of the sun's list.
TEST_F(ShadowCasters, WhichObjectsCastForTheSun) {
  const struct {
    const char* name;
    bool shown, onlyShadow;
    float radius;
    bool inHiddenZone, morph;
    int listPlanes;  // the list's object: a water surface with planes > 0
    bool water;
    int added, world;
  } rows[] = {
      {"a hidden shadow-only object casts", false, true, 2, false, false, 0, false, 1, 1},
      {"only world objects: nothing drawn", false, false, 2, false, false, 0, false, 0, 0},
      {"radius above 32 in a hidden zone", true, false, 40, true, false, 0, false, 1, 1},
      {"a morph of that radius does not", true, false, 40, true, true, 0, false, 0, 0},
      {"radius 32 in a hidden zone does not", true, false, 32, true, false, 0, false, 0, 0},
      {"water surface while water is on", true, false, 2, false, false, 1, true, 1, 0},
      {"water surface while water is off", true, false, 2, false, false, 1, false, 1, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EmptyScene(q);
    q->Renderer = api;
    q->shaders_init();
    q->WaterEffect[0] = row.water;
    const int zone = World(CVector{0, 0, 0}, 50, 0, 0, false);
    const int floor = World(CVector{0, -3, 0}, 4, 2, row.listPlanes, true);
    const int a = Added(CVector{0, 0, 0}, row.radius, row.inHiddenZone ? zone : -1);
    CObject3D* o = q->Added[a];
    q->AddedVisible[a] = row.shown;
    o->OnlyShadow = row.onlyShadow;
    if (row.morph) o->nKeys = 1;
    list.objects.Free();
    list.objects.Add(floor);
    q->shadowSurfaceClear[0] = 0;
    StartRecordingDraws();
    const int drawn = q->ShadowCasters(0, camera, &list, kSun, direction);
    EXPECT_EQ(drawn, row.added);
    EXPECT_EQ(q->shadowSurfaceClear[0], row.added);
    EXPECT_EQ(Draws(q->AddedVB[a]), row.added);
    EXPECT_EQ(Draws(q->WorldVB[floor]), row.world);
    EXPECT_EQ(Draws(q->WorldVB[zone]), 0);  // not in the list
    if (row.morph) o->nKeys = 0;
  }
}

// With stored slots, an exterior object lit from outside counts as lit by the sun
// in slot 0 only; its other slots come from its world object, or from itself.
TEST_F(ShadowCasters, StoredSlotsChooseTheLight) {
  const int room = World(CVector{0, 0, 0}, 50, 0, 0, true);
  q->World[room]->Properties[0] = 5, q->World[room]->Properties[1] = 6, q->World[room]->Properties[2] = 7;
  const int a = Added(CVector{0, 0, 0}, 2, room);
  CObject3D* o = q->Added[a];
  o->Status2 = 2;
  o->Drawn = 1;
  const int own[3] = {8, 9, 10};
  const struct {
    int zone, slot, light;
    bool casts;
  } rows[] = {
      {room, 0, kSun, true}, {room, 0, 5, false}, {room, 1, 6, true},  {room, 2, 7, true},
      {room, 3, 7, false},   {-1, 0, kSun, true}, {-1, 1, 9, true},    {-1, 2, 7, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.zone) + " slot " + std::to_string(row.slot) + " light " +
                 std::to_string(row.light));
    EXPECT_EQ(q->CastsForLight(o, row.zone, CVector{0, 0, 0}, row.slot, row.light, own, q), row.casts);
  }
  o->Drawn = 0;
  EXPECT_FALSE(q->CastsForLight(o, room, CVector{0, 0, 0}, 0, kSun, own, q));
  EXPECT_TRUE(q->CastsForLight(o, room, CVector{0, 0, 0}, 0, 5, own, q));
}

// For the sun, an exterior object whose shadow column passes beside the camera's
// view volume is left out; a plain one is drawn.
TEST_F(ShadowCasters, TheSunSkipsExteriorShadowsOutOfView) {
  const CVector pyramid[5] = {{100, 0, 100}, {101, -5, 100}, {100, 5, 101}, {99, 0, 100}, {100, 0, 99}};
  for (int k = 0; k < 5; ++k) q->viewPyramid[k] = pyramid[k];
  for (int kind : {2, 1}) {
    SCOPED_TRACE(kind);
    EmptyScene(q);
    q->Renderer = api;
    q->shaders_init();
    const int a = Added(CVector{0, 0, 0}, 2, -1);
    q->Added[a]->Status2 = kind;
    StartRecordingDraws();
    EXPECT_EQ(q->ShadowCasters(0, camera, &list, kSun, direction), kind == 1);
    EXPECT_EQ(Draws(q->AddedVB[a]), kind == 1);
  }
}

}  // namespace
