// The modelling tools the mouse and the frame call: the vertex to face
// selection copy behind its switch, and an empty shaping path.
#include "editor/tools/shaping.h"
#include "editor/tools/tools.h"
#include "view_fixture.h"

namespace {

class Tools : public ViewTest {
 protected:
  void TearDown() override {
    DOUBLE_SELECTION = 0;
    ViewTest::TearDown();
  }
  // A box whose vertices with x > 0 are tagged: its two faces on x = +1 have
  // three tagged corners; the faces of the other sides have at most two.
  static CObject3D* TaggedBox() {
    CObject3D* o = PlacedBox({0, 0, 0}, 2);
    for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].tag = o->Vertices[i].Stok.x > 0;
    for (int i = 0; i < o->nFaces; ++i) o->Faces[i].tag2 = 1;
    return o;
  }
  static int Selected(const CObject3D* o) {
    int n = 0;
    for (int i = 0; i < o->nFaces; ++i) n += o->Faces[i].tag2 != 0;
    return n;
  }
};

TEST_F(Tools, DoubleSelectionCopiesTheVertexSelectionWhenSwitchedOn) {
  CObject3D* w = TaggedBox();
  AddWorld(w);
  CObject3D* a = TaggedBox();
  AddAdded(a);
  DoubleSelection();  // switched off: every mouse call leaves the selections alone
  EXPECT_EQ(Selected(w), w->nFaces);
  DOUBLE_SELECTION = 1;
  Scene.Focus = 0;
  DoubleSelection();
  EXPECT_EQ(Selected(w), 2);
  for (int i = 0; i < w->nFaces; ++i) {
    if (!w->Faces[i].tag2) continue;
    EXPECT_NEAR(w->Faces[i].Norm.x, 1, 1e-5f);
  }
  EXPECT_EQ(Selected(a), a->nFaces) << "the other table is not touched";
  TOGGLE_ADDED = 1;
  DoubleSelection();
  EXPECT_EQ(Selected(a), 2);
}

TEST_F(Tools, DoubleSelectionWithoutACurrentObjectDoesNothing) {
  DOUBLE_SELECTION = 1;
  Scene.Focus = 0;
  DoubleSelection();  // empty tables
  Scene.Focus = -1;
  AddWorld(TaggedBox());
  DoubleSelection();
  EXPECT_EQ(Selected(Scene.World[0]), Scene.World[0]->nFaces);
  Scene.Focus = 5;
  DoubleSelection();
  EXPECT_EQ(Selected(Scene.World[0]), Scene.World[0]->nFaces);
}

TEST_F(Tools, AnEmptyShapingPathIsNeitherFoundNorDrawn) {
  SHAPING.Add(CVector{1, 2, 3});
  tags_shaping[3] = 1;
  InitShaping();
  EXPECT_EQ(SHAPING.Count(), 37);
  EXPECT_EQ(tags_shaping[3], 0);
  SHAPING.Free();
  xMouse = 512, yMouse = 384;
  PointerShaping = CVector{4, 5, 6};
  EXPECT_FALSE(IfShaping());
  EXPECT_FLOAT_EQ(PointerShaping.x, 4);
  ASSERT_TRUE(Render.BEGIN());
  StartRecordingDraws();
  DrawShapingShape(false);
  EXPECT_TRUE(SeenDraws().empty());
  EXPECT_EQ(Render.lines3DCount, 0);
  Render.END();
}

}  // namespace
