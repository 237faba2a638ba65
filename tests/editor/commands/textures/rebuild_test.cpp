// The texture rebuilding, upscaling and bump-map commands of the main menu:
// the separations' messages, completion, combination, the upscale loop, the
// normal maps, bump generation and deletion, tuning, probes and the loaders.
#include <functional>

#include "editor/dialogs/imagedialogs.h"  // Required for: bumpload
#include "editor/tabs/scriptanim.h"       // Required for: DEFERRED_PROCESSING
#include "foundation/globals.h"           // Required for: command_str
#include "foundation/hostwindows.h"       // Required for: ProgressBarText
#include "modelling/scene/combinetex.h"   // Required for: RemodelizeCombineTex()
#include "texture_fixture.h"

namespace rebuild_test {

enum { SLOT = 2, SEPARATE = 15839, SEPARATE_MULTI = 16046, SEPARATE_BLOCS = 16291, COMPLETE = 16037,
       RECOMPOSE = 16324, REAPPLY = 16480, COMBINE = 16497, NORMAL_MAPS = 16234, SUPPRESS_ALL = 57016,
       PROBE = 15727, PROBE_CYL = 16076 };

class RebuildCommands : public TextureCommandTest {
 protected:
  void TearDown() override {
    DEFERRED_PROCESSING = 0;
    Scene.NotBumpFromHeight = 0;
    TextureCommandTest::TearDown();
  }
  // One triangle a face, face f of texture slot f % textures, mapped inside
  // the texture.
  static CObject3D* Triangles(int faces, int textures) {
    std::vector<CVector> points;
    std::vector<std::vector<int>> tris;
    for (int f = 0; f < faces; ++f) {
      points.push_back({(float)f, 0, 0});
      points.push_back({(float)f + 1, 0, 0});
      points.push_back({(float)f, 1, 0});
      tris.push_back({3 * f, 3 * f + 1, 3 * f + 2});
    }
    CObject3D* o = Mesh("tris", points, tris);
    for (int f = 0; f < faces; ++f) {
      o->Faces[f].nT = (short)(f % textures);
      o->Vertices[3 * f].Map = {0.1f, 0.1f};
      o->Vertices[3 * f + 1].Map = {0.9f, 0.1f};
      o->Vertices[3 * f + 2].Map = {0.1f, 0.9f};
    }
    return o;
  }
};

TEST_F(RebuildCommands, SeparationMessages) {
  struct Case {
    const char* name;
    int id;
    std::function<CObject3D*()> object;
    std::string message;
  };
  const Case cases[] = {
      {"two textures", SEPARATE, [] { return Triangles(4, 2); }, "Only single textured mesh."},
      {"a texture without pixels", SEPARATE, [] { return Triangles(2, 1); }, "An error has occured."},
      {"65 textures", SEPARATE_MULTI, [] { return Triangles(65, 65); }, "Too many textures (<64)."},
      {"65 textures, plain blocks", SEPARATE_BLOCS, [] { return Triangles(65, 65); }, "Too many textures (<64)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    AddWorld(c.object());
    Run(c.id);
    EXPECT_EQ(Shown("infos"), std::vector<std::string>{c.message});
  }
  // A mesh on one texture: packed into a new atlas, no message.
  Reset();
  Texture(1, 16, 16, Plain(16, 16, 200, 100, 50, 255));
  CObject3D* o = Triangles(2, 1);
  for (int f = 0; f < 2; ++f) o->Faces[f].nT = 1;
  AddWorld(o);
  Run(SEPARATE);
  EXPECT_TRUE(Shown("infos").empty());
  EXPECT_TRUE(Scene.Textures[0].Present) << "the atlas in the first free slot";
  EXPECT_EQ(o->Faces[0].nT, 0);
  // Multiple selection refuses; no current object ends silently.
  for (int selection = 0; selection < 2; ++selection) {
    Reset();
    AddWorld(Triangles(4, 2));
    TOGGLE_SELECTION = selection;
    Scene.Focus = selection ? 0 : 3;
    Run(SEPARATE);
    EXPECT_EQ(Shown("infos"), selection ? std::vector<std::string>{kNothingToDo} : std::vector<std::string>{});
  }
}

TEST_F(RebuildCommands, CompleteForReduce) {
  Texture(SLOT, 4, 4, Plain(4, 4, 0, 0, 0, 255));
  CObject3D* o = Triangles(1, 1);
  o->Faces[0].nT = SLOT;
  AddWorld(o);
  ProgressBarText[0] = 0;
  Run(COMPLETE);
  EXPECT_STREQ(ProgressBarText, "Optimize texture for reduce...");
  EXPECT_EQ(ProgressBarOpen, 0);
  EXPECT_TRUE(Shown("infos").empty());

  Reset();
  AddWorld(Triangles(1, 1));
  Scene.Focus = 1;
  Run(COMPLETE);
  EXPECT_EQ(Shown("infos"), std::vector<std::string>{kNothingToDo});
}

// The re-texturings: the guards first, then re-compose in place and re-apply
// by a re-baked copy.
TEST_F(RebuildCommands, RetexturingGuardsAndResults) {
  struct Case {
    const char* name;
    int id, objects, selection, focus;
    std::vector<std::string> infos;
    bool replaced;
    const char* tooltip;  // "" none
  };
  const std::vector<std::string> refused{kNothingToDo}, none;
  const Case cases[] = {
      {"re-compose", RECOMPOSE, 1, 0, 0, none, false, "RE-COMPOSE TEXTURE"},
      {"re-apply", REAPPLY, 1, 0, 0, none, true, "RE-MODELIZE"},
      {"re-compose, empty table", RECOMPOSE, 0, 0, 0, refused, false, ""},
      {"re-apply, multiple selection", REAPPLY, 1, 1, 0, refused, false, ""},
      {"re-compose, no current object", RECOMPOSE, 1, 0, 4, none, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    CObject3D* o = c.objects ? Box("box") : nullptr;
    if (o) AddWorld(o);
    TOGGLE_SELECTION = c.selection;
    Scene.Focus = c.focus;
    Run(c.id);
    EXPECT_EQ(Shown("infos"), c.infos);
    EXPECT_EQ(Shown("tooltip").empty(), !*c.tooltip);
    if (o) {
      EXPECT_EQ(Scene.World[0] != o, c.replaced);
      EXPECT_EQ(Scene.World[0]->nFaces, 12);
    }
  }
}

// The combination takes the picked strip texture, and the left Shift key as
// its last argument: the same texture as the operation makes with 1.
TEST_F(RebuildCommands, Combine) {
  Texture(SLOT, 8, 8, Pattern(8, 8));
  Texture(SLOT + 1, 8, 8, Plain(8, 8, 250, 30, 90, 255));
  CObject3D* o = Triangles(2, 1);
  for (int f = 0; f < 2; ++f) o->Faces[f].nT = SLOT + 1;
  CObject3D* twin = o->Duplicate2();
  AddWorld(o);
  Pick(SLOT, 1);
  TabKeys[KEY_LSHIFT] = 1;
  Run(COMBINE);
  TabKeys[KEY_LSHIFT] = 0;
  const int made = o->Faces[0].nT;
  ASSERT_NE(made, SLOT + 1);
  ASSERT_TRUE(Scene.Textures[made].Present);
  const int shifted = RemodelizeCombineTex(twin, SLOT, 1), plain = RemodelizeCombineTex(twin, SLOT, 0);
  ASSERT_GE(shifted, 0);
  ASSERT_GE(plain, 0);
  EXPECT_EQ(Pixels(made), Pixels(shifted));
  EXPECT_NE(Pixels(made), Pixels(plain));
  DeleteObject(twin);

  struct Case {
    const char* name;
    int selection, picked;
    std::string message;
  };
  const Case refusals[] = {{"multiple selection", 1, 1, kNothingToDo},
                           {"no strip texture", 0, 0, "You must select a texture to combine."}};
  for (const Case& c : refusals) {
    SCOPED_TRACE(c.name);
    Reset();
    AddWorld(Triangles(2, 1));
    TOGGLE_SELECTION = c.selection;
    if (c.picked) Pick(SLOT);
    Run(COMBINE);
    EXPECT_EQ(Shown("infos"), std::vector<std::string>{c.message});
  }
}

TEST_F(RebuildCommands, UpscaleLoop) {
  struct Case {
    const char* name;
    int id;
    std::vector<int> texture, bump;  // sizes after: 256 x 128 and 512 x 64 textures, bump maps beside them
  };
  // Slot 0: a 256 x 128 texture with a 256 x 128 bump map; slot 1: a 512 x 64
  // texture with a 64 x 64 bump map.
  const Case cases[] = {
      {"Textures Only <= 256x256", 16056, {512, 256, 512, 64}, {256, 128, 64, 64}},
      {"Bumps Only <= 256x256", 16057, {256, 128, 512, 64}, {512, 256, 128, 128}},
      {"Textures and Bumps <= 256x256", 16058, {512, 256, 512, 64}, {512, 256, 64, 64}},
      {"Textures and Bumps <= 512x512", 16061, {512, 256, 1024, 128}, {512, 256, 128, 128}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    Texture(0, 256, 128, Plain(256, 128, 1, 2, 3, 255));
    Bump(0, 256, 128, Bytes(256 * 128, 9));
    Texture(1, 512, 64, Plain(512, 64, 1, 2, 3, 255));
    Bump(1, 64, 64, Bytes(64 * 64, 9));
    Run(c.id);
    EXPECT_EQ(Size(Scene.Textures[0]), (std::vector<int>{c.texture[0], c.texture[1]}));
    EXPECT_EQ(Size(Scene.Textures[1]), (std::vector<int>{c.texture[2], c.texture[3]}));
    EXPECT_EQ(Size(Scene.BumpMaps[0]), (std::vector<int>{c.bump[0], c.bump[1]}));
    EXPECT_EQ(Size(Scene.BumpMaps[1]), (std::vector<int>{c.bump[2], c.bump[3]}));
    EXPECT_EQ(Shown("tooltip"), std::vector<std::string>{"UPSCALE 2X"});
  }
  Reset();
  Texture(0, 8, 8, Plain(8, 8, 1, 2, 3, 255));
  DEFERRED_PROCESSING = 1;
  Run(16059);
  EXPECT_EQ(Shown("infos"), std::vector<std::string>{"Wait before all data is loaded."});
  EXPECT_EQ(Size(Scene.Textures[0]), (std::vector<int>{8, 8}));
  EXPECT_TRUE(Shown("tooltip").empty());
}

TEST_F(RebuildCommands, NormalMaps) {
  for (int refusal = 0; refusal < 2; ++refusal) {
    SCOPED_TRACE(refusal ? "lit view" : "multiple selection");
    Reset();
    TOGGLE_SELECTION = !refusal;
    Scene.SuperRendu = refusal;
    Run(NORMAL_MAPS);
    EXPECT_EQ(Shown("infos"), std::vector<std::string>{"Can not proceed in this Render mode."});
    EXPECT_EQ(Scene.NotBumpFromHeight, 0);
  }
  Reset();
  Texture(0, 4, 4, Pattern(4, 4));
  Bump(0, 4, 4, Bytes(16, 100));
  CObject3D* o = Box("box");
  for (int f = 0; f < o->nFaces; ++f) o->Faces[f].nT = 0;
  AddWorld(o);
  Run(NORMAL_MAPS);
  EXPECT_TRUE(Shown("infos").empty());
  EXPECT_EQ(Scene.NotBumpFromHeight, 1);
  const int moved = o->Faces[0].nT;
  EXPECT_TRUE(Scene.Textures[moved].Present);
  EXPECT_TRUE(Scene.Textures[moved + 1].Present) << "its normal map in the next slot";
}

TEST_F(RebuildCommands, GenerateBumpMaps) {
  struct Case {
    int id;
    unsigned char white;  // the height of a white texel
  };
  for (const Case c : {Case{57200, 255}, Case{15321, 127}}) {  // 2550 div 10; 2550 div 40 + 64
    SCOPED_TRACE(c.id);
    Reset();
    Texture(SLOT, 2, 2, Plain(2, 2, 255, 255, 255, 255));
    CObject3D* o = Box("box");
    for (int f = 0; f < o->nFaces; ++f) o->Faces[f].nT = SLOT;
    AddWorld(o);
    Run(c.id);
    EXPECT_EQ(Heights(SLOT), Bytes(4, c.white));
  }
}

// Every bump map goes; the textures and their undo copies stay.
TEST_F(RebuildCommands, SuppressBumpMaps) {
  Texture(SLOT, 4, 4, Pattern(4, 4));
  Bump(SLOT, 4, 4, Bytes(16, 50));
  Bump(SLOT + 3, 2, 2, Bytes(4, 50));
  Pick(SLOT);
  Run(15761);  // darker: the undo copy
  Scene.SuperRendu = 1;
  Run(SUPPRESS_ALL);
  EXPECT_EQ(Shown("infos"), std::vector<std::string>{"Can not be done in this render mode"});
  EXPECT_TRUE(Scene.BumpMaps[SLOT].Present);
  Scene.SuperRendu = 0;
  ClearShown();
  Run(SUPPRESS_ALL);
  EXPECT_FALSE(Scene.BumpMaps[SLOT].Present);
  EXPECT_FALSE(Scene.BumpMaps[SLOT + 3].Present);
  EXPECT_TRUE(Shown("infos").empty());
  EXPECT_TRUE(Shown("tooltip").empty());
  EXPECT_TRUE(Scene.Textures[SLOT].Present);
  Run(16087);
  EXPECT_EQ(Pixels(SLOT), Pattern(4, 4)) << "the undo copy survived";
  // Nothing to delete: nothing shown.
  Reset();
  Run(SUPPRESS_ALL);
  EXPECT_TRUE(Shown("infos").empty());
}

TEST_F(RebuildCommands, FineTune) {
  for (int id : {15817, 15818}) {
    SCOPED_TRACE(id);
    Reset();
    Texture(SLOT, 2, 2, Plain(2, 2, 100, 100, 100, 255));
    CObject3D* o = Box("indoor", 1, 1);
    for (int f = 0; f < o->nFaces; ++f) o->Faces[f].nT = SLOT;
    AddWorld(o);
    Run(id);
    EXPECT_EQ(Shown("infos"), std::vector<std::string>{kNothingToDo});
    o->Status = 2;  // outdoors
    ClearShown();
    Run(id);
    EXPECT_TRUE(Shown("infos").empty());
  }
}

// The dialogs: the probe browser dismissed changes nothing; the others open
// and the command ends.
TEST_F(RebuildCommands, Dialogs) {
  struct Case {
    int id;
    const char* bridge;
    int bumpload;
  };
  const Case cases[] = {{PROBE, "LoadIMGC2", -1},  {PROBE_CYL, "LoadIMGC2", -1}, {16410, "ProceduralC", -1},
                        {40082, "LoadTEXC", 0},    {40118, "LoadTEXC", 1},       {40083, "TEXModifierC", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bridge);
    Reset();
    Texture(SLOT, 2, 2, Pattern(2, 2));
    Pick(SLOT);
    bumpload = 7;
    const int worlds = Scene.nbWorld;
    Run(c.id);
    EXPECT_EQ(Dialogs(), std::vector<std::string>{c.bridge});
    EXPECT_EQ(Scene.nbWorld, worlds);
    EXPECT_TRUE(Shown("infos").empty());
    EXPECT_EQ(bumpload, c.bumpload < 0 ? 7 : c.bumpload);
    EXPECT_EQ(SELECTED_TEXTURE, c.id == 40083 ? -1 : 0);
  }
  bumpload = 0;
}

}  // namespace rebuild_test
