// The level-of-detail commands: the depth builds, halving the present level,
// levels from the bank slots, deleting them and the whole-scene pass.
#include <stdlib.h>  // Required for: calloc()

#include "banks_fixture.h"

namespace {

using LodCommands = BankTest;

enum { FACES = 1000 };

// An added object of 1000 faces (a 10 x 50 grid), named `name`.
int AddGridObject(const char* name) {
  CObject3D* o = Grid(10, 50);
  snprintf(o->Name, OBJECT_NAME_SIZE, "%s", name);
  o->Status = 0;
  o->Impostor = -1;
  return AddAdded(o);
}

// The faces of a level asked for at `percent` of 1000: the decimation
// reaches its target within a few faces.
void ExpectLevel(const CObject3D* lod, int percent) {
  ASSERT_NE(lod, nullptr);
  EXPECT_NEAR(lod->nFaces, FACES * percent / 100, 4) << "asked " << percent << " %";
}

TEST_F(LodCommands, DepthBuildsAskTheirPercentages) {
  struct Case {
    int id, percent;
    const char* tooltip;
  };
  const Case cases[] = {
      {15828, 50, "CREATE LOD HALF"},
      {16405, 35, "CREATE LOD THIRD"},
      {15829, 20, "CREATE LOD FOURTH"},
      {16051, 10, "CREATE LOD SIXTH"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tooltip);
    Reset();
    TOGGLE_ADDED = 1;
    Scene.Focus = AddGridObject("rock");
    CObject3D* o = Scene.Added[0];
    o->child = Box("old level");  // replaced
    Run(c.id);
    ExpectLevel(o->child, c.percent);
    EXPECT_EQ(o->nFaces, FACES);
    EXPECT_EQ(Last("tooltip"), c.tooltip);
  }
}

TEST_F(LodCommands, DepthBuildOverASelection) {
  TOGGLE_ADDED = 1;
  TOGGLE_SELECTION = 1;
  AddGridObject("plain");
  AddGridObject("impostor");
  AddGridObject("keyed");
  AddGridObject("unselected");
  Scene.Added[1]->Impostor = 0;  // stands for object 0
  Scene.Added[1]->child = Box("its level");
  Scene.Added[2]->nKeys = 2;
  Scene.Added[2]->child = Box("kept level");
  CObject3D* kept = Scene.Added[2]->child;
  WorldObjectSelected[0] = WorldObjectSelected[1] = WorldObjectSelected[2] = 1;
  Run(15829);
  ExpectLevel(Scene.Added[0]->child, 20);
  EXPECT_EQ(Scene.Added[1]->child, nullptr);
  EXPECT_EQ(Scene.Added[2]->child, kept);
  EXPECT_EQ(Scene.Added[3]->child, nullptr);
  EXPECT_EQ(Last("tooltip"), "CREATE LOD FOURTH");
  Scene.Added[2]->nKeys = 0;
}

TEST_F(LodCommands, HalfFromActualHalvesThePresentLevel) {
  TOGGLE_ADDED = 1;
  Scene.Focus = AddGridObject("rock");
  Run(16052);
  ExpectLevel(Scene.Added[0]->child, 50);
  Run(16052);
  ExpectLevel(Scene.Added[0]->child, 25);
  EXPECT_EQ(Last("tooltip"), "CREATE REDUCE HALF");
  // An object that stands for another is passed over, the tooltip still shown.
  Scene.Added[0]->Impostor = 3;
  CObject3D* level = Scene.Added[0]->child;
  ClearShown();
  Run(16052);
  EXPECT_EQ(Scene.Added[0]->child, level);
  EXPECT_EQ(Last("tooltip"), "CREATE REDUCE HALF");
}

TEST_F(LodCommands, LevelsFromTheBankSlots) {
  struct Case {
    const char* name;
    int id;
    bool bank, selection;
    int impostor, keys;
    bool copied, refused;  // a copy of the bank object; the nothing-to-do message
    const char* tooltip;
  };
  const Case cases[] = {
      {"From Bank 1", 15832, true, false, -1, 0, true, false, "LOD FROM BANK 1"},
      {"From Bank 4", 15835, true, false, -1, 0, true, false, "LOD FROM BANK 4"},
      {"empty bank: the level stays", 15833, false, false, -1, 0, false, true, ""},
      {"multiple selection", 15834, true, true, -1, 0, false, true, ""},
      {"an impostor: its level goes, silently", 15832, true, false, 1, 0, false, false, ""},
      {"key frames: silently nothing", 15833, true, false, -1, 2, false, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    const int n = c.id - 15832;
    if (c.bank) Bank_Object[n] = Box("bank level", 0.5f);
    TOGGLE_ADDED = 1;
    TOGGLE_SELECTION = c.selection;
    Scene.Focus = AddAdded(Box("tree", 2));
    CObject3D* o = Scene.Added[0];
    o->Impostor = c.impostor;
    o->nKeys = c.keys;
    CObject3D* before = Box("present level");
    o->child = before;
    Run(c.id);
    EXPECT_EQ(Message(), c.refused ? kNothingToDo : "");
    EXPECT_EQ(Last("tooltip"), c.tooltip);
    if (c.copied) {
      ASSERT_NE(o->child, nullptr);
      EXPECT_NE(o->child, Bank_Object[n]);
      EXPECT_STREQ(o->child->Name, "bank level");
    } else if (c.impostor >= 0) {
      EXPECT_EQ(o->child, nullptr);
    } else {
      EXPECT_EQ(o->child, before);
    }
    o->nKeys = 0;
  }
}

TEST_F(LodCommands, DeletingLevels) {
  TOGGLE_ADDED = 1;
  for (int i = 0; i < 3; ++i) AddAdded(Box("tree"));
  Scene.Added[0]->child = Box("level");
  Scene.Added[2]->child = Box("level");
  // Single mode: the current object's level.
  Scene.Focus = 2;
  Run(15830);
  EXPECT_EQ(Scene.Added[2]->child, nullptr);
  EXPECT_EQ(Last("tooltip"), "DELETE LOD");
  Run(15830);
  EXPECT_EQ(Message(), kNothingToDo);
  // Multiple selection: the selected objects' levels.
  TOGGLE_SELECTION = 1;
  WorldObjectSelected[0] = WorldObjectSelected[1] = 1;
  Scene.Added[2]->child = Box("level");
  str_Attention[0] = 0;
  Run(15830);
  EXPECT_EQ(Scene.Added[0]->child, nullptr);
  EXPECT_NE(Scene.Added[2]->child, nullptr);
  EXPECT_EQ(Message(), "");
  Run(15830);
  EXPECT_EQ(Message(), kNothingToDo);
  EXPECT_EQ(Scene.nbAdded, 3);
}

TEST_F(LodCommands, WholeScenePasses) {
  struct Case {
    const char* name;
    int id;
    bool replaced;
    int next;       // percent of the new level of the plain object, 0 for none
    bool alphaNext;  // the object whose level uses an alpha texture gets a new level
  };
  const Case cases[] = {
      {"Delete All Added with L.O.D.", 16369, false, 0, false},
      {"Replace All Added with L.O.D.", 16370, true, 0, false},
      {"Replace By Half", 16371, true, 50, true},
      {"Replace By Fourth: 30 %", 16372, true, 30, true},
      {"Replace By Half (no alpha)", 16373, true, 50, false},
      {"Replace By Fourth (no alpha)", 16374, true, 30, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    // Slot 3: one texel of four is transparent.
    TextureSlot& t = Scene.Textures[3];
    t.Pixels = static_cast<unsigned char*>(calloc(2 * 2 * 4, 1));
    for (int k = 0; k < 3; ++k) t.Pixels[k * 4 + 3] = 255;
    t.Width = t.Height = 2;
    t.Present = 1;
    TOGGLE_ADDED = 1;
    const char* names[4] = {"plain", "alpha", "without", "keyed"};
    for (const char* name : names) {
      CObject3D* o = Box(name, 2, 1);
      o->Impostor = -1;
      AddAdded(o);
    }
    CObject3D* plainLevel = Grid(10, 50);
    CObject3D* alphaLevel = Grid(10, 50);
    for (int f = 0; f < alphaLevel->nFaces; ++f) alphaLevel->Faces[f].nT = 3;
    Scene.Added[0]->child = plainLevel;
    Scene.Added[1]->child = alphaLevel;
    Scene.Added[3]->nKeys = 1;
    Scene.Added[3]->child = Box("keyed level");
    Scene.Added[0]->Coo.Init(4, 0, 0);
    Run(c.id);
    ASSERT_EQ(Scene.nbAdded, 4);
    EXPECT_EQ(Last("tooltip"), "CREATE REDUCE HALF");
    for (int i = 0; i < 4; ++i) EXPECT_STREQ(Scene.Added[i]->Name, names[i]);
    EXPECT_NE(Scene.Added[3]->child, nullptr);  // keyed objects are passed over
    EXPECT_EQ(Scene.Added[2]->child, nullptr);
    if (!c.replaced) {
      EXPECT_EQ(Scene.Added[0]->nFaces, 12);
      EXPECT_EQ(Scene.Added[0]->child, nullptr);
      EXPECT_EQ(Scene.Added[1]->child, nullptr);
    } else {
      EXPECT_EQ(Scene.Added[0], plainLevel);
      EXPECT_EQ(Scene.Added[1], alphaLevel);
      EXPECT_EQ(plainLevel->Modified, 1);
      EXPECT_FLOAT_EQ(plainLevel->Coo.x, 4);  // the owner's place
      EXPECT_EQ(plainLevel->Status, 1);
      if (c.next) {
        ExpectLevel(plainLevel->child, c.next);
      } else {
        EXPECT_EQ(plainLevel->child, nullptr);
      }
      EXPECT_EQ(alphaLevel->child != nullptr, c.alphaNext);
    }
    Scene.Added[3]->nKeys = 0;
  }
}

TEST_F(LodCommands, WorldModeRefusesEveryCommand) {
  const int ids[] = {15828, 16405, 15829, 16051, 16052, 15832, 15835, 15830, 16369, 16374};
  for (int id : ids) {
    SCOPED_TRACE(id);
    Reset();
    Bank_Object[0] = Box("bank");
    Bank_Object[3] = Box("bank");
    Scene.Focus = AddWorld(Box("wall", 2));
    AddAdded(Box("tree", 2));
    Scene.Added[0]->child = Box("level");
    Run(id);
    EXPECT_EQ(Message(), kNothingToDo);
    EXPECT_NE(Scene.Added[0]->child, nullptr);
    EXPECT_EQ(Scene.World[0]->child, nullptr);
  }
}

}  // namespace
