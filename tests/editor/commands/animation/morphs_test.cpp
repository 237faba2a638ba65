// The twist and morph commands through the command entry: the twist table,
// the compile to a morph object and its refusals (which keep the undo
// history), the expansion back, the keys aligned on their highest vertex, the
// replicate history, the placing dialogs and the stored poses, and the undo
// rows of the twists and the expansion compared as saved scene files.
#include <math.h>

#include <functional>

#include "animation_fixture.h"
#include "editor/dialogs/bridges.h"
#include "editor/state/extra_modes.h"  // Required for: NTREP, NFACESREP
#include "editor/state/folders.h"      // Required for: QEL_FILENAME
#include "editor/state/queues.h"       // Required for: TAG_DUZOD_PROBE
#include "editor/tabs/vertexbuffers.h"  // Required for: SCALINGSPOS
#include "modelling/deform/twist.h"

namespace {

class MorphCommands : public AnimationTest {
 protected:
  // A morph object of `keys` keys: key k is the cube of side 2 raised by k.
  static CObject3D* Morph(int keys) {
    CObject3D* o = Box("morph", 2);
    o->nKeys = keys;
    for (int k = 0; k < keys; ++k) {
      o->Keys[k] = new CShortVertex[o->nVertices];
      for (int v = 0; v < o->nVertices; ++v) {
        o->Keys[k][v].Stok = o->Vertices[v].Stok + CVector{0, (float)k, 0};
        o->Keys[k][v].Norm = o->Vertices[v].Norm;
      }
    }
    return o;
  }
  static void ExpectKey(const CShortVertex* key, const std::vector<CVector>& expected) {
    for (size_t v = 0; v < expected.size(); ++v) {
      EXPECT_EQ(key[v].Stok.x, expected[v].x) << v;
      EXPECT_EQ(key[v].Stok.y, expected[v].y) << v;
      EXPECT_EQ(key[v].Stok.z, expected[v].z) << v;
    }
  }
  // One undo record, so that a refusal can be seen to keep the history.
  static void OneUndoRecord() {
    Scene.Focus = 0;
    Run(15797);
    ASSERT_EQ(nb_Undo, 1);
  }
};

TEST_F(MorphCommands, EachTwistPassesItsAnglesAndAxis) {
  const struct {
    int id;
    float first, second;
    CVector axis;
  } rows[] = {
      {15797, 90, 0, {1, 0, 0}},  {15798, 90, 0, {0, 1, 0}},  {15799, 90, 0, {0, 0, 1}},
      {15800, 45, 0, {1, 0, 0}},  {15801, 45, 0, {0, 1, 0}},  {15802, 45, 0, {0, 0, 1}},
      {15803, 20, 20, {1, 0, 0}}, {15804, 20, 20, {0, 1, 0}}, {15805, 20, 20, {0, 0, 1}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.id);
    Reset();
    CObject3D* o = Box("tall", 1);
    for (int v = 0; v < o->nVertices; ++v) {
      o->Vertices[v].Stok.y *= 3;
      o->Vertices[v].Stok.z *= 2;
    }
    CObject3D* expected = o->Duplicate2();
    AddWorld(o);
    Twist(expected, r.first, r.second, r.axis);
    Run(r.id);
    for (int v = 0; v < o->nVertices; ++v) {
      EXPECT_FLOAT_EQ(o->Vertices[v].Stok.x, expected->Vertices[v].Stok.x);
      EXPECT_FLOAT_EQ(o->Vertices[v].Stok.y, expected->Vertices[v].Stok.y);
      EXPECT_FLOAT_EQ(o->Vertices[v].Stok.z, expected->Vertices[v].Stok.z);
    }
    DeleteObject(expected);
  }
}

TEST_F(MorphCommands, TwistOnASelectionLeavesTheLastSelectedCurrent) {
  for (int i = 0; i < 4; ++i) AddWorld(Box("b", 1.0f + i));
  Scene.Focus = 0;
  Select({1, 2});
  const CVector untouched = Scene.World[3]->Vertices[0].Stok;
  const CVector before = Scene.World[2]->Vertices[0].Stok;
  Run(15804);
  EXPECT_EQ(Scene.Focus, 2);
  EXPECT_EQ(Scene.World[3]->Vertices[0].Stok.x, untouched.x);
  const CVector after = Scene.World[2]->Vertices[0].Stok;
  EXPECT_TRUE(after.x != before.x || after.z != before.z);
}

TEST_F(MorphCommands, ThreeCubesCompileToOneMorphObjectOfThreeKeys) {
  const float sides[3] = {1, 2, 3};
  for (float s : sides) {
    CObject3D* o = Box("cube", s, 1);
    o->Coo.Init(s, 0, -s);
    AddWorld(o);
  }
  OneUndoRecord();
  std::vector<std::vector<CVector>> shapes;
  for (int i = 0; i < 3; ++i) {
    shapes.emplace_back();
    for (int v = 0; v < Scene.World[i]->nVertices; ++v) shapes.back().push_back(Scene.World[i]->Vertices[v].Stok);
  }
  ADDSCRIPT("ROT X 90");
  snprintf(QEL_FILENAME, sizeof QEL_FILENAME, "%s", "scene.qel");
  Scene.Focus = 1;
  Select({0, 1, 2});
  Run(269);
  ASSERT_EQ(Scene.nbWorld, 1);
  const CObject3D* m = Scene.World[0];
  EXPECT_EQ(m->nKeys, 3);
  EXPECT_EQ(m->CurrentKey, 1);
  for (int k = 0; k < 3; ++k)
    for (int v = 0; v < m->nVertices; ++v) {
      EXPECT_EQ(m->Keys[k][v].Stok.x, shapes[k][v].x);
      EXPECT_EQ(m->Keys[k][v].Stok.y, shapes[k][v].y);
    }
  ASSERT_NE(m->AnimString, nullptr);
  EXPECT_EQ(std::string(m->AnimString, 15), std::string("KEY0\0KEY1\0KEY2\0", 15));
  EXPECT_EQ(m->Coo.x, 0);
  EXPECT_EQ(m->Coo.z, 0);
  EXPECT_EQ(m->Status, 0);
  EXPECT_EQ(Scene.Focus, 0);
  EXPECT_EQ(Scene.FocusOld, -1);
  EXPECT_EQ(TOGGLE_SELECTION, 0);
  EXPECT_EQ(Scene.CamZoom, 10);
  EXPECT_EQ(Last("tooltip"), "COMPILE TO MORPH");
  // A new, unnamed history.
  EXPECT_EQ(nb_Undo, 0);
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(QEL_FILENAME[0], 0);
}

TEST_F(MorphCommands, ARefusedCompileKeepsTheUndoHistory) {
  struct Case {
    const char* name;
    std::function<void()> state;
    const char* message;
  };
  const char kSelect[] = "You must select the object to be compiled.";
  const char kCounts[] = "Objects must have the same number of vertices and faces.";
  const char kTooMany[] = "Too many objects to be compiled in one morph object.";
  // 163 keys need 1031 bytes of names: one too many for the 1024-byte text.
  const auto cubes = [](int n) {
    for (int i = 2; i < n; ++i) AddWorld(Box("c", 1));
    TOGGLE_SELECTION = 1;
    for (int i = 0; i < n; ++i) WorldObjectSelected[i] = 1;
  };
  const auto Triangle = [] { return Mesh("tri", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}); };
  const Case cases[] = {
      {"added objects active", [] { Select({0, 1}), TOGGLE_ADDED = 1, AddAdded(Box("a")); }, kNothing},
      {"no multiple selection", [] {}, kSelect},
      {"nothing selected", [] { TOGGLE_SELECTION = 1; }, kSelect},
      {"meshes that differ", [&] { AddWorld(Triangle()), Select({0, 2}); }, kCounts},
      {"a current object that differs from the selected",
       [&] { AddWorld(Triangle()), Select({0, 1}), Scene.Focus = 2; }, kCounts},
      {"key names beyond 1024 bytes", [&] { cubes(163); }, kTooMany},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    AddWorld(Box("a", 1));
    AddWorld(Box("b", 2));
    OneUndoRecord();
    c.state();
    const int count = Scene.nbWorld;
    ADDSCRIPT("ROT X 90");
    Run(269);
    EXPECT_EQ(Message(), c.message);
    EXPECT_EQ(nb_Undo, 1);
    EXPECT_EQ(Log(), std::vector<std::string>{"ROT X 90"});
    EXPECT_EQ(Scene.nbWorld, count);
  }
}

