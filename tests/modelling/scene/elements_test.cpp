// Edge extrusion and element dissociation of the edited object, and the plain
// table removals they use before the editor installs its own.
#include "modelling/scene/elements.h"

#include <gtest/gtest.h>
#include <string.h>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "modelling/bones/bonetree.h"
#include "modelling/scene/tableedits.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "scene/selection.h"
#include "scene_tables.h"

namespace elements_test {

CObject3D* Cube(float lo, float hi) {
  CObject3D* o = new CObject3D;
  BuildCubeOutward(*o, lo, hi);
  o->CalculateNormals(-1);
  return o;
}

// Two cubes in one object, over vertices of their own.
CObject3D* TwoCubes() {
  CObject3D* o = Cube(0, 1);
  CObject3D* b = Cube(3, 4);
  o->Add(b);
  DeleteObject(b);
  return o;
}

// A square of two triangles (0, 2, 1) and (1, 2, 3), mapped 0..1.
CObject3D* Square() {
  CObject3D* o = new CObject3D;
  Build(*o, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}}, {{0, 2, 1}, {1, 2, 3}});
  for (int i = 0; i < 4; ++i) o->Vertices[i].Map.Init((float)(i & 1), (float)(i >> 1));
  o->CalculateNormals(-1);
  return o;
}

class Elements : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    EmptyScene();
    TOGGLE_ADDED = TOGGLE_SELECTION = 0;
    for (int& s : WorldObjectSelected) s = 0;
    Scene.Focus = Scene.FocusOld = 0;
    Scene.CurrentType = 0;
  }
  static int Selected(int count) {
    int n = 0;
    for (int i = 0; i < count; ++i) n += WorldObjectSelected[i];
    return n;
  }
};

