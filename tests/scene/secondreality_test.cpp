// The mirrored scene of one reflection plane on the recording device: what lies
// on the plane's visible side is drawn, added objects only when smaller than the
// mirrored world and inside it, and a flare on every light in front of the plane.
#include <gtest/gtest.h>

#include <set>

#include "draw_fixture.h"
#include "render/api.h"
#include "scene/qel.h"
#include "scene_fixture.h"

namespace {

class SecondReality : public RenderedSceneTest {
 protected:
  refl plane;
  CMatrix reflection;

  void SetUp() override {
    RenderedSceneTest::SetUp();
    ASSERT_EQ(api->InitVideoWindowed(64, 48, 0), 1);
    api->SetViewport(0, 0, 64, 48);
    api->focal = 1;
    api->SetProjection();
    CMatrix view;
    view.View(CVector{0, 5, -20}, CVector{0, 0, 1}, 0);
    api->LoadViewMatrix(view);
    q->shadowsMethod = 1;
    q->shaders_init();
    plane.plane.Init(0, 1, 0, 0);  // the side y > 0 is seen
    reflection.Id();
    reflection.Reflection(0, 1, 0, 0);
    api->lightCount = 0;
    ASSERT_TRUE(api->BEGIN());
    StartRecordingDraws();
  }
  void TearDown() override {
    api->END();
    duzod::record::SetLogging(false);
    EXPECT_EQ(DuzodValidationFailures(), 0) << DuzodValidationMessages();
    q->shaders_kill();
    for (int i = 0; i < 4; ++i) q->WorldLightingMode[i] = 0, q->AddedGround[i] = 0;
    RenderedSceneTest::TearDown();
  }

  // A lit world object: a box of side s centred at c (bounds as the links keep them).
  int World(CVector c, float s) {
    CObject3D* o = PlacedCube("room", c, s);
    const int i = AddWorld(o);
    q->WorldVB[i] = api->CreateMultiGroupFrom(o, 0x900D);
    q->WorldLightingMode[i] = 1;
    return i;
  }
  int Added(CVector c, float r, int ground) {
    CObject3D* o = PlacedCube("prop", c, r);
    const int n = AddAdded(o);
    q->CreateVertexBufferAdded(n, 0);
    q->AddedGround[n] = ground;
    return n;
  }
  std::set<const CVertexBuffer*> Drawn() {
    std::set<const CVertexBuffer*> out;
    for (const SeenDraw& d : SeenDraws()) out.insert(d.geometry);
    return out;
  }
};

// Without world objects nothing is drawn: R stays 0, so no added object passes and
// the flares have no side.
TEST_F(SecondReality, NoWorldObjectsDrawsNothing) {
  Added(CVector{0, 1, 0}, 0.5f, -1);
  api->SetLightPoint(0, CVector{0, 3, 0}, 1, 1, 1, 1, 10);
  api->lightCount = 1;
  api->drawingBatch = 1;
  q->DrawSecondReality(&plane, nullptr, reflection, 0, 0);
  api->drawingBatch = 0;
  EXPECT_TRUE(Drawn().empty());
  EXPECT_EQ(api->quadCount, 0);
  EXPECT_EQ(q->lightPass, -1);
}

// World objects on the visible side are drawn, others not; an added object must be
// smaller than 1.3 x the largest radius, strictly in front of the plane and inside
// its ground world object.
TEST_F(SecondReality, WhatLiesOnTheVisibleSide) {
  const int front = World(CVector{0, 4, 0}, 4);
  const int back = World(CVector{0, -4, 0}, 4);
  const int inside = Added(CVector{0, 3, 0}, 1, front);
  const int onPlane = Added(CVector{0, 0, 0}, 1, front);
  const int tooBig = Added(CVector{0, 3, 0}, 6, front);
  const int outside = Added(CVector{30, 3, 0}, 1, front);
  const int unlinked = Added(CVector{0, 3, 1}, 1, -1);  // inside `front` all the same
  q->DrawSecondReality(&plane, nullptr, reflection, 0, 0);
  const std::set<const CVertexBuffer*> drawn = Drawn();
  EXPECT_TRUE(drawn.count(q->WorldVB[front]));
  EXPECT_FALSE(drawn.count(q->WorldVB[back]));
  EXPECT_TRUE(drawn.count(q->AddedVB[inside]));
  EXPECT_FALSE(drawn.count(q->AddedVB[onPlane]));
  EXPECT_FALSE(drawn.count(q->AddedVB[tooBig]));
  EXPECT_FALSE(drawn.count(q->AddedVB[outside]));
  EXPECT_TRUE(drawn.count(q->AddedVB[unlinked]));
  // The mirrored world's draws carry the reflection matrix.
  for (const SeenDraw& d : SeenDraws()) {
    if (d.geometry != q->WorldVB[front]) continue;
    float m[16];
    ASSERT_TRUE(DrawMatrix(d, "REFLEC", m));
    EXPECT_EQ(m[5], -1.0f);
  }
}

// A flare for each light in front of the plane, none for one behind it.
TEST_F(SecondReality, FlaresOnTheVisibleSideOnly) {
  World(CVector{0, 4, 0}, 4);
  api->SetLightPoint(0, CVector{0, 3, 0}, 1, 1, 1, 1, 10);
  api->SetLightPoint(1, CVector{0, -3, 0}, 1, 1, 1, 1, 10);
  api->SetLightPoint(2, CVector{1, 2, 0}, 1, 1, 1, 1, 10);
  api->lightCount = 3;
  api->drawingBatch = 1;  // the flares stay queued
  q->DrawSecondReality(&plane, nullptr, reflection, 0, 0);
  api->drawingBatch = 0;
  EXPECT_EQ(api->quadCount, 2);
  EXPECT_EQ(api->textures[0], 1022);
  api->quadCount = 0;
}

}  // namespace
