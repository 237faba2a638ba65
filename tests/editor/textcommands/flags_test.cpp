// The bevel, draw-flag and face-marking lines, the kind, shape and name lines,
// the render flags and boolean switches, and the world generation lines: known
// answers on scenes made in the test, the lines whose operations come later,
// and round trips of the lines the editor's own commands log.
#include <string.h>

#include <string>

#include "command_fixture.h"
#include "editor/state/editlog.h"    // Required for: ScriptEdit_Log
#include "editor/state/extra_drawing.h"  // Required for: BANK_OBJ_NUMBER
#include "editor/state/extra_scripts.h"  // Required for: GHOST_MANIA, FULLBOOL_MANIA
#include "editor/state/extra_undo.h"     // Required for: CALC_METABALLS
#include "editor/textcommands/worldlines.h"
#include "modelling/bones/bonetree.h"
#include "modelling/refine/relief.h"  // Required for: ProceduralMesh()
#include "platform/kit/log.h"
#include "scene_tables_text.h"
#include "textcommands_fixture.h"

namespace textcommands_test {
namespace {

// Six times the signed volume of the mesh: its sign gives the way the faces turn.
float Winding(const CObject3D* o) {
  float s = 0;
  for (int f = 0; f < o->nFaces; ++f) {
    const CVector a = o->Vertices[o->Faces[f].v0].Stok, b = o->Vertices[o->Faces[f].v1].Stok,
                  c = o->Vertices[o->Faces[f].v2].Stok;
    s += a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) + a.z * (b.x * c.y - b.y * c.x);
  }
  return s;
}

std::string LastCommandLog() {
  const char* l = kit::LastLogLine("command");
  return l ? l : "";
}

class Flags : public LinesTest {
 protected:
  void SetUp() override {
    LinesTest::SetUp();
    kit::ClearLog();
  }
};

// ---- Bevel, draw flags, face marking ----

TEST_F(Flags, AllExteriorTurnsOnlyEmptyObjectsAndEndsAlsoOnAnEmptyScene) {
  EXPECT_EQ(Run("ALLEXTERIOR"), 1);
  MakeScene(3, 1);
  Scene.World[1]->Status = 1;
  Scene.World[2]->Status = 2;
  Scene.Added[0]->Status = 0;
  float before[3];
  for (int i = 0; i < 3; ++i) before[i] = Winding(Scene.World[i]);
  EXPECT_EQ(Run("ALLEXTERIOR"), 1);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Scene.World[i]->Status, 2) << i;
    EXPECT_EQ(Winding(Scene.World[i]) * before[i] < 0, i == 0) << i;
  }
  EXPECT_EQ(Scene.Added[0]->Status, 0);
}

TEST_F(Flags, BevelReplacesTheSelectedObjectKeepingNameKindAndPlacement) {
  EXPECT_EQ(Run("BEVEL"), 1);  // nothing selected
  MakeScene(2, 0);
  CObject3D* o = Scene.World[1];
  strcpy(o->Name, "box");
  o->Status = 2;
  o->Coo = CVector{1, 2, 3};
  o->Rot = CVector{0, 45, 0};
  for (int f = 0; f < o->nFaces; ++f) o->Faces[f].tag2 = 1;
  const float before = Winding(o);
  Scene.Focus = 1;
  EXPECT_EQ(Run("BEVEL"), 1);
  CObject3D* b = Scene.World[1];
  ASSERT_NE(b, nullptr);
  EXPECT_STREQ(b->Name, "box");
  EXPECT_EQ(b->Status, 2);
  EXPECT_EQ(b->Coo.x, 1);
  EXPECT_EQ(b->Coo.z, 3);
  EXPECT_EQ(b->Rot.y, 45);
  EXPECT_GT(b->nFaces, 12);
  EXPECT_GT(Winding(b) * before, 0);
  for (int f = 0; f < b->nFaces; ++f) EXPECT_EQ(b->Faces[f].tag2, 0) << f;
  EXPECT_EQ(Scene.nbWorld, 2);
}

TEST_F(Flags, MetaballsSetTheKindOfTheTargetsAndAskForTheMetaballs) {
  CALC_METABALLS = 0;
  EXPECT_EQ(Run("METABALLS POSITIVE"), 0);  // no target
  EXPECT_EQ(CALC_METABALLS, 1);
  MakeScene(3, 0);
  Scene.Focus = 0;
  EXPECT_EQ(Run("METABALLS POSITIVE"), 1);
  EXPECT_EQ(Scene.World[0]->Status, 666);
  TOGGLE_SELECTION = 1;
  WorldObjectSelected[1] = WorldObjectSelected[2] = 1;
  EXPECT_EQ(Run("METABALLS NEGATIVE"), 1);
  EXPECT_EQ(Scene.World[0]->Status, 666);
  EXPECT_EQ(Scene.World[1]->Status, 667);
  EXPECT_EQ(Scene.World[2]->Status, 667);
  EXPECT_EQ(Run("METABALLS"), 0);
  EXPECT_EQ(Run("METABALLS POSITIVES"), 0);
  EXPECT_EQ(Scene.World[1]->Status, 667);
}

