// Bone subtree separation, bone spheres, object contacts and object trees.
#include "modelling/bones/treeseparate.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "modelling/hooks.h"
#include "tests/support/adjacency_literal.h"
#include "tests/support/mesh_helpers.h"
#include "tests/support/test_rng.h"

namespace {

// `pieces` separate unit cubes along x (12 faces each, 8 corners); every
// vertex of cube c is bound to bone bones[c] in slot 0 with weight 1.
void SepCubes(CObject3D& o, const std::vector<int>& bones) {
  std::vector<CVector> p;
  std::vector<Tri> t;
  for (size_t c = 0; c < bones.size(); ++c) {
    Obj cube;
    BuildCubeOutward(cube, 0, 1);
    const int first = (int)p.size();
    for (int v = 0; v < cube.nVertices; ++v) p.push_back(cube.Vertices[v].Stok + CVector{3.0f * c, 0, 0});
    for (int f = 0; f < cube.nFaces; ++f)
      t.push_back({first + cube.Faces[f].v0, first + cube.Faces[f].v1, first + cube.Faces[f].v2});
  }
  Build(o, p, t);
  for (int v = 0; v < o.nVertices; ++v) {
    const unsigned short s[4] = {(unsigned short)bones[v / 8], 0, 0, 0};
    SetBoneIndices(o.Vertices[v], s);
    SetBoneWeight(o.Vertices[v], 0, 1.0f);
  }
}

// A table of temporary nodes linked by parent (-1 none) with Add only (Prev
// left null, as hand links leave it); node k's key k translations are (k+1, 0, 0).
struct SepTable {
  CNode* nodes[256] = {};
  short count = 0;
  explicit SepTable(const std::vector<int>& parents) {
    for (size_t i = 0; i < parents.size(); ++i) {
      nodes[i] = new CNode(nullptr, (int)i);
      for (int k = 0; k < NODE_KEYS; ++k) nodes[i]->KeyTranslate[k].Init((float)(i + 1), 0, 0.001f * k);
    }
    for (size_t i = 0; i < parents.size(); ++i)
      if (parents[i] >= 0) nodes[parents[i]]->Add(nodes[i]);
    count = (short)parents.size();
  }
  ~SepTable() {
    for (CNode*& n : nodes) delete n, n = nullptr;
  }
};

std::vector<int> SepSlot0(const CObject3D* o) {
  std::vector<int> ids;
  for (int v = 0; v < o->nVertices; v += 8) ids.push_back(BoneIndex(o->Vertices[v], 0));
  return ids;
}

}  // namespace

