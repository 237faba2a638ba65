// The view's frame: every pass in its order, the conditions that skip passes
// (the skip switch, the calculated flag, an empty scene, play), the hover
// counter, the drag guard of the bone nodes and the marked added object.
#include <algorithm>

#include "frame_fixture.h"
#include "platform/duzod/input.h"  // Required for: KEY_RIGHT_OPTION
#include "modelling/bones/bonetree.h"     // Required for: CTree
#include "scene/renderscene.h"     // Required for: vbEnv

namespace {

using Names = std::vector<std::string>;

bool Has(const Names& names, const std::string& n) { return std::find(names.begin(), names.end(), n) != names.end(); }

TEST_F(FrameTest, TheEditViewRunsEveryPassInOrder) {
  AddWorld(PlacedBox({0, 0, 10}, 1));
  TAG_DRAW_TOOLTIP = 1;
  Frame();
  const Names want = {"do_check_key_wotree",
                      "SceneBlock",
                      "MappingWOTree",
                      "EditViewBookkeeping",
                      "DrawEditWorldObjects",
                      "DrawNodeFacesAndFaceMarkers",
                      "DrawEditAddedObjects",
                      "SelectionEffectColours",
                      "DrawBoxPreviewsAndAnchors",
                      "DrawMarkerObjectIcons",
                      "DrawPlacingPreviews",
                      "DrawSelectionAxes",
                      "DrawPlayClones",
                      "DrawPaths",
                      "LightsAndEffects",
                      "DrawLightMarkers",
                      "DrawVegetauxShadowMapsandLightmaps",
                      "ResetView",
                      "DrawParticles",
                      "DrawThunderbolts",
                      "DrawSelectionFromVoid",
                      "DrawMetaballPreview",
                      "DrawOverlayTexts",
                      "DrawLinks",
                      "DrawObjectInfoTooltip"};
  EXPECT_EQ(Lines(true), want);
  const Names skipped = {"SelectionTempNode", "FogBeforeScene",    "GenereCercles",    "EnvironmentSphere",
                         "DrawCalculatedScene", "MapperFacePicking", "DrawFogAfterScene", "RunAfterDrawHook"};
  EXPECT_EQ(Lines(false), skipped);
  EXPECT_EQ(trace.dropped, 0);
}

TEST_F(FrameTest, TheCalculatedSceneReplacesTheEditPasses) {
  AddWorld(PlacedBox({0, 0, 10}, 1));
  Scene.SuperRendu = 1;
  Frame();
  const Names ran = Lines(true);
  const Names want = {"do_check_key_wotree", "SceneBlock", "MappingWOTree", "DrawCalculatedScene",
                      "DrawMarkerObjectIcons", "DrawPlacingPreviews", "DrawSelectionAxes", "DrawPaths",
                      "LightsAndEffects", "DrawLightMarkers", "RunAfterDrawHook", "ResetView", "DrawParticles",
                      "DrawThunderbolts", "DrawSelectionFromVoid", "DrawMetaballPreview", "DrawOverlayTexts"};
  EXPECT_EQ(ran, want);
}

// Each row: the switches, then passes that must run and passes that must be skipped.
TEST_F(FrameTest, ConditionsSkipTheirPasses) {
  const struct {
    const char* name;
    bool world, skipScene, playing, fog, calculated, mainView;
    Names ran, skipped;
  } rows[] = {
      {"skip switch, stopped", true, true, false, false, false, true,
       {"DrawPlayClones", "DrawPaths", "DrawSelectionFromVoid", "DrawMetaballPreview", "DrawOverlayTexts",
        "DrawLinks"},
       {"SceneBlock", "LightsAndEffects"}},
      {"skip switch, playing with fog and sphere", true, true, true, true, false, true,
       {"DrawPlayClones", "DrawSelectionFromVoid", "DrawMetaballPreview", "DrawOverlayTexts", "DrawLinks"},
       {"FogBeforeScene", "EnvironmentSphere", "SceneBlock", "LightsAndEffects", "DrawPaths"}},
      {"playing with fog and sphere", true, false, true, true, false, true,
       {"FogBeforeScene", "EnvironmentSphere", "SceneBlock", "DrawPlayClones", "DrawFogAfterScene"},
       {"DrawPaths", "DrawMarkerObjectIcons", "DrawSelectionAxes"}},
      {"fog after the scene only in the main view", true, false, true, true, false, false,
       {"FogBeforeScene", "EnvironmentSphere"}, {"DrawFogAfterScene", "DrawSelectionAxes"}},
      {"calculated, stopped", true, false, false, false, true, true, {"DrawCalculatedScene"},
       {"DrawPlayClones", "DrawLinks", "EditViewBookkeeping"}},
      {"calculated, playing", true, false, true, false, true, true, {"DrawCalculatedScene"},
       {"DrawPlayClones", "DrawLinks"}},
      {"empty scene", false, false, false, false, false, true,
       {"LightsAndEffects", "DrawPlayClones", "DrawOverlayTexts"},
       {"SceneBlock", "DrawMetaballPreview"}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EmptyEditorScene();
    Scene.Renderer = &Render;
    if (r.world) AddWorld(PlacedBox({0, 0, 10}, 1));
    SKIP_RENDERSCENE = r.skipScene;
    ANIM = r.playing;
    FOG_set = TAG_ANIM_DRAWENV = r.fog;
    Scene.SuperRendu = r.calculated;
    Frame(r.mainView);
    const Names ran = Lines(true), skipped = Lines(false);
    for (const std::string& n : r.ran) EXPECT_TRUE(Has(ran, n)) << n;
    for (const std::string& n : r.skipped) {
      EXPECT_TRUE(Has(skipped, n)) << n;
      EXPECT_FALSE(Has(ran, n)) << n;
    }
    // Nothing inside a skipped scene block runs.
    if (!Has(ran, "SceneBlock")) {
      for (const char* inner : {"MappingWOTree", "DrawCalculatedScene", "EditViewBookkeeping", "DrawPlacingPreviews"})
        EXPECT_FALSE(Has(ran, inner) || Has(skipped, inner)) << inner;
    }
  }
}

TEST_F(FrameTest, WithoutAListNothingIsRecorded) {
  trace.count = 0;
  PassTrace = nullptr;
  UpdateFrame(true);
  EXPECT_EQ(trace.count, 0);
  // A full list counts what it could not keep.
  trace.count = FramePassTrace::CAPACITY - 1;
  trace.dropped = 0;
  PassTrace = &trace;
  UpdateFrame(true);
  PassTrace = nullptr;
  EXPECT_EQ(trace.count, FramePassTrace::CAPACITY);
  EXPECT_GT(trace.dropped, 0);
}

// The object under the mouse is forgotten one frame in four, when the counter wraps.
TEST_F(FrameTest, TheHoverCounterRunsOneTwoThreeZero) {
  const struct {
    int counter, hover;
  } want[] = {{1, 7}, {2, 7}, {3, 7}, {0, -1}, {1, 7}};
  for (const auto& w : want) {
    TMPSELWO = 7;
    UpdateFrame(true);
    EXPECT_EQ(count_tempwo, w.counter);
    EXPECT_EQ(TMPSELWO, w.hover);
  }
}

TEST_F(FrameTest, ClocksAdvanceByTheFrameStep) {
  LEVELEDIT_TIME_DT = 2;
  FRAME_CLIGNO = 0;
  KT = 1.95f;
  angle = 0;
  UpdateFrame(true);
  EXPECT_FLOAT_EQ(FRAME_CLIGNO, 2);
  EXPECT_NEAR(KT, 0.05f, 1e-5);  // 2.05 wraps below 2
  EXPECT_FLOAT_EQ(angle, 0.2f);
  LEVELEDIT_TIME_DT = 1;
}

// The drag guard: set while the left button is held after the orbit turned.
TEST_F(FrameTest, TheNodeDragGuardFollowsTheOrbit) {
  const struct {
    const char* name;
    int button, keptX, sceneX;
    int guard, keptAfter;
  } rows[] = {
      {"button up keeps the angles", 0, 5, 9, 0, 9},
      {"held without turning", 1, 9, 9, 0, 9},
      {"held after a turn", 1, 5, 9, 1, 5},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Bouton[0] = r.button;
    ScenexDep = r.keptX;
    Scene.CamXDep = r.sceneX;
    DONOTAFFECTTEMPNODE = 1 - r.guard;
    UpdateFrame(true);
    EXPECT_EQ(DONOTAFFECTTEMPNODE, r.guard);
    EXPECT_EQ(ScenexDep, r.keptAfter);
  }
}

// Right Option marks the current added object only in a calculated, stopped scene.
TEST_F(FrameTest, RightOptionMarksTheAddedObjectOfACalculatedScene) {
  AddAdded(PlacedBox({0, 0, 10}, 1));
  AddAdded(PlacedBox({0, 0, 12}, 1));
  Scene.Focus = 1;
  TOGGLE_ADDED = 1;
  const struct {
    const char* name;
    int key, calculated, playing, want;
  } rows[] = {
      {"calculated", 1, 1, 0, 1},
      {"edit view", 1, 0, 0, -1},
      {"key up", 0, 1, 0, -1},
      {"playing", 1, 1, 1, -1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    TabKeys[KEY_RIGHT_OPTION] = r.key;
    Scene.SuperRendu = r.calculated;
    ANIM = r.playing;
    Scene.lodHighlight = 5;
    UpdateFrame(true);
    EXPECT_EQ(Scene.lodHighlight, r.want);
  }
}

// While playing, the sphere comes first, turned half a turn about z, depth off.
TEST_F(FrameTest, TheEnvironmentSphereIsDrawnFirstWithoutDepth) {
  CObject3D* ball = PlacedBox({0, 0, 0}, 1);
  CVertexBuffer* sphere = Render.CreateMultiGroupFrom(ball, 144703623);
  ASSERT_NE(sphere, nullptr);
  CVertexBuffer* kept = vbEnv;
  vbEnv = sphere;
  ANIM = TAG_ANIM_DRAWENV = 1;
  StartRecordingDraws();
  UpdateFrame(true);
  const std::vector<SeenDraw> draws = SeenDraws();
  ASSERT_FALSE(draws.empty());
  EXPECT_EQ(draws[0].geometry, sphere);
  EXPECT_EQ(draws[0].record->depthStencil.depthCompareFunction, (duzod::UInteger)duzod::CompareFunctionAlways);
  EXPECT_FALSE(draws[0].record->depthStencil.depthWriteEnabled);
  float m[16];
  ASSERT_TRUE(DrawMatrix(draws[0], "WORLD", m));
  EXPECT_NEAR(m[0], -1, 1e-5);
  EXPECT_NEAR(m[5], -1, 1e-5);
  EXPECT_NEAR(m[10], 1, 1e-5);
  vbEnv = kept;
  sphere->Release();
  delete sphere;
  DeleteObject(ball);
}

// Stopped, trees count their nodes again; the mini player poses the current
// world object's tree between the keys of its clock, which wraps at the key
// count, and only for the current world object with a tree.
TEST_F(FrameTest, TreesRecountAndTheMiniPlayerClockWraps) {
  Scene.WorldTrees[AddWorld(PlacedBox({0, 0, 10}, 1))] = new CTree;
  AddWorld(PlacedBox({0, 0, 12}, 1));  // no tree
  const struct {
    const char* name;
    int playing, miniplay, focus, start, end;
    float t, wantT;
    int wantCache;
    int key1, key2;  // the keys posed, -7 for none
    float blend;
  } rows[] = {
      {"stopped", 0, 1, 0, 0, 3, 2.95f, 0.05f, -1, 2, 0, 0.95f},
      {"playing keeps the count", 1, 1, 0, 0, 3, 1.0f, 1.1f, 5, 1, 2, 0.0f},
      {"from a later first key", 0, 1, 0, 4, 8, 3.5f, 3.6f, -1, 7, 4, 0.5f},
      {"player off", 0, 0, 0, 0, 3, 1.0f, 1.0f, -1, -7, -7, 0},
      {"empty range", 0, 1, 0, 3, 3, 1.0f, 1.0f, -1, -7, -7, 0},
      {"current object without a tree", 0, 1, 1, 0, 3, 1.0f, 1.0f, -1, -7, -7, 0},
      {"current object out of range", 0, 1, 2, 0, 3, 1.0f, 1.0f, -1, -7, -7, 0},
  };
  LEVELEDIT_TIME_DT = 1;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    ANIM = r.playing;
    MINIPLAY = r.miniplay;
    Scene.Focus = r.focus;
    START_KEY_MINIPLAY = r.start;
    END_KEY_MINIPLAY = r.end;
    T_MINIPLAY = r.t;
    CTree* tree = Scene.WorldTrees[0];
    tree->NbEntriesCache = 5;
    tree->LastKeyA = tree->LastKeyB = -7;
    UpdateFrame(true);
    EXPECT_NEAR(T_MINIPLAY, r.wantT, 1e-5);
    EXPECT_EQ(tree->NbEntriesCache, r.wantCache);
    EXPECT_EQ(tree->LastKeyA, r.key1);
    EXPECT_EQ(tree->LastKeyB, r.key2);
    if (r.key1 != -7) {
      EXPECT_NEAR(tree->LastT, r.blend, 1e-5);
    }
  }
  MINIPLAY = 0;
}

std::vector<std::pair<int, int>> statesSeen;
void SeeState(int kind, int value) { statesSeen.push_back({kind, value}); }

bool Contains(const std::vector<std::pair<int, int>>& all, const std::vector<std::pair<int, int>>& run) {
  return std::search(all.begin(), all.end(), run.begin(), run.end()) != all.end();
}

// The states the passes start from, each run as it stands before its pass.
TEST_F(FrameTest, PassesStartFromTheirStates) {
  AddWorld(PlacedBox({0, 0, 10}, 1));
  statesSeen.clear();
  Render.paramsObserver = SeeState;
  UpdateFrame(true);
  Render.paramsObserver = nullptr;
  const struct {
    const char* name;
    std::vector<std::pair<int, int>> run;
  } rows[] = {
      {"head", {{11, 0}, {4, 5}, {4, 1}, {4, 5}, {1, 1}, {4, 5}}},
      {"world matrix reset", {{10, 0}}},
      {"clones", {{10, 0}, {4, 5}, {10, 0}, {4, 1}, {4, 5}, {6, 18}, {1, 17}}},
      {"view reset", {{1, 1}, {11, 0}, {6, 0}, {6, 1}, {1, 1}, {1, 17}, {4, 5}}},
      {"selection from the void", {{6, 0}, {4, 1}, {4, 5}, {1, 1}}},
      {"overlay texts, then the links", {{1, 0}, {21, 265}, {4, 1}, {4, 5}, {1, 1}}},
  };
  for (const auto& r : rows) EXPECT_TRUE(Contains(statesSeen, r.run)) << r.name;
}

// The selection circles are built once in the program's life.
TEST_F(FrameTest, CirclesAreBuiltOnce) {
  INITCERCLE = 0;
  Frame();
  EXPECT_TRUE(Has(Lines(true), "GenereCercles"));
  EXPECT_EQ(INITCERCLE, 1);
  Frame();
  EXPECT_TRUE(Has(Lines(false), "GenereCercles"));
}

TEST_F(FrameTest, TheFrameLeavesTheViewAndAnIdentityWorld) {
  Camera = CVector{0, 0, -10};
  Target = CVector{0, 0, 0};
  EditorCameraRules(false);
  Render.LoadWorldMatrix(MVIEW);  // anything but the identity
  UpdateFrame(true);
  CMatrix id;
  id.Id();
  for (int k = 0; k < 16; ++k) {
    EXPECT_FLOAT_EQ(Render.world.m[k], id.m[k]) << k;
    EXPECT_FLOAT_EQ(Render.view.m[k], MVIEW.m[k]) << k;
  }
  EXPECT_EQ(Scene.DrawClones[2], 0);  // the clone shadows wait for the calculated play
}

}  // namespace
