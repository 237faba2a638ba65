// The placing pass: which tool preview runs for the tools' switches and the
// zone under the mouse; and the axes of the vegetal or object under edit: the
// three lit arrows (turned with the object) and the box, per kind of target,
// with the index checks and the play-mode rule.
#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "../frame/frame_fixture.h"
#include "../links/marker_counts.h"
#include "editor/state/extra_icons.h"
#include "editor/state/extra_input.h"
#include "editor/state/extra_startup.h"
#include "editor/state/extra_tabs.h"
#include "editor/state/extra_vframe.h"
#include "editor/state/interface.h"
#include "editor/viewport/passes.h"
#include "world/vegetal.h"

namespace {

std::string& ToolCalls() {
  static std::string calls;
  return calls;
}
void Note(const char* name) { ToolCalls() += ToolCalls().empty() ? name : std::string(" ") + name; }

class Placing : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    ToolCalls().clear();
    AddSegmentHook = [] { Note("AddSegment"); };
    AddPetOnFaceHook = [] { Note("AddPetOnFace"); };
    DrawSillyReplicateHook = [] { Note("DrawSillyReplicate"); };
    DrawImpostorHook = [] { Note("DrawImpostor"); };
    DrawImpostorQuadHook = [] { Note("DrawImpostorQuad"); };
    DrawInflateHook = [] { Note("DrawInflate"); };
    PoseAddedDrawHook = [] { Note("PoseAddedDraw"); };
    POZADDED_SELECTMODE = 0;
    TOGGLE_SHOWRIGHTWINDOW = 0;
    TOGGLE_SHOWTEXTURES = 0;
  }
  void TearDown() override {
    AddSegmentHook = AddPetOnFaceHook = DrawSillyReplicateHook = DrawImpostorHook = nullptr;
    DrawImpostorQuadHook = DrawInflateHook = PoseAddedDrawHook = nullptr;
    POZADDED_SELECTMODE = 0;
    TOGGLE_SHOWRIGHTWINDOW = 0;
    SIZE_RIGHT_WINDOW = 0;
    TOGGLE_SHOWTEXTURES = 0;
    SIZE_TRENDER_Y = 0;
    ViewTest::TearDown();
  }
};

enum Zone { VIEW, PANELS, STRIP };

struct PreviewCase {
  const char* name;
  int green, segment, pet, posing, mode;
  int worldObjects;
  Zone zone;
  const char* calls;
};

const PreviewCase kPreviews[] = {
    {"nothing active", 0, 0, 0, 0, 0, 1, VIEW, ""},
    {"segment wins over posing", 0, 1, 0, 1, 0, 1, VIEW, "AddSegment"},
    {"segment with the vegetal placing too", 1, 1, 0, 1, 0, 1, VIEW, "AddSegment"},
    {"segment wins over the pet", 0, 1, 1, 1, 0, 1, VIEW, "AddSegment"},
    {"pet on face wins over posing", 0, 0, 1, 1, 0, 1, VIEW, "AddPetOnFace"},
    {"segment whatever the zone", 0, 1, 0, 0, 0, 1, PANELS, "AddSegment"},
    {"replicate", 0, 0, 0, 1, 1, 1, VIEW, "DrawSillyReplicate"},
    {"impostor", 0, 0, 0, 1, 2, 1, VIEW, "DrawImpostor"},
    {"quad impostor", 0, 0, 0, 1, 3, 1, VIEW, "DrawImpostorQuad"},
    {"inflate", 0, 0, 0, 1, 5, 1, VIEW, "DrawInflate"},
    {"inflate without world objects", 0, 0, 0, 1, 5, 0, VIEW, "DrawInflate"},
    {"posing, mode 0", 0, 0, 0, 1, 0, 1, VIEW, "PoseAddedDraw"},
    {"posing, mode 4", 0, 0, 0, 1, 4, 1, VIEW, "PoseAddedDraw"},
    {"posing, mode 6", 0, 0, 0, 1, 6, 1, VIEW, "PoseAddedDraw"},
    {"posing, negative mode", 0, 0, 0, 1, -1, 1, VIEW, "PoseAddedDraw"},
    {"mode 4 without world objects: nothing", 0, 0, 0, 1, 4, 0, VIEW, ""},
    {"posing over the panels: nothing", 0, 0, 0, 1, 0, 1, PANELS, ""},
    {"replicate over the texture strip: nothing", 0, 0, 0, 1, 1, 1, STRIP, ""},
    {"vegetal placing alone draws no tool", 1, 0, 0, 0, 0, 1, VIEW, ""},
    {"vegetal placing with posing", 1, 0, 0, 1, 0, 1, VIEW, "PoseAddedDraw"},
};

