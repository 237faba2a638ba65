// The transform lines on the scene given: turns (object, tagged vertices, bone
// tree), mirrors, scalings with the nodes of a world object, face winding, the
// booleans, and the deletion.
#include <gtest/gtest.h>
#include <math.h>

#include <set>
#include <string>
#include <vector>

#include "modelling/bones/bonetree.h"
#include "textcommands_fixture.h"

namespace {

using namespace textcommands_test;

class TransformLines : public LinesTest {};

// A box of sides 1 moved to x in [1.5, 2.5], y in [2.5, 3.5], z in [3.5, 4.5].
CObject3D* OffCentre() {
  CObject3D* o = Cube(1);
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].Stok = o->Vertices[i].Stok + CVector{2, 3, 4};
  return o;
}

void ExpectVector(const CVector& v, float x, float y, float z) {
  EXPECT_FLOAT_EQ(v.x, x);
  EXPECT_FLOAT_EQ(v.y, y);
  EXPECT_FLOAT_EQ(v.z, z);
}

TEST_F(TransformLines, Turns) {
  MakeScene(1, 1);
  const struct {
    const char* line;
    float x, y, z;
  } cases[] = {{"ROT X 90", 90, 0, 0},  {"ROT Y -45", 0, -45, 0}, {"ROT Z 30.7", 0, 0, 30}, {"ROT W 90", 0, 0, 0},
               {"ROT X", 0, 0, 0},      {"ROT X half", 0, 0, 0},  {"ROT", 0, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    for (int added = 0; added < 2; ++added) {
      TOGGLE_ADDED = added;
      Scene.Focus = 0;
      CObject3D* o = added ? Scene.Added[0] : Scene.World[0];
      o->Rot = CVector{0, 0, 0};
      EXPECT_EQ(Run(c.line), 1);
      ExpectVector(o->Rot, c.x, c.y, c.z);
    }
  }
  // Without a current object nothing turns.
  TOGGLE_ADDED = 0;
  Scene.Focus = -1;
  Scene.World[0]->Rot = CVector{0, 0, 0};
  EXPECT_EQ(Run("ROT X 90"), 1);
  ExpectVector(Scene.World[0]->Rot, 0, 0, 0);
}

TEST_F(TransformLines, TurnOfTaggedVerticesAboutTheirMean) {
  Scene.World[0] = Cube(2);
  Scene.nbWorld = 1;
  Scene.Focus = 0;
  Scene.VertexTagsMode = 1;
  CObject3D* o = Scene.World[0];
  std::vector<CVector> before;
  for (int i = 0; i < o->nVertices; ++i) {
    o->Vertices[i].tag = o->Vertices[i].Stok.x > 0;
    before.push_back(o->Vertices[i].Stok);
  }
  EXPECT_EQ(Run("ROT Y 90"), 1);
  // The side x = 1 turned a quarter about the vertical line through its centre
  // (1, 0, 0) stands across the box: x is 0 or 2, z is 0.
  std::multiset<float> xs;
  for (int i = 0; i < o->nVertices; ++i) {
    const CVector& p = o->Vertices[i].Stok;
    if (!o->Vertices[i].tag) {
      ExpectVector(p, before[i].x, before[i].y, before[i].z);
      continue;
    }
    xs.insert(roundf(p.x * 1000) / 1000);
    EXPECT_NEAR(p.y, before[i].y, 1e-6f);
    EXPECT_NEAR(p.z, 0, 1e-5f);
  }
  EXPECT_EQ(xs, (std::multiset<float>{0, 0, 0, 0, 0, 0, 2, 2, 2, 2, 2, 2}));  // 12 corners of the side's faces
  ExpectVector(o->Rot, 0, 0, 0);

  // No tagged vertex: nothing moves.
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].tag = 0, before[i] = o->Vertices[i].Stok;
  EXPECT_EQ(Run("ROT X 45"), 1);
  for (int i = 0; i < o->nVertices; ++i) ExpectVector(o->Vertices[i].Stok, before[i].x, before[i].y, before[i].z);
}

TEST_F(TransformLines, TurnOfTheBoneTree) {
  MakeScene(1, 0);
  CTree tree;
  tree.Rotation = CVector{10, 0, 0};
  Scene.WorldTrees[0] = &tree;
  Scene.Focus = 0;
  TOGGLE_TREEEDIT = 1;
  EXPECT_EQ(Run("ROT X 90"), 1);
  ExpectVector(tree.Rotation, 100, 0, 0);
  ExpectVector(Scene.World[0]->Rot, 0, 0, 0);
  Scene.WorldTrees[0] = nullptr;
}

