// The toolbar's tools: bend and stretch with their axis weights and undo
// step, play and its hidden objects, the computed-lighting view, the spray,
// mapper, brush, sculpt and bank tools, with their toolbar states.
#include "../../../support/temp_dir.h"
#include "editor/core/undo/undokinds.h"
#include "editor/selection/mapperedit.h"
#include "editor/tabs/vertexbuffers.h"
#include "editor/toolkit/panel.h"
#include "modelling/bones/bonetree.h"
#include "modes_fixture.h"

namespace {

using Strings = std::vector<std::string>;
const char* const NOTHING = "There is nothing to do with your selection.";

// Five vertices at x = -1, 0, 1, 2, 3 (y = 2, z = 0), in one fan of faces.
CObject3D* Row() {
  return Mesh("row", {{-1, 2, 0}, {0, 2, 0}, {1, 2, 0}, {2, 2, 0}, {3, 2, 0}},
                            {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}});
}

std::vector<int> Weights(const CObject3D* o) {
  std::vector<int> w;
  for (int i = 0; i < o->nVertices; ++i) w.push_back(o->Vertices[i].flags);
  return w;
}

TEST_F(ModeCommands, BendSwitchesBetweenAxesAndOff) {
  AddWorld(Row());
  Run(40234);
  EXPECT_EQ(GEOMETRY_BLENDING, 1);
  EXPECT_EQ(LastState(40234), 3);
  Run(40236);  // Y while X is on: straight to Y
  EXPECT_EQ(GEOMETRY_BLENDING, 2);
  EXPECT_EQ(BIDULE_SELECTED, 2);
  EXPECT_EQ(LastState(40234), 1);
  EXPECT_EQ(LastState(40236), 3);
  EXPECT_EQ(LastState(40239), 1);
  Run(40236);
  EXPECT_EQ(GEOMETRY_BLENDING, 0);
  EXPECT_EQ(BIDULE_SELECTED, 0);
  EXPECT_EQ(LastState(40236), 1);
  // The space bar's negated mode counts as the same axis.
  GEOMETRY_TAPING = -3;
  BIDULE_SELECTED = 3;
  Run(40242);
  EXPECT_EQ(GEOMETRY_TAPING, 0);
  EXPECT_EQ(GEOMETRY_BLENDING, 0);
}