TEST_F(Placing, OneToolPreviewByPriority) {
  for (const PreviewCase& c : kPreviews) {
    SCOPED_TRACE(c.name);
    EmptyEditorScene();
    Scene.Renderer = &Render;
    for (int i = 0; i < c.worldObjects; ++i) AddWorld(PlacedBox(CVector{0, 0, 10}, 1));
    TOGGLE_POZGREEN = c.green;
    ADD_REP_SEGMENT = c.segment;
    ADD_PET_ON_FACE = c.pet;
    TOGGLE_POZADDED = c.posing;
    POZADDED_SELECTMODE = c.mode;
    TOGGLE_SHOWRIGHTWINDOW = c.zone == PANELS;
    SIZE_RIGHT_WINDOW = c.zone == PANELS ? 240 : 0;
    TOGGLE_SHOWTEXTURES = c.zone == STRIP;
    SIZE_TRENDER_Y = c.zone == STRIP ? 140 : 0;
    xMouse = c.zone == PANELS ? VIEW_W - 100 : VIEW_W / 2;
    yMouse = c.zone == STRIP ? VIEW_H - 50 : VIEW_H / 2;
    ToolCalls().clear();
    DrawPlacingPreviews();
    EXPECT_EQ(ToolCalls(), c.calls);
  }
}

TEST_F(Placing, UnsetToolsDrawNothing) {
  AddSegmentHook = AddPetOnFaceHook = DrawSillyReplicateHook = DrawImpostorHook = nullptr;
  DrawImpostorQuadHook = DrawInflateHook = PoseAddedDrawHook = nullptr;
  AddWorld(PlacedBox(CVector{0, 0, 10}, 1));
  for (int mode : {0, 1, 2, 3, 5}) {
    TOGGLE_POZADDED = 1;
    POZADDED_SELECTMODE = mode;
    DrawPlacingPreviews();
  }
  ADD_PET_ON_FACE = 1;
  DrawPlacingPreviews();
  ADD_REP_SEGMENT = 1;
  DrawPlacingPreviews();
  EXPECT_EQ(ToolCalls(), "");
}

class Axes : public ViewTest {
 protected:
  CObject3D* arrowMesh = nullptr;
  CVegetalParams params = {};
  CVegetal vegetal;

  void SetUp() override {
    ViewTest::SetUp();
    ASSERT_TRUE(Render.BEGIN());
    arrowMesh = new CObject3D;
    arrowMesh->Arrow(1.5f, 0.025f, 8);
    vbArrow = new CVertexBuffer;
    vbArrow->SetAPI(&Render);
    vbArrow->CreateFrom2(arrowMesh, 0x20008D);
    vegetal.params = &params;
    vegetal.position = CVector{1, 2, 12};
    ANIM = 0;
    TAG_ANIM_OBJINFOS = 0;
    TOGGLE_GRID = 1;
    DuzodClearLog();
  }
  void TearDown() override {
    Scene.Vegetals[0] = VegetalPair{};
    Scene.nbVegetals = 0;
    vbArrow->Release();
    delete vbArrow;
    vbArrow = nullptr;
    arrowMesh->Free();
    delete arrowMesh;
    ANIM = 0;
    TAG_ANIM_OBJINFOS = 0;
    Render.DisableLight(666);
    Render.DisableLight(667);
    Render.END();
    ViewTest::TearDown();
  }
  // What one pass drew: arrows, and the box's strokes (2D for objects, 3D for vegetals).
  struct Seen {
    int arrows;
    bool box;
  };
  Seen Pass() {
    DuzodClearLog();
    DrawSelectionAxes();
    const int arrows = DrawsOf(vbArrow);
    const bool box = LineVertices(&Render.lines2D) > 0 || LineVertices(&Render.lines3D) > 0;
    return {arrows, box};
  }
};