TEST_F(MorphCommands, KeyNamesFillingTheTextExactlyCompile) {
  for (int i = 0; i < 162; ++i) AddWorld(Box("c", 1));
  TOGGLE_SELECTION = 1;
  for (int i = 0; i < 162; ++i) WorldObjectSelected[i] = 1;
  Run(269);
  ASSERT_EQ(Scene.nbWorld, 1);
  const CObject3D* m = Scene.World[0];
  EXPECT_EQ(m->nKeys, 162);
  EXPECT_EQ(anim_stringlen(m), 1023);  // "KEY0" ... "KEY161", the last zero in byte 1023
  EXPECT_STREQ(m->AnimString + 1024 - 7, "KEY161");
}

TEST_F(MorphCommands, FourKeysExpandToFourObjectsLinedUpAlongZ) {
  AddWorld(Box("other", 1, 1));
  CObject3D* m = Morph(4);
  m->Coo.Init(0.5f, 0, 1);
  Scene.Focus = AddWorld(m);
  const float r = sqrtf(3.0f);  // the cube of side 2
  std::vector<CVector> corner;
  for (int k = 0; k < 4; ++k) corner.push_back(m->Keys[k][0].Stok);
  Run(15331);
  ASSERT_EQ(Scene.nbWorld, 5);
  // The source is gone: the last copy closed its slot.
  const int slots[4] = {2, 3, 4, 1};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    const CObject3D* c = Scene.World[slots[k]];
    char name[16];
    snprintf(name, sizeof name, "MORPH %d", k);
    EXPECT_STREQ(c->Name, name);
    EXPECT_NEAR(c->Coo.z, 1 + 1.2f * r * k, 1e-5f);
    EXPECT_EQ(c->Coo.x, 0.5f);
    EXPECT_EQ(c->Vertices[0].Stok.y, corner[k].y);
    EXPECT_EQ(c->Status, 2);
    EXPECT_EQ(c->nKeys, 0);
    EXPECT_EQ(Scene.worldShadowToggle[slots[k]], 1);
  }
  EXPECT_EQ(Scene.Focus, 2);
  EXPECT_EQ(Scene.FocusOld, -1);
  EXPECT_EQ(Last("tooltip"), "EXPAND MORPH");
}