// A chain 0 -> 1 -> 2 -> 3 over four cubes, one cube each.
TEST(TreeSeparation, SeparationKnownAnswers) {
  struct Row {
    const char* what;
    std::vector<int> cubes;  // bone of each cube
    int id;
    int result;
    int keptCount, separatedCount;
    int facesA, facesB;
    std::vector<int> bonesA, bonesB;  // slot 0 of each cube left in A and B
    float keyX;                        // separated root's key 7 translation x
  } rows[] = {
      {"a leaf moving a quarter", {0, 1, 2, 3}, 3, 1, 3, 1, 36, 12, {0, 1, 2}, {0}, 4 + 3 + 2 + 1},
      {"a bone moving half", {0, 1, 2, 3}, 2, 1, 2, 2, 24, 24, {0, 1}, {0, 1}, 3 + 2 + 1},
      {"the whole mesh", {1, 2, 1, 2}, 1, 0, 3, 0, 0, 48, {}, {0, 1, 0, 1}, 2 + 1},
      {"whole, kept bones name the new root", {0, 1, 2, 3}, 0, 0, 4, 0, 0, 48, {}, {}, 1},
  };
  ModellingMessageText[0] = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Obj o;
    SepCubes(o, r.cubes);
    SepTable t({-1, 0, 1, 2});
    if (r.id == 0) {
      // The root: refused with the message, nothing changes.
      NodingSeparation out;
      EXPECT_EQ(SeparateNodingTree(&o, t.nodes, t.count, 0, &out), 0);
      EXPECT_STREQ(ModellingMessageText, "Root node can not be separated.");
      EXPECT_EQ(t.count, 4);
      EXPECT_EQ(t.nodes[2]->KeyTranslate[7].x, 3.0f);
      EXPECT_EQ(out.A, nullptr);
      EXPECT_EQ(SepSlot0(&o), (std::vector<int>{0, 1, 2, 3}));
      continue;
    }
    NodingSeparation out;
    ASSERT_EQ(SeparateNodingTree(&o, t.nodes, t.count, r.id, &out), r.result);
    if (r.result == 1) {
      ASSERT_NE(out.A, nullptr);
      EXPECT_EQ(t.count, r.keptCount);
      EXPECT_EQ(out.count, r.separatedCount);
      EXPECT_EQ(out.A->nFaces, r.facesA);
      EXPECT_EQ(out.B->nFaces, r.facesB);
      EXPECT_EQ(SepSlot0(out.A), r.bonesA);
      EXPECT_EQ(SepSlot0(out.B), r.bonesB);
      EXPECT_EQ(out.A->Modified, 1);
      EXPECT_EQ(out.B->Modified, 1);
      const CNode* root = out.nodes[0];
      EXPECT_EQ(root->Id, 0);
      EXPECT_EQ(root->Prev, nullptr);
      EXPECT_EQ(root->KeyTranslate[7].x, r.keyX) << "its ancestors' translations added";
      EXPECT_FLOAT_EQ(root->KeyTranslate[7].z, 0.007f * (r.id + 1));
      for (int p = 1; p < out.count; ++p) EXPECT_EQ(out.nodes[p]->Prev, out.nodes[p - 1]) << "chain relinked";
      for (int p = 0; p < t.count; ++p) {
        EXPECT_EQ(t.nodes[p]->Id, p);
        EXPECT_EQ(t.nodes[p]->NbChilds, p + 1 < t.count ? 1 : 0) << "the separated bone left its parent";
      }
      EXPECT_EQ(t.nodes[t.count], nullptr);
      for (int p = 0; p < out.count; ++p) delete out.nodes[p];
      DeleteObject(out.A);
      DeleteObject(out.B);
    } else {
      EXPECT_EQ(out.A, nullptr);
      EXPECT_EQ(t.count, r.keptCount) << "the object keeps the separated set";
      EXPECT_EQ(o.nFaces, r.facesB);
      EXPECT_EQ(SepSlot0(&o), r.bonesB);
      EXPECT_EQ(t.nodes[0]->KeyTranslate[7].x, r.keyX);
      EXPECT_EQ(t.nodes[0]->Prev, nullptr);
      EXPECT_EQ(t.nodes[1]->Prev, t.nodes[0]);
      EXPECT_EQ(o.Modified, 1);
    }
  }
}

// One connected cube: the subtree's vertices grow over every face; the slots
// of the kept root name the separated root.
TEST(TreeSeparation, WholeMeshRewritesThroughTheSeparatedSet) {
  Obj o;
  BuildCubeOutward(o, 0, 1);
  const unsigned short binds[8] = {0, 1, 2, 0, 0, 0, 0, 300};
  for (int v = 0; v < 8; ++v) SetBoneIndex(o.Vertices[v], 0, binds[v]);
  SepTable t({-1, 0, 1});
  NodingSeparation out;
  EXPECT_EQ(SeparateNodingTree(&o, t.nodes, t.count, 1, &out), 0);
  EXPECT_EQ(t.count, 2);
  const unsigned short want[8] = {0, 0, 1, 0, 0, 0, 0, 300};
  for (int v = 0; v < 8; ++v) EXPECT_EQ(BoneIndex(o.Vertices[v], 0), want[v]) << v;
}

