// Duplication of the selected faces, the tagged vertices and objects.
#include <string.h>

#include "../viewport/view_fixture.h"
#include "editor/state/queues.h"
#include "editor/tools/duplicate.h"
#include "foundation/hostwindows.h"
#include "modelling/bones/bonetree.h"
#include "scene/bonetools.h"

#include <stdio.h>

namespace duplicate_test {

class DuplicateTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    POK_INFO_Text[0] = 0;
  }
  void TearDown() override {
    Scene.FacesMode = Scene.VertexTagsMode = 0;
    TOGGLE_SELECTION = TOGGLE_ADDED = 0;
    ViewTest::TearDown();
  }
  CObject3D* Cube() {
    CObject3D* o = new CObject3D;
    o->Cube(1, 1, 1);
    Scene.World[0] = o;
    Scene.nbWorld = 1;
    Scene.Focus = 0;
    return o;
  }
};

TEST_F(DuplicateTest, OneSelectedFaceIsCopiedAndBecomesTheSelection) {
  CObject3D* o = Cube();
  Scene.FacesMode = 1;
  const int nf = o->nFaces, nv = o->nVertices;
  o->Faces[2].tag2 = 1;
  const CFace src = o->Faces[2];
  ActDuplcate();
  ASSERT_EQ(o->nFaces, nf + 1);
  EXPECT_EQ(o->nVertices, nv + 3);
  EXPECT_EQ(o->Faces[2].tag2, 0);
  EXPECT_EQ(o->Faces[nf].tag2, 1);
  for (int f = 0; f < nf; ++f) EXPECT_EQ(o->Faces[f].tag2, 0) << f;
  const int a[3] = {src.v0, src.v1, src.v2};
  const int b[3] = {o->Faces[nf].v0, o->Faces[nf].v1, o->Faces[nf].v2};
  for (int k = 0; k < 3; ++k) {
    EXPECT_GE(b[k], nv);
    EXPECT_EQ((o->Vertices[b[k]].Stok - o->Vertices[a[k]].Stok).Norme(), 0.0f) << k;
  }
}

TEST_F(DuplicateTest, RefusalsChangeNothing) {
  struct Case {
    int faces, vertices, selectAll, tagAny;
    const char* message;
  } cases[] = {
      {1, 0, 0, 0, "You must select Faces."},
      {1, 0, 1, 0, "Too much faces selected."},
      {0, 1, 0, 0, "You must select Vertices."},
  };
  for (const Case& c : cases) {
    CObject3D* o = Cube();
    Scene.FacesMode = c.faces;
    Scene.VertexTagsMode = c.vertices;
    if (c.selectAll)
      for (int f = 0; f < o->nFaces; ++f) o->Faces[f].tag2 = 1;
    const int nf = o->nFaces, nv = o->nVertices;
    POK_INFO_Text[0] = 0;
    ActDuplcate();
    EXPECT_STREQ(POK_INFO_Text, c.message);
    EXPECT_EQ(o->nFaces, nf);
    EXPECT_EQ(o->nVertices, nv);
    EXPECT_EQ(Scene.nbWorld, 1);
    DeleteObject(o);
    Scene.World[0] = nullptr;
    Scene.nbWorld = 0;
  }
}

TEST_F(DuplicateTest, TaggedVerticesBecomeLooseTaggedCopies) {
  CObject3D* o = Cube();
  Scene.VertexTagsMode = 1;
  const int nf = o->nFaces, nv = o->nVertices;
  const int tagged[3] = {1, 4, 6};
  for (int i : tagged) o->Vertices[i].tag = 1;
  std::vector<CFace> faces(o->Faces, o->Faces + nf);
  ActDuplcate();
  ASSERT_EQ(o->nVertices, nv + 3);
  EXPECT_EQ(o->nFaces, nf);
  for (int i = 0; i < nv; ++i) EXPECT_EQ(o->Vertices[i].tag, 0) << i;
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(o->Vertices[nv + k].tag, 1);
    EXPECT_EQ((o->Vertices[nv + k].Stok - o->Vertices[tagged[k]].Stok).Norme(), 0.0f);
  }
  for (int f = 0; f < nf; ++f) {
    EXPECT_EQ(o->Faces[f].v0, faces[f].v0);
    EXPECT_EQ(o->Faces[f].v1, faces[f].v1);
    EXPECT_EQ(o->Faces[f].v2, faces[f].v2);
  }
}

TEST_F(DuplicateTest, ObjectCopyIsCurrentAndEveryObjectVisible) {
  for (int added = 0; added < 2; ++added) {
    TOGGLE_ADDED = added;
    CObject3D* o = new CObject3D;
    o->Cube(1, 1, 1);
    o->Coo = CVector{1, 2, 3};
    o->Faces[0].tag2 = 1;
    o->Faces[0].ref = 3;  // a state above 2 is cleared in the copy, 2 is kept
    o->Faces[1].ref = 2;
    CObject3D** t = added ? Scene.Added : Scene.World;
    int& n = added ? Scene.nbAdded : Scene.nbWorld;
    t[0] = o;
    n = 1;
    Scene.Focus = 0;
    Scene.WorldVisible[0] = Scene.AddedVisible[0] = 0;
    ActDuplcate();
    ASSERT_EQ(n, 2);
    ASSERT_NE(t[1], nullptr);
    EXPECT_EQ(Scene.Focus, 1);
    EXPECT_EQ(Scene.FocusOld, 0);
    EXPECT_EQ(t[1]->nFaces, o->nFaces);
    EXPECT_EQ(t[1]->Faces[0].tag2, 0);
    EXPECT_EQ(t[1]->Faces[0].ref, 0);
    EXPECT_EQ(t[1]->Faces[1].ref, 2);
    EXPECT_EQ(o->Faces[0].ref, 3);
    EXPECT_EQ((t[1]->Coo - o->Coo).Norme(), 0.0f);
    EXPECT_EQ(Scene.WorldVisible[0], 1);
    EXPECT_EQ(Scene.AddedVisible[0], 1);
    for (int i = 0; i < 2; ++i) {
      DeleteObject(t[i]);
      t[i] = nullptr;
    }
    n = 0;
  }
}