struct AxesCase {
  const char* name;
  const char* object;
  int added, green, focus;
  int anim, objInfos, grid;
  int arrows;
  bool box;
};

// One world object and one added object (both named as the row says), one vegetal.
const AxesCase kAxes[] = {
    {"world object: arrows and box", "BOX", 0, 0, 0, 0, 0, 1, 3, true},
    {"added object: arrows and box", "BOX", 1, 0, 0, 0, 0, 1, 3, true},
    {"added camera: arrows, no box", "CAMERA", 1, 0, 0, 0, 0, 1, 3, false},
    {"added spaced camera: no box", "CAMERA 2", 1, 0, 0, 0, 0, 1, 3, false},
    {"added tag: no box", "TAG", 1, 0, 0, 0, 0, 1, 3, false},
    {"added bot: no box", "BOT", 1, 0, 0, 0, 0, 1, 3, false},
    {"added player keeps the box", "PLAYER", 1, 0, 0, 0, 0, 1, 3, true},
    {"added cameraman keeps the box", "CAMERAMAN", 1, 0, 0, 0, 0, 1, 3, true},
    {"added bottle keeps the box", "BOTTLE", 1, 0, 0, 0, 0, 1, 3, true},
    {"added tag followed by more keeps the box", "TAGX", 1, 0, 0, 0, 0, 1, 3, true},
    {"world camera: arrows and box", "CAMERA", 0, 0, 0, 0, 0, 1, 3, true},
    {"vegetal: arrows and box", "BOX", 0, 1, 0, 0, 0, 1, 3, true},
    {"world index -1: nothing", "BOX", 0, 0, -1, 0, 0, 1, 0, false},
    {"added index -1: nothing", "BOX", 1, 0, -1, 0, 0, 1, 0, false},
    {"world index past the table", "BOX", 0, 0, 1, 0, 0, 1, 0, false},
    {"added index past the table", "BOX", 1, 0, 1, 0, 0, 1, 0, false},
    {"vegetal index past the table", "BOX", 0, 1, 1, 0, 0, 1, 0, false},
    {"vegetal index -1", "BOX", 0, 1, -1, 0, 0, 1, 0, false},
    {"play without the object infos: nothing", "BOX", 0, 0, 0, 1, 0, 1, 0, false},
    {"play with the object infos: drawn", "BOX", 0, 0, 0, 1, 1, 1, 3, true},
    {"grid hidden: nothing", "BOX", 0, 0, 0, 0, 1, 0, 0, false},
};

TEST_F(Axes, DrawnForTheTargetUnderEdit) {
  for (const AxesCase& c : kAxes) {
    SCOPED_TRACE(c.name);
    EmptyEditorScene();
    Scene.Renderer = &Render;
    CObject3D* w = PlacedBox(CVector{0, 0, 10}, 1);
    CObject3D* a = PlacedBox(CVector{0, 0, 10}, 1);
    strcpy(w->Name, c.object);
    strcpy(a->Name, c.object);
    AddWorld(w);
    AddAdded(a);
    Scene.Vegetals[0].Near = &vegetal;
    Scene.nbVegetals = 1;
    TOGGLE_ADDED = c.added;
    TOGGLE_GREEN = c.green;
    Scene.Focus = c.focus;
    ANIM = c.anim;
    TAG_ANIM_OBJINFOS = c.objInfos;
    TOGGLE_GRID = c.grid;
    const Seen seen = Pass();
    EXPECT_EQ(seen.arrows, c.arrows);
    EXPECT_EQ(seen.box, c.box);
    Scene.Vegetals[0] = VegetalPair{};
    Scene.nbVegetals = 0;
  }
}

