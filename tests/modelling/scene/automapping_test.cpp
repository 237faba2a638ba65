// The scene's automatic mappings: the world mapper over every world object,
// the single forms and their selection, the object menu's mapper, the
// butcher's chart slot (and its refusal with every slot taken) and the
// relaxation of the current object.
#include "modelling/scene/automapping.h"

#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "../../scene/scene_fixture.h"  // EmptyScene
#include "foundation/hostwindows.h"     // Required for: POK_INFO_Text
#include "foundation/matrix.h"
#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "render/textureslot.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "scene/selection.h"

namespace automapping_test {

const float kAmsUnmapped = 55.0f;

// A heap cube [0, 1]^3 (shared corners) mapped at (55, 55), on slot 2.
CObject3D* AmsCube() {
  CObject3D* o = new CObject3D;
  BuildCubeOutward(*o, 0, 1);
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].Map.Init(kAmsUnmapped, kAmsUnmapped);
  for (int i = 0; i < o->nFaces; ++i) o->Faces[i].nT = 2;
  o->Modified = 0;
  return o;
}

bool AmsMapped(const CObject3D* o, int face) {
  const CFace& f = o->Faces[face];
  return o->Vertices[f.v0].Map.u != kAmsUnmapped || o->Vertices[f.v1].Map.u != kAmsUnmapped ||
         o->Vertices[f.v2].Map.u != kAmsUnmapped;
}

class SceneAutoMapping : public ::testing::Test {
 protected:
  void SetUp() override {
    EmptyScene(&Scene);
    SceneSlotsBind(&Scene);
    SetCompressTexture(0);
    TOGGLE_SELECTION = 0;
    TOGGLE_ADDED = 0;
    memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
    POK_INFO_Text[0] = 0;
  }
  void TearDown() override {
    TOGGLE_SELECTION = 0;
    TOGGLE_ADDED = 0;
    memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
    EmptyScene(&Scene);
    SceneSlotsBind(nullptr);
  }
  static int Add(CObject3D* o, bool added) {
    if (added) {
      Scene.Added[Scene.nbAdded] = o;
      return Scene.nbAdded++;
    }
    Scene.World[Scene.nbWorld] = o;
    return Scene.nbWorld++;
  }
};

}  // namespace automapping_test

using namespace automapping_test;

TEST_F(SceneAutoMapping, WorldMapperMapsEveryWorldObjectButNotAdded) {
  Add(AmsCube(), false);
  CObject3D* broken = AmsCube();
  broken->Faces[0].v1 = 99;
  Add(broken, false);
  Add(AmsCube(), false);
  Add(AmsCube(), true);
  Init_WorldUp(1, 0, 0);
  EXPECT_EQ(WorldMapper(0.5f), 2);
  EXPECT_EQ(up.y, -1);
  for (int w : {0, 2}) {
    for (int f = 0; f < 12; ++f) EXPECT_TRUE(AmsMapped(Scene.World[w], f)) << w << " " << f;
    EXPECT_EQ(Scene.World[w]->Modified, 1);
  }
  for (int f = 1; f < 12; ++f) EXPECT_FALSE(AmsMapped(Scene.World[1], f)) << "refused object";
  for (int f = 0; f < 12; ++f) EXPECT_FALSE(AmsMapped(Scene.Added[0], f)) << "added object";
}

TEST_F(SceneAutoMapping, SingleFormsMapTheSelectedFaces) {
  const struct {
    bool added;
    bool selectedAfter;
  } rows[] = {{false, false}, {true, true}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.added);
    EmptyScene(&Scene);
    Add(AmsCube(), r.added);
    CObject3D* o = AmsCube();
    const int index = Add(o, r.added);
    o->Faces[2].tag2 = o->Faces[3].tag2 = 1;  // the +z side
    EXPECT_TRUE(r.added ? WorldMapperSingleA(index, 0.5f) : WorldMapperSingle(index, 0.5f));
    for (int f = 0; f < 12; ++f) {
      EXPECT_EQ(o->Faces[f].tag2, f == 2 || f == 3 ? r.selectedAfter : 0) << f;
      if (f != 2 && f != 3) EXPECT_EQ(o->Faces[f].coef, 0) << f;
    }
    EXPECT_TRUE(AmsMapped(o, 2));
    EXPECT_FALSE(AmsMapped(Scene.World[0] ? Scene.World[0] : Scene.Added[0], 0)) << "the other object";

    // None selected: every face.
    CObject3D* all = AmsCube();
    const int i2 = Add(all, r.added);
    EXPECT_TRUE(r.added ? WorldMapperSingleA(i2, 0.5f) : WorldMapperSingle(i2, 0.5f));
    for (int f = 0; f < 12; ++f) {
      EXPECT_TRUE(AmsMapped(all, f)) << f;
      EXPECT_EQ(all->Faces[f].tag2, r.selectedAfter ? 1 : 0);
    }
    EXPECT_FALSE(r.added ? WorldMapperSingleA(7, 0.5f) : WorldMapperSingle(-1, 0.5f));
  }
}

