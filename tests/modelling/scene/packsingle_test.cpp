// Packing the chosen objects' textures into one atlas slot: the selected
// world objects with an upright and a turned piece, the added table, faces
// without texture, and the refusals (nothing textured, no free slot, a corner
// outside the vertex array, no object).
#include "modelling/scene/packsingle.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "foundation/hostwindows.h"  // POK_INFO_Text
#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "modelling/atlas/texcoo.h"
#include "render/textureslot.h"
#include "scene/savestate.h"
#include "scene/selection.h"
#include "scene_tables.h"

namespace packsingle_test {

const char kNothingToDo[] = "There is nothing to do with your selection.";
const char kNoFreeSlot[] = "Can not insert a new texture.";

class PackSingle : public ::testing::Test {
 protected:
  void SetUp() override {
    EmptyScene();
    SceneSlotsBind(&Scene);
    SetCompressTexture(0);
    TOGGLE_ADDED = TOGGLE_SELECTION = 0;
    memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
    POK_INFO_Text[0] = 0;
  }
  void TearDown() override {
    TOGGLE_ADDED = TOGGLE_SELECTION = 0;
    memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
    EmptyScene();
    SceneSlotsBind(nullptr);
  }
  // A w x h texture in slot s: texel (x, y) is (x, y, s, 255) (low bytes).
  static void Texture(int s, int w, int h) { PatternTexture(s, w, h, 255); }
  static const unsigned char* Texel(int s, int x, int y) {
    const TextureSlot& t = Scene.Textures[s];
    return t.Pixels + ((size_t)y * t.Width + x) * 4;
  }
  // Two triangles over a quad, every face on texture nT, vertex i mapped at
  // (u[i], v[i]).
  static CObject3D* Quad(int nT, const float (&u)[4], const float (&v)[4]) {
    CObject3D* o = new CObject3D;
    Build(*o, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {1, 3, 2}});
    for (int i = 0; i < 4; ++i) o->Vertices[i].Map.Init(u[i], v[i]);
    o->Faces[0].nT = o->Faces[1].nT = (short)nT;
    o->Modified = 0;
    return o;
  }
};

const float kU[4] = {0.25f, 0.5f, 0.0f, 1.25f};
const float kV[4] = {0.5f, 0.25f, 0.75f, -0.5f};

TEST_F(PackSingle, SelectedObjectsShareOneAtlas) {
  Texture(0, 4, 4);
  Texture(1, 4, 4);
  Texture(3, 256, 256);
  Texture(7, 64, 128);
  AddWorld(Quad(3, kU, kV));
  AddWorld(Quad(7, kU, kV));
  AddWorld(Quad(3, kU, kV));  // not selected
  TOGGLE_SELECTION = 1;
  WorldObjectSelected[0] = WorldObjectSelected[1] = 1;

  // L = 256, s = 271: the taller start is 512 x 768, the wider 768 x 512; both
  // end 256 high and the narrower wins. The 64 x 128 piece lies turned right
  // of the square.
  ASSERT_EQ(PackTexturesToSingle(), 2);
  const TextureSlot& a = Scene.Textures[2];
  ASSERT_TRUE(a.Present);
  EXPECT_EQ(a.Width, 512);
  EXPECT_EQ(a.Height, 256);
  EXPECT_TRUE(a.HasAlpha);
  EXPECT_EQ(PTTS_tex[3] + PTTS_tex[7], 2);
  EXPECT_FLOAT_EQ(texcoo[3].w, 0.5f);
  EXPECT_FLOAT_EQ(texcoo[3].h, 1.0f);
  EXPECT_EQ(texcoo[3].turned, 0);
  EXPECT_FLOAT_EQ(texcoo[7].x, 0.5f);
  EXPECT_FLOAT_EQ(texcoo[7].y, 0.0f);
  EXPECT_FLOAT_EQ(texcoo[7].w, 0.25f);
  EXPECT_FLOAT_EQ(texcoo[7].h, 0.25f);
  EXPECT_EQ(texcoo[7].turned, 1);

  // Slot 3 upright at (0, 0); slot 7's row 10, column 3 at (256 + 10, 3).
  EXPECT_EQ(memcmp(Texel(2, 200, 100), Texel(3, 200, 100), 4), 0);
  EXPECT_EQ(memcmp(Texel(2, 266, 3), Texel(7, 3, 10), 4), 0);
  EXPECT_EQ(memcmp(Texel(2, 256 + 127, 63), Texel(7, 63, 127), 4), 0);
  const unsigned char empty[4] = {0, 0, 0, 0};
  EXPECT_EQ(memcmp(Texel(2, 400, 100), empty, 4), 0);

  for (int i = 0; i < 2; ++i) {
    const CObject3D* o = Scene.World[i];
    EXPECT_EQ(o->Faces[0].nT, 2);
    EXPECT_EQ(o->Faces[1].nT, 2);
    EXPECT_EQ(o->Modified, 1);
  }
  // Upright: wrap(u) x 0.5, wrap(v) x 1; u 0 wraps to 1, v -0.5 to 0.5.
  const CObject3D* o3 = Scene.World[0];
  EXPECT_FLOAT_EQ(o3->Vertices[0].Map.u, 0.125f);
  EXPECT_FLOAT_EQ(o3->Vertices[0].Map.v, 0.5f);
  EXPECT_FLOAT_EQ(o3->Vertices[2].Map.u, 0.5f);
  EXPECT_FLOAT_EQ(o3->Vertices[3].Map.v, 0.5f);
  // Turned: u' = wrap(v) x 0.25 + 0.5, v' = wrap(u) x 0.25.
  const CObject3D* o7 = Scene.World[1];
  EXPECT_FLOAT_EQ(o7->Vertices[0].Map.u, 0.625f);
  EXPECT_FLOAT_EQ(o7->Vertices[0].Map.v, 0.0625f);
  EXPECT_FLOAT_EQ(o7->Vertices[3].Map.u, 0.625f);
  EXPECT_FLOAT_EQ(o7->Vertices[3].Map.v, 0.0625f);
  // The unselected object keeps its texture and mapping; the old slots stay.
  EXPECT_EQ(Scene.World[2]->Faces[0].nT, 3);
  EXPECT_FLOAT_EQ(Scene.World[2]->Vertices[0].Map.u, 0.25f);
  EXPECT_TRUE(Scene.Textures[3].Present && Scene.Textures[7].Present);
}