TEST_F(Flags, DrawFlagsOnTheSelectedObjectOnly) {
  const struct {
    const char* line;
    short order, flat, noCollide, onlyShadow;
    bool noLod;  // NoLodDraw 1, else as made
  } cases[] = {
      {"DRAWAFTER", 1, 0, 0, 0, false},     {"DRAWBEFORE", -1, 0, 0, 0, false}, {"NOCOLLIDE", 0, 0, 1, 0, false},
      {"NOLODDRAW", 0, 0, 0, 0, true},      {"DRAWFLAT", 0, 1, 0, 0, false},    {"ONLYSHADOW", 0, 0, 0, 1, false},
      {"DRAWFLATAFTER", 1, 1, 0, 0, false},
  };
  const float made = CObject3D().NoLodDraw;
  for (const auto& c : cases) {
    Empty();
    EXPECT_EQ(Run(c.line), 0) << c.line;  // no selected object
    MakeScene(2, 0);
    Scene.Focus = 1;
    EXPECT_EQ(Run(c.line), 1) << c.line;
    const CObject3D* o = Scene.World[1];
    EXPECT_EQ(o->DrawOrder, c.order) << c.line;
    EXPECT_EQ(o->DrawFlat, c.flat) << c.line;
    EXPECT_EQ(o->NoCollide, c.noCollide) << c.line;
    EXPECT_EQ(o->OnlyShadow, c.onlyShadow) << c.line;
    EXPECT_EQ(o->NoLodDraw, c.noLod ? 1.0f : made) << c.line;
    // The other object, and with multiple selection the selected one, keep theirs.
    TOGGLE_SELECTION = 1;
    WorldObjectSelected[0] = 1;
    Scene.Focus = 0;
    EXPECT_EQ(Run(c.line), 0) << c.line;
    const CObject3D* p = Scene.World[0];
    EXPECT_EQ(p->DrawOrder + p->DrawFlat + p->NoCollide + p->OnlyShadow, 0) << c.line;
    EXPECT_EQ(p->NoLodDraw, made) << c.line;
  }
}

// Three faces: all corners below the bounds, one corner above, all on them.
CObject3D* MarkingMesh() {
  CObject3D* o = new CObject3D;
  o->Init(9, 3);
  const float below = -0.25f, above = 0.75f, on = 0.0f;
  const float xs[9] = {below, below, below, below, above, below, on, on, on};
  for (int i = 0; i < 9; ++i) {
    o->Vertices[i].Stok = CVector{xs[i], xs[i], xs[i]};
    o->Vertices[i].Map.x = o->Vertices[i].Map.y = xs[i] + 0.5f;
  }
  for (int f = 0; f < 3; ++f) o->Faces[f].Init(3 * f, 3 * f + 1, 3 * f + 2);
  o->SetFaces();
  return o;
}

TEST_F(Flags, FaceMarkingTagsFacesWithACornerPastTheBoundAndKeepsOtherTags) {
  const struct {
    const char* line;
    short tags[3];
  } cases[] = {
      {"MAPXINF05", {1, 1, 0}}, {"MAPYINF05", {1, 1, 0}}, {"MAPXSUP05", {0, 1, 0}}, {"MAPYSUP05", {0, 1, 0}},
      {"COOXPOS", {0, 1, 0}},   {"COOYPOS", {0, 1, 0}},   {"COOZPOS", {0, 1, 0}},   {"COOXNEG", {1, 1, 0}},
      {"COOYNEG", {1, 1, 0}},   {"COOZNEG", {1, 1, 0}},
  };
  for (const auto& c : cases) {
    Empty();
    Scene.World[0] = MarkingMesh();
    Scene.nbWorld = 1;
    Scene.Focus = 0;
    EXPECT_EQ(Run(c.line), 1) << c.line;
    for (int f = 0; f < 3; ++f) EXPECT_EQ(Scene.World[0]->Faces[f].tag2, c.tags[f]) << c.line << " face " << f;
    EXPECT_EQ(Scene.FacesMode, 1) << c.line;
  }
  // A tag already set stays; a corner index outside the vertices is passed over.
  Scene.World[0]->Faces[2].tag2 = 1;
  Scene.World[0]->Faces[0].tag2 = 0;
  Scene.World[0]->Faces[0].v1 = 99;
  Scene.World[0]->Faces[0].v2 = -4;
  Scene.World[0]->Vertices[0].Stok.x = 0;
  EXPECT_EQ(Run("COOXNEG"), 1);
  EXPECT_EQ(Scene.World[0]->Faces[0].tag2, 0);
  EXPECT_EQ(Scene.World[0]->Faces[2].tag2, 1);
}

TEST_F(Flags, MappingAtOneHalfMarksNothingButSelectsFaces) {
  MakeScene(1, 0);
  Scene.Focus = 0;
  CObject3D* o = Scene.World[0];
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].Map.x = o->Vertices[i].Map.y = 0.5f;
  for (const char* line : {"MAPXINF05", "MAPXSUP05", "MAPYINF05", "MAPYSUP05"}) {
    Scene.FacesMode = 0;
    EXPECT_EQ(Run(line), 1) << line;
    for (int f = 0; f < o->nFaces; ++f) EXPECT_EQ(o->Faces[f].tag2, 0) << line;
    EXPECT_EQ(Scene.FacesMode, 1) << line;
  }
  // An object without faces also selects faces.
  const int faces = o->nFaces;
  o->nFaces = 0;
  Scene.FacesMode = 0;
  EXPECT_EQ(Run("COOZPOS"), 1);
  EXPECT_EQ(Scene.FacesMode, 1);
  o->nFaces = faces;
}

// ---- Kinds, shapes, names ----