TEST_F(Elements, ExtrusionCountsByTheSelection) {
  struct Case {
    const char* name;
    int selected[4];
    int copies, faces;
  } cases[] = {
      {"one vertex does nothing", {1, 0, 0, 0}, 0, 2},
      // Edge 1-2 is held by both faces: two strips of two faces.
      {"the shared edge", {0, 1, 1, 0}, 2, 6},
      {"an outer edge, one face", {1, 1, 0, 0}, 2, 4},
      // Every edge of both faces: 6 edges listed.
      {"the whole square", {1, 1, 1, 1}, 4, 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    CObject3D* o = Square();
    for (int i = 0; i < 4; ++i) o->Vertices[i].tag2 = c.selected[i];
    AddWorld(o);
    EXPECT_EQ(ExtrudeEdges(), c.copies > 0);
    EXPECT_EQ(o->nFaces, c.faces);
    // The strips' mapping splits vertices at the end; the copies come first.
    for (int i = 4; i < 4 + c.copies; ++i) EXPECT_EQ(o->Vertices[i].tag2, 1) << i;
    if (c.copies == 0) EXPECT_EQ(o->nVertices, 4);
  }
}

TEST_F(Elements, TheStripStartsFlatAndTheCopiesAreTheSelection) {
  CObject3D* o = Square();
  o->Vertices[0].tag2 = o->Vertices[1].tag2 = 1;
  o->Faces[0].tag2 = 1;
  o->Faces[0].nT = 5;
  AddWorld(o);
  ASSERT_TRUE(ExtrudeEdges());
  ASSERT_EQ(o->nVertices, 6);
  // Edge (1, 0) of face 0 (corners 0, 2, 1: edge v2-v0): faces (1, 1', 0) and (1', 0', 0).
  ExpectFace(o->Faces[2], 1, 5, 0);
  ExpectFace(o->Faces[3], 5, 4, 0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(o->Faces[i].tag2, 0) << i;
  EXPECT_EQ(o->Faces[2].nT, 5);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(o->Vertices[i].tag2, i >= 4 ? 1 : 0) << i;
  ExpectEq(o->Vertices[4].Stok, {0, 0, 0}, "copy of 0");
  ExpectEq(o->Vertices[5].Stok, {1, 0, 0}, "copy of 1");
  // Mapped as a square of the edge's own length, turned away from it: D = (-1, 0), P = (0, -1).
  EXPECT_EQ(o->Faces[2].mp1.x, 1.0f);
  EXPECT_EQ(o->Faces[2].mp1.y, -1.0f);
  EXPECT_EQ(o->Faces[3].mp1.x, 0.0f);
  EXPECT_EQ(o->Faces[3].mp1.y, -1.0f);
}

TEST_F(Elements, AWholeClosedCubeIsDoubledWithZeroWidthStrips) {
  CObject3D* o = Cube(0, 1);
  for (int i = 0; i < 8; ++i) o->Vertices[i].tag2 = 1;
  AddWorld(o);
  ASSERT_TRUE(ExtrudeEdges());
  EXPECT_EQ(o->nVertices, 16);
  EXPECT_EQ(o->nFaces, 12 + 2 * 36);  // every edge listed twice, once per face
}

TEST_F(Elements, FacesWithNegativeCornersAreDroppedFirst) {
  CObject3D* o = Square();
  o->Vertices[0].tag2 = o->Vertices[1].tag2 = o->Vertices[2].tag2 = 1;
  o->Faces[1].v0 = -1;
  AddWorld(o);
  ASSERT_TRUE(ExtrudeEdges());
  EXPECT_EQ(o->nFaces, 1 + 2 * 3);

  // All faces broken: the object is kept as it is and nothing is extruded.
  Reset();
  CObject3D* b = Square();
  for (int i = 0; i < 4; ++i) b->Vertices[i].tag2 = 1;
  b->Faces[0].v0 = b->Faces[1].v1 = -1;
  AddWorld(b);
  ExtrudeEdges();
  EXPECT_EQ(b->nFaces, 2 + 0);
  EXPECT_EQ(b->Faces[0].v0, -1);
  Scene.Focus = 3;
  EXPECT_FALSE(ExtrudeEdges());
}

TEST_F(Elements, KeyFramesFollowTheCopies) {
  CObject3D* o = Square();
  o->nKeys = 1;
  o->Keys[0] = new CShortVertex[4]();
  for (int i = 0; i < 4; ++i) o->Keys[0][i].Stok.Init(10.0f + i, 0, 0);
  o->Vertices[2].tag2 = o->Vertices[3].tag2 = 1;
  AddWorld(o);
  ASSERT_TRUE(ExtrudeEdges());
  ASSERT_GE(o->nVertices, 6);
  EXPECT_EQ(o->Keys[0][4].Stok.x, 12.0f);
  EXPECT_EQ(o->Keys[0][5].Stok.x, 13.0f);
}

TEST_F(Elements, DissociationGivesOneSelectedObjectPerElement) {
  AddWorld(Cube(10, 11));
  CObject3D* o = TwoCubes();
  o->Status = 3;
  o->Status2 = 4;
  AddWorld(o);
  Scene.Focus = 1;
  Scene.CurrentType = 6;
  WorldObjectSelected[0] = 1;
  EXPECT_EQ(DissociateElements(), 2);
  ASSERT_EQ(Scene.nbWorld, 3);
  EXPECT_EQ(TOGGLE_SELECTION, 1);
  EXPECT_EQ(WorldObjectSelected[0], 0);
  for (int i = 1; i < 3; ++i) {
    SCOPED_TRACE(i);
    const CObject3D* p = Scene.World[i];
    EXPECT_STREQ(p->Name, "ELEMENTS");
    EXPECT_EQ(p->nFaces, 12);
    EXPECT_EQ(p->nVertices, 8);
    EXPECT_EQ(p->Status, 3);
    EXPECT_EQ(p->Status2, 4);
    EXPECT_EQ(p->Layer, 6);
    EXPECT_EQ(WorldObjectSelected[i], 1);
    ExpectClosedByPosition(*p);
  }
  EXPECT_EQ(Scene.World[1]->Vertices[0].Stok.x, 0.0f);  // pieces in face order
  EXPECT_EQ(Selected(3), 2);
}

TEST_F(Elements, DissociationEdgeCases) {
  // One element: one "ELEMENTS" object in place of it; an added object takes Status 2.
  TOGGLE_ADDED = 1;
  AddAdded(Cube(0, 1));
  EXPECT_EQ(DissociateElements(), 1);
  ASSERT_EQ(Scene.nbAdded, 1);
  EXPECT_STREQ(Scene.Added[0]->Name, "ELEMENTS");
  EXPECT_EQ(Scene.Added[0]->Status, 2);
  EXPECT_EQ(WorldObjectSelected[0], 1);

  // No faces: the object goes and nothing comes.
  Reset();
  AddWorld(Cube(0, 1));
  AddWorld(new CObject3D);
  Scene.Focus = 1;
  EXPECT_EQ(DissociateElements(), 0);
  EXPECT_EQ(Scene.nbWorld, 1);

  Scene.Focus = 5;
  EXPECT_EQ(DissociateElements(), -1);
}

TEST_F(Elements, AFullTableRefusesTheDissociationWithNothingChanged) {
  CObject3D* o = TwoCubes();
  AddWorld(o);
  for (int i = 1; i < SCENE_OBJECTS; ++i) Scene.World[Scene.nbWorld++] = nullptr;
  EXPECT_EQ(DissociateElements(), -1);
  EXPECT_EQ(Scene.nbWorld, (int)SCENE_OBJECTS);
  EXPECT_EQ(Scene.World[0], o);
  EXPECT_EQ(o->nFaces, 24);
  // One slot free once the object goes: still one short for two pieces.
  Scene.nbWorld = SCENE_OBJECTS - 1;
  EXPECT_EQ(DissociateElements(), 2);
  EXPECT_EQ(Scene.nbWorld, (int)SCENE_OBJECTS);
  Scene.nbWorld = SCENE_OBJECTS;
}

TEST_F(Elements, PlainRemovalsMoveTheLastObjectIntoTheSlot) {
  CObject3D* a = Cube(0, 1);
  CObject3D* b = Cube(2, 3);
  CObject3D* c = Cube(4, 5);
  AddWorld(a);
  AddWorld(b);
  AddWorld(c);
  WorldObjectSelected[2] = 1;
  // The removed object's tree and nodes go; the last object's follow it.
  CTree* gone = new CTree;
  gone->Root = new CNode(nullptr, 0);
  Scene.WorldTrees[0] = gone;
  Scene.WorldNodes[0][0] = new CNode(nullptr, 0);
  Scene.WorldNodesCount[0] = 1;
  CTree* kept = new CTree;
  kept->Root = new CNode(nullptr, 0);
  Scene.WorldTrees[2] = kept;
  CNode* node = new CNode(nullptr, 0);
  Scene.WorldNodes[2][0] = node;
  Scene.WorldNodesCount[2] = 1;
  TableDeletebyNum(0, 0);
  ASSERT_EQ(Scene.nbWorld, 2);
  EXPECT_EQ(Scene.World[0], c);
  EXPECT_EQ(Scene.WorldTrees[0], kept);
  EXPECT_EQ(Scene.WorldNodes[0][0], node);
  EXPECT_EQ(Scene.WorldNodesCount[0], 1);
  EXPECT_EQ(Scene.WorldTrees[2], nullptr);
  EXPECT_EQ(Scene.WorldNodesCount[2], 0);
  EXPECT_EQ(WorldObjectSelected[0], 1);
  EXPECT_EQ(WorldObjectSelected[2], 0);
  TOGGLE_SELECTION = 1;
  WorldObjectSelected[1] = 1;
  EXPECT_EQ(TableDeleteCount(0), 2);
  TableDelete(0);
  EXPECT_EQ(Scene.nbWorld, 0);
  EXPECT_EQ(TOGGLE_SELECTION, 0);
  TableDeletebyNum(0, 0);  // outside the table: nothing
}

}  // namespace elements_test