// The states, lights and matrices of one pass over a turned added object.
TEST_F(Axes, ArrowsTurnWithTheObject) {
  CObject3D* o = PlacedBox(CVector{1, 2, 10}, 1);
  o->Rot = CVector{0, 0, 90};
  strcpy(o->Name, "CAMERA");  // no box: the world matrix stays at the last arrow's
  AddAdded(o);
  TOGGLE_ADDED = 1;
  Scene.Focus = 0;
  ParamsRecording seen;
  DuzodClearLog();
  DrawSelectionAxes();
  // Each arrow's buffer draw sets (4, 1), (4, 5), (6, 0) of its own.
  const ParamList draw = {{4, 1}, {4, 5}, {6, 0}};
  ParamList want = {{5, 1}, {10, 1}, {15, 1}, {6, 0}, {1, 1}, {4, 5}};
  for (int k = 0; k < 3; ++k) want.insert(want.end(), draw.begin(), draw.end());
  want.insert(want.end(), {{10, 0}, {10, 0}, {4, 5}});
  EXPECT_EQ(SeenParams(), want);
  EXPECT_EQ(Render.lights[666].enabled, 0);
  EXPECT_EQ(Render.lights[667].enabled, 0);
  EXPECT_EQ(Render.lights[666].directional, 1);
  const float k = 1.0f / sqrtf(3.0f);
  EXPECT_NEAR(Render.lights[666].pos[0], k, 1e-6);
  EXPECT_NEAR(Render.lights[667].pos[0], -k, 1e-6);
  EXPECT_NEAR(Render.lights[667].pos[2], -k, 1e-6);
  // The last (blue) arrow: turned 180 about y, then 90 about z, then placed.
  CMatrix last;
  last.Id();
  last.RotationDegre(0, 180, 0);
  last.RotationDegre(0, 0, 90);
  last.Translation(1, 2, 10);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(Render.world.m[i], last.m[i], 1e-5) << i;
  EXPECT_EQ(Render.textures[0], 1092);
  // Its tip, 1.5 along local +z, points along the turned -z.
  const CVector tip = CVector{0, 0, 1.5f} * Render.world;
  EXPECT_NEAR(tip.x, 1, 1e-5);
  EXPECT_NEAR(tip.y, 2, 1e-5);
  EXPECT_NEAR(tip.z, 8.5f, 1e-5);
}

// With the box, the world matrix ends at the identity.
TEST_F(Axes, TheBoxLeavesTheIdentity) {
  AddWorld(PlacedBox(CVector{1, 2, 10}, 1));
  Scene.Focus = 0;
  DrawSelectionAxes();
  CMatrix id;
  id.Id();
  for (int i = 0; i < 16; ++i) EXPECT_EQ(Render.world.m[i], id.m[i]) << i;
}

TEST_F(Axes, SkippedAxesStillCloseTheStates) {
  AddWorld(PlacedBox(CVector{0, 0, 10}, 1));
  Scene.Focus = 0;
  TOGGLE_GRID = 0;
  ParamsRecording seen;
  DrawSelectionAxes();
  EXPECT_EQ(SeenParams(), (ParamList{{10, 0}, {4, 5}}));
}

// In the frame: the main view only, and in play only with the object infos.
class AxesFrame : public FrameTest {};

TEST_F(AxesFrame, MainViewAndPlayRule) {
  CObject3D* mesh = new CObject3D;
  mesh->Arrow(1.5f, 0.025f, 8);
  vbArrow = new CVertexBuffer;
  vbArrow->SetAPI(&Render);
  vbArrow->CreateFrom2(mesh, 0x20008D);
  AddWorld(PlacedBox(CVector{0, 0, 10}, 1));
  Scene.Focus = 0;
  const struct {
    const char* name;
    bool mainView;
    int anim, objInfos;
    int arrows;
  } rows[] = {{"main view", true, 0, 0, 3},
              {"glow or texture view", false, 0, 0, 0},
              {"play without the object infos", true, 1, 0, 0},
              {"play with the object infos", true, 1, 1, 3}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    ANIM = r.anim;
    TAG_ANIM_OBJINFOS = r.objInfos;
    DuzodClearLog();
    Frame(r.mainView);
    EXPECT_EQ(DrawsOf(vbArrow), r.arrows);
  }
  vbArrow->Release();
  delete vbArrow;
  vbArrow = nullptr;
  mesh->Free();
  delete mesh;
}

}  // namespace