TEST_F(PackSingle, CurrentAddedObjectAndUntexturedFaces) {
  Texture(5, 32, 16);
  AddWorld(Quad(5, kU, kV));  // the world table is not used
  AddAdded(Quad(5, kU, kV));
  CObject3D* o = Quad(5, kU, kV);
  o->Faces[1].nT = -1;
  AddAdded(o);
  TOGGLE_ADDED = 1;
  Scene.Focus = 1;
  // One 32 x 16 piece: a 128 x 256 start for mode 0, 256 x 128 for mode 1;
  // both 128 high once rounded: the first (128 x 128) is kept.
  ASSERT_EQ(PackTexturesToSingle(), 0);
  EXPECT_EQ(Scene.Textures[0].Width, 128);
  EXPECT_EQ(Scene.Textures[0].Height, 128);
  EXPECT_EQ(o->Faces[0].nT, 0);
  EXPECT_EQ(o->Faces[1].nT, -1);
  // Vertex 3 lies only on the untextured face: kept.
  EXPECT_FLOAT_EQ(o->Vertices[3].Map.u, 1.25f);
  EXPECT_FLOAT_EQ(o->Vertices[3].Map.v, -0.5f);
  EXPECT_FLOAT_EQ(o->Vertices[0].Map.u, 0.25f * 0.25f);
  EXPECT_EQ(Scene.Added[0]->Faces[0].nT, 5);
  EXPECT_EQ(Scene.World[0]->Faces[0].nT, 5);
}

TEST_F(PackSingle, RefusalsChangeNothing) {
  struct Row {
    const char* name;
    int nT;          // texture of the focused object's faces
    bool fullTable;  // every slot holds a texture
    bool badCorner;  // a corner outside the vertex array
    int focus;       // the focused world object
    const char* message;
  };
  const Row rows[] = {
      {"no textured face", -1, false, false, 0, kNothingToDo},
      {"only an empty slot", 9, false, false, 0, kNothingToDo},
      {"no free slot", 5, true, false, 0, kNoFreeSlot},
      {"corner outside", 5, false, true, 0, ""},
      {"focus outside the table", 5, false, false, 1, kNothingToDo},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EmptyScene();
    POK_INFO_Text[0] = 0;
    Texture(5, 32, 16);
    if (r.fullTable)
      for (int s = 0; s < SCENE_SLOTS; ++s)
        if (s != 5) Scene.Textures[s].Present = 1;
    CObject3D* o = Quad(r.nT, kU, kV);
    if (r.badCorner) o->Faces[1].v2 = 4;
    AddWorld(o);
    Scene.Focus = r.focus;
    EXPECT_EQ(PackTexturesToSingle(), -1);
    EXPECT_STREQ(POK_INFO_Text, r.message);
    EXPECT_EQ(o->Faces[0].nT, r.nT);
    EXPECT_FLOAT_EQ(o->Vertices[0].Map.u, 0.25f);
    EXPECT_EQ(o->Modified, 0);
    if (!r.fullTable) {
      EXPECT_FALSE(Scene.Textures[0].Present);
    }
  }
}

}  // namespace packsingle_test