TEST_F(Flags, WorldKindsTurnTheFacesOnlyBetweenEmptyAndTheOthers) {
  const struct {
    int from;
    const char* line;
    int to;
    bool turned;
  } cases[] = {
      {2, "SETPLAIN", 1, false},   {2, "SET PLAIN", 1, false}, {2, "SETEMPTY", 0, true},
      {0, "SETEMPTY", 0, false},   {0, "SET EMPTY", 0, false}, {1, "SET EXTERIOR", 2, false},
      {0, "SETEXTERIOR", 2, true}, {0, "SET PLAIN", 1, true},  {1, "SET EMPTY", 0, true},
  };
  for (const auto& c : cases) {
    Empty();
    MakeScene(2, 0);
    Scene.World[1]->Status = c.from;
    Scene.Focus = 1;
    const float before = Winding(Scene.World[1]);
    EXPECT_EQ(Run(c.line), 1) << c.line;
    EXPECT_EQ(Scene.World[1]->Status, c.to) << c.line;
    EXPECT_EQ(Winding(Scene.World[1]) * before < 0, c.turned) << c.line << " from " << c.from;
    EXPECT_EQ(Scene.World[0]->Status, 0) << c.line;
  }
  // Exterior to empty turns once; empty again does not turn back.
  Empty();
  MakeScene(1, 0);
  Scene.World[0]->Status = 2;
  Scene.Focus = 0;
  const float start = Winding(Scene.World[0]);
  Run("SETEMPTY");
  Run("SETEMPTY");
  EXPECT_LT(Winding(Scene.World[0]) * start, 0);
  EXPECT_EQ(Run("SET MAPPINGX"), 0);  // not a kind
}

TEST_F(Flags, AddedKindsKeepTheShadowFlag) {
  const struct {
    int from;
    const char* line;
    int to;
  } cases[] = {
      {10, "SETPLAIN", 9}, {10, "SETEMPTY", 8}, {10, "SET EXTERIOR", 10}, {1, "SETEXTERIOR", 2},
      {2, "SET PLAIN", 1}, {9, "SET EMPTY", 8}, {26, "SETPLAIN", 9},      {0, "SETEXTERIOR", 2},
  };
  MakeScene(1, 2);
  TOGGLE_ADDED = 1;
  Scene.Focus = 1;
  for (const auto& c : cases) {
    Scene.Added[1]->Status2 = c.from;
    Scene.Added[0]->Status2 = 0;
    EXPECT_EQ(Run(c.line), 1) << c.line;
    EXPECT_EQ(Scene.Added[1]->Status2, c.to) << c.from << " " << c.line;
    EXPECT_EQ(Scene.Added[0]->Status2, 0) << c.line;
  }
  EXPECT_EQ(Scene.World[0]->Status, 0);
}

TEST_F(Flags, ShapesAndEnvironmentMappingOfAddedObjectsPassMarkersOver) {
  const struct {
    const char* line;
    int shape;  // -1: not a shape line
    int env;
  } cases[] = {
      {"SETMESH", 5, 9},       {"SETBOX", 0, 9},        {"SETFULLMESH", 6, 9},   {"SETSPHERE", 4, 9},
      {"ENVMAPPING 7", -1, 1}, {"ENVMAPPING x", -1, 0}, {"ENVMAPPING 0", -1, 0}, {"ENVMAPPING", -1, 0},
  };
  for (const auto& c : cases) {
    Empty();
    MakeScene(1, 3);
    strcpy(Scene.Added[1]->Name, "TAG");
    for (int i = 0; i < 3; ++i) Scene.AddedProps[i] = 9, Scene.Added[i]->Env = 9;
    Scene.WorldAttribute[0] = 9;
    // World mode: nothing.
    EXPECT_EQ(Run(c.line), 1) << c.line;
    TOGGLE_ADDED = 1;
    TOGGLE_SELECTION = 1;
    for (int i = 0; i < 3; ++i) WorldObjectSelected[i] = 1;
    EXPECT_EQ(Run(c.line), 1) << c.line;
    for (int i = 0; i < 3; ++i) {
      const bool marker = i == 1;
      EXPECT_EQ(Scene.AddedProps[i], marker || c.shape < 0 ? 9 : c.shape) << c.line << " " << i;
      EXPECT_EQ(Scene.Added[i]->Env, marker ? 9 : c.env) << c.line << " " << i;
    }
    EXPECT_EQ(Scene.WorldAttribute[0], 9) << c.line;
  }
}

TEST_F(Flags, SmoothingOnWorldObjectsOnly) {
  memset(Scene.WorldAttribute, 0, sizeof Scene.WorldAttribute);
  MakeScene(3, 1);
  Scene.Focus = 0;
  TOGGLE_ADDED = 1;
  EXPECT_EQ(Run("SMOOTHING 1"), 1);
  EXPECT_EQ(Scene.WorldAttribute[0], 0);
  TOGGLE_ADDED = 0;
  EXPECT_EQ(Run("SMOOTHING 1"), 1);
  EXPECT_EQ(Scene.WorldAttribute[0], 1);
  EXPECT_EQ(Scene.WorldAttribute[1], 0);
  EXPECT_EQ(Run("SMOOTHING 257"), 1);  // its low byte
  EXPECT_EQ(Scene.WorldAttribute[0], 1);
  EXPECT_EQ(Run("SMOOTHING no"), 1);
  EXPECT_EQ(Scene.WorldAttribute[0], 0);
  strcpy(Scene.World[0]->Name, "TAG");
  EXPECT_EQ(Run("SMOOTHING 1"), 1);
  EXPECT_EQ(Scene.WorldAttribute[0], 0);
  TOGGLE_SELECTION = 1;
  WorldObjectSelected[1] = WorldObjectSelected[2] = 1;
  EXPECT_EQ(Run("SMOOTHING 1"), 1);
  EXPECT_EQ(Scene.WorldAttribute[1] + Scene.WorldAttribute[2], 2);
  Scene.Focus = 7;  // outside the table
  TOGGLE_SELECTION = 0;
  EXPECT_EQ(Run("SMOOTHING 1"), 1);
  memset(Scene.WorldAttribute, 0, sizeof Scene.WorldAttribute);
}

