// The impostor commands: the dialogs over a bank object, the baking of the
// previous object onto the current one and the textured substitutes.
#include <algorithm>

#include "banks_fixture.h"
#include "editor/dialogs/bridges.h"         // Required for: CG_BANK
#include "editor/dialogs/impostors.h"       // Required for: impostors_vertical
#include "modelling/scene/texturebake.h"    // Required for: GenerateTextureFromVerticesColorRefTotal()
#include "physics/navmesh.h"                // Required for: CreateNavMeshPOB2()

namespace {

using ImpostorCommands = BankTest;

// The width of the atlas that baking `reference` at `size` onto the star
// substitute of it gives, the slots emptied again.
int BakedWidth(CObject3D* reference, int size) {
  CObject3D* probe = reference->Duplicate2();
  const int n = Scene.nbAdded;
  CreateNavMeshPOB2(0, probe, 2, 0);
  int width = -1;
  if (Scene.nbAdded == n + 1) {
    // Baked into a slot past the one the command used.
    const int slot = GenerateTextureFromVerticesColorRefTotal(Scene.Added[n], reference, size);
    width = slot > 0 ? Scene.Textures[slot].Width : -1;
    DeleteObject(Scene.Added[n]);
    Scene.Added[n] = nullptr;
    Scene.nbAdded = n;
  }
  DeleteObject(probe);
  return width;
}

TEST_F(ImpostorCommands, DialogsTakeTheBankAndTheVariant) {
  struct Case {
    const char* name;
    int id;
    bool bank, added;
    int focus;  // with two world objects and one added object
    const char* dialog;
    int slot, variant;  // CG_BANK, impostors_vertical after; -5 when untouched
  };
  const Case cases[] = {
      {"Create Impostors From Bank1", 57161, true, false, 1, "MeshImpC", 0, 0},
      {"Create Impostors From Bank4", 57164, true, false, 0, "MeshImpC", 3, 0},
      {"Vertical From Bank2", 15607, true, false, 1, "MeshImpC", 1, 1},
      {"Vertical Single From Bank3", 15618, true, false, 1, "MeshImpSC", 2, 666},
      // The world table is checked whatever table is active.
      {"added mode, index inside the world table", 15616, true, true, 1, "MeshImpSC", 0, 666},
      {"added mode, index past the world table", 57162, true, true, 2, nullptr, 1, 0},
      {"empty bank", 15609, false, false, 0, nullptr, -5, -5},
      {"negative index", 57163, true, false, -1, nullptr, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    AddWorld(Box("a"));
    AddWorld(Box("b"));
    AddAdded(Box("c"));
    AddAdded(Box("d"));
    AddAdded(Box("e"));
    if (c.bank)
      for (CObject3D*& b : Bank_Object) b = Box("bank");
    TOGGLE_ADDED = c.added;
    Scene.Focus = c.focus;
    CG_BANK = impostors_vertical = -5;
    Run(c.id);
    EXPECT_EQ(CG_BANK, c.slot);
    EXPECT_EQ(impostors_vertical, c.variant);
    if (c.dialog) {
      EXPECT_EQ(Dialogs(), std::vector<std::string>{c.dialog});
      EXPECT_EQ(Message(), "");
    } else {
      EXPECT_TRUE(Dialogs().empty());
      EXPECT_EQ(Message(), kNothingToDo);
    }
    EXPECT_EQ(Scene.nbWorld, 2);
  }
}

TEST_F(ImpostorCommands, ProjectionFakeBakesThePreviousObject) {
  struct Case {
    const char* name;
    int id, focus, previous;
    bool baked;
  };
  const Case cases[] = {
      {"128 pixels", 16320, 1, 0, true},
      {"1024 pixels", 16323, 0, 1, true},
      {"the object onto itself", 16321, 1, 1, true},
      {"previous past the table", 16322, 1, 2, false},
      {"current negative", 16320, -1, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    const float sides[2] = {2, 3};
    const int size = 128 << (c.id - 16320);
    int width = 0;  // of the atlas the same baking makes at that size
    if (c.baked) {
      CObject3D* target = Box("target", sides[c.focus]);
      CObject3D* reference = Box("reference", sides[c.previous]);
      const int slot = GenerateTextureFromVerticesColorRefTotal(target, reference, size);
      ASSERT_GE(slot, 0);
      width = Scene.Textures[slot].Width;
      DeleteObject(target);
      DeleteObject(reference);
      FreeTextureSlots();
    }
    AddWorld(Box("first", sides[0]));
    AddWorld(Box("second", sides[1]));
    Scene.Focus = c.focus;
    Scene.FocusOld = c.previous;
    Run(c.id);
    EXPECT_EQ(Last("tooltip"), "PROECT TEXTURE FORM");
    EXPECT_EQ(Scene.Textures[0].Width, width);
    if (c.baked) {
      EXPECT_EQ(Scene.World[c.focus]->Faces[0].nT, 0);
    }
  }
}

TEST_F(ImpostorCommands, StarAndBoxSubstitutes) {
  struct Case {
    const char* name;
    int id;
    bool shift, added;
    int faces;  // of the substitute; 0 for the boxes (not fixed)
    int size;
  };
  const Case cases[] = {
      {"Star (512)", 16336, false, false, 16, 512},
      {"Star (512) with Shift: 16 x 64", 16336, true, false, 1024, 512},
      {"Star (128) of an added object", 16334, false, true, 16, 128},
      {"Star (1024)", 16337, false, false, 16, 1024},
      {"Bounding Boxes (256)", 16339, false, false, 0, 256},
      {"Bounding Boxes (1024) with Shift", 16341, true, false, 0, 1024},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    CObject3D* source = Slab("statue", 1, 3, 1);
    source->Coo.Init(2, 1, -3);
    TOGGLE_ADDED = c.added;
    if (c.added) AddAdded(Box("other"));
    Scene.Focus = c.added ? AddAdded(source) : AddWorld(source);
    const int before = source->nFaces;
    TabKeys[KEY_LSHIFT] = c.shift;
    Run(c.id);
    TabKeys[KEY_LSHIFT] = 0;
    const int m = c.added ? 2 : 0;
    ASSERT_EQ(Scene.nbAdded, m + 1);
    const CObject3D* made = Scene.Added[m];
    EXPECT_STREQ(made->Name, "IMPTEX");
    EXPECT_EQ(c.faces ? made->nFaces : 0, c.faces);
    EXPECT_GT(made->nFaces, 0);
    EXPECT_FLOAT_EQ(made->Coo.x, 2);
    EXPECT_FLOAT_EQ(made->Coo.z, -3);
    EXPECT_EQ(Scene.Focus, m);
    EXPECT_EQ(TOGGLE_ADDED, 1);
    // Baked into the first free slot at the size of the entry.
    EXPECT_EQ(made->Faces[0].nT, 0);
    EXPECT_GT(Scene.Textures[0].Width, 0);
    if (c.faces == 16) {
      EXPECT_EQ(Scene.Textures[0].Width, BakedWidth(source, c.size));
    }
    EXPECT_EQ(source->nFaces, before);
  }
}

// The box substitute ends with its winding as built and the star reversed.
TEST_F(ImpostorCommands, SubstituteWinding) {
  for (int id : {16334, 16338}) {
    SCOPED_TRACE(id);
    Reset();
    Scene.Focus = AddWorld(Slab("statue", 1, 3, 1));
    TabKeys[KEY_LSHIFT] = 0;
    // The substitute as the operation builds it, for comparison.
    CObject3D* probe = Slab("statue", 1, 3, 1);
    CreateNavMeshPOB2(0, probe, id == 16334 ? 2 : 1, 0);
    ASSERT_EQ(Scene.nbAdded, 1);
    const std::vector<std::vector<int>> built = Corners(Scene.Added[0]);
    DeleteObject(Scene.Added[0]);
    Scene.Added[0] = nullptr;
    Scene.nbAdded = 0;
    DeleteObject(probe);
    Run(id);
    ASSERT_EQ(Scene.nbAdded, 1);
    const std::vector<std::vector<int>> made = Corners(Scene.Added[0]);
    if (id == 16338) {
      EXPECT_EQ(made, built);
    } else {
      ASSERT_EQ(made.size(), built.size());
      for (size_t f = 0; f < made.size(); ++f) EXPECT_NE(made[f], built[f]) << "face " << f;
    }
  }
}

TEST_F(ImpostorCommands, SubstituteOfASelectionEndsMultipleSelection) {
  CObject3D* a = Slab("left", 1, 2, 1);
  CObject3D* b = Slab("right", 1, 2, 1);
  for (int i = 0; i < b->nVertices; ++i) b->Vertices[i].Stok.x += 3;
  AddWorld(a);
  AddWorld(Box("unselected", 8));
  Scene.Focus = AddWorld(b);
  TOGGLE_SELECTION = 1;
  WorldObjectSelected[0] = WorldObjectSelected[2] = 1;
  SetToolbarButtonState(40179, 3);
  Run(16335);
  ASSERT_EQ(Scene.nbAdded, 1);
  EXPECT_STREQ(Scene.Added[0]->Name, "IMPTEX");
  // The star spans both selected objects: x from -0.5 to 3.5.
  float lo = 1e9f, hi = -1e9f;
  for (int i = 0; i < Scene.Added[0]->nVertices; ++i) {
    lo = std::min(lo, Scene.Added[0]->Vertices[i].Stok.x);
    hi = std::max(hi, Scene.Added[0]->Vertices[i].Stok.x);
  }
  EXPECT_NEAR(lo, -0.5f, 1e-4);
  EXPECT_NEAR(hi, 3.5f, 1e-4);
  EXPECT_EQ(TOGGLE_SELECTION, 0);
  EXPECT_FALSE(ButtonPressed(40179));
  EXPECT_EQ(Scene.nbWorld, 3);
}

TEST_F(ImpostorCommands, SubstituteRefusals) {
  // A full added table: the capacity message and nothing added.
  Scene.Focus = AddWorld(Box("statue", 2));
  for (int i = 0; i < SCENE_OBJECTS; ++i) AddAdded(Box("full", 0.1f));
  Run(16337);
  EXPECT_EQ(Message(), "Number of -Additionnals- is overpassed.");
  EXPECT_EQ(Scene.nbAdded, (int)SCENE_OBJECTS);
  EXPECT_EQ(TOGGLE_ADDED, 0);
  // No current object: nothing at all.
  Reset();
  AddWorld(Box("statue", 2));
  Scene.Focus = -1;
  Run(16338);
  EXPECT_EQ(Scene.nbAdded, 0);
  EXPECT_EQ(Message(), "");
  Scene.Focus = 3;
  Run(16334);
  EXPECT_EQ(Scene.nbAdded, 0);
}

}  // namespace