TEST_F(MorphCommands, ExpandAndAlignRefuseWithoutKeys) {
  const struct {
    const char* name;
    int id;
    std::function<void()> state;
  } cases[] = {
      {"expand without keys", 15331, [] { AddWorld(Box("plain")); }},
      {"expand on a selection", 15331, [] { AddWorld(Morph(2)), Select({0}); }},
      {"expand without a current object", 15331, [] { AddWorld(Morph(2)), Scene.Focus = 3; }},
      {"align without keys", 46103, [] { AddWorld(Box("plain")); }},
      {"align with an added morph current", 46103, [] { AddAdded(Morph(2)), TOGGLE_ADDED = 1; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    c.state();
    Run(c.id);
    EXPECT_EQ(Message(), kNothing);
  }
}

TEST_F(MorphCommands, AnExpansionPastTheWorldTableIsRefused) {
  AddWorld(Morph(4));
  Scene.nbWorld = SCENE_OBJECTS - 3;  // room for three copies, the slots above the morph empty
  Run(15331);
  EXPECT_EQ(Message(), "Number of -World Objects- is overpassed.");
  EXPECT_EQ(Scene.nbWorld, SCENE_OBJECTS - 3);
  EXPECT_EQ(Scene.World[SCENE_OBJECTS - 3], nullptr);
  EXPECT_EQ(Scene.World[0]->nKeys, 4);
  EXPECT_EQ(nb_Undo, 0);
  Scene.nbWorld = 1;
}

TEST_F(MorphCommands, AlignGroundPinsEveryKeyAtTheHighestVertexOfKeyZero) {
  CObject3D* o = Mesh("m", {{0, 1, 0}, {1, 3, 0}, {2, 3, 5}}, {{0, 1, 2}});
  o->nKeys = 3;
  const CVector keys[3][3] = {{{0, 1, 0}, {1, 3, 0}, {2, 3, 5}},
                              {{0, 0, 0}, {4, 2, 1}, {5, 0, 0}},
                              {{1, 1, 1}, {0, 0, 0}, {2, 2, 2}}};
  for (int k = 0; k < 3; ++k) {
    o->Keys[k] = new CShortVertex[3];
    for (int v = 0; v < 3; ++v) o->Keys[k][v].Stok = keys[k][v];
  }
  o->CurrentKey = 2;
  AddWorld(o);
  Run(46103);
  // Vertex 1 is the first of the two highest: key 1 moves by (-3, 1, -1), key 2 by (1, 3, 0).
  ExpectKey(o->Keys[1], {{-3, 1, -1}, {1, 3, 0}, {2, 1, -1}});
  ExpectKey(o->Keys[2], {{2, 4, 1}, {1, 3, 0}, {3, 5, 2}});
  EXPECT_EQ(o->Vertices[0].Stok.x, 2);
  EXPECT_EQ(o->Vertices[2].Stok.y, 5);
  EXPECT_EQ(Last("tooltip"), "ALIGN TO GROUND");
  EXPECT_EQ(LastLog(), "ALIGNGROUND");
}

TEST_F(MorphCommands, AFifthReplicateReleasesTheOldest) {
  for (int i = 0; i < 5; ++i) {
    CObject3D* o = Box(std::to_string(i).c_str(), 1, i == 4 ? 1 : 0);
    o->Coo.Init(1, 2, 3);
    o->Rot.Init(0, 45, 0);
    AddWorld(o);
  }
  for (int i = 0; i < 5; ++i) {
    Scene.Focus = i;
    NTREP = NFACESREP = 7;
    Run(496);
  }
  EXPECT_STREQ(ReplicateAdded->Name, "4");
  EXPECT_STREQ(ReplicateAdded2->Name, "3");
  EXPECT_STREQ(ReplicateAdded3->Name, "2");
  EXPECT_STREQ(ReplicateAdded4->Name, "1");
  EXPECT_EQ(NTREP, -1);
  EXPECT_EQ(NFACESREP, -1);
  EXPECT_EQ(ReplicateAdded->Coo.x, 0);
  EXPECT_EQ(ReplicateAdded->Rot.y, 0);
  // An interior world object is taken turned over, a plain one as it is.
  EXPECT_EQ(ReplicateAdded->Faces[0].v1, Scene.World[4]->Faces[0].v2);
  EXPECT_EQ(ReplicateAdded2->Faces[0].v1, Scene.World[3]->Faces[0].v1);
}

TEST_F(MorphCommands, ASelectionGoesToTheHistoryInIndexOrder) {
  for (int i = 0; i < 3; ++i) AddAdded(Box(std::to_string(i).c_str(), 1, 1));
  TOGGLE_ADDED = 1;
  TOGGLE_SELECTION = 1;
  WorldObjectSelected[0] = WorldObjectSelected[2] = 1;
  Run(496);
  EXPECT_STREQ(ReplicateAdded->Name, "2");
  EXPECT_STREQ(ReplicateAdded2->Name, "0");
  EXPECT_EQ(ReplicateAdded3, nullptr);
  EXPECT_EQ(ReplicateAdded->Faces[0].v1, Scene.Added[2]->Faces[0].v1);  // added objects are not turned over
}

TEST_F(MorphCommands, DialogsAndProbe) {
  struct Case {
    const char* name;
    int id;
    std::function<void()> state;
    std::vector<std::string> dialogs;
    const char* message;
  };
  const auto one = [] { AddWorld(Box("a")); };
  const Case cases[] = {
      {"scaling, empty scene", 287, [] {}, {}, kNothing},
      {"scaling, an added object", 287, [] { AddAdded(Box("a")); }, {"ScalingXYZC"}, ""},
      {"coordinates", 15583, one, {"ObjCooRotC"}, ""},
      {"coordinates on a selection", 15583, [&] { one(), Select({0}); }, {}, kNothing},
      {"coordinates, empty scene", 15583, [] {}, {}, kNothing},
      {"dimensions", 15605, one, {"DimensionsC"}, ""},
      {"dimensions on a selection", 15605, [&] { one(), Select({0}); }, {}, kNothing},
      {"attributes", 40055, one, {"AttributesC"}, ""},
      {"attributes without a current object", 40055, [&] { one(), Scene.Focus = 1; }, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    SCALINGSPOS = 0;
    c.state();
    Run(c.id);
    EXPECT_EQ(Dialogs(), c.dialogs);
    EXPECT_EQ(Message(), c.message);
    EXPECT_EQ(SCALINGSPOS, c.id == 15605 && !c.dialogs.empty() ? 1 : 0);
  }
  Reset();
  AddAdded(Box("a"));
  Scene.Focus = 0;
  TOGGLE_ADDED = 1;
  Run(40055);
  const DialogCall* call = DialogCallAt(0);
  ASSERT_NE(call, nullptr);
  EXPECT_EQ(call->args[0], 1);
  EXPECT_EQ(call->args[1], 0);
  TAG_DUZOD_PROBE = 0;
  Run(15109);
  EXPECT_EQ(TAG_DUZOD_PROBE, 1);
  TAG_DUZOD_PROBE = 0;
}

TEST_F(MorphCommands, StorePositionKeepsThePoseOfAddedObjectsOnly) {
  CObject3D* o = Box("a");
  o->Coo.Init(1, 2, 3);
  o->Rot.Init(10, 20, 30);
  AddAdded(o);
  AddWorld(Box("w"));
  Run(40185);
  EXPECT_EQ(Scene.AddedPlacements[0][1], nullptr);
  EXPECT_EQ(Last("tooltip"), "");
  TOGGLE_ADDED = 1;
  for (int id = 40184; id <= 40187; ++id) Run(id);
  o->Coo.Init(4, 5, 6);
  Run(40185);  // the pose is replaced
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    const AddedPlacement* p = Scene.AddedPlacements[0][k];
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Position.x, k == 1 ? 4 : 1);
    EXPECT_EQ(p->Rotation.z, 30);
    EXPECT_EQ(p->Scaling.y, 1);
  }
  EXPECT_EQ(Last("tooltip"), "SET POSITION 2");
  EXPECT_EQ(LastLog(), "SET POS2");
}

TEST_F(MorphCommands, UndoRowsGiveBackTheSavedScene) {
  struct Case {
    const char* name;
    int id;
    std::function<void()> state;
    int steps;  // undo steps the command recorded
  };
  const Case cases[] = {
      {"twist", 15804, [] {}, 1},
      {"twist on a selection", 15800, [] { Select({0, 2}); }, 1},
      {"expand a morph of three keys", 15331, [] { Scene.Focus = AddWorld(Morph(3)); }, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    for (int i = 0; i < 3; ++i) {
      CObject3D* o = Box(i == 0 ? "floor" : i == 1 ? "wall" : "crate", 1.0f + i, 1);
      o->Coo.Init(3.0f * i, 0.25f, -1.0f);
      AddWorld(o);
    }
    Scene.Focus = 2;
    Scene.FocusOld = 1;
    c.state();
    const std::vector<unsigned char> before = Save("before.qel");
    Run(c.id);
    const std::vector<unsigned char> after = Save("after.qel");
    EXPECT_NE(after, before);
    EXPECT_EQ(nb_Undo, c.steps);
    for (int s = 0; s < c.steps; ++s) UndoStep();
    EXPECT_EQ(Save("undone.qel"), before);
    Run(c.id);
    EXPECT_EQ(Save("again.qel"), after);
  }
}

}  // namespace