TEST_F(Flags, SetNamesGivesEveryWorldObjectTheWordsAfterASpaceEach) {
  MakeScene(3, 2);
  Scene.Focus = -1;
  TOGGLE_ADDED = 1;
  EXPECT_EQ(Run("SETNAMES Door 2"), 1);
  for (int i = 0; i < 3; ++i) EXPECT_STREQ(Scene.World[i]->Name, " Door 2") << i;
  EXPECT_STRNE(Scene.Added[0]->Name, " Door 2");
  EXPECT_EQ(Run("SETNAMES"), 1);
  EXPECT_STREQ(Scene.World[2]->Name, "");
  // Multiple selection names the flagged objects of the active table.
  TOGGLE_SELECTION = 1;
  WorldObjectSelected[1] = 1;
  EXPECT_EQ(Run("SETNAMES wall"), 1);
  EXPECT_STREQ(Scene.Added[1]->Name, " wall");
  EXPECT_STRNE(Scene.Added[0]->Name, " wall");
  EXPECT_STREQ(Scene.World[1]->Name, "");
  // A text longer than the name is cut to its 127 characters.
  std::string line = "SETNAMES";
  for (int i = 0; i < 40; ++i) line += " word" + std::to_string(i);
  TOGGLE_SELECTION = 0;
  EXPECT_EQ(Run(line.c_str()), 1);
  const std::string expected = line.substr(strlen("SETNAMES"), OBJECT_NAME_SIZE - 1);
  EXPECT_EQ(std::string(Scene.World[0]->Name), expected);
  EXPECT_EQ(strlen(Scene.World[0]->Name), (size_t)OBJECT_NAME_SIZE - 1);
}

// A skeleton of `names.size()` bones, all children of the first.
CTree* Skeleton(const std::vector<const char*>& names) {
  CTree* t = new CTree;
  for (size_t i = 0; i < names.size(); ++i) {
    CNode* n = new CNode(i ? t->Root : nullptr, (int)i);
    snprintf(n->Name, sizeof n->Name, "%s", names[i]);
    if (i == 0)
      t->Root = n;
    else
      t->Root->Add(n);
  }
  return t;
}

std::string Bone(int object, int id) {
  CTree* t = Scene.WorldTrees[object];
  CNode* n = nullptr;
  t->GetNodeById(t->Root, &n, id);
  return n ? n->Name : "(none)";
}

TEST_F(Flags, RenameNodeRenamesTheBonesOfEverySkeletonOfTheSameSize) {
  MakeScene(4, 0);
  CTree* trees[3] = {Skeleton({"Hips", "Hand", "hand"}), Skeleton({"HAND", "Arm", "foot"}), Skeleton({"hand", "Arm"})};
  for (int i = 0; i < 3; ++i) Scene.WorldTrees[i] = trees[i];
  Scene.Focus = 0;
  EXPECT_EQ(Run("RENAME NODE hand l_hand"), 1);
  EXPECT_EQ(Bone(0, 1), "L_hand");
  EXPECT_EQ(Bone(0, 2), "L_hand");
  EXPECT_EQ(Bone(0, 0), "Hips");
  EXPECT_EQ(Bone(1, 0), "L_hand");
  EXPECT_EQ(Bone(2, 0), "hand");  // another size
  EXPECT_EQ(Run("RENAME NODE ARM LeftArm"), 1);
  EXPECT_EQ(Bone(1, 1), "leftarm");
  EXPECT_EQ(Bone(2, 1), "Arm");
  // Not in world single selection, or without a skeleton: nothing.
  for (int mode = 0; mode < 3; ++mode) {
    TOGGLE_ADDED = mode == 0;
    TOGGLE_SELECTION = mode == 1;
    Scene.Focus = mode == 2 ? 3 : 0;
    EXPECT_EQ(Run("RENAME NODE hips L_ARM"), 1);
    EXPECT_EQ(Bone(0, 0), "Hips") << mode;
  }
  TOGGLE_ADDED = TOGGLE_SELECTION = 0;
  Scene.Focus = 0;
  // A long name is cut to the bone's name field.
  const std::string long_name(200, 'b');
  EXPECT_EQ(Run(("RENAME NODE HIPS " + long_name).c_str()), 1);
  EXPECT_EQ(Bone(0, 0).size(), (size_t)LINE_WORD_SIZE - 1);
  EXPECT_EQ(Bone(0, 0), std::string(LINE_WORD_SIZE - 1, 'b'));
  for (CTree* t : trees) t->Free(), delete t;
  for (int i = 0; i < 3; ++i) Scene.WorldTrees[i] = nullptr;
}

// ---- Render flags and options ----

