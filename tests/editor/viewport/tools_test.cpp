// The modelling tools the mouse and the frame call: the masked selection
// behind its switch, and an empty shaping path.
#include "editor/tools/shaping.h"
#include "editor/tools/tools.h"
#include "view_fixture.h"

namespace {

class Tools : public ViewTest {
 protected:
  void TearDown() override {
    DOUBLE_SELECTION = 0;
    tag_faces_selected = nullptr;
    tag_faces_selected_count = 0;
    ViewTest::TearDown();
  }
  // A box with every vertex tagged and every face selected.
  static CObject3D* SelectedBox() {
    CObject3D* o = PlacedBox({0, 0, 0}, 2);
    for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].tag = 1;
    for (int i = 0; i < o->nFaces; ++i) o->Faces[i].tag2 = 1;
    return o;
  }
  static int Selected(const CObject3D* o) {
    int n = 0;
    for (int i = 0; i < o->nFaces; ++i) n += o->Faces[i].tag2 != 0;
    return n;
  }
  static int Tagged(const CObject3D* o) {
    int n = 0;
    for (int i = 0; i < o->nVertices; ++i) n += o->Vertices[i].tag != 0;
    return n;
  }
};

// While switched on, the current object keeps its vertex tags (vertex mode)
// and face selection (face mode) only where the mask's entry is set; entries
// past the mask's end read 0.
TEST_F(Tools, DoubleSelectionKeepsTheSelectionOnlyWhereTheMaskIsSet) {
  struct Case {
    const char* name;
    int on, vertexMode, faceMode, added;
    int tagged, selected;  // left on the current object, of 8 vertices and 12 faces
  } cases[] = {
      {"switched off", 0, 1, 1, 0, 8, 12},
      {"vertex mode", 1, 1, 0, 0, 2, 12},
      {"face mode", 1, 0, 1, 0, 8, 2},
      {"both modes", 1, 1, 1, 0, 2, 2},
      {"neither mode", 1, 0, 0, 0, 8, 12},
      {"added table", 1, 1, 1, 1, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CObject3D* w = SelectedBox();
    AddWorld(w);
    CObject3D* a = SelectedBox();
    AddAdded(a);
    ASSERT_EQ(w->nVertices, 8);
    ASSERT_EQ(w->nFaces, 12);
    unsigned char mask[4] = {0, 1, 0, 1};  // entries 1 and 3 kept, the rest cleared
    tag_faces_selected = mask;
    tag_faces_selected_count = 4;
    DOUBLE_SELECTION = c.on;
    Scene.VertexTagsMode = c.vertexMode;
    Scene.FacesMode = c.faceMode;
    TOGGLE_ADDED = c.added;
    Scene.Focus = 0;
    DoubleSelection();
    CObject3D* current = c.added ? a : w;
    CObject3D* other = c.added ? w : a;
    EXPECT_EQ(Tagged(current), c.tagged);
    EXPECT_EQ(Selected(current), c.selected);
    if (c.tagged < 8) {
      EXPECT_TRUE(current->Vertices[1].tag && current->Vertices[3].tag);
    }
    if (c.selected < 12) {
      EXPECT_TRUE(current->Faces[1].tag2 && current->Faces[3].tag2);
    }
    EXPECT_EQ(Tagged(other), 8) << "the other table is not touched";
    EXPECT_EQ(Selected(other), 12);
    tag_faces_selected = nullptr;
    tag_faces_selected_count = 0;
    EmptyEditorScene();
    ResetModes();
  }
}

TEST_F(Tools, DoubleSelectionWithoutACurrentObjectDoesNothing) {
  DOUBLE_SELECTION = 1;
  Scene.VertexTagsMode = Scene.FacesMode = 1;
  Scene.Focus = 0;
  DoubleSelection();  // empty tables
  Scene.Focus = -1;
  AddWorld(SelectedBox());
  DoubleSelection();
  EXPECT_EQ(Selected(Scene.World[0]), Scene.World[0]->nFaces);
  Scene.Focus = 5;
  DoubleSelection();
  EXPECT_EQ(Selected(Scene.World[0]), Scene.World[0]->nFaces);
  EXPECT_EQ(Tagged(Scene.World[0]), Scene.World[0]->nVertices);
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