TEST(TreeSeparation, BadInputChangesNothing) {
  struct Row {
    const char* what;
    int id;
    short count;
    bool badCorner;
    bool unboundLeaf;
  } rows[] = {
      {"id outside the table", 4, 4, false, false},
      {"negative id", -1, 4, false, false},
      {"count above 256", 1, 300, false, false},
      {"a corner outside the vertices", 1, 4, true, false},
      {"a node moving no face", 3, 4, false, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Obj o;
    SepCubes(o, r.unboundLeaf ? std::vector<int>{0, 1, 2, 2} : std::vector<int>{0, 1, 2, 3});
    if (r.badCorner) o.Faces[5].v1 = -3;
    SepTable t({-1, 0, 1, 2});
    short count = r.count;
    NodingSeparation out;
    EXPECT_EQ(SeparateNodingTree(&o, t.nodes, count, r.id, &out), 0);
    EXPECT_EQ(count, r.count);
    EXPECT_EQ(out.A, nullptr);
    EXPECT_EQ(t.nodes[3]->KeyTranslate[2].x, 4.0f);
    EXPECT_EQ(t.nodes[2]->NbChilds, 1);
    EXPECT_EQ(o.nFaces, 48);
  }
}

TEST(TreeSeparation, SlotsBelow255FollowTheMap) {
  Obj o;
  o.Init(1, 0);
  const unsigned short in[4] = {3, 254, 255, 65535};
  SetBoneIndices(o.Vertices[0], in);
  int map[256] = {0};
  map[3] = 7, map[254] = 70000;
  ReplaceIndexObjectNoding(&o, map);
  unsigned short got[4];
  GetBoneIndices(o.Vertices[0], got);
  EXPECT_EQ(got[0], 7);
  EXPECT_EQ(got[1], (unsigned short)70000);
  EXPECT_EQ(got[2], 255);
  EXPECT_EQ(got[3], 65535);
}

// Appends past the sizes are refused.
TEST(TreeSeparation, ListsRefuseAppendsPastTheirSizes) {
  nBallsTree = 0;
  for (int i = 0; i < BALLS_TREE_MAX; ++i) EXPECT_TRUE(AddSphere(CVector{(float)i, 0, 0}, 0.5f, i));
  EXPECT_FALSE(AddSphere(CVector{1, 2, 3}, 1, 9));
  EXPECT_EQ(nBallsTree, BALLS_TREE_MAX);
  EXPECT_EQ(BallsTree[255].centre.x, 255.0f);
  EXPECT_EQ(BallsTree[255].radius, 0.5f);
  EXPECT_EQ(BallsTree[255].kind, 255);

  std::vector<CNode> chain(300);
  for (size_t i = 1; i < chain.size(); ++i) chain[i].Prev = &chain[i - 1];
  nbSeparateNodesAncestors = 0;
  recSeparateAncestors(&chain[299]);
  EXPECT_EQ(nbSeparateNodesAncestors, SEPARATE_ANCESTORS_MAX);
  EXPECT_EQ(SeparateNodesAncestors[255], &chain[299 - 255]);
  // A loop of Prev links ends at the first repeat.
  chain[5].Prev = &chain[9];
  nbSeparateNodesAncestors = 0;
  recSeparateAncestors(&chain[9]);
  EXPECT_EQ(nbSeparateNodesAncestors, 5);
}

namespace {

// A cube [lo, lo + 1] with Calc = Stok.
void SepPlacedCube(CObject3D& o, CVector lo, float side = 1) {
  BuildCubeOutward(o, 0, side);
  for (int v = 0; v < o.nVertices; ++v) {
    o.Vertices[v].Stok = o.Vertices[v].Stok + lo;
    o.Vertices[v].Calc = o.Vertices[v].Stok;
  }
}

}  // namespace

TEST(TreeSeparation, ContactKnownAnswers) {
  Obj a, b, c;
  SepPlacedCube(a, CVector{0, 0, 0}, 2);
  SepPlacedCube(b, CVector{2, 0, 0}, 2);  // shares the face x = 2
  SepPlacedCube(c, CVector{5, 0, 0}, 2);  // one unit beyond b
  // Radii measured from the origin of Stok: 2 sqrt 3, and larger.
  EXPECT_TRUE(OBJAdjacent(&a, &b));
  ExpectEq(OBJAdjacentCorres, {2, 1, 1}, "centre of the shared face");
  EXPECT_FALSE(OBJAdjacent(&b, &c));
  ExpectEq(OBJAdjacentCorres, {0, 0, 0}, "no pair");
  EXPECT_TRUE(OBJNear(&b, &c));
  ExpectEq(OBJAdjacentCorres, {5, 1, 1}, "c's face nearest to b");
  EXPECT_TRUE(OBJNear(&a, &b)) << "touching: distance 0";
  ExpectEq(OBJAdjacentCorres, {2, 1, 1}, "the pairs at distance 0");
  Obj far;
  SepPlacedCube(far, CVector{50, 0, 0}, 2);
  EXPECT_FALSE(OBJNear(&a, &far));
}

// The grid forms give the literal loops' results bit for bit.
TEST(TreeSeparation, ContactsMatchTheLiteralPairLoops) {
  Rng rng{74113};
  auto u = [&](float lo, float hi) { return lo + (hi - lo) * (float)rng.Below(1000000) / 1000000.0f; };
  for (int trial = 0; trial < 12; ++trial) {
    Obj A, B;
    A.Init(150 + trial * 20, 0);
    B.Init(200 + trial * 10, 0);
    const float gap = trial % 3 == 0 ? 0.0f : 0.3f * trial;
    for (int v = 0; v < A.nVertices; ++v) A.Vertices[v].Calc = A.Vertices[v].Stok = {u(-2, 2), u(-2, 2), u(-2, 2)};
    for (int v = 0; v < B.nVertices; ++v)
      B.Vertices[v].Calc = B.Vertices[v].Stok = {u(1.9f, 4) + gap, u(-2, 2), u(-2, 2)};
    // A few exact contacts, and B's copies of some of A's vertices.
    for (int k = 0; k < 5 && trial % 2 == 0; ++k) B.Vertices[k * 7].Calc = A.Vertices[k * 11].Calc;
    // B squeezed into a tiny cloud near A's corner, or with a vertex at infinity.
    if (trial == 9)
      for (int v = 0; v < B.nVertices; ++v) B.Vertices[v].Calc = CVector{2.5f, 0, 0} + B.Vertices[v].Calc * 1e-6f;
    if (trial == 11) B.Vertices[3].Calc.y = INFINITY;
    CVector want;
    const bool adjacent = LiteralOBJAdjacent(&A, &B, &want);
    EXPECT_EQ(OBJAdjacent(&A, &B), adjacent) << trial;
    ExpectEq(OBJAdjacentCorres, {want.x, want.y, want.z}, "adjacent junction");
    const bool near = LiteralOBJNear(&A, &B, &want);
    EXPECT_EQ(OBJNear(&A, &B), near) << trial;
    ExpectEq(OBJAdjacentCorres, {want.x, want.y, want.z}, "near junction");
  }
}

// Five cubes in a row touching each other, a sixth one unit beyond: the
// contact tree is a chain of five; the near growth attaches the sixth.
TEST(TreeSeparation, ObjectTrees) {
  std::vector<Obj> cubes(6);
  for (int i = 0; i < 5; ++i) SepPlacedCube(cubes[i], CVector{2.0f * i, 0, 0}, 2);
  SepPlacedCube(cubes[5], CVector{11, 0, 0}, 2);
  std::vector<CObject3D*> world;
  for (Obj& c : cubes) world.push_back(&c);
  std::vector<objtmp> rec(6);
  for (int i = 0; i < 6; ++i) rec[i] = objtmp{}, rec[i].nobj = i;
  RecursNodalTreeVoid(world.data(), 6, 0, rec.data(), 6);
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(rec[i].nsons, 1) << i;
    EXPECT_EQ(rec[i].sons[0], i + 1);
    EXPECT_EQ(rec[i + 1].junction.x, 2.0f * (i + 1));
  }
  EXPECT_EQ(rec[4].nsons, 0);
  EXPECT_EQ(rec[5].visited, 0);
  while_near_tree_nodal = 0;
  RecursNodalTreeNearX(world.data(), 6, 0, rec.data(), 6);
  EXPECT_EQ(while_near_tree_nodal, 1);
  ASSERT_EQ(rec[4].nsons, 1);
  EXPECT_EQ(rec[4].sons[0], 5);
  EXPECT_EQ(rec[5].junction.x, 11.0f);
  // A record naming no object touches nothing.
  rec[1].nobj = 99;
  RecursNodalTreeVoid(world.data(), 6, 0, rec.data(), 2);
  EXPECT_EQ(rec[0].nsons, 0);
}