TEST_F(Flags, AddedRenderFlagsInAddedModeOnly) {
  const struct {
    const char* line;
    int status, status2, env;  // from Status 1, Status2 6, Env 5
    bool markers;              // markers take it too
  } cases[] = {
      {"SETENVMAPPING", 1, 6, 1, false},      {"SETNONENVMAPPING", 1, 6, 0, false}, {"SETCASTSHADOW", 1, 2, 5, true},
      {"SETDONOTCASTSHADOW", 1, 10, 5, true}, {"SETGLASS", 4, 6, 0, false},         {"SETNONGLASS", 0, 6, 0, false},
  };
  for (const auto& c : cases) {
    for (int multiple = 0; multiple < 2; ++multiple) {
      Empty();
      MakeScene(1, 3);
      strcpy(Scene.Added[1]->Name, "TAG");
      for (int i = 0; i < 3; ++i) Scene.Added[i]->Status = 1, Scene.Added[i]->Status2 = 6, Scene.Added[i]->Env = 5;
      Scene.Focus = 0;
      EXPECT_EQ(Run(c.line), 1) << c.line;  // world mode: nothing
      EXPECT_EQ(Scene.Added[0]->Status, 1) << c.line;
      EXPECT_EQ(Scene.Added[0]->Status2, 6) << c.line;
      EXPECT_EQ(Scene.Added[0]->Env, 5) << c.line;
      TOGGLE_ADDED = 1;
      TOGGLE_SELECTION = multiple;
      WorldObjectSelected[0] = WorldObjectSelected[1] = 1;
      EXPECT_EQ(Run(c.line), 1) << c.line;
      const CObject3D* o = Scene.Added[0];
      EXPECT_EQ(o->Status, c.status) << c.line;
      EXPECT_EQ(o->Status2, c.status2) << c.line;
      EXPECT_EQ(o->Env, c.env) << c.line;
      const CObject3D* m = Scene.Added[1];
      const bool reached = multiple && c.markers;
      EXPECT_EQ(m->Status2, reached ? c.status2 : 6) << c.line << " marker";
      EXPECT_EQ(m->Status, 1) << c.line << " marker";
      EXPECT_EQ(m->Env, 5) << c.line << " marker";
      EXPECT_EQ(Scene.Added[2]->Status2, 6) << c.line;
      EXPECT_EQ(Scene.Added[2]->Env, 5) << c.line;
    }
  }
  // Shadow casting: 6 gives 10, then 2.
  Scene.Added[0]->Status2 = 6;
  TOGGLE_SELECTION = 0;
  Scene.Focus = 0;
  Run("SETDONOTCASTSHADOW");
  EXPECT_EQ(Scene.Added[0]->Status2, 10);
  Run("SETCASTSHADOW");
  EXPECT_EQ(Scene.Added[0]->Status2, 2);
}

TEST_F(Flags, BooleanSwitchesToggleAndAttrAndEnvSetTheCurrentObject) {
  const int ghost = GHOST_MANIA, full = FULLBOOL_MANIA;
  EXPECT_EQ(Run("GHOST"), 1);
  EXPECT_EQ(GHOST_MANIA, ghost ? 0 : 1);
  EXPECT_EQ(Run("GHOST"), 1);
  EXPECT_EQ(GHOST_MANIA, ghost);
  EXPECT_EQ(Run("FULLBOOL"), 1);
  EXPECT_EQ(FULLBOOL_MANIA, full ? 0 : 1);
  EXPECT_EQ(Run("FULLBOOL"), 1);
  EXPECT_EQ(FULLBOOL_MANIA, full);
  GHOST_MANIA = 2;  // only its lowest bit counts
  Run("GHOST");
  EXPECT_EQ(GHOST_MANIA, 1);
  GHOST_MANIA = ghost;

  MakeScene(2, 2);
  const struct {
    int added, focus;
    const char* line;
    int world1, added1;  // Status of world 1 and added 1 afterwards
  } cases[] = {
      {0, -1, "ATTR 2", 0, 0}, {0, 1, "ATTR 2", 2, 0}, {1, 1, "ATTR 5", 0, 5},   {0, 2, "ATTR 3", 0, 0},
      {0, 1, "ATTR", 0, 0},    {0, 1, "ATTR x", 0, 0}, {0, 1, "ATTR -3", -3, 0}, {1, 9000, "ATTR 1", 0, 0},
  };
  for (const auto& c : cases) {
    Scene.World[1]->Status = Scene.Added[1]->Status = 0;
    TOGGLE_ADDED = c.added;
    Scene.Focus = c.focus;
    EXPECT_EQ(Run(c.line), 1) << c.line;
    EXPECT_EQ(Scene.World[1]->Status, c.world1) << c.line << " at " << c.focus;
    EXPECT_EQ(Scene.Added[1]->Status, c.added1) << c.line << " at " << c.focus;
  }
  const struct {
    int added, focus;
    const char* line;
    int world1, added1;  // Env of world 1 and added 1 afterwards (both 3 before)
  } envs[] = {
      {0, 1, "ENV 1", 1, 3}, {1, 1, "ENV 0", 3, 0}, {0, 1, "ENV 7", 1, 3},
      {0, 1, "ENV", 3, 3},   {0, -1, "ENV 1", 3, 3}, {1, 9000, "ENV 1", 3, 3},
  };
  for (const auto& c : envs) {
    Scene.World[1]->Env = Scene.Added[1]->Env = 3;
    TOGGLE_ADDED = c.added;
    Scene.Focus = c.focus;
    EXPECT_EQ(Run(c.line), 1) << c.line;
    EXPECT_EQ(Scene.World[1]->Env, c.world1) << c.line << " at " << c.focus;
    EXPECT_EQ(Scene.Added[1]->Env, c.added1) << c.line << " at " << c.focus;
  }
}

// ---- World generation ----

