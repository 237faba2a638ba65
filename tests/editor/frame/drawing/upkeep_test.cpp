// The upkeep before a frame draws: object names, the selection repair, the
// window resize during play, values repaired before drawing, one-frame
// requests, and the camera attachments.
#include <math.h>

#include <string>

#include "drawing_fixture.h"

namespace drawing_test {
namespace {

class UpkeepTest : public DrawingTest {
 protected:
  static void Upkeep() {
    bool idle = false;
    FrameUpkeep(&idle);
  }
};

TEST_F(UpkeepTest, NamesOutsideTheRuleBecomeWorldOrAdded) {
  const std::string letters48(48, 'a'), letters47(47, 'b');
  struct Case {
    std::string name;
    bool kept;
  } cases[] = {
      {letters48, false},  // no end inside the first 48 bytes
      {letters47, true},
      {"Door_2 left-side", true},  // letters, digits, underscore, space, hyphen
      {"door.3ds", false},
      {"caf\xe9", false},
      {"", true},
  };
  for (const Case& c : cases) {
    CObject3D* w = MakeCube("", 1);
    CObject3D* a = MakeCube("", 1);
    snprintf(w->Name, OBJECT_NAME_SIZE, "%s", c.name.c_str());
    snprintf(a->Name, OBJECT_NAME_SIZE, "%s", c.name.c_str());
    AddWorld(w);
    AddAdded(a);
  }
  Upkeep();
  for (int i = 0; i < (int)(sizeof cases / sizeof *cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(Scene.World[i]->Name, cases[i].kept ? cases[i].name : std::string("WORLD"));
    EXPECT_EQ(Scene.Added[i]->Name, cases[i].kept ? cases[i].name : std::string("ADDED"));
  }
}

TEST_F(UpkeepTest, AnInvalidSelectionSettlesWithinTwoFrames) {
  struct Case {
    const char* name;
    int added, index, nWorld, nAdded;
    int added1, index1, added2, index2;
  } cases[] = {
      {"added 5 with 0 added and 3 world", 1, 5, 3, 0, 1, 0, 0, 0},
      {"added 2 names a world object", 1, 2, 3, 1, 0, 2, 0, 2},
      {"world 4 names an added object", 0, 4, 2, 6, 1, 4, 1, 4},
      {"world -1 with world objects", 0, -1, 2, 0, 0, 0, 0, 0},
      {"a valid pair stays", 0, 1, 2, 2, 0, 1, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rest();
    for (int i = 0; i < c.nWorld; ++i) AddWorld(MakeCube("W", 1));
    for (int i = 0; i < c.nAdded; ++i) AddAdded(MakeCube("A", 1));
    TOGGLE_ADDED = c.added;
    Scene.Focus = c.index;
    Upkeep();
    EXPECT_EQ(TOGGLE_ADDED, c.added1);
    EXPECT_EQ(Scene.Focus, c.index1);
    Upkeep();
    EXPECT_EQ(TOGGLE_ADDED, c.added2);
    EXPECT_EQ(Scene.Focus, c.index2);
  }
}

TEST_F(UpkeepTest, BoneTreeEditingEndsOnAnObjectWithoutATree) {
  Scene.Focus = AddWorld(MakeCube("W", 1));
  TOGGLE_TREEEDIT = 1;
  Upkeep();
  EXPECT_EQ(TOGGLE_TREEEDIT, 0);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].target, 1);
  EXPECT_EQ(messages[0].message, 12);
  EXPECT_EQ(messages[0].id, 40129);
  EXPECT_EQ(messages[0].value, 1);
}

TEST_F(UpkeepTest, AResizeDuringPlaySetsDistToFourTenthsOfTheWidth) {
  ANIM = 1;
  WX = 800;
  WY = 600;
  Upkeep();
  EXPECT_EQ(Render.width, 800);
  EXPECT_EQ(Render.height, 600);
  WItem* dist = GetPanelItem(GetPanelByName("Render Parameters / Animations"), 1);
  ASSERT_NE(dist, nullptr);
  EXPECT_EQ(dist->value, 320);
  EXPECT_FLOAT_EQ(Render.focal, 800 * 0.40000004f);
  WX = 640;
  WY = 480;
  Upkeep();
  EXPECT_EQ(Render.width, 640);
  EXPECT_EQ(dist->value, 256);
}

TEST_F(UpkeepTest, NotANumberIsRepairedBeforeTheDrawing) {
  Scene.CamZoom = NAN;
  velZoom = NAN;
  LEVELEDIT_TIME_DT = NAN;
  Upkeep();
  EXPECT_FLOAT_EQ(Scene.CamZoom, 15.0f);
  EXPECT_FLOAT_EQ(velZoom, 0.0f);
  EXPECT_FLOAT_EQ(LEVELEDIT_TIME_DT, 1.0f);
}

TEST_F(UpkeepTest, RequestsLiveForOneFrame) {
  Scene.TreeSaveError = 1;
  TAG_RESIZE_TARGET = 1;
  ResizeWidthHeightSecondarySurface[3][0] = 64;
  ResizeWidthHeightSecondarySurface[3][1] = 32;
  Upkeep();
  EXPECT_EQ(Render.secondaryWidth[3], 64);
  EXPECT_EQ(Render.secondaryHeight[3], 32);
  EXPECT_EQ(ResizeWidthHeightSecondarySurface[3][0], -1);
  EXPECT_EQ(ResizeWidthHeightSecondarySurface[3][1], -1);
  EXPECT_EQ(TAG_RESIZE_TARGET, 0);
  EXPECT_EQ(Scene.TreeSaveError, 0);
  EXPECT_EQ(Last("infos"), "Error saving bone trees, too many sons for nodes.");
  kit::ClearLog();
  Upkeep();  // the message once
  EXPECT_EQ(Last("infos"), "");
}

TEST_F(UpkeepTest, ShiftTabRestartsPlayOnlyWhilePlaying) {
  TabKeys[329] = TabKeys[9] = 1;
  Upkeep();
  EXPECT_EQ(ANIM, 0);
  EXPECT_EQ(TabKeys[9], 1);  // stays down
  ANIM = 1;
  LEVELEDIT_TIME_DT = 7;
  Upkeep();
  EXPECT_EQ(ANIM, 1);
  EXPECT_EQ(TabKeys[9], 0);
  EXPECT_EQ(TabKeys[329], 0);
}

TEST_F(UpkeepTest, TheIdleFlagFollowsTheEditingModes) {
  bool idle = false;
  FrameUpkeep(&idle);
  EXPECT_TRUE(idle);
  int* modes[] = {&Scene.FaceCreationMode, &ANIM,         &Scene.FacesMode,     &SPRAY_MANIA,
                  &SCULPT_MANIA,           &MAPPEREDIT_MANIA, &Scene.VertexTagsMode, &TOGGLE_SELECTION,
                  &GEOMETRY_BLENDING,      &GEOMETRY_TAPING};
  for (int* m : modes) {
    *m = 1;
    FrameUpkeep(&idle);
    EXPECT_FALSE(idle);
    *m = 0;
  }
}

TEST_F(UpkeepTest, PanelSettingsAreReadEachFrame) {
  WPanel* anim = GetPanelByName("Render Parameters / Animations");
  WPanel* mapper = GetPanelByName("Mapper/Painting");
  WPanel* modes = GetPanelByName("Modes");
  ASSERT_TRUE(anim && mapper && modes);
  struct Case {
    const char* name;
    bool open;
    int grid, bump, continuous;
    int wantGrid, wantBump, wantContinuous;
  } cases[] = {
      {"open panels: the grid shown, the bump map painted", true, 0, 1, 1, 1, 1, 1},
      {"open panels: no grid, the texture painted", true, 1, 0, 0, 0, 0, 0},
      {"closed panels keep the grid and paint switches", false, 0, 1, 1, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    anim->open = mapper->open = c.open;
    GetPanelItem(anim, 0)->value = c.grid;
    GetPanelItem(mapper, 3)->value = c.bump;
    GetPanelItem(modes, 2)->value = c.continuous;
    Upkeep();
    EXPECT_EQ(TOGGLE_GRID, c.wantGrid);
    EXPECT_EQ(TAG_BUMP_TEXTURE, c.wantBump);
    EXPECT_EQ(SELECTCONTINUOUSFACES, c.wantContinuous);
  }
  anim->open = mapper->open = false;
  GetPanelItem(anim, 0)->value = GetPanelItem(mapper, 3)->value = GetPanelItem(modes, 2)->value = 0;
  TOGGLE_GRID = 1;
  TAG_BUMP_TEXTURE = 0;
}

TEST_F(UpkeepTest, TheCameraFollowsItsAttachments) {
  CObject3D* eye = MakeCube("EYE", 1);
  eye->Coo = CVector{1, 2, 3};
  CObject3D* look = MakeCube("LOOK", 1);
  look->Coo = CVector{4, 5, 6};
  AddAdded(eye);
  AddAdded(look);
  Scene.Clones[7].Position = CVector{7, 8, 9};
  struct Case {
    const char* name;
    int tag, cam, target, zobios;
    CVector camera, target_;
  } cases[] = {
      {"the eye on added 0", 0, 0, -1, 0, {1, 2, 3}, {0, 0, 0}},
      {"the target on added 1", 0, -1, 1, 0, {0, 0, -10}, {4, 5, 6}},
      {"the target on clone 7, the eye behind it", 0, -1, -9, 0, {7, 8, 8}, {7, 8, 9}},
      {"a fixed target", 0, -1, -1, 1, {2, 2, 1}, {2, 2, 2}},
      {"follow", 1, -1, -1, 0, {0, 0, -1}, {0, 0, 0}},
      {"the scene's stored camera", 666, 0, 1, 1, {3, 3, 3}, {1, 1, 1}},
  };
  zobie = CVector{0, 0, -1};
  zobie2 = CVector{2, 2, 2};
  Scene.Camera = CVector{3, 3, 3};
  Scene.Target = CVector{1, 1, 1};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Camera = CVector{0, 0, -10};
    Target = CVector{0, 0, 0};
    TAG_CAMERA = c.tag;
    TAG_ATTACH_CAMERA = c.cam;
    TAG_ATTACH_TARGET = c.target;
    ZOBIOS = c.zobios;
    CameraAndViewMatrix();
    EXPECT_FLOAT_EQ(Camera.x, c.camera.x);
    EXPECT_FLOAT_EQ(Camera.y, c.camera.y);
    EXPECT_FLOAT_EQ(Camera.z, c.camera.z);
    EXPECT_FLOAT_EQ(Target.x, c.target_.x);
    EXPECT_FLOAT_EQ(Target.y, c.target_.y);
    EXPECT_FLOAT_EQ(Target.z, c.target_.z);
    EXPECT_FLOAT_EQ(TMP_Camera.z, Camera.z);
  }
  TAG_CAMERA = 0;
  TAG_ATTACH_CAMERA = TAG_ATTACH_TARGET = -1;
  ZOBIOS = 0;
  Scene.Camera = Scene.Target = CVector{0, 0, 0};
  Scene.Clones[7].Position = CVector{0, 0, 0};
}

}  // namespace
}  // namespace drawing_test
