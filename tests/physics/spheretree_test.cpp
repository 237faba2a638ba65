// Sphere trees: the hierarchy built over leaves, the "BALLSv1" file, and the
// walks of a tree against trees, spheres and cylinders.
#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <thread>
#include <vector>

#include "fixture.h"
#include "mesh/object/object3d.h"
#include "physics_bodies.h"
#include "physics/physic.h"
#include "small_stack.h"
#include "temp_dir.h"
#include "test_rng.h"

namespace {

struct TreeLeaf {
  CVector c;
  float r;
};

// A tree of the given nodes in an array of exactly that size.
void TreeFill(CSphereTree& t, const std::vector<CSphereNode>& nodes) {
  t.Free();
  t.nodes = static_cast<CSphereNode*>(malloc(sizeof(CSphereNode) * (nodes.size() ? nodes.size() : 1)));
  if (!nodes.empty()) memcpy(t.nodes, nodes.data(), sizeof(CSphereNode) * nodes.size());
  t.count = static_cast<int>(nodes.size());
  t.levels = 0;
}

CSphereNode TreeNode(CVector c, float r, int level, int a = -1, int b = -1, int d = -1) {
  CSphereNode n;
  n.centre[0] = c.x, n.centre[1] = c.y, n.centre[2] = c.z;
  n.radius = r;
  n.children[0] = static_cast<short>(a), n.children[1] = static_cast<short>(b), n.children[2] = static_cast<short>(d);
  n.level = static_cast<signed char>(level);
  return n;
}

std::vector<CSphereNode> TreeLeaves(const std::vector<TreeLeaf>& leaves) {
  std::vector<CSphereNode> nodes;
  for (const TreeLeaf& l : leaves) nodes.push_back(TreeNode(l.c, l.r, 0));
  return nodes;
}

TEST(PhysicSphereTree, RecursBuildsTheKnownHierarchies) {
  struct Shape {
    int a, b, c, level;
  };
  struct Case {
    const char* what;
    std::vector<TreeLeaf> leaves;
    int result;
    std::vector<Shape> nodes;  // children and level of every node
    CVector rootCentre;
    float rootRadius;
  };
  const Case cases[] = {
      {"two leaves",
       {{{0, 0, 0}, 1}, {{3, 0, 0}, 1}},
       2,
       {{-1, -1, -1, 1}, {-1, -1, -1, 1}, {0, 1, -1, 2}},
       {1.5f, 0, 0},
       2.5f},
      {"four in a row",
       {{{0, 0, 0}, 1}, {{1, 0, 0}, 1}, {{2, 0, 0}, 1}, {{3, 0, 0}, 1}},
       3,
       {{-1, -1, -1, 1}, {-1, -1, -1, 1}, {-1, -1, -1, 1}, {-1, -1, -1, 1},
        {0, 1, -1, 2}, {2, 3, -1, 2}, {4, 5, -1, 3}},
       {1.5f, 0, 0},
       2.5f},
      // Centre weighted by the radii: ((0 + 2 + 0) / 4, (0 + 0 + 8) / 4, 0).
      {"three leaves",
       {{{0, 0, 0}, 1}, {{2, 0, 0}, 1}, {{0, 4, 0}, 2}},
       2,
       {{-1, -1, -1, 1}, {-1, -1, -1, 1}, {-1, -1, -1, 1}, {0, 1, 2, 2}},
       {0.5f, 2, 0},
       2.0615528f + 2},
      {"one leaf", {{{1, 2, 3}, 1}}, 2, {{-1, -1, -1, -1}}, {1, 2, 3}, 1},
      // No partner within reach: the nearest at any distance (the lower index
      // of two at 100), then the pass's parent with room, then a parent alone.
      // Parents (0, r 101) and (1000, r 1) merge into (450, r 551).
      {"far apart",
       {{{0, 0, 0}, 1}, {{100, 0, 0}, 1}, {{-100, 0, 0}, 1}, {{1000, 0, 0}, 1}},
       3,
       {{-1, -1, -1, 1}, {-1, -1, -1, 1}, {-1, -1, -1, 1}, {-1, -1, -1, 1},
        {0, 1, 2, 2}, {3, -1, -1, 2}, {4, 5, -1, 3}},
       {450, 0, 0},
       551},
      // A discarded leaf is nobody's child; the three live ones are the root's.
      {"discarded first",
       {{{0, 0, 0}, 0}, {{0, 0, 0}, 1}, {{2, 0, 0}, 1}, {{0, 2, 0}, 1}},
       2,
       {{-1, -1, -1, -1}, {-1, -1, -1, 1}, {-1, -1, -1, 1}, {-1, -1, -1, 1}, {1, 2, 3, 2}},
       {2.0f / 3, 2.0f / 3, 0},
       1.4907120f + 1},
      // The one live leaf gets a parent of its own sphere at the end.
      {"discarded last",
       {{{1, 1, 1}, 1}, {{5, 0, 0}, -2}},
       2,
       {{-1, -1, -1, 1}, {-1, -1, -1, -1}, {0, -1, -1, 2}},
       {1, 1, 1},
       1},
      {"nothing live",
       {{{1, 1, 1}, 0}, {{2, 2, 2}, NAN}},
       2,
       {{-1, -1, -1, -1}, {-1, -1, -1, -1}, {0, 1, -1, 2}},
       {0, 0, 0},
       0},
  };
  for (const Case& k : cases) {
    CSphereTree t{0, nullptr, 0};
    TreeFill(t, TreeLeaves(k.leaves));
    EXPECT_EQ(t.Recurs(0, 1), k.result) << k.what;
    ASSERT_EQ(t.count, static_cast<int>(k.nodes.size())) << k.what;
    for (int i = 0; i < t.count; ++i) {
      const CSphereNode& n = t.nodes[i];
      const Shape& s = k.nodes[static_cast<size_t>(i)];
      EXPECT_EQ(n.children[0], s.a) << k.what << " node " << i;
      EXPECT_EQ(n.children[1], s.b) << k.what << " node " << i;
      EXPECT_EQ(n.children[2], s.c) << k.what << " node " << i;
      EXPECT_EQ(n.level, s.level) << k.what << " node " << i;
    }
    const CSphereNode& root = t.nodes[t.count - 1];
    EXPECT_NEAR(root.centre[0], k.rootCentre.x, 1e-4f) << k.what;
    EXPECT_NEAR(root.centre[1], k.rootCentre.y, 1e-4f) << k.what;
    EXPECT_NEAR(root.centre[2], k.rootCentre.z, 1e-4f) << k.what;
    EXPECT_NEAR(root.radius, k.rootRadius, 1e-4f) << k.what;
    t.Free();
  }
}

TEST(PhysicSphereTree, ManyLeavesNestInOneRoot) {
  // The leaves fill their array exactly: the parents need room the tree makes.
  Rng rng{7};
  std::vector<TreeLeaf> leaves;
  for (int i = 0; i < 2000; ++i) {
    const CVector c{rng.Below(5000) * 0.01f, rng.Below(5000) * 0.01f, rng.Below(5000) * 0.01f};
    leaves.push_back({c, 0.1f + rng.Below(100) * 0.01f});
  }
  CSphereTree t{0, nullptr, 0};
  TreeFill(t, TreeLeaves(leaves));
  const int levels = t.Recurs(0, 1);
  ASSERT_GT(t.count, 2000);
  EXPECT_EQ(levels, t.nodes[t.count - 1].level);
  // Every node is reached once from the root, and each ball holds its children.
  std::vector<int> seen(static_cast<size_t>(t.count), 0);
  std::vector<int> todo{t.count - 1};
  while (!todo.empty()) {
    const int k = todo.back();
    todo.pop_back();
    ++seen[static_cast<size_t>(k)];
    const CSphereNode& p = t.nodes[k];
    for (short c : p.children) {
      if (c < 0) continue;
      ASSERT_LT(c, k);
      const CSphereNode& n = t.nodes[c];
      const CVector d{n.centre[0] - p.centre[0], n.centre[1] - p.centre[1], n.centre[2] - p.centre[2]};
      EXPECT_LE(PhysicLength(d) + n.radius, p.radius * (1 + 1e-5f) + 1e-4f) << "node " << int(c);
      EXPECT_EQ(n.level + 1 <= p.level || p.level == -1, true) << "node " << int(c);
      todo.push_back(c);
    }
  }
  for (int i = 0; i < t.count; ++i) EXPECT_EQ(seen[static_cast<size_t>(i)], 1) << "node " << i;
  t.Free();
}

TEST(PhysicSphereTree, InstalledHookBuildsTheHierarchy) {
  PhysicsInstallHooks();
  ASSERT_NE(SphereTreeRecursHook, nullptr);
  CSphereTree t{0, nullptr, 0};
  TreeFill(t, TreeLeaves({{{0, 0, 0}, 1}, {{3, 0, 0}, 1}}));
  EXPECT_EQ(SphereTreeRecursHook(&t, 0, 1), 2);
  EXPECT_EQ(t.count, 3);
  // Nothing to build on: refused, nothing changed.
  CSphereTree empty{0, nullptr, 0};
  EXPECT_EQ(empty.Recurs(0, 1), 0);
  EXPECT_EQ(empty.count, 0);
  EXPECT_EQ(t.Recurs(3, 1), 0);
  EXPECT_EQ(t.Recurs(0, 0), 0);
  EXPECT_EQ(t.count, 3);
  t.Free();
}

TEST(PhysicSphereTree, FilledObjectsGetTheirHierarchy) {
  PhysicsInstallHooks();
  // The unit octahedron, faces wound outwards.
  const CVector p[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  const int f[8][3] = {{0, 4, 2}, {2, 4, 1}, {1, 4, 3}, {3, 4, 0}, {0, 2, 5}, {2, 1, 5}, {1, 3, 5}, {3, 0, 5}};
  CObject3D oct;
  oct.Init(6, 8);
  for (int i = 0; i < 6; ++i) oct.Vertices[i].Stok = p[i];
  for (int k = 0; k < 8; ++k) oct.Faces[k].Init(f[k][0], f[k][1], f[k][2]);
  oct.CalculateNormals(-1);
  CSphereTree* t = oct.CalculateSphereTree();
  ASSERT_NE(t, nullptr);
  ASSERT_GT(t->count, 2);
  EXPECT_EQ(t->levels, t->nodes[t->count - 1].level);
  EXPECT_GT(t->levels, 1);
  // Every leaf is under the root, once.
  std::vector<int> seen(static_cast<size_t>(t->count), 0);
  std::vector<int> todo{t->count - 1};
  while (!todo.empty()) {
    const int k = todo.back();
    todo.pop_back();
    ++seen[static_cast<size_t>(k)];
    for (short c : t->nodes[k].children)
      if (c >= 0) todo.push_back(c);
  }
  for (int i = 0; i < t->count; ++i) EXPECT_EQ(seen[static_cast<size_t>(i)], 1) << "node " << i;
  t->Free();
  delete t;
  oct.Free();
}

// balls_three.bin, written by make_balls.py: three nodes, levels 2, reserved
// bytes 0xAB.
const float kFileNodes[3][4] = {{1, 2, 3, 0.5f}, {-1, 0, 0.25f, 1.5f}, {0, 1, 2, 4}};

TEST(PhysicSphereTree, LoadsTheKnownFileScaled) {
  for (float scale : {1.0f, 2.0f}) {
    CSphereTree t{0, nullptr, 0};
    TreeFill(t, TreeLeaves({{{9, 9, 9}, 9}}));
    ASSERT_EQ(t.Load(FixturePath("physics/balls_three.bin").c_str(), scale), 1);
    ASSERT_EQ(t.count, 3);
    EXPECT_EQ(t.levels, 2);
    const short children[3][3] = {{-1, -1, -1}, {-1, -1, -1}, {0, 1, -1}};
    const int levels[3] = {1, 1, 2};
    for (int i = 0; i < 3; ++i) {
      for (int a = 0; a < 3; ++a) EXPECT_EQ(t.nodes[i].centre[a], kFileNodes[i][a] * scale) << i;
      EXPECT_EQ(t.nodes[i].radius, kFileNodes[i][3] * scale) << i;
      for (int a = 0; a < 3; ++a) EXPECT_EQ(t.nodes[i].children[a], children[i][a]) << i;
      EXPECT_EQ(t.nodes[i].level, levels[i]) << i;
    }
    t.Free();
  }
}

TEST(PhysicSphereTree, SavesTheKnownFileWithZeroedReserve) {
  std::vector<unsigned char> expected = ReadFixture("physics/balls_three.bin");
  ASSERT_EQ(expected.size(), 16u + 56u * 3);
  for (size_t i = 0; i < 3; ++i) memset(&expected[16 + 56 * i + 23], 0, 33);
  CSphereTree t{0, nullptr, 0};
  ASSERT_EQ(t.Load(FixturePath("physics/balls_three.bin").c_str(), 1), 1);
  TempDir dir;
  WriteBytes(dir.File("tree.balls"), {1, 2, 3});
  ASSERT_EQ(t.Save(dir.File("tree.balls").c_str()), 1);
  EXPECT_EQ(ReadBytes(dir.File("tree.balls")), expected);
  EXPECT_EQ(dir.Files().size(), 1u);
  t.Free();
}

TEST(PhysicSphereTree, FailedSavesLeaveNoFile) {
  CSphereTree t{0, nullptr, 0};
  ASSERT_EQ(t.Load(FixturePath("physics/balls_three.bin").c_str(), 1), 1);
  TempDir dir;
  const std::vector<unsigned char> old{1, 2, 3};
  WriteBytes(dir.File("tree.balls"), old);
  // The file system takes 100 bytes of the 184.
  int res = -1;
  WithFileSizeLimit(100, [&] { res = t.Save(dir.File("tree.balls").c_str()); });
  EXPECT_EQ(res, 0);
  EXPECT_EQ(ReadBytes(dir.File("tree.balls")), old);
  EXPECT_EQ(dir.Files().size(), 1u);
  EXPECT_EQ(t.Save(dir.File("missing/tree.balls").c_str()), 0);
  CSphereTree empty{0, nullptr, 0};
  EXPECT_EQ(empty.Save(dir.File("empty.balls").c_str()), 0);
  EXPECT_EQ(dir.Files().size(), 1u);
  t.Free();
}

void TreePut32(std::vector<unsigned char>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

TEST(PhysicSphereTree, RefusedFilesChangeNothing) {
  const std::vector<unsigned char> good = ReadFixture("physics/balls_three.bin");
  ASSERT_EQ(good.size(), 184u);
  struct Case {
    const char* what;
    void (*edit)(std::vector<unsigned char>&);
  };
  const Case cases[] = {
      {"other header", [](std::vector<unsigned char>& b) { b[6] = '2'; }},
      {"header without its zero", [](std::vector<unsigned char>& b) { b[7] = ' '; }},
      {"no nodes", [](std::vector<unsigned char>& b) { TreePut32(b, 8, 0); }},
      {"negative count", [](std::vector<unsigned char>& b) { TreePut32(b, 8, 0xffffffffu); }},
      {"more nodes than the file", [](std::vector<unsigned char>& b) { TreePut32(b, 8, 4); }},
      {"15001 nodes", [](std::vector<unsigned char>& b) { TreePut32(b, 8, 15001); }},
      {"one byte short", [](std::vector<unsigned char>& b) { b.pop_back(); }},
      {"one byte more", [](std::vector<unsigned char>& b) { b.push_back(0); }},
      {"header only", [](std::vector<unsigned char>& b) { b.resize(16); }},
      {"empty", [](std::vector<unsigned char>& b) { b.clear(); }},
      {"child is its parent", [](std::vector<unsigned char>& b) { b[16 + 56 * 2 + 18] = 2; }},
      {"child after its parent", [](std::vector<unsigned char>& b) { b[16 + 16] = 1, b[16 + 17] = 0; }},
      {"child below -1", [](std::vector<unsigned char>& b) { b[16 + 56 * 2 + 20] = 0xfe; }},
      {"one child twice", [](std::vector<unsigned char>& b) { b[16 + 56 * 2 + 18] = 0; }},
  };
  TempDir dir;
  for (const Case& k : cases) {
    std::vector<unsigned char> bytes = good;
    k.edit(bytes);
    WriteBytes(dir.File("bad.balls"), bytes);
    CSphereTree t{0, nullptr, 0};
    TreeFill(t, TreeLeaves({{{0, 0, 0}, 1}, {{3, 0, 0}, 1}}));
    t.levels = 5;
    const CSphereNode* before = t.nodes;
    EXPECT_EQ(t.Load(dir.File("bad.balls").c_str(), 2), 0) << k.what;
    EXPECT_EQ(t.nodes, before) << k.what;
    EXPECT_EQ(t.count, 2) << k.what;
    EXPECT_EQ(t.levels, 5) << k.what;
    EXPECT_EQ(t.nodes[1].centre[0], 3.0f) << k.what;
    t.Free();
  }
  CSphereTree t{0, nullptr, 0};
  EXPECT_EQ(t.Load(dir.File("absent.balls").c_str(), 1), 0);
  EXPECT_EQ(t.nodes, nullptr);
}

// A chain of n nodes, each the only child of the next; node 0 the leaf.
std::vector<unsigned char> TreeChainFile(int n) {
  std::vector<unsigned char> b(16 + 56 * static_cast<size_t>(n), 0);
  memcpy(b.data(), "BALLSv1", 8);
  TreePut32(b, 8, static_cast<uint32_t>(n));
  TreePut32(b, 12, static_cast<uint32_t>(n));
  for (int i = 0; i < n; ++i) {
    unsigned char* p = &b[16 + 56 * static_cast<size_t>(i)];
    p[12 + 2] = 0x80, p[12 + 3] = 0x3f;  // radius 1.0
    const uint16_t child = i == 0 ? 0xffff : static_cast<uint16_t>(i - 1);
    p[16] = static_cast<unsigned char>(child), p[17] = static_cast<unsigned char>(child >> 8);
    p[18] = p[19] = p[20] = p[21] = 0xff;
    p[22] = i == 0 ? 1 : 10;
  }
  return b;
}

TEST(PhysicSphereTree, LoadsTheLargestFile) {
  TempDir dir;
  WriteBytes(dir.File("chain.balls"), TreeChainFile(15000));
  CSphereTree t{0, nullptr, 0};
  ASSERT_EQ(t.Load(dir.File("chain.balls").c_str(), 1), 1);
  EXPECT_EQ(t.count, 15000);
  EXPECT_EQ(t.nodes[14999].children[0], 14998);
  t.Free();
}

// Trees on bodies of an environment.
struct TreeScene {
  std::unique_ptr<CPhysic> env{new CPhysic};
  CPhysicObject bodies[4];

  int Tree(int i, CVector p, const std::vector<CSphereNode>& nodes) {
    bodies[i].IsASphereTree();
    TreeFill(*bodies[i].sphereTree, nodes);
    return Place(i, p);
  }
  int Sphere(int i, CVector p, float r) {
    bodies[i].IsASphere();
    bodies[i].radius = r;
    return Place(i, p);
  }
  int Cylinder(int i, CVector p, float r, float len) {
    bodies[i].InitCylinder(r, len, {0, 0, 1});
    bodies[i].IsACylinder();
    bodies[i].radius = r;
    bodies[i].length = len;
    return Place(i, p);
  }
  int Place(int i, CVector p) {
    bodies[i].position = p;
    bodies[i].worldMatrix = bodies[i].ActualMatrix();
    bodies[i].orientationMatrix = bodies[i].ActualOrientationMatrix();
    return env->NewObject(&bodies[i]);
  }
  CContactList& List() { return env->contacts[1]; }
};

// Two unit leaves at x = -1 and 1 under a root of radius 2 and level 2.
std::vector<CSphereNode> TreePair() {
  return {TreeNode({-1, 0, 0}, 1, 1), TreeNode({1, 0, 0}, 1, 1), TreeNode({0, 0, 0}, 2, 2, 0, 1)};
}

struct TreeContact {
  CVector normal, point;
};

void TreeExpectContacts(CContactList& list, const std::vector<TreeContact>& want, int other, const char* what) {
  ASSERT_EQ(list.Count(), static_cast<int>(want.size())) << what;
  for (int i = 0; i < list.Count(); ++i) {
    const TreeContact& w = want[static_cast<size_t>(i)];
    EXPECT_NEAR(list[i].normal.x, w.normal.x, 1e-5f) << what << " " << i;
    EXPECT_NEAR(list[i].normal.y, w.normal.y, 1e-5f) << what << " " << i;
    EXPECT_NEAR(list[i].normal.z, w.normal.z, 1e-5f) << what << " " << i;
    EXPECT_NEAR(list[i].point.x, w.point.x, 1e-5f) << what << " " << i;
    EXPECT_NEAR(list[i].point.y, w.point.y, 1e-5f) << what << " " << i;
    EXPECT_NEAR(list[i].point.z, w.point.z, 1e-5f) << what << " " << i;
    EXPECT_EQ(list[i].other, other) << what << " " << i;
    EXPECT_EQ(list[i].kind, CONTACT_BODY) << what << " " << i;
  }
}

TEST(PhysicSphereTreeWalks, TreeAgainstTree) {
  struct Case {
    const char* what;
    std::vector<CSphereNode> tree1, tree2;
    CVector at2;
    int lod, hit;
    std::vector<TreeContact> contacts;
  };
  const Case cases[] = {
      // Level 2 is below lod 3: one ball test on the roots.
      {"roots as balls", TreePair(), TreePair(), {0, 1.5f, 0}, 3, 1, {{{0, -1, 0}, {0, 2, 0}}}},
      {"down to the leaves", TreePair(), TreePair(), {0, 1.5f, 0}, 2, 1,
       {{{0, -1, 0}, {-1, 1, 0}}, {{0, -1, 0}, {1, 1, 0}}}},
      // 3 apart: inside r1 + r2 = 4 but not inside 2 r2 = 2, though the leaves touch.
      {"pruned at twice r2",
       {TreeNode({2, 0, 0}, 1, 1), TreeNode({0, 0, 0}, 3, 5, 0)},
       {TreeNode({0, 0, 0}, 1, 1), TreeNode({0, 0, 0}, 1, 5, 0)},
       {3, 0, 0}, 3, 0, {}},
      {"not pruned within 2 r2",
       {TreeNode({2, 0, 0}, 1, 1), TreeNode({0, 0, 0}, 3, 5, 0)},
       {TreeNode({0, 0, 0}, 1, 1), TreeNode({0, 0, 0}, 1.6f, 5, 0)},
       {3, 0, 0}, 3, 1, {{{-1, 0, 0}, {3, 0, 0}}}},
      {"inner node without children", {TreeNode({0, 0, 0}, 3, 5)}, TreePair(), {1, 0, 0}, 3, 0, {}},
  };
  for (const Case& k : cases) {
    TreeScene s;
    const int a = s.Tree(0, {0, 0, 0}, k.tree1);
    const int b = s.Tree(1, k.at2, k.tree2);
    s.env->lod = k.lod;
    s.env->overlapDepth[1] = 7;
    const int r1 = static_cast<int>(k.tree1.size()) - 1, r2 = static_cast<int>(k.tree2.size()) - 1;
    EXPECT_EQ(s.env->IsSphereTree1CollidingSphereTree2(a, b, r1, r2, 0, 1, 0), k.hit) << k.what;
    EXPECT_EQ(s.env->overlapDepth[1], 0.0f) << k.what;
    EXPECT_EQ(s.List().Count(), 0) << k.what;
    EXPECT_EQ(s.env->IsSphereTree1CollidingSphereTree2(a, b, r1, r2, 1, 1, 0), k.hit) << k.what;
    TreeExpectContacts(s.List(), k.contacts, b, k.what);
  }
}

TEST(PhysicSphereTreeWalks, TreeAgainstSphereAndCylinderBothWays) {
  // The tree at (10, 0, 0), walked to its leaves; the other shape touches the
  // leaf at x = 11 only.
  enum { kTreeSphere, kSphereTree, kTreeCylinder, kCylinderTree };
  struct Case {
    const char* what;
    int form;
    std::vector<TreeContact> contacts;
  };
  const Case cases[] = {
      {"tree, sphere", kTreeSphere, {{{0, -1, 0}, {11, 1, 0}}}},
      {"sphere, tree", kSphereTree, {{{0, 1, 0}, {11, 0.9f, 0}}}},
      {"tree, cylinder", kTreeCylinder, {{{0, -1, 0}, {11, 1, 0}}}},
      {"cylinder, tree", kCylinderTree, {{{0, 1, 0}, {11, 1, 0}}}},
  };
  for (const Case& k : cases) {
    TreeScene s;
    s.env->lod = 2;
    const int t = s.Tree(0, {10, 0, 0}, TreePair());
    const bool sphere = k.form == kTreeSphere || k.form == kSphereTree;
    const int o = sphere ? s.Sphere(1, {11, 1.5f, 0}, 0.6f) : s.Cylinder(1, {11, 1.2f, 0}, 0.5f, 4);
    auto run = [&](int mode) {
      switch (k.form) {
        case kTreeSphere: return s.env->IsSphereTree1CollidingSphere2(t, o, 2, mode, 1);
        case kSphereTree: return s.env->IsSphere1CollidingSphereTree2(o, t, 2, mode, 1);
        case kTreeCylinder: return s.env->IsSphereTree1CollidingCylinder2(t, o, 2, mode, 1);
        default: return s.env->IsCylinder1CollidingSphereTree2(o, t, 2, mode, 1);
      }
    };
    EXPECT_EQ(run(0), 1) << k.what;
    EXPECT_EQ(s.List().Count(), 0) << k.what;
    EXPECT_EQ(run(1), 1) << k.what;
    const bool treeFirst = k.form == kTreeSphere || k.form == kTreeCylinder;
    TreeExpectContacts(s.List(), k.contacts, treeFirst ? o : t, k.what);
    // Moved off, the root's ball misses and nothing is descended.
    s.bodies[1].position = {11, 4, 0};
    s.bodies[1].worldMatrix = s.bodies[1].ActualMatrix();
    EXPECT_EQ(run(1), 0) << k.what;
    EXPECT_EQ(s.List().Count(), 1) << k.what;
  }
}

TEST(PhysicSphereTreeWalks, TreesWithoutNodesOrBadIndicesAnswerZero) {
  TreeScene s;
  const int t = s.Tree(0, {0, 0, 0}, TreePair());
  const int sp = s.Sphere(1, {0, 0, 0}, 1);
  s.bodies[2].IsASphereTree();
  const int bare = s.Place(2, {0, 0, 0});
  const int c = s.Cylinder(3, {0, 0, 0}, 1, 2);
  for (int node : {-1, 3}) {
    EXPECT_EQ(s.env->IsSphereTree1CollidingSphere2(t, sp, node, 1, 1), 0);
    EXPECT_EQ(s.env->IsSphereTree1CollidingSphereTree2(t, t, 2, node, 1, 1, 0), 0);
  }
  EXPECT_EQ(s.env->IsSphereTree1CollidingSphere2(bare, sp, 0, 1, 1), 0);
  EXPECT_EQ(s.env->IsSphere1CollidingSphereTree2(sp, bare, 0, 1, 1), 0);
  EXPECT_EQ(s.env->IsSphereTree1CollidingSphereTree2(bare, t, 0, 2, 1, 1, 0), 0);
  EXPECT_EQ(s.env->IsCylinder1CollidingSphereTree2(c, bare, 0, 1, 1), 0);
  EXPECT_EQ(s.env->IsSphereTree1CollidingCylinder2(bare, c, 0, 1, 1), 0);
  EXPECT_EQ(s.env->IsSphereTree1CollidingSphere2(t, sp, 2, 1, PHYSIC_SLOTS), 0);
  EXPECT_EQ(s.env->IsObj1CollidingObj2(sp, bare, 1, 1), 0);
  EXPECT_EQ(s.List().Count(), 0);
}

TEST(PhysicSphereTreeWalks, BoxWalkGoesDownToTheFirstLevelWhateverLod) {
  // A unit box at the origin; the tree's leaf at x = 1.5 reaches into it, the
  // one at x = 3.5 does not.
  struct Case {
    const char* what;
    std::vector<CSphereNode> tree;
    CVector at;
    int hit;
    CVector ball;  // the one ball handed to the box test
  };
  const Case cases[] = {
      {"pair", TreePair(), {2.5f, 0, 0}, 1, {1.5f, 0, 0}},
      {"pair out of reach", TreePair(), {4.5f, 0, 0}, 0, {}},
      // A lone root has no level 1: it is the ball itself.
      {"one leaf", {TreeNode({0, 0, 0}, 1, -1)}, {1.5f, 0, 0}, 1, {1.5f, 0, 0}},
  };
  for (const Case& k : cases) {
    for (int lod : {0, 3, 10}) {
      TreeScene s;
      s.bodies[0].IsAPob();
      s.bodies[0].pob = physics_bodies::NewLeaf({1, 1, 1});
      const int box = s.Place(0, {0, 0, 0});
      const int t = s.Tree(1, k.at, k.tree);
      s.env->lod = lod;
      const int root = static_cast<int>(k.tree.size()) - 1;
      EXPECT_EQ(s.env->IsPobClosing1CollidingSphereTree2(box, t, s.bodies[0].pob, root, 0, 1), k.hit) << k.what;
      EXPECT_EQ(s.List().Count(), 0) << k.what;
      EXPECT_EQ(s.env->IsPobClosing1CollidingSphereTree2(box, t, s.bodies[0].pob, root, 1, 1), k.hit) << k.what;
      // The same contacts as the one ball alone.
      CContactList& alone = s.env->contacts[2];
      if (k.hit) s.env->IsPobClosing1CollidingBall2(box, t, s.bodies[0].pob, k.ball, 1, 1, 2);
      EXPECT_EQ(alone.Count() > 0, k.hit == 1) << k.what;
      ASSERT_EQ(s.List().Count(), alone.Count()) << k.what << " lod " << lod;
      for (int i = 0; i < alone.Count(); ++i) {
        EXPECT_EQ(s.List()[i].point.x, alone[i].point.x) << k.what;
        EXPECT_EQ(s.List()[i].normal.x, alone[i].normal.x) << k.what;
        EXPECT_EQ(s.List()[i].other, t) << k.what;
      }
    }
  }
}

// Walks down two 15,000-node chains on a small stack.
void* TreeDeepWalks(void* arg) {
  TreeScene& s = *static_cast<TreeScene*>(arg);
  const int last = 14999;
  s.env->IsSphereTree1CollidingSphere2(0, 2, last, 1, 1);
  s.env->IsSphere1CollidingSphereTree2(2, 0, last, 1, 1);
  s.env->IsSphereTree1CollidingSphereTree2(0, 1, last, last, 1, 1, 0);
  s.env->IsSphereTree1CollidingCylinder2(0, 3, last, 1, 1);
  s.env->IsCylinder1CollidingSphereTree2(3, 0, last, 1, 1);
  return nullptr;
}

TEST(PhysicSphereTreeWalks, DeepChainsOnASmallStack) {
  TempDir dir;
  WriteBytes(dir.File("chain.balls"), TreeChainFile(15000));
  TreeScene s;
  for (int i = 0; i < 2; ++i) {
    s.bodies[i].IsASphereTree();
    ASSERT_EQ(s.bodies[i].sphereTree->Load(dir.File("chain.balls").c_str(), 1), 1);
    s.Place(i, {0, 0, 0});
  }
  s.Sphere(2, {0, 0.5f, 0}, 1);
  s.Cylinder(3, {0, 0.5f, 0}, 1, 2);
  ASSERT_TRUE(RunOnSmallStack(TreeDeepWalks, &s, 64 * 1024));
  // One contact from each walk, at the bottom of the chains.
  EXPECT_EQ(s.List().Count(), 5);
}

// Every slot walks on its own stack and list: 32 threads at once give each
// slot what one thread alone gives.
TEST(PhysicsThreadsSphereTrees, SlotsWalkOnTheirOwnStacks) {
  Rng rng{3};
  std::vector<TreeLeaf> leaves;
  for (int i = 0; i < 200; ++i) {
    const CVector c{rng.Below(400) * 0.01f - 2, rng.Below(400) * 0.01f - 2, rng.Below(400) * 0.01f - 2};
    leaves.push_back({c, 0.2f + rng.Below(30) * 0.01f});
  }
  TreeScene s;
  s.env->lod = 2;
  const int a = s.Tree(0, {0, 0, 0}, TreeLeaves(leaves));
  ASSERT_GT(s.bodies[0].sphereTree->Recurs(0, 1), 2);
  const int b = s.Tree(1, {0.7f, 0.4f, 0}, TreeLeaves(leaves));
  ASSERT_GT(s.bodies[1].sphereTree->Recurs(0, 1), 2);
  const int sp = s.Sphere(2, {1, 1, 0}, 1.5f);
  const int cy = s.Cylinder(3, {-1, 0, 0}, 1, 3);
  const int r1 = s.bodies[0].sphereTree->count - 1, r2 = s.bodies[1].sphereTree->count - 1;
  const auto run = [&](int slot) {
    std::vector<float> numbers;
    CContactList& list = s.env->contacts[slot];
    const auto keep = [&](int answer) {
      numbers.push_back(static_cast<float>(answer));
      for (const CContact& c : list) numbers.insert(numbers.end(), {c.point.x, c.point.y, c.normal.z});
      list.Empty();
    };
    keep(s.env->IsSphereTree1CollidingSphereTree2(a, b, r1, r2, 1, slot, 0));
    keep(s.env->IsSphereTree1CollidingSphere2(a, sp, r1, 1, slot));
    keep(s.env->IsSphere1CollidingSphereTree2(sp, b, r2, 1, slot));
    keep(s.env->IsSphereTree1CollidingCylinder2(a, cy, r1, 1, slot));
    keep(s.env->IsCylinder1CollidingSphereTree2(cy, b, r2, 1, slot));
    return numbers;
  };
  const std::vector<float> alone = run(0);
  ASSERT_GT(alone.size(), 20u);
  std::vector<std::vector<float>> got(PHYSIC_SLOTS);
  std::vector<std::thread> threads;
  for (int slot = 0; slot < PHYSIC_SLOTS; ++slot)
    threads.emplace_back([&, slot] {
      for (int rep = 0; rep < 20; ++rep) got[static_cast<size_t>(slot)] = run(slot);
    });
  for (std::thread& t : threads) t.join();
  for (int slot = 0; slot < PHYSIC_SLOTS; ++slot) EXPECT_EQ(got[static_cast<size_t>(slot)], alone) << "slot " << slot;
}

}  // namespace