TEST_F(Flags, GridLinesReadTheirCountsPercentageAndBank) {
  LineWords w;
  GridLine g;
  w.Split("GRID XYZ 2 0 1 PC 10 3");
  ASSERT_TRUE(ReadGridLine(w, &g));
  EXPECT_EQ(g.nx, 2);
  EXPECT_EQ(g.ny, 0);
  EXPECT_EQ(g.nz, 1);
  EXPECT_EQ(g.percent, 10);
  EXPECT_EQ(g.bank, 3);
  const int bank = BANK_OBJ_NUMBER;
  BANK_OBJ_NUMBER = -1;
  w.Split("GRID XYZ 2 0 1 PC 10");
  ASSERT_TRUE(ReadGridLine(w, &g));
  EXPECT_EQ(g.bank, -1);
  for (const char* line : {"GRID XYZ 2 0", "GRID XYZ 2 0 1 PC", "GRID XYZ 2 x 1 PC 10 0"}) {
    w.Split(line);
    EXPECT_FALSE(ReadGridLine(w, &g)) << line;
    EXPECT_EQ(Run(line), 1) << line;
    EXPECT_EQ(LastCommandLog(), "") << line;
  }
  EXPECT_EQ(Run("GRID XYZ 2 0 1 PC 10 7"), 1);  // no such bank
  EXPECT_EQ(LastCommandLog(), "");
  EXPECT_EQ(BANK_OBJ_NUMBER, -1);
  EXPECT_EQ(Run("GRID XYZ 2 0 1 PC 10 3"), 1);  // bank 3 empty: nothing made
  EXPECT_EQ(LastCommandLog(), "");
  EXPECT_EQ(Scene.nbWorld, 0);
  EXPECT_EQ(BANK_OBJ_NUMBER, 3);
  BANK_OBJ_NUMBER = bank;
}