// 40 points on a line of 40 vertices, each touching the line only: 32 sons,
// the 33rd not linked.
TEST(TreeSeparation, ARecordTakesAtMost32Sons) {
  const int n = 41;
  std::vector<Obj> cubes(n);
  cubes[0].Init(n - 1, 0);
  for (int i = 1; i < n; ++i) {
    cubes[0].Vertices[i - 1].Calc = CVector{(float)i, 0, 0};
    cubes[i].Init(1, 0);
    cubes[i].Vertices[0].Calc = CVector{(float)i, 0, 0};
  }
  std::vector<CObject3D*> world;
  for (Obj& c : cubes) world.push_back(&c);
  std::vector<objtmp> rec(n);
  for (int i = 0; i < n; ++i) rec[i] = objtmp{}, rec[i].nobj = i;
  RecursNodalTreeVoid(world.data(), n, 0, rec.data(), n);
  EXPECT_EQ(rec[0].nsons, 32);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(rec[0].sons[i], i + 1);
  int unlinked = 0;
  for (int i = 1; i < n; ++i) unlinked += rec[i].visited == 0;
  EXPECT_EQ(unlinked, n - 1 - 32);
}

TEST(TreeSeparation, TextAndTrace) {
  struct Row {
    const char* in;
    const char* out;
  } rows[] = {{"L_Shoulder_02", "l_shoulder_02"}, {"HEAD", "head"}, {"already_low9", "already_low9"}, {"", ""}};
  for (const Row& r : rows) {
    char text[64];
    strcpy(text, r.in);
    downcase2(text);
    EXPECT_STREQ(text, r.out);
  }
  CNode bone;
  bone.Id = 12;
  testing::internal::CaptureStdout();
  log(3, 4, &bone);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Node: 3 -> 4 id:12\n");
}
