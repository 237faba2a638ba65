// The scene's junction entries: the command front over the selection and the
// junction of two objects chosen in vertex selection.
#include "modelling/scene/junction.h"

#include <gtest/gtest.h>
#include <string.h>

#include "junction_tubes.h"
#include "foundation/hostwindows.h"
#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "scene/selection.h"
#include "scene_tables.h"

namespace scene_junction_test {

CObject3D* NewTube(int n, float r, float y0, float y1, float x = 0) {
  CObject3D* o = new CObject3D;
  junction_tubes::Tube(*o, n, r, {x, 0, 0}, y0, y1);
  return o;
}

class SceneJunction : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    EmptyScene();
    TOGGLE_ADDED = TOGGLE_SELECTION = 0;
    for (int& s : WorldObjectSelected) s = 0;
    Scene.CurrentType = 0;
    POK_INFO_Text[0] = 0;
  }
};

TEST_F(SceneJunction, TwoSelectedCylindersGetTheirStripInPlace) {
  AddWorld(NewTube(12, 1, 0, 1));
  AddWorld(NewTube(12, 1, 1.5f, 2.5f));
  WorldObjectSelected[0] = WorldObjectSelected[1] = 1;
  TOGGLE_SELECTION = 1;
  Scene.CurrentType = 4;
  ASSERT_EQ(JunctionEdgesClosing(0, -1, -1), 1);
  ASSERT_EQ(Scene.nbWorld, 3);
  CObject3D* r = Scene.World[2];
  EXPECT_STREQ(r->Name, "JUNCTION");
  EXPECT_EQ(r->Layer, 4);
  EXPECT_NEAR(r->Coo.y, 1.25f, 1e-4);
  for (int i = 0; i < r->nVertices; ++i) {
    const float y = r->Vertices[i].Stok.y + r->Coo.y;
    EXPECT_GE(y, 1 - 1e-4f);
    EXPECT_LE(y, 1.5f + 1e-4f);
  }
}

TEST_F(SceneJunction, SelectionRefusals) {
  for (int i = 0; i < 4; ++i) AddWorld(NewTube(8, 1, 2.0f * i, 2.0f * i + 1));
  TOGGLE_SELECTION = 1;
  for (int i = 0; i < 4; ++i) WorldObjectSelected[i] = 1;
  EXPECT_EQ(JunctionEdgesClosing(0, -1, -1), 0);
  EXPECT_STREQ(POK_INFO_Text, "Can not apply the junction fucntion with more than 3 selected objects.");
  EXPECT_EQ(Scene.nbWorld, 4);
  // One selected object: nothing happens.
  for (int i = 1; i < 4; ++i) WorldObjectSelected[i] = 0;
  POK_INFO_Text[0] = 0;
  EXPECT_EQ(JunctionEdgesClosing(0, -1, -1), 0);
  EXPECT_STREQ(POK_INFO_Text, "");
  EXPECT_EQ(Scene.nbWorld, 4);

  TOGGLE_SELECTION = 0;
  struct Case {
    int mode, first, second;
    const char* message;
  } cases[] = {
      {0, 0, 1, "You must have vertex selection activated."},
      {1, 1, 1, "You must have vertex selected between two different objects."},
      {1, -1, 1, "You must have vertex selected between two different objects."},
      {1, 0, 9, "Can not apply the junction edges function."},
  };
  for (const Case& c : cases) {
    POK_INFO_Text[0] = 0;
    EXPECT_EQ(JunctionEdgesClosing(c.mode, c.first, c.second), 0) << c.message;
    EXPECT_STREQ(POK_INFO_Text, c.message);
    EXPECT_EQ(Scene.nbWorld, 4);
  }
  EXPECT_EQ(JunctionEdgesClose(0, 4), nullptr);
  EXPECT_EQ(JunctionEdgesClose(4, 0), nullptr);
}

TEST_F(SceneJunction, VertexSelectionTriesTheSwappedOrder) {
  // The first object's loop faces away from the second in this order.
  CObject3D* a = NewTube(8, 1, 0, 1);
  CObject3D* b = NewTube(8, 2, 0.5f, 3);
  junction_tubes::TagRing(*a, 1);
  junction_tubes::TagRing(*b, 0.5f);
  for (int i = 0; i < a->nFaces; ++i) a->Faces[i].tag2 = 1;
  AddWorld(a);
  AddWorld(b);
  CObject3D* r = JunctionEdgesClose(0, 1);
  ASSERT_NE(r, nullptr);
  EXPECT_GT(r->nFaces, 0);
  DeleteObject(r);
  // The sources keep their geometry and lose their face selection.
  EXPECT_EQ(Scene.World[0]->nFaces, 16);
  EXPECT_EQ(Scene.World[0]->Faces[0].tag2, 0);
  EXPECT_EQ(JunctionEdgesClosing(1, 0, 1), 1);
  EXPECT_EQ(Scene.nbWorld, 3);
}

}  // namespace scene_junction_test