TEST_F(SceneAutoMapping, ObjectMapperTakesTheSelectionOrTheCurrentObject) {
  for (int i = 0; i < 3; ++i) Add(AmsCube(), false);
  Add(AmsCube(), true);
  TOGGLE_SELECTION = 1;
  WorldObjectSelected[0] = WorldObjectSelected[2] = 1;
  EXPECT_EQ(ObjectMapper(0.5f), 2);
  EXPECT_TRUE(AmsMapped(Scene.World[0], 0));
  EXPECT_FALSE(AmsMapped(Scene.World[1], 0));
  EXPECT_TRUE(AmsMapped(Scene.World[2], 0));
  TOGGLE_SELECTION = 0;
  TOGGLE_ADDED = 1;
  Scene.Focus = 0;
  EXPECT_EQ(ObjectMapper(0.5f), 1);
  EXPECT_TRUE(AmsMapped(Scene.Added[0], 0));
  Scene.Focus = 1;
  EXPECT_EQ(ObjectMapper(0.5f), 0);
}

TEST_F(SceneAutoMapping, ButcherStoresItsChartInTheFirstFreeSlot) {
  CObject3D* o = AmsCube();
  Add(o, false);
  for (int s = 0; s < 4; ++s) Scene.Textures[s].Present = 1;
  Scene.Textures[5].Present = 1;
  EXPECT_EQ(MappingButcher6F(o), 4);
  const TextureSlot& t = Scene.Textures[4];
  ASSERT_TRUE(t.Present && t.Pixels);
  EXPECT_EQ(t.Width, 3072);
  EXPECT_EQ(t.Height, 2048);
  EXPECT_EQ(t.HasAlpha, 0);
  // The -z region's colour away from the chart's lines.
  const unsigned char* px = t.Pixels + 4 * (500 * 3072 + 10);
  EXPECT_EQ((std::vector<int>{px[0], px[1], px[2], px[3]}), (std::vector<int>{63, 63, 127, 255}));
  for (int f = 0; f < o->nFaces; ++f) EXPECT_EQ(o->Faces[f].nT, 4);
  EXPECT_EQ(o->Modified, 1);
}

TEST_F(SceneAutoMapping, ButcherWithEverySlotTakenChangesNothing) {
  CObject3D* o = AmsCube();
  Add(o, false);
  for (int s = 0; s < SCENE_SLOTS; ++s) Scene.Textures[s].Present = 1;
  for (auto butcher : {MappingButcher, MappingButcher6F}) {
    POK_INFO_Text[0] = 0;
    EXPECT_EQ(butcher(o), -1);
    EXPECT_STREQ(POK_INFO_Text, "Can not insert a new texture.");
    EXPECT_EQ(o->nVertices, 8);
    EXPECT_EQ(o->Modified, 0);
    for (int f = 0; f < o->nFaces; ++f) EXPECT_EQ(o->Faces[f].nT, 2);
    EXPECT_FALSE(AmsMapped(o, 0));
  }
  for (int s = 0; s < SCENE_SLOTS; ++s) Scene.Textures[s].Present = 0;
  o->Faces[4].v2 = 8;
  EXPECT_EQ(MappingButcher(o), -1) << "refused object";
  EXPECT_FALSE(Scene.Textures[0].Present);
}

TEST_F(SceneAutoMapping, DoradoveRelaxesTheCurrentObject) {
  for (int i = 0; i < 2; ++i) {
    CObject3D* o = AmsCube();
    for (int v = 0; v < o->nVertices; ++v) o->Vertices[v].Map.Init(o->Vertices[v].Stok.x, o->Vertices[v].Stok.y);
    Add(o, false);
  }
  CObject3D* o = Scene.World[1];
  o->Faces[10].tag2 = o->Faces[11].tag2 = 1;  // the +x side, last in face order
  Scene.Focus = 1;
  const CVector2 keep = o->Vertices[0].Map;  // a corner of no selected face
  EXPECT_EQ(MappingDoradoveCurrent(0, 1), 1);
  EXPECT_EQ(o->Vertices[0].Map.u, keep.u);
  EXPECT_EQ(o->Vertices[0].Map.v, keep.v);
  EXPECT_NE(o->Vertices[o->Faces[10].v0].Map.u, o->Vertices[o->Faces[10].v0].Stok.x);
  EXPECT_EQ(o->Modified, 1);
  EXPECT_EQ(Scene.World[0]->Modified, 0);

  TOGGLE_SELECTION = 1;
  WorldObjectSelected[0] = 1;
  EXPECT_EQ(MappingDoradoveCurrent(0, 1), 1);
  EXPECT_EQ(Scene.World[0]->Modified, 1);
  TOGGLE_SELECTION = 0;
  Scene.Focus = 5;
  EXPECT_EQ(MappingDoradoveCurrent(1, 1), 0);
}