TEST_F(Flags, ImpostorLinesTakeTheBankOrTheGrassForm) {
  const struct {
    const char* line;
    bool read, bank, lower;
    int n, pc, pc2, density, iter, tagx, tagz, random, under, vertical;
  } cases[] = {
      {"IMPOSTORS BANK 1 100 100 100 2 0", true, true, true, 1, 100, 100, 100, 2, 0, 0, 0, 0, 0},
      {"IMPOSTORSNOUNDER BANK 1 100 90 80 2 5", true, true, false, 1, 100, 90, 80, 2, 0, 0, 5, 0, 0},
      {"VERTICALIMPOSTORS BANK 2 10 20 30 4 6", true, true, true, 2, 10, 20, 30, 4, 0, 0, 6, 0, 1},
      {"VERTICALSINGLEIMPOSTORSNOUNDER BANK 0 50 80 100 1 7", true, true, false, 0, 50, 80, 100, 1, 0, 0, 7, 0, 666},
      {"IMPOSTORS 5 100 100 100 1 0 0 0", true, false, false, 5, 100, 100, 100, 1, 0, 0, 0, 0, 0},
      {"IMPOSTORSNOUNDER 5 100 90 80 1 2 3 4", true, false, false, 5, 100, 90, 80, 1, 2, 3, 4, 1, 0},
      {"IMPOSTORS 7", true, false, false, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"VERTICALIMPOSTORS 1 2 3", false, false, false, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"VERTICALSINGLEIMPOSTORS 1 2 3", false, false, false, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"IMPOSTOR BANK 1", false, false, false, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
  };
  LineWords w;
  for (const auto& c : cases) {
    w.Split(c.line);
    ImpostorLine m;
    ASSERT_EQ(ReadImpostorLine(w, &m), c.read) << c.line;
    if (!c.read) continue;
    EXPECT_EQ(m.bank, c.bank) << c.line;
    EXPECT_EQ(m.lower, c.lower) << c.line;
    const int got[] = {m.n, m.pc, m.pc2, m.density, m.iter, m.tagx, m.tagz, m.random, m.under, m.vertical};
    const int want[] = {c.n, c.pc, c.pc2, c.density, c.iter, c.tagx, c.tagz, c.random, c.under, c.vertical};
    for (int k = 0; k < 10; ++k) EXPECT_EQ(got[k], want[k]) << c.line << " value " << k;
  }
  EXPECT_EQ(Run("VERTICALIMPOSTORS 1 2 3"), 0);
  EXPECT_EQ(LastCommandLog(), "");
  // A bank form needs an object in a bank 0 to 3.
  for (const char* line :
       {"IMPOSTORS BANK 1 100 100 100 2 0", "IMPOSTORS BANK 4 1 1 1 1 1", "IMPOSTORS BANK -1 1 1 1 1 1"})
    EXPECT_EQ(Run(line), 1) << line;
  EXPECT_EQ(LastCommandLog(), "");
  // With a bank object and a ground the lines scatter (over the current world
  // object, as the dialogs do).
  Bank_Object[1] = Cube(1);
  const int added = Scene.nbAdded;
  EXPECT_EQ(Run("IMPOSTORS BANK 1 100 100 100 2 0"), 1);
  EXPECT_EQ(LastCommandLog(), "");
  EXPECT_EQ(Run("IMPOSTORSNOUNDER 5 100 100 100 1 0 0 0"), 1);
  EXPECT_EQ(LastCommandLog(), "");
  EXPECT_GE(Scene.nbAdded, added);
  // The grass texture is a slot 0 to 447.
  kit::ClearLog();
  for (const char* line : {"IMPOSTORS 448 100 100 100 1 0 0 0", "IMPOSTORSNOUNDER -1 100 100 100 1 0 0 0"})
    EXPECT_EQ(Run(line), 1) << line;
  EXPECT_EQ(LastCommandLog(), "");
}

TEST_F(Flags, PopulateAndFractalLinesKeepTheirBoundsAndTheGlobals) {
  const int saved[] = {POPULATED_scale, POPULATED_numbers, POPULATED_density, POPULATED_seed, FRACTAL_DEPTH,
                       FRACTAL_NUMBERS, FRACTAL_PERCENT,   FRACTAL_SEED,      BANK_OBJ_NUMBER};
  MakeScene(1, 0);
  Scene.Focus = 0;
  const std::string before = SceneTablesText(Scene);
  const struct {
    const char* line;
    int result;
    const char* message;
    const char* log;
  } cases[] = {
      {"POPULATED 66 11 10 0 0", 1, "You cannot apply those parameters.", ""},
      {"POPULATED 66 -2 10 0 0", 1, "", ""},
      {"POPULATED 66 4 -10 0 0", 1, "", ""},
      {"POPULATED 66 4 10 0 9", 1, "", ""},
      {"FRACTAL 3 5 66 0 1 4", 1, "", ""},
  };
  for (const auto& c : cases) {
    kit::ClearLog();
    POK_INFO_Text[0] = 0;
    EXPECT_EQ(Run(c.line), c.result) << c.line;
    EXPECT_STREQ(POK_INFO_Text, c.message) << c.line;
    EXPECT_EQ(LastCommandLog(), c.log) << c.line;
  }
  EXPECT_EQ(SceneTablesText(Scene), before);
  const int now[] = {POPULATED_scale, POPULATED_numbers, POPULATED_density, POPULATED_seed, FRACTAL_DEPTH,
                     FRACTAL_NUMBERS, FRACTAL_PERCENT,   FRACTAL_SEED,      BANK_OBJ_NUMBER};
  for (int k = 0; k < 9; ++k) EXPECT_EQ(now[k], saved[k]) << k;
  // Accepted lines set the globals and run; with empty banks nothing is made.
  for (const char* line : {"POPULATED 66 10 10 0 0", "FRACTAL 3 500 66 0 1 2"}) {
    kit::ClearLog();
    EXPECT_EQ(Run(line), 1) << line;
    EXPECT_EQ(LastCommandLog(), "") << line;
  }
  EXPECT_EQ(SceneTablesText(Scene), before);
  EXPECT_EQ(POPULATED_numbers, 10);
  EXPECT_EQ(FRACTAL_NUMBERS, FRACTAL_MAX_BRANCHES);
  EXPECT_EQ(BANK_OBJ_NUMBER, 2);

  LineWords w;
  w.Split("FRACTAL 5");
  const FractalLine f = ReadFractalLine(w);
  EXPECT_EQ(f.depth, 5);
  EXPECT_EQ(f.numbers, FRACTAL_NUMBERS);
  EXPECT_EQ(f.percent, FRACTAL_PERCENT);
  EXPECT_EQ(f.seed, FRACTAL_SEED);
  EXPECT_EQ(f.orientation, 0);
  EXPECT_EQ(f.bank, BANK_OBJ_NUMBER);
  w.Split("FRACTAL 2 500 50 7 1 3");
  const FractalLine g = ReadFractalLine(w);
  EXPECT_EQ(g.numbers, FRACTAL_MAX_BRANCHES);
  EXPECT_EQ(g.percent, 50);
  EXPECT_EQ(g.seed, 7);
  EXPECT_EQ(g.orientation, 1);
  EXPECT_EQ(g.bank, 3);
  w.Split("POPULATED 40 x 20");
  const PopulatedLine p = ReadPopulatedLine(w);
  EXPECT_EQ(p.scale, 40);
  EXPECT_EQ(p.numbers, POPULATED_numbers);
  EXPECT_EQ(p.density, 20);
  EXPECT_EQ(p.seed, POPULATED_seed);
  int* const globals[] = {&POPULATED_scale, &POPULATED_numbers, &POPULATED_density, &POPULATED_seed, &FRACTAL_DEPTH,
                          &FRACTAL_NUMBERS, &FRACTAL_PERCENT,   &FRACTAL_SEED,      &BANK_OBJ_NUMBER};
  for (int k = 0; k < 9; ++k) *globals[k] = saved[k];
}

TEST_F(Flags, ProceduralBankLinesNeedASelectedObjectAndTheirBank) {
  const int kept[] = {pmesh_var_keepmapping, pmesh_var_scale, pmesh_var_grid, pmesh_var_decal};
  MakeScene(1, 0);
  Scene.Focus = 0;
  CObject3D* o = Scene.World[0];
  EXPECT_EQ(Run("PROCEDURALBANK2 1 500 100 0"), 1);  // bank 2 empty
  EXPECT_EQ(Scene.World[0], o);
  EXPECT_EQ(LastCommandLog(), "");
  Bank_Object[1] = Cube(1);
  Scene.Focus = 3;
  EXPECT_EQ(Run("PROCEDURALBANK2 1 500 100 0"), 1);  // no selected object
  EXPECT_EQ(LastCommandLog(), "");
  // With both, the object rebuilt with the bank object's relief, as the
  // operation makes it with the line's settings.
  Scene.Focus = 0;
  CObject3D* copy = o->Duplicate2();
  EXPECT_EQ(Run("PROCEDURALBANK2 1 500 100 0"), 1);
  EXPECT_EQ(LastCommandLog(), "");
  EXPECT_EQ(pmesh_var_keepmapping, 1);
  EXPECT_EQ(pmesh_var_scale, 500);
  EXPECT_EQ(pmesh_var_grid, 100);
  EXPECT_EQ(pmesh_var_decal, 0);
  CObject3D* expected = ProceduralMesh(copy, Bank_Object[1]);
  ASSERT_NE(expected, nullptr);
  EXPECT_NE(Scene.World[0], o);
  ExpectSameMesh(Scene.World[0], expected);
  DeleteObject(expected);
  DeleteObject(copy);
  pmesh_var_keepmapping = kept[0], pmesh_var_scale = kept[1], pmesh_var_grid = kept[2], pmesh_var_decal = kept[3];
  LineWords w;
  ProceduralLine p;
  w.Split("PROCEDURALBANK4 1 500");
  ASSERT_TRUE(ReadProceduralLine(w, &p));
  EXPECT_EQ(p.bank, 3);
  EXPECT_EQ(p.keepmapping, 1);
  EXPECT_EQ(p.scale, 500);
  EXPECT_EQ(p.grid, pmesh_var_grid);
  EXPECT_EQ(p.decal, pmesh_var_decal);
  for (const char* line : {"PROCEDURALBANK5 1", "PROCEDURALBANK0", "PROCEDURALBANK", "PROCEDURALBANK11"}) {
    w.Split(line);
    EXPECT_FALSE(ReadProceduralLine(w, &p)) << line;
  }
}

// ---- Round trips of the lines the editor's commands log ----

// The tables without the vertex selection tags: the cube of the creation command
// has none, the cube that its ADD CUBE line rebuilds has every vertex tagged,
// whatever the lines after it do.
std::string WithoutVertexTags(std::string s) {
  size_t at = 0;
  while ((at = s.find("\n    v ", at)) != std::string::npos) {
    const size_t end = s.find('\n', at + 1);
    const size_t tag = s.rfind(" tag ", end);
    if (tag != std::string::npos && tag > at) s.erase(tag, end - tag);
    at = tag != std::string::npos && tag > at ? tag : end;
  }
  return s;
}

class FlagsReplay : public CommandFixture {
 protected:
  void SetUp() override {
    CommandFixture::SetUp();
    Reset();
  }
  void TearDown() override { Reset(); }
};

TEST_F(FlagsReplay, KindLinesLoggedByTheMenuCommandsReplayToTheSameTables) {
  const struct {
    const char* name;
    std::vector<int> ids;  // after two cubes, the second one current
  } cases[] = {
      {"empty then plain", {557, 558}},
      {"exterior then empty", {559, 557}},
      {"all exterior then plain", {303, 558}},
      {"empty, all exterior, empty", {557, 303, 557}},
  };
  for (const auto& c : cases) {
    Reset();
    PGActif = ParamGen{8, 4, 4, 4, 8, 0, 0, 0, 2};
    Run(40069);
    Run(40069);
    ASSERT_EQ(Scene.nbWorld, 2) << c.name;
    for (int id : c.ids) Run(id);
    const std::string made = SceneTablesText(Scene);
    const std::vector<std::string> log = Log();
    ASSERT_GE(log.size(), 2 + c.ids.size()) << c.name;
    Run(40213);
    EXPECT_EQ(WithoutVertexTags(SceneTablesText(Scene)), WithoutVertexTags(made)) << c.name;
  }
}

// The settings of added objects that the tables text leaves out: the attribute
// word, environment mapping and collision shape.
std::string AddedSettings() {
  std::string s;
  for (int i = 0; i < Scene.nbAdded && i < SCENE_OBJECTS; ++i)
    if (const CObject3D* o = Scene.Added[i])
      s += std::to_string(i) + ": status2 " + std::to_string(o->Status2) + " env " + std::to_string(o->Env) +
           " shape " + std::to_string(Scene.AddedProps[i]) + "\n";
  return s;
}

TEST_F(FlagsReplay, AddedObjectSettingsLoggedByTheMenuCommandsReplayToTheSameTables) {
  const struct {
    const char* name;
    std::vector<int> ids;  // after a cube made an added object, current
  } cases[] = {
      {"environment mapping on", {46004}},
      {"environment mapping on and off", {46004, 46005}},
      {"no shadow", {46021}},
      {"no shadow then shadow", {46021, 46020}},
      {"glass", {57019}},
      {"glass then not", {57019, 57216}},
      {"mesh shape", {46006}},
      {"box after sphere", {46009, 46007}},
      {"full mesh", {46008}},
      {"exterior then plain", {559, 558}},
      {"no shadow, empty", {46021, 557}},
  };
  for (const auto& c : cases) {
    Reset();
    PGActif = ParamGen{8, 4, 4, 4, 8, 0, 0, 0, 2};
    Run(40069);
    Run(40069);
    Run(261);
    ASSERT_EQ(Scene.nbAdded, 1) << c.name;
    ASSERT_EQ(TOGGLE_ADDED, 1) << c.name;
    for (int id : c.ids) Run(id);
    const std::string made = WithoutVertexTags(SceneTablesText(Scene)) + AddedSettings();
    const std::vector<std::string> log = Log();
    ASSERT_EQ(log.size(), 3 + c.ids.size()) << c.name;
    Run(40213);
    EXPECT_EQ(WithoutVertexTags(SceneTablesText(Scene)) + AddedSettings(), made) << c.name;
  }
}

TEST_F(FlagsReplay, TheGhostSwitchReplaysFromItsLogLine) {
  const int ghost = GHOST_MANIA;
  PGActif = ParamGen{8, 4, 4, 4, 8, 0, 0, 0, 2};
  Run(40069);
  Run(40209);
  EXPECT_EQ(LastLog(), "GHOST");
  EXPECT_EQ(GHOST_MANIA, ghost ? 0 : 1);
  Run(40213);
  EXPECT_EQ(GHOST_MANIA, ghost);  // the replay toggles it once more
  GHOST_MANIA = ghost;
}

}  // namespace
}  // namespace textcommands_test