TEST_F(DuplicateTest, FullTableIsRefused) {
  CObject3D* o = Cube();
  Scene.nbWorld = SCENE_OBJECTS;
  ActDuplcate();
  EXPECT_EQ(Scene.nbWorld, SCENE_OBJECTS);
  EXPECT_EQ(Scene.Focus, 0);
  EXPECT_NE(POK_INFO_Text[0], 0);
  Scene.nbWorld = 1;
  (void)o;
}

TEST_F(DuplicateTest, WorldObjectGetsItsOwnTree) {
  CObject3D* o = Cube();
  // Bones 0 and 2: the ids are made dense and the copy's bone indices follow.
  CTree* tree = new CTree;
  tree->Root = new CNode(nullptr, 0);
  CNode* arm = new CNode(tree->Root, 2);
  snprintf(arm->Name, sizeof arm->Name, "%s", "arm");
  tree->Root->Add(arm);
  Scene.WorldTrees[0] = tree;
  const unsigned short bones[4] = {2, 0, 0, 0};
  for (int i = 0; i < o->nVertices; ++i) SetBoneIndices(o->Vertices[i], bones);
  ActDuplcate();
  ASSERT_EQ(Scene.nbWorld, 2);
  CTree* copy = Scene.WorldTrees[1];
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, tree);
  ASSERT_NE(copy->Root, nullptr);
  EXPECT_NE(copy->Root, tree->Root);
  CNode* found = nullptr;
  copy->GetNodeByName(copy->Root, &found, "arm");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->Id, 1);
  EXPECT_EQ(arm->Id, 1);
  unsigned short read[4];
  GetBoneIndices(Scene.World[1]->Vertices[0], read);
  EXPECT_EQ(read[0], 1);
}

TEST_F(DuplicateTest, CopiedVerticesTakeTheirSourceKeys) {
  struct Case {
    int faces;
  } cases[] = {{1}, {0}};
  for (const Case& c : cases) {
    CObject3D* o = Cube();
    o->nKeys = 1;
    o->Keys[0] = new CShortVertex[o->nVertices];
    for (int i = 0; i < o->nVertices; ++i) o->Keys[0][i].Stok = CVector{(float)i, 0, 0};
    const int nv = o->nVertices;
    int sourceVertex;
    if (c.faces) {
      Scene.FacesMode = 1;
      o->Faces[0].tag2 = 1;
      sourceVertex = o->Faces[0].v0;
    } else {
      Scene.VertexTagsMode = 1;
      sourceVertex = 5;
      o->Vertices[5].tag = 1;
    }
    ActDuplcate();
    ASSERT_GT(o->nVertices, nv);
    int copy = -1;
    for (int i = nv; i < o->nVertices; ++i)
      if ((o->Vertices[i].Stok - o->Vertices[sourceVertex].Stok).Norme() == 0.0f) copy = i;
    ASSERT_GE(copy, 0);
    EXPECT_EQ(o->Keys[0][copy].Stok.x, (float)sourceVertex);
    Scene.FacesMode = Scene.VertexTagsMode = 0;
    DeleteObject(o);
    Scene.World[0] = nullptr;
    Scene.nbWorld = 0;
  }
}


// Multiple selection: each selected object is appended; a table that fills
// stops the copying there and keeps the copies made.
TEST_F(DuplicateTest, SelectedObjectsAreAppendedUntilTheTableIsFull) {
  struct Case {
    int count, copies;
  } cases[] = {{2, 2}, {SCENE_OBJECTS - 1, 1}};
  for (const Case& c : cases) {
    TOGGLE_SELECTION = 1;
    for (int i = 0; i < 2; ++i) {
      Scene.World[i] = new CObject3D;
      Scene.World[i]->Cube(1, 1, 1);
      Scene.World[i]->Faces[0].tag2 = 1;
      WorldObjectSelected[i] = 1;
    }
    Scene.nbWorld = c.count;
    ActDuplcate();
    EXPECT_EQ(Scene.nbWorld, c.count + c.copies);
    for (int k = 0; k < c.copies; ++k) {
      CObject3D* copy = Scene.World[c.count + k];
      ASSERT_NE(copy, nullptr);
      EXPECT_EQ(copy->Faces[0].tag2, 0);
      DeleteObject(copy);
      Scene.World[c.count + k] = nullptr;
    }
    for (int i = 0; i < 2; ++i) {
      DeleteObject(Scene.World[i]);
      Scene.World[i] = nullptr;
      WorldObjectSelected[i] = 0;
    }
    Scene.nbWorld = 0;
  }
}

}  // namespace duplicate_test
