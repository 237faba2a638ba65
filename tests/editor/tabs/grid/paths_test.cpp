// The path-selection rectangle and the path steps: which keys a rectangle
// tags, the tag tables' end, and what each step moves or turns.
#include "../tabs_fixture.h"
#include "editor/state/extra_vlinks.h"
#include "editor/tabs/animpaths.h"
#include "editor/tabs/pathactions.h"
#include "editor/text/editinput.h"

namespace tabs_test {
namespace {

class Paths : public TabsTest {
 protected:
  void SetUp() override {
    TabsTest::SetUp();
    ASSERT_TRUE(Render.BEGIN());
    keptView = Render.view;
    keptProj = Render.proj;
    keptScreen = Render.screen;
    // Window pixels are world x and y.
    Render.view.Id();
    Render.proj.Id();
    Render.screen.Id();
    ClearTags();
    TabKeys[32] = 0;
  }
  void TearDown() override {
    Render.view = keptView;
    Render.proj = keptProj;
    Render.screen = keptScreen;
    Render.END();
    ClearTags();
    TabKeys[32] = 0;
    TabsTest::TearDown();
  }
  static void ClearTags() {
    memset(tag_anim_camera, 0, sizeof tag_anim_camera);
    memset(tag_anim_target, 0, sizeof tag_anim_target);
    memset(tag_anim_world, 0, sizeof tag_anim_world);
    memset(tag_anim_added, 0, sizeof tag_anim_added);
  }
  // Keys 0 to last, camera keys at (10 k, 10 k), target keys at (10 k, 100),
  // one world object selected with its keys at (10 k, 50.25) (0.25 above the
  // tested point).
  void Keys(int last) {
    // Arrays of their own (freed with array-delete with the record): only the
    // arrays the paths read.
    const int n = last + 1;
    Anim.keyBlock = nullptr;
    Anim.cameraKeys = new CVector[n]();
    Anim.targetKeys = new CVector[n]();
    Anim.decalKeys = new CVector[n]();
    Anim.positionKeys[0] = new CVector[n]();
    Anim.rotationKeys[0] = new CVector[n]();
    Anim.positionAddedKeys[0] = new CVector[n]();
    Anim.rotationAddedKeys[0] = new CVector[n]();
    Anim.allocated = 1;
    Anim.nbFrames = last;
    Anim.frame = last;
    AddWorld(MakeCube("BOX", 1));
    Scene.Focus = 0;
    for (int k = 0; k <= last; ++k) {
      Anim.cameraKeys[k] = CVector{10.0f * k, 10.0f * k, 0};
      Anim.targetKeys[k] = CVector{10.0f * k, 100, 0};
      Anim.positionKeys[0][k] = CVector{10.0f * k, 50.25f, 0};
    }
  }
  CMatrix keptView, keptProj, keptScreen;
};

TEST_F(Paths, ARectangleTagsTheKeysStrictlyInsideItWhicheverWayItIsDragged) {
  Keys(9);
  const struct {
    int x0, y0, x1, y1;
  } drags[] = {{15, 15, 45, 45}, {45, 45, 15, 15}, {45, 15, 15, 45}};
  for (const auto& d : drags) {
    SelectVerticesPaths(d.x0, d.y0, d.x1, d.y1);
    for (int k = 0; k <= 9; ++k) EXPECT_EQ(tag_anim_camera[k], k >= 2 && k <= 4) << k;
    for (int k = 0; k <= 9; ++k) EXPECT_EQ(tag_anim_world[k], 0) << k;
  }
  // A key exactly on an edge is outside: camera key 2 at (20, 20).
  SelectVerticesPaths(20, 20, 40, 45);
  EXPECT_EQ(tag_anim_camera[2], 0);
  EXPECT_EQ(tag_anim_camera[3], 1);
  EXPECT_EQ(tag_anim_camera[4], 0);  // (40, 40): x on the edge
  // The object's point is 0.25 below its key; the targets sit at y = 100.
  SelectVerticesPaths(5, 49, 35, 99);
  EXPECT_EQ(tag_anim_world[1], 1);
  EXPECT_EQ(tag_anim_world[3], 1);
  EXPECT_EQ(tag_anim_world[4], 0);
  EXPECT_EQ(tag_anim_target[1], 0);
  SelectVerticesPaths(5, 99, 35, 101);
  EXPECT_EQ(tag_anim_target[1], 1);
  EXPECT_EQ(tag_anim_world[1], 0);
}

TEST_F(Paths, TheAddedTableIsTaggedWhenItIsTheActiveOne) {
  Keys(3);
  AddAdded(MakeCube("ROCK", 1));
  TOGGLE_ADDED = 1;
  for (int k = 0; k <= 3; ++k) Anim.positionAddedKeys[0][k] = CVector{10.0f * k, 50.25f, 0};
  SelectVerticesPaths(-5, 45, 100, 55);
  for (int k = 0; k <= 3; ++k) EXPECT_EQ(tag_anim_added[k], 1) << k;
  for (int k = 0; k <= 3; ++k) EXPECT_EQ(tag_anim_world[k], 0) << k;
}

TEST_F(Paths, KeysFromTheTablesEndOnAreNeitherTaggedNorWritten) {
  Keys(4200);
  tag_anim_camera[ANIM_TAG_KEYS - 1] = 7;
  SelectVerticesPaths(-1, -1, 1000000, 1000000);
  EXPECT_EQ(tag_anim_camera[ANIM_TAG_KEYS - 1], 1);
  // A step reads no tag past the table: key 4100 stays where it was.
  const CVector before = Anim.cameraKeys[4100];
  EXPECT_FLOAT_EQ(DoACTPaths(1, 0), 0.05f);
  EXPECT_FLOAT_EQ(Anim.cameraKeys[4100].x, before.x);
  EXPECT_FLOAT_EQ(Anim.cameraKeys[5].x, 50.05f);
}

TEST_F(Paths, NothingIsTaggedWithoutKeys) {
  tag_anim_camera[0] = 1;
  SelectVerticesPaths(0, 0, 100, 100);
  EXPECT_EQ(tag_anim_camera[0], 1);
}

TEST_F(Paths, StepsMoveTheTaggedKeysAndTurnsOnlyTheObject) {
  Keys(2);
  Anim.rotationKeys[0][1] = CVector{0, 0, 0};
  tag_anim_camera[1] = tag_anim_target[1] = tag_anim_world[1] = 1;
  const struct {
    int action;
    bool fast;
    float step;
    CVector camera, world, turn;  // changes of key 1
  } rows[] = {
      {0, false, 0.05f, {-0.05f, 0, 0}, {-0.05f, 0, 0}, {0, 0, 0}},
      {1, false, 0.05f, {0.05f, 0, 0}, {0.05f, 0, 0}, {0, 0, 0}},
      {2, false, 0.05f, {0, -0.05f, 0}, {0, -0.05f, 0}, {0, 0, 0}},
      {5, true, 0.5f, {0, 0, 0.5f}, {0, 0, 0.5f}, {0, 0, 0}},
      {6, false, 1.0f, {0, 0, 0}, {0, 0, 0}, {-1, 0, 0}},
      {9, true, 10.0f, {0, 0, 0}, {0, 0, 0}, {0, 10, 0}},
      {11, false, 1.0f, {0, 0, 0}, {0, 0, 0}, {0, 0, 1}},
      {12, false, 0.0f, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
      {-1, false, 0.0f, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
  };
  for (const auto& r : rows) {
    const CVector c0 = Anim.cameraKeys[1], t0 = Anim.targetKeys[1], p0 = Anim.positionKeys[0][1],
                  a0 = Anim.rotationKeys[0][1], untagged = Anim.cameraKeys[2];
    TabKeys[32] = r.fast;
    Bouton[0] = 1;
    EXPECT_FLOAT_EQ(DoACTPaths(r.action, 123), r.step) << r.action;
    EXPECT_EQ(Bouton[0], 0);
    const CVector dc = Anim.cameraKeys[1] - c0, dt = Anim.targetKeys[1] - t0, dp = Anim.positionKeys[0][1] - p0,
                  da = Anim.rotationKeys[0][1] - a0;
    EXPECT_NEAR(dc.x, r.camera.x, 1e-4) << r.action;
    EXPECT_NEAR(dc.y, r.camera.y, 1e-4) << r.action;
    EXPECT_NEAR(dc.z, r.camera.z, 1e-4) << r.action;
    EXPECT_NEAR(dt.x, r.camera.x, 1e-4) << r.action;  // the target moves as the camera
    EXPECT_NEAR(dt.z, r.camera.z, 1e-4) << r.action;
    EXPECT_NEAR(dp.x, r.world.x, 1e-4) << r.action;
    EXPECT_NEAR(dp.y, r.world.y, 1e-4) << r.action;
    EXPECT_NEAR(dp.z, r.world.z, 1e-4) << r.action;
    EXPECT_NEAR(da.x, r.turn.x, 1e-4) << r.action;
    EXPECT_NEAR(da.y, r.turn.y, 1e-4) << r.action;
    EXPECT_NEAR(da.z, r.turn.z, 1e-4) << r.action;
    EXPECT_FLOAT_EQ(Anim.cameraKeys[2].x, untagged.x);
  }
}

TEST_F(Paths, WithNothingTaggedAStepChangesNothing) {
  Keys(2);
  for (int fast = 0; fast <= 1; ++fast) {
    TabKeys[32] = fast;
    EXPECT_FLOAT_EQ(DoACTPaths(1, 0), fast ? 0.5f : 0.05f);
    for (int k = 0; k <= 2; ++k) EXPECT_FLOAT_EQ(Anim.cameraKeys[k].x, 10.0f * k);
  }
  // A selection past the table moves no object key.
  tag_anim_world[1] = 1;
  Scene.Focus = 5;
  DoACTPaths(1, 0);
  EXPECT_FLOAT_EQ(Anim.positionKeys[0][1].x, 10.0f);
}

}  // namespace
}  // namespace tabs_test