TEST_F(ModeCommands, BendAndStretchWeighTheVerticesAlongTheirAxis) {
  const struct {
    const char* name;
    int id;
    int vertexMode;
    std::vector<int> tagged;
    std::vector<int> weights;
  } cases[] = {
      {"bend X over x = -1 to 3: x = 1 weighs 16000", 40234, 0, {}, {0, 8000, 16000, 24000, 32000}},
      {"stretch X: the same weights", 40240, 0, {}, {0, 8000, 16000, 24000, 32000}},
      {"vertex mode: the tagged vertices' extent, untagged 0", 40234, 1, {1, 3}, {0, 0, 0, 32000, 0}},
      {"vertex mode, one tagged vertex: no extent, all 0", 40240, 1, {2}, {0, 0, 0, 0, 0}},
      {"bend Y over a flat row: no extent, all 0", 40236, 0, {}, {0, 0, 0, 0, 0}},
      {"stretch Z over a flat row: no extent, all 0", 40242, 0, {}, {0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    CObject3D* o = Row();
    AddWorld(o);
    for (int k = 0; k < o->nVertices; ++k) o->Vertices[k].flags = 5;
    for (int v : c.tagged) o->Vertices[v].tag = 1;
    Scene.VertexTagsMode = c.vertexMode;
    o->Modified = 0;
    Run(c.id);
    EXPECT_EQ(Weights(o), c.weights);
    EXPECT_EQ(o->Modified, 1);
    for (int k = 0; k < o->nVertices; ++k) EXPECT_EQ(o->Vertices[k].Stok0.x, o->Vertices[k].Stok.x) << k;
    EXPECT_EQ(BENDTAP, 0);
  }
}

TEST_F(ModeCommands, BendWhileAnotherToolHoldsTheMouseOnlyRefreshesButStillRecordsItsStep) {
  CObject3D* o = Row();
  AddWorld(o);
  BIDULE_SELECTED = 1;  // multiple selection, say
  Run(40239);
  EXPECT_EQ(GEOMETRY_BLENDING, 0);
  EXPECT_EQ(BIDULE_SELECTED, 1);
  for (int id : {40234, 40236, 40239}) EXPECT_EQ(LastState(id), 1) << id;
  EXPECT_EQ(Weights(o), (std::vector<int>{0, 0, 0, 0, 0}));
  EXPECT_EQ(Undo[0].kind, 40239);
}

TEST_F(ModeCommands, PlayHidesExactlyTheTagObjectsAndStopShowsEverything) {
  for (const char* name : {"A", "TAG", "TAGS", "TAG"}) AddAdded(Box(name));
  AddWorld(Box("W"));
  memset(Scene.WorldVisible, 0, sizeof Scene.WorldVisible);
  memset(Scene.AddedVisible, 0, sizeof Scene.AddedVisible);
  Run(57175);
  EXPECT_EQ(ANIM, 1);
  const unsigned char shown[4] = {1, 0, 1, 0};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Scene.AddedVisible[i], shown[i]) << i;
  EXPECT_EQ(Scene.WorldVisible[0], 1);
  EXPECT_EQ(LEVELEDIT_TIME_DT, 1.0f);
  EXPECT_EQ(LastState(57175), 1);
  WPanel* anim = GetPanelByName("Render Parameters / Animations");
  ASSERT_NE(anim, nullptr);
  EXPECT_EQ(GetPanelItem(anim, 15)->value, 1);
  Run(57175);
  EXPECT_EQ(ANIM, 0);
  EXPECT_EQ(GetPanelItem(anim, 15)->value, 0);
  for (int i : {0, 1, 3, 4000, 8191}) EXPECT_EQ(Scene.AddedVisible[i], 1) << i;
  EXPECT_EQ(Scene.WorldVisible[8191], 1);
}

TEST_F(ModeCommands, PlayDoesNotStartOverTemporaryNodesOrAPickingMode) {
  AddWorld(Box("W"));
  AddWorld(Box("W"));
  Scene.WorldNodesCount[1] = 2;
  Run(57175);
  EXPECT_EQ(ANIM, 0);
  EXPECT_STREQ(str_Attention, "You cannot run animation with Temporary Nodes active.");
  EXPECT_EQ(LastState(57175), 1);
  Scene.WorldNodesCount[1] = 0;
  str_Attention[0] = 0;
  for (int* mode : {&Scene.FacesMode, &Scene.VertexTagsMode, &MAPPEREDIT_MANIA, &TOGGLE_AMPOULES}) {
    *mode = 1;
    Run(57175);
    EXPECT_EQ(ANIM, 0);
    *mode = 0;
  }
  EXPECT_STREQ(str_Attention, "");
}

CObject3D* ManyFaces(int faces) {
  CObject3D* o = new CObject3D;
  o->Init(3, faces);
  for (int f = 0; f < faces; ++f) o->Faces[f].Init(0, 1, 2);
  return o;
}

TEST_F(ModeCommands, ComputedLightingView) {
  const struct {
    const char* name;
    int superRender;
    int faces;
    const char* message;
    Strings dialogs;
  } cases[] = {
      {"super-render on: off, whatever the mesh sizes", 1, 5000, "", {}},
      {"a world object of 4097 faces: refused", 0, 4097, "Huge processing, please, convert big meshes into Added.", {}},
      {"4096 faces: the calculation window opens", 0, 4096, "", {"CalculateC"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    CObject3D* o = ManyFaces(c.faces);
    o->Faces[0].tag = 4, o->Faces[0].tag2 = 1, o->Faces[0].ref = 3;
    o->Modified = 0;
    AddWorld(o);
    Scene.SuperRendu = c.superRender;
    BRUSH_MANIA = 1;
    Run(40115);
    EXPECT_EQ(Scene.SuperRendu, 0);
    EXPECT_STREQ(str_Attention, c.message);
    EXPECT_EQ(Dialogs(), c.dialogs);
    EXPECT_EQ(BRUSH_MANIA, 0);
    EXPECT_EQ(LastState(57275), 1);
    EXPECT_EQ(LastState(40115), 1);
    // Leaving the view clears the face marks and rebuilds every object.
    const bool left = c.superRender;
    EXPECT_EQ(o->Modified, left ? 1 : 0);
    EXPECT_EQ(o->Faces[0].tag + o->Faces[0].tag2 + o->Faces[0].ref, left ? 0 : 8);
  }
}

TEST_F(ModeCommands, MapperEditorWorksOnACommittedCopyOfTheMapping) {
  CObject3D* o = Row();
  for (int k = 0; k < o->nVertices; ++k) o->Vertices[k].Map = CVector2{0.1f * k, 1 - 0.1f * k};
  for (int k = 0; k < o->nVertices; ++k) o->Vertices[k].Stok0 = CVector{7, 8, 9};
  o->Vertices[4].tag = o->Vertices[4].tag2 = 1;
  o->Faces[0].tag2 = 1;  // corners 0, 1, 2
  AddWorld(o);
  TOGGLE_SHOWTEXTURES = 1;
  Run(40232);
  EXPECT_EQ(MAPPEREDIT_MANIA, 1);
  EXPECT_EQ(BIDULE_SELECTED, 1);
  const int tagged[5] = {1, 1, 1, 0, 0};
  const CVector2* saved = MapperEditSaved(o);
  const unsigned char* edited = MapperEditEdited(o);
  ASSERT_TRUE(saved && edited);
  for (int k = 0; k < o->nVertices; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(o->Vertices[k].tag, tagged[k]);
    EXPECT_EQ(edited[k], tagged[k]);
    EXPECT_FLOAT_EQ(saved[k].u, 0.1f * k);
    EXPECT_FLOAT_EQ(saved[k].v, 1 - 0.1f * k);
    // The rest positions and the cloth pins stay.
    EXPECT_EQ(o->Vertices[k].Stok0.x, 7.0f);
    EXPECT_EQ(o->Vertices[k].tag2, k == 4 ? 1 : 0);
  }
  EXPECT_EQ(TOGGLE_SHOWTEXTURES, 0);
  EXPECT_EQ(LastState(40232), 3);
  Run(40232);
  EXPECT_EQ(MAPPEREDIT_MANIA + BIDULE_SELECTED, 0);
  EXPECT_EQ(LastState(40232), 1);
}

TEST_F(ModeCommands, ExclusiveToolsDoNotSwitchOnWhileAnotherHoldsTheMouse) {
  const struct {
    int id;
    int* mode;
  } cases[] = {{40230, &SPRAY_MANIA}, {40232, &MAPPEREDIT_MANIA}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    BIDULE_SELECTED = 1;
    Run(c.id);
    EXPECT_EQ(*c.mode, 0);
    EXPECT_EQ(BIDULE_SELECTED, 1);
    EXPECT_EQ(LastState(c.id), 1);
  }
}

TEST_F(ModeCommands, SprayOnAnObjectWithoutPaintingLayoutOpensTheSprayWindow) {
  CObject3D* o = Row();
  AddWorld(o);
  ListUpdateTextures.Add(3);
  Run(40230);
  // The window's confirmation switches the tool on; closed, it stays off.
  EXPECT_EQ(Dialogs(), Strings{"SprayC"});
  EXPECT_EQ(SPRAY_MANIA, 0);
  EXPECT_EQ(BIDULE_SELECTED, 0);
  EXPECT_EQ(LastState(40230), 1);
  EXPECT_EQ(ListUpdateTextures.Count(), 0);
  EXPECT_EQ(NT_NUM_BUMPMAP, -1);
  // No face was selected: every face is paintable.
  for (int f = 0; f < o->nFaces; ++f) EXPECT_EQ(o->Faces[f].tag2 + o->Faces[f].tag3, 2) << f;
}

TEST_F(ModeCommands, SprayOnAPaintableObjectPaintsAndSwitchingOffFlushesThePaintedSlots) {
  CObject3D* o = Row();
  o->PaintingLayout = 1;
  o->Faces[1].tag2 = 1;
  AddWorld(o);
  Run(40230);
  EXPECT_EQ(Dialogs(), Strings{});
  EXPECT_EQ(SPRAY_MANIA, 1);
  EXPECT_EQ(BIDULE_SELECTED, 1);
  EXPECT_EQ(LastState(40230), 3);
  // The selection is kept and copied.
  for (int f = 0; f < o->nFaces; ++f) EXPECT_EQ(o->Faces[f].tag3, f == 1 ? 1 : 0) << f;
  WPanel* painting = GetPanelByName("Mapper/Painting");
  ASSERT_NE(painting, nullptr);
  EXPECT_TRUE(painting->open);
  ListUpdateTextures.Add(0);
  ListUpdateTextures.Add(7);
  Run(40230);
  EXPECT_EQ(SPRAY_MANIA + BIDULE_SELECTED, 0);
  EXPECT_EQ(ListUpdateTextures.Count(), 0);
  EXPECT_EQ(LastState(40230), 1);
}

TEST_F(ModeCommands, BrushingRefusesAWorldObjectOnItsBoneTreeAlone) {
  CObject3D* o = Row();
  AddWorld(o);
  Scene.WorldTrees[0] = new CTree;
  Run(57275);
  EXPECT_STREQ(str_Attention, NOTHING);
  EXPECT_EQ(BRUSH_MANIA, 0);
  EXPECT_EQ(LastState(57275), -1);
  // With temporary nodes it brushes.
  Scene.WorldNodesCount[0] = 1;
  Run(57275);
  EXPECT_EQ(BRUSH_MANIA, 1);
  EXPECT_EQ(count_undo_brushmania, 1);
  for (int f = 0; f < o->nFaces; ++f) EXPECT_EQ(o->Faces[f].coef, -1.0f) << f;
  EXPECT_EQ(LastState(57275), 3);
  Run(57275);
  Scene.WorldNodesCount[0] = 0;
  EXPECT_EQ(BRUSH_MANIA, 0);
  EXPECT_EQ(LastState(57275), 1);
}

TEST_F(ModeCommands, SculptingStartsEmptyOrAsksAboutTheCurrentObject) {
  const struct {
    const char* name;
    int added, focus;
    const char* message;
    Strings dialogs;
    int mania, state;
  } cases[] = {
      {"added objects active", 1, 0, NOTHING, {}, 0, 1},
      {"no current object: a new sculpt starts empty", 0, -1, "", {}, 1, 3},
      {"a current object: the sculpt dialog, closed", 0, 0, "", {"SculptValidateC"}, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    AddWorld(Row());
    TOGGLE_ADDED = c.added, Scene.Focus = c.focus;
    Run(15563);
    EXPECT_EQ(SCULPT_MANIA, c.mania);
    EXPECT_STREQ(str_Attention, c.message);
    EXPECT_EQ(Dialogs(), c.dialogs);
    EXPECT_EQ(LastState(15563), c.state);
    if (c.mania) {
      EXPECT_EQ(SCULPT_OBJECT_WO, -1);
      ASSERT_NE(SCULPT_OBJECT, nullptr);
      EXPECT_EQ(SCULPT_OBJECT->nFaces, 0);
    }
    SCULPT_MANIA = 0;
  }
}

TEST_F(ModeCommands, SculptingOffAppendsTheSculptedMeshAsAnUndoableCreation) {
  AddWorld(Row());
  SCULPT_OBJECT = Mesh("sculpt", {{1, 1, 1}, {3, 1, 1}, {2, 4, 1}}, {{0, 1, 2}});
  SCULPT_OBJECT_WO = -1;
  SCULPT_MANIA = 1;
  Run(15563);
  EXPECT_EQ(SCULPT_MANIA, 0);
  ASSERT_EQ(Scene.nbWorld, 2);
  EXPECT_EQ(SCULPT_OBJECT_WO, 1);
  CObject3D* made = Scene.World[1];
  // Centred on its mean (2, 2, 1), which becomes its position.
  EXPECT_FLOAT_EQ(made->Coo.x, 2);
  EXPECT_FLOAT_EQ(made->Coo.y, 2);
  EXPECT_FLOAT_EQ(made->Coo.z, 1);
  EXPECT_FLOAT_EQ(made->Vertices[0].Stok.x, -1);
  EXPECT_EQ(made->Status, 0);
  EXPECT_EQ(Undo[0].kind, 3666777);  // undone as a creation
  EXPECT_EQ(LastState(15563), 1);
  // Again into the same slot: the object there is replaced, its attribute kept.
  made->Status = 2;
  SCULPT_MANIA = 1;
  Run(15563);
  EXPECT_EQ(Scene.nbWorld, 2);
  EXPECT_EQ(Scene.World[1]->Status, 2);
}

TEST_F(ModeCommands, SculptedMeshUndoesToTheSavedSceneAndComesBackTheSame) {
  TempDir dir;
  thumbnailoption = 0;
  auto save = [&](const char* name) {
    const std::string path = dir.File(name);
    EXPECT_TRUE(Scene.Save(path.c_str(), false, 0, false, 0)) << Scene.SaveErrorText;
    return ReadBytes(path);
  };
  CObject3D* w = Row();
  w->Coo.Init(1, 0, -2);
  AddWorld(w);
  Scene.Focus = Scene.FocusOld = 0;  // where the undo of a creation lands
  SCULPT_OBJECT = Mesh("sculpt", {{1, 1, 1}, {3, 1, 1}, {2, 4, 1}}, {{0, 1, 2}});
  const std::vector<unsigned char> s0 = save("s0.qel");
  const Strings log0 = Log();
  auto sculpt = [] {
    SCULPT_MANIA = 1;
    SCULPT_OBJECT_WO = -1;
    Run(15563);
  };
  sculpt();
  const std::vector<unsigned char> s1 = save("s1.qel");
  const Strings log1 = Log();
  EXPECT_NE(s1, s0);
  execute_undo();
  marvelous_undo();
  EXPECT_EQ(save("s2.qel"), s0);
  EXPECT_EQ(Log(), log0);
  sculpt();
  EXPECT_EQ(save("s3.qel"), s1);
  EXPECT_EQ(Log(), log1);
}

TEST_F(ModeCommands, BankPickerFlips) {
  Run(15566);
  EXPECT_EQ(toggle_bank_select, 1);
  EXPECT_EQ(LastState(15566), 3);
  Run(15566);
  EXPECT_EQ(toggle_bank_select, 0);
  EXPECT_EQ(LastState(15566), 1);
}

}  // namespace
