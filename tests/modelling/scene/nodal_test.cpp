// The nodal commands on the scene's world objects: the refusal without base
// faces, the replacement of the object's temporary nodes by a new run, and the
// attachment of another object to them.
#include "modelling/scene/nodal.h"

#include <gtest/gtest.h>
#include <math.h>

#include "../../scene/scene_fixture.h"  // EmptyScene
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "modelling/bones/skinnodes.h"
#include "modelling/hooks.h"
#include "scene/qel.h"

namespace nodal_scene_test {

// A tube of radius 1 along x from 0 to 6 (32 segments, columns 0.2 long);
// its first column selected when select.
CObject3D* NsTube(bool select) {
  const int seg = 32, col = 30;
  CObject3D* o = new CObject3D;
  o->Init(seg * (col + 1), 2 * seg * col);
  for (int i = 0; i <= col; ++i)
    for (int k = 0; k < seg; ++k) {
      const float a = 6.2831853f * k / seg;
      o->Vertices[i * seg + k].Stok.Init(0.2f * i, cosf(a), sinf(a));
    }
  for (int i = 0; i < col; ++i)
    for (int k = 0; k < seg; ++k) {
      const int a = i * seg + k, b = i * seg + (k + 1) % seg;
      o->Faces[2 * (i * seg + k)].Init(a, b, a + seg);
      o->Faces[2 * (i * seg + k) + 1].Init(b, b + seg, a + seg);
    }
  o->SetFaces();
  if (select)
    for (int f = 0; f < 2 * seg; ++f) o->Faces[f].tag2 = 1;
  return o;
}

class NodalScene : public ::testing::Test {
 protected:
  void SetUp() override {
    EmptyScene(&Scene);
    ModellingMessageText[0] = 0;
    Scene.FacesMode = 1;
  }
  void TearDown() override {
    Scene.FacesMode = 0;
    EmptyScene(&Scene);
    nRNT_Nodes = 0;
  }
  int AddWorld(CObject3D* o) {
    Scene.World[Scene.nbWorld] = o;
    return Scene.nbWorld++;
  }
  // Two nodes standing for a previous run.
  void OldNodes(int i) {
    Scene.WorldNodes[i][0] = new CNode(nullptr, 0);
    Scene.WorldNodes[i][1] = new CNode(Scene.WorldNodes[i][0], 1);
    Scene.WorldNodesCount[i] = 2;
  }
};

}  // namespace nodal_scene_test

using namespace nodal_scene_test;

TEST_F(NodalScene, NoSelectedFaceShowsTheSentenceAndChangesNothing) {
  struct Row {
    bool spikes;
    const char* message;
  } rows[] = {{false, "You must select the nodal base faces."},
              {true, "You must select nodal ball center base faces."}};
  for (const Row& r : rows) {
    EmptyScene(&Scene);
    ModellingMessageText[0] = 0;
    const int i = AddWorld(NsTube(false));
    OldNodes(i);
    CNode* kept = Scene.WorldNodes[i][0];
    CObject3D* o = Scene.World[i];
    for (int v = 0; v < o->nVertices; ++v) SetBoneIndex(o->Vertices[v], 0, 60000);
    o->Faces[7].tag = 5;
    if (r.spikes)
      NodalForSpike(i, &Scene, 1);
    else
      NodalFromSelectedFaces(i, &Scene, 1);
    EXPECT_STREQ(ModellingMessageText, r.message);
    EXPECT_EQ(Scene.WorldNodesCount[i], 2);
    EXPECT_EQ(Scene.WorldNodes[i][0], kept);
    for (int v = 0; v < o->nVertices; ++v) EXPECT_EQ(BoneIndex(o->Vertices[v], 0), 60000) << v;
    EXPECT_EQ(o->Faces[7].tag, 5);
  }
}

TEST_F(NodalScene, NewRunReplacesTheTemporaryNodes) {
  const int i = AddWorld(NsTube(true));
  OldNodes(i);  // released by the run (the leak check would see them otherwise)
  NodalFromSelectedFaces(i, &Scene, 1);
  const int first = Scene.WorldNodesCount[i];
  ASSERT_GE(first, 1);
  ASSERT_LE(first, 256);
  CNode* firstRoot = Scene.WorldNodes[i][0];
  for (int k = 0; k < first; ++k) EXPECT_EQ(Scene.WorldNodes[i][k], RNT_Nodes[k]);
  for (int k = first; k < 256; ++k) EXPECT_EQ(Scene.WorldNodes[i][k], nullptr);
  CObject3D* o = Scene.World[i];
  for (int v = 0; v < o->nVertices; ++v) EXPECT_LT(BoneIndex(o->Vertices[v], 0), first) << v;
  for (int f = 0; f < o->nFaces; ++f) EXPECT_EQ(o->Faces[f].tag2, 0) << f;
  // A second run, the spike form this time, from the same base.
  for (int f = 0; f < 64; ++f) o->Faces[f].tag2 = 1;
  NodalForSpike(i, &Scene, 2);
  const int second = Scene.WorldNodesCount[i];
  ASSERT_GE(second, 1);
  EXPECT_NE(Scene.WorldNodes[i][0], firstRoot);
  for (int k = 0; k < second; ++k) EXPECT_EQ(Scene.WorldNodes[i][k], RNT_Nodes[k]);
  for (int v = 0; v < o->nVertices; ++v) EXPECT_LT(BoneIndex(o->Vertices[v], 0), second) << v;
}

TEST_F(NodalScene, AddObjectToBonesMergesIntoTheSelectedObject) {
  const int i = AddWorld(NsTube(true));
  NodalFromSelectedFaces(i, &Scene, 1);
  const int n = Scene.WorldNodesCount[i];
  CObject3D* o = Scene.World[i];
  const int nv = o->nVertices, nf = o->nFaces;
  AddObjectToBones(i, NsTube(false));
  EXPECT_EQ(o->nVertices, 2 * nv);
  EXPECT_EQ(o->nFaces, 2 * nf);
  EXPECT_EQ(Scene.WorldNodesCount[i], n);
  for (int v = 0; v < o->nVertices; ++v) EXPECT_LT(BoneIndex(o->Vertices[v], 0), n) << v;
  // An index that names no world object: the object is released, nothing else.
  AddObjectToBones(Scene.nbWorld, NsTube(false));
  AddObjectToBones(-1, NsTube(false));
  EXPECT_EQ(o->nFaces, 2 * nf);
}