TEST_F(TransformLines, Mirrors) {
  const struct {
    const char* line;
    float sx, sy, sz;
  } cases[] = {{"FLIP X", -1, 1, 1}, {"FLIP Y", 1, -1, 1}, {"FLIP Z", 1, 1, -1}, {"FLIP XZ", -1, 1, 1},
               {"FLIP W", 1, 1, 1},  {"FLIP", 1, 1, 1},     {"FLIP x", 1, 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Empty();
    Scene.World[0] = OffCentre();
    Scene.nbWorld = 1;
    Scene.Focus = 0;
    CObject3D* reference = OffCentre();
    EXPECT_EQ(Run(c.line), 1);
    for (int i = 0; i < reference->nVertices; ++i) {
      const CVector& r = reference->Vertices[i].Stok;
      ExpectVector(Scene.World[0]->Vertices[i].Stok, r.x * c.sx, r.y * c.sy, r.z * c.sz);
    }
    DeleteObject(reference);
  }
}

TEST_F(TransformLines, MirrorTargets) {
  const struct {
    const char* name;
    int selection, treeEdit, lights;
    std::vector<int> flags;
    std::vector<bool> flipped;
  } cases[] = {
      {"the selected objects", 1, 0, 0, {0, 2}, {true, false, true}},
      {"the selected objects, also in bone-tree mode", 1, 1, 0, {1}, {false, true, false}},
      {"the current object", 0, 0, 0, {}, {false, true, false}},
      {"not the current object in bone-tree mode", 0, 1, 0, {}, {false, false, false}},
      {"not the current object in lights mode", 0, 0, 1, {}, {false, false, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Empty();
    for (int i = 0; i < 3; ++i) Scene.World[i] = OffCentre();
    Scene.nbWorld = 3;
    Scene.Focus = 1;
    TOGGLE_SELECTION = c.selection;
    TOGGLE_TREEEDIT = c.treeEdit;
    TOGGLE_AMPOULES = c.lights;
    for (int f : c.flags) WorldObjectSelected[f] = 1;
    EXPECT_EQ(Run("FLIP Y"), 1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Scene.World[i]->Vertices[0].Stok.y < 0, c.flipped[i]) << i;
  }
}

TEST_F(TransformLines, Scalings) {
  const struct {
    const char* line;
    float f;
  } cases[] = {{"SCALE MUL 2", 2},   {"SCALE MUL 0.25", 0.25f}, {"SCALE MUL 2.0 more", 2}, {"SCALE DIV 2", 1},
               {"SCALE MUL x", 1},   {"SCALE", 1},              {"SCALE MUL nan", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Empty();
    Scene.World[0] = OffCentre();
    Scene.nbWorld = 1;
    Scene.Focus = 0;
    CObject3D* reference = OffCentre();
    EXPECT_EQ(Run(c.line), 1);
    for (int i = 0; i < reference->nVertices; ++i) {
      const CVector& r = reference->Vertices[i].Stok;
      ExpectVector(Scene.World[0]->Vertices[i].Stok, r.x * c.f, r.y * c.f, r.z * c.f);
    }
    DeleteObject(reference);
  }
}

TEST_F(TransformLines, ScalingCarriesTheNodesOfAWorldObject) {
  MakeScene(1, 1);
  CNode* node = new CNode;
  node->Pivot = CVector{1, 2, 3};
  node->KeyTranslate[0] = CVector{1, 1, 1};
  node->KeyTranslate[255] = CVector{2, 2, 2};
  node->KeyTranslate[256] = CVector{3, 3, 3};
  Scene.WorldNodes[0][0] = node;
  Scene.WorldNodesCount[0] = 1;
  Scene.Focus = 0;
  const struct {
    const char* name;
    int added, vertexMode;
    bool nodesScaled;
  } cases[] = {{"a world object", 0, 0, true}, {"in vertex mode", 0, 1, false}, {"an added object", 1, 0, false}};
  float pivot = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TOGGLE_ADDED = c.added;
    Scene.VertexTagsMode = c.vertexMode;
    EXPECT_EQ(Run("SCALE MUL 2"), 1);
    if (c.nodesScaled) pivot *= 2;
    ExpectVector(node->Pivot, pivot, 2 * pivot, 3 * pivot);
    ExpectVector(node->KeyTranslate[0], pivot, pivot, pivot);
    ExpectVector(node->KeyTranslate[255], 2 * pivot, 2 * pivot, 2 * pivot);
    ExpectVector(node->KeyTranslate[256], 3, 3, 3);  // only the first 256 keys
  }
  Scene.WorldNodes[0][0] = nullptr;
  Scene.WorldNodesCount[0] = 0;
  delete node;
}

TEST_F(TransformLines, AWorldObjectWithABoneTreeIsNotScaled) {
  MakeScene(1, 0);
  CTree tree;
  Scene.WorldTrees[0] = &tree;
  Scene.Focus = 0;
  const float x = Scene.World[0]->Vertices[0].Stok.x;
  EXPECT_EQ(Run("SCALE MUL 2"), 1);
  EXPECT_EQ(Scene.World[0]->Vertices[0].Stok.x, x);
  Scene.WorldTrees[0] = nullptr;
}

TEST_F(TransformLines, FaceWinding) {
  MakeScene(1, 0);
  Scene.Focus = 0;
  CObject3D* o = Scene.World[0];
  std::vector<CFace> before(o->Faces, o->Faces + o->nFaces);
  auto swapped = [&](int f) { return o->Faces[f].v1 == before[f].v2 && o->Faces[f].v2 == before[f].v1; };
  auto same = [&](int f) { return o->Faces[f].v1 == before[f].v1 && o->Faces[f].v2 == before[f].v2; };

  // Only the selected faces turn over.
  o->Faces[3].tag2 = 1;
  EXPECT_EQ(Run("INVNORMALS"), 1);
  for (int f = 0; f < o->nFaces; ++f) EXPECT_TRUE(f == 3 ? swapped(f) : same(f)) << f;
  EXPECT_EQ(Run("INVNORMALS"), 1);
  for (int f = 0; f < o->nFaces; ++f) EXPECT_TRUE(same(f)) << f;
  // None selected: all of them.
  o->Faces[3].tag2 = 0;
  EXPECT_EQ(Run("INVNORMALS"), 1);
  for (int f = 0; f < o->nFaces; ++f) EXPECT_TRUE(swapped(f)) << f;
}

TEST_F(TransformLines, FaceWindingOfTheSelectedObjects) {
  MakeScene(0, 4);
  TOGGLE_ADDED = 1;
  TOGGLE_SELECTION = 1;
  for (int i : {0, 1, 3}) WorldObjectSelected[i] = 1;
  CObject3D* reference = Cube(1);
  CObject3D* turned = Cube(1);
  turned->InverseOrientation();
  ClearChanged();
  EXPECT_EQ(Run("INVNORMALS"), 1);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    ExpectSameMesh(Scene.Added[i], i == 2 ? reference : turned);
    EXPECT_EQ(Scene.Added[i]->Modified, i == 2 ? 0 : 1);
  }
  DeleteObject(reference);
  DeleteObject(turned);
}

// The boolean lines act on the current and the previous world object, but
// not in multiple selection; an unknown second word does nothing.
TEST_F(TransformLines, BooleansRunOutsideMultipleSelection) {
  CObject3D* reference = Cube(1);
  for (int selection = 0; selection < 2; ++selection)
    for (const char* line : {"BOOLEAN ADD", "BOOLEAN SUB", "BOOLEAN XOR", "WAZABOOL"}) {
      SCOPED_TRACE(testing::Message() << line << ", selection " << selection);
      Empty();
      MakeScene(2, 0);
      Scene.World[1]->Coo.x = 0.5f;  // half inside the first
      Scene.Focus = 1;
      Scene.FocusOld = 0;
      TOGGLE_SELECTION = selection;
      WorldObjectSelected[0] = WorldObjectSelected[1] = selection;
      EXPECT_EQ(Run(line), 1);
      const bool runs = selection == 0 && strcmp(line, "BOOLEAN XOR") != 0;
      ASSERT_EQ(Scene.nbWorld, runs && strcmp(line, "WAZABOOL") == 0 ? 3 : 2);
      if (!runs) {
        for (int i = 0; i < 2; ++i) ExpectSameMesh(Scene.World[i], reference);
      } else {
        EXPECT_NE(Scene.World[1]->nFaces, reference->nFaces);  // the current object was cut
      }
    }
  DeleteObject(reference);
}

class DeleteLine : public LinesTest {};

// The removal itself is the object tables' (DeleteWorld, DeleteAdded).
TEST_F(DeleteLine, RemovesTheCurrentOrSelectedObjects) {
  const struct {
    const char* name;
    int world, added, toggleAdded, selection, focus;
    std::vector<int> flags;
    int worldLeft, addedLeft, toggleAddedAfter;
  } cases[] = {
      {"the current world object", 3, 0, 0, 0, 1, {}, 2, 0, 0},
      {"the selected world objects", 5, 0, 0, 1, 0, {1, 4}, 3, 0, 0},
      {"the only added object", 1, 1, 1, 0, 0, {}, 1, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Empty();
    MakeScene(c.world, c.added);
    TOGGLE_ADDED = c.toggleAdded;
    TOGGLE_SELECTION = c.selection;
    Scene.Focus = c.focus;
    for (int f : c.flags) WorldObjectSelected[f] = 1;
    EXPECT_EQ(Run("DELETE"), 1);
    EXPECT_EQ(Scene.nbWorld, c.worldLeft);
    EXPECT_EQ(Scene.nbAdded, c.addedLeft);
    EXPECT_EQ(TOGGLE_ADDED, c.toggleAddedAfter);
  }
}

TEST_F(DeleteLine, NotInLightsOrVegetationMode) {
  MakeScene(2, 0);
  Scene.Focus = 0;
  TOGGLE_AMPOULES = 1;
  EXPECT_EQ(Run("DELETE"), 1);
  TOGGLE_AMPOULES = 0;
  TOGGLE_GREEN = 1;
  EXPECT_EQ(Run("DELETE"), 1);
  TOGGLE_GREEN = 0;
  EXPECT_EQ(Scene.nbWorld, 2);
}

}  // namespace
