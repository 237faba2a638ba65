// Volume-tree walks: what the walks record is what the box tests they reach
// record, in the walk's order; bounding boxes prune; chains and multi heads.
#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>

#include <memory>
#include <vector>

#include "physics/physic.h"
#include "tests/support/small_stack.h"

namespace {

CPOB* WalkBox(unsigned char kind, CVector centre, CVector half, CPOB* first = nullptr, CPOB* second = nullptr) {
  CPOB* b = new CPOB{};
  b->InitCube(2 * half.x, 2 * half.y, 2 * half.z);
  b->centre = centre;
  b->kind = kind;
  b->first = first;
  b->second = second;
  return b;
}

// An environment of up to six bodies, placed as the step places them.
struct WalkScene {
  std::unique_ptr<CPhysic> env{new CPhysic};
  CPhysicObject bodies[6];

  WalkScene() { env->ctx.enveloppe = 0; }
  int Add(CVector at) {
    const int i = env->nObjects;
    CPhysicObject& b = bodies[i];
    b.position = at;
    b.worldMatrix = b.ActualMatrix();
    b.orientationMatrix = b.ActualOrientationMatrix();
    return env->NewObject(&b);
  }
  int Tree(CPOB* root, CVector at) {
    const int i = Add(at);
    bodies[i].IsAPob();
    bodies[i].pob = root;
    bodies[i].radius = 5;
    return i;
  }
  int Sphere(float r, CVector at) {
    const int i = Add(at);
    bodies[i].IsASphere();
    bodies[i].radius = r;
    return i;
  }
  int Cube(float half, CVector at) {
    const int i = Add(at);
    CPhysicObject& b = bodies[i];
    b.IsACube();
    b.InitCube_x(half, {1, 0, 0});
    b.InitCube_y(half, {0, 1, 0});
    b.InitCube_z(half, {0, 0, 1});
    b.radius = half * sqrtf(3.0f);
    return i;
  }
  // Two balls of radius 0.4 at x = -0.3 and 0.3 under a root of radius 0.8.
  int SphereTree(CVector at) {
    const int i = Add(at);
    CPhysicObject& b = bodies[i];
    b.IsASphereTree();
    CSphereTree* t = b.sphereTree;
    t->count = 3;
    t->levels = 2;
    t->nodes = static_cast<CSphereNode*>(calloc(3, sizeof(CSphereNode)));
    const CSphereNode nodes[3] = {
        {{-0.3f, 0, 0}, 0.4f, {-1, -1, -1}, 0},
        {{0.3f, 0, 0}, 0.4f, {-1, -1, -1}, 0},
        {{0, 0, 0}, 0.8f, {0, 1, -1}, 2},
    };
    for (int k = 0; k < 3; ++k) t->nodes[k] = nodes[k];
    b.radius = 0.8f;
    return i;
  }
  // The slot's entries, taken out of the list.
  std::vector<CContact> Take(int slot = 0) {
    CContactList& l = env->contacts[slot];
    std::vector<CContact> out(l.begin(), l.end());
    l.Empty();
    return out;
  }
};

void WalkExpectSame(const std::vector<CContact>& got, const std::vector<CContact>& want, const char* what,
                    float normalSign = 1, int other = -1) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].point.x, want[i].point.x) << what << " " << i;
    EXPECT_EQ(got[i].point.y, want[i].point.y) << what << " " << i;
    EXPECT_EQ(got[i].point.z, want[i].point.z) << what << " " << i;
    EXPECT_EQ(got[i].normal.x, normalSign * want[i].normal.x) << what << " " << i;
    EXPECT_EQ(got[i].normal.y, normalSign * want[i].normal.y) << what << " " << i;
    EXPECT_EQ(got[i].normal.z, normalSign * want[i].normal.z) << what << " " << i;
    EXPECT_EQ(got[i].kind, want[i].kind) << what << " " << i;
    EXPECT_EQ(got[i].other, other < 0 ? want[i].other : other) << what << " " << i;
  }
}

std::vector<CContact> WalkJoin(std::vector<CContact> a, const std::vector<CContact>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(PhysicTreeWalks, TwoSingleLeavesAreOneBoxTest) {
  const float gaps[] = {-0.2f, 0.3f};  // overlapping, apart
  for (float gap : gaps) {
    WalkScene s;
    CPOB* a = WalkBox(2, {0, 0, 0}, {1, 1, 1});
    CPOB* b = WalkBox(2, {0, 0, 0}, {1, 1, 1});
    const int ia = s.Tree(a, {0, 0, 0});
    const int ib = s.Tree(b, {0.3f, -2 - gap, 0.2f});
    const int want = s.env->IsPobClosing1CollidingPobClosing2(ia, ib, a, b, 1, 0);
    const std::vector<CContact> direct = s.Take();
    EXPECT_EQ(want, gap < 0 ? 1 : 0);
    EXPECT_EQ(s.env->IsPob1CollidingPob2(ia, ib, a, b, 1, 0, 0), want) << gap;
    WalkExpectSame(s.Take(), direct, "leaf pair");
    EXPECT_EQ(s.env->IsObj1CollidingObj2(ia, ib, 1, 0), want) << gap;
    WalkExpectSame(s.Take(), direct, "dispatched");
  }
}

TEST(PhysicTreeWalks, TreeAgainstTreeRecordsEveryTouchingLeafPairInTurn) {
  // Tree 1: a root over a node (leaves a11, a12) and a leaf a2; tree 2: a
  // root over leaves b1, b2. Every box meets every box of the other tree.
  WalkScene s;
  CPOB* a11 = WalkBox(2, {-0.4f, 0, 0}, {1, 1, 1});
  CPOB* a12 = WalkBox(2, {-0.2f, 0, 0}, {1, 1, 1});
  CPOB* a2 = WalkBox(2, {0.4f, 0, 0}, {1, 1, 1});
  CPOB* a1 = WalkBox(1, {-0.3f, 0, 0}, {1.1f, 1, 1}, a11, a12);
  CPOB* b1 = WalkBox(2, {0, 0, -0.5f}, {1, 1, 1});
  CPOB* b2 = WalkBox(2, {0, 0, 0.5f}, {1, 1, 1});
  const int ia = s.Tree(WalkBox(1, {0, 0, 0}, {1.5f, 1, 1}, a1, a2), {0, 0, 0});
  const int ib = s.Tree(WalkBox(1, {0, 0, 0}, {1, 1, 1.5f}, b1, b2), {0.1f, -1.8f, 0});
  // The trees are split in turn, tree 1 first.
  std::vector<CContact> want;
  const CPOB* order[6][2] = {{a11, b1}, {a12, b1}, {a11, b2}, {a12, b2}, {a2, b1}, {a2, b2}};
  for (const auto& p : order) {
    ASSERT_EQ(s.env->IsPobClosing1CollidingPobClosing2(ia, ib, (CPOB*)p[0], (CPOB*)p[1], 1, 0), 1);
    want = WalkJoin(want, s.Take());
  }
  ASSERT_FALSE(want.empty());
  EXPECT_EQ(s.env->IsObj1CollidingObj2(ia, ib, 1, 0), 1);
  WalkExpectSame(s.Take(), want, "six pairs");
  EXPECT_EQ(s.env->IsObj1CollidingObj2(ia, ib, 0, 0), 1);
  EXPECT_TRUE(s.Take().empty());
}

TEST(PhysicTreeWalks, SphereAndSphereTreeWalksVisitBothSubtreesAndPruneAtTheRoot) {
  struct Case {
    const char* what;
    float rootHalf;
    int hit;
  } cases[] = {{"root reaches", 1.5f, 1}, {"root misses", 0.1f, 0}};
  for (const Case& k : cases) {
    WalkScene s;
    // Two overlapping leaves; the ball sits over both top faces.
    CPOB* l = WalkBox(2, {-0.5f, 0, 0}, {1, 1, 1});
    CPOB* r = WalkBox(2, {0.5f, 0, 0}, {1, 1, 1});
    const int it = s.Tree(WalkBox(1, {0, 0, 0}, {k.rootHalf, k.rootHalf, k.rootHalf}, l, r), {0, 0, 0});
    const int is = s.Sphere(0.7f, {0, -1.5f, 0});
    ASSERT_EQ(s.env->IsPobClosing1CollidingSphere2(it, is, l, 1, 0), 1);
    std::vector<CContact> want = s.Take();
    ASSERT_EQ(s.env->IsPobClosing1CollidingSphere2(it, is, r, 1, 0), 1);
    want = WalkJoin(want, s.Take());
    if (!k.hit) want.clear();
    EXPECT_EQ(s.env->IsObj1CollidingObj2(it, is, 1, 0), k.hit) << k.what;
    WalkExpectSame(s.Take(), want, k.what);
    // From the sphere's side: the same points, normals turned, other the tree.
    EXPECT_EQ(s.env->IsObj1CollidingObj2(is, it, 1, 0), k.hit) << k.what;
    WalkExpectSame(s.Take(), want, k.what, -1, it);

    // A sphere tree whose two balls reach both leaves.
    const int ist = s.SphereTree({0, -1.3f, 0});
    ASSERT_EQ(s.env->IsPobClosing1CollidingSphereTree2(it, ist, l, 2, 1, 0), 1);
    want = s.Take();
    ASSERT_EQ(s.env->IsPobClosing1CollidingSphereTree2(it, ist, r, 2, 1, 0), 1);
    want = WalkJoin(want, s.Take());
    if (!k.hit) want.clear();
    EXPECT_EQ(s.env->IsObj1CollidingObj2(it, ist, 1, 0), k.hit) << k.what;
    WalkExpectSame(s.Take(), want, k.what);
    EXPECT_EQ(s.env->IsObj1CollidingObj2(ist, it, 1, 0), k.hit) << k.what;
    WalkExpectSame(s.Take(), want, k.what, -1, it);
  }
}

TEST(PhysicTreeWalks, MultiHeadRecordsOnlyTheFirstTouchingChainBoxButEveryOneAgainstASphereTree) {
  // head (4) -> e1 (3) -> e2 (2), both chain boxes reaching the other body.
  WalkScene s;
  CPOB* e2 = WalkBox(2, {0.3f, 0, 0}, {1, 1, 1});
  CPOB* e1 = WalkBox(3, {-0.3f, 0, 0}, {1, 1, 1}, e2);
  CPOB* head = WalkBox(4, {0, 0, 0}, {1.5f, 1.5f, 1.5f}, e1);
  const int ih = s.Tree(head, {0, 0, 0});
  CPOB* leaf = WalkBox(2, {0, 0, 0}, {1, 1, 1});
  const int il = s.Tree(leaf, {0, -1.9f, 0});
  const int ist = s.SphereTree({0, -1.3f, 0});

  ASSERT_EQ(s.env->IsPobClosing1CollidingPobClosing2(ih, il, e1, leaf, 1, 0), 1);
  const std::vector<CContact> first = s.Take();
  ASSERT_EQ(s.env->IsPobClosing1CollidingPobClosing2(ih, il, e2, leaf, 1, 0), 1);
  ASSERT_FALSE(s.Take().empty());
  EXPECT_EQ(s.env->IsPob1CollidingPob2(ih, il, head, leaf, 1, 0, 0), 1);
  WalkExpectSame(s.Take(), first, "multi head against a leaf");
  // The same with the head on the other side.
  ASSERT_EQ(s.env->IsPobClosing1CollidingPobClosing2(il, ih, leaf, e1, 1, 0), 1);
  const std::vector<CContact> firstSwapped = s.Take();
  EXPECT_EQ(s.env->IsPob1CollidingPob2(il, ih, leaf, head, 1, 0, 0), 1);
  WalkExpectSame(s.Take(), firstSwapped, "leaf against a multi head");

  const int root = 2;
  ASSERT_EQ(s.env->IsPobClosing1CollidingSphereTree2(ih, ist, e1, root, 1, 0), 1);
  std::vector<CContact> both = s.Take();
  ASSERT_EQ(s.env->IsPobClosing1CollidingSphereTree2(ih, ist, e2, root, 1, 0), 1);
  both = WalkJoin(both, s.Take());
  EXPECT_EQ(s.env->IsPob1CollidingSphereTree2(ih, ist, head, root, 1, 0), 1);
  WalkExpectSame(s.Take(), both, "multi head against a sphere tree");
  EXPECT_EQ(s.env->IsSphereTree1CollidingPob2(ist, ih, root, head, 1, 0), 1);
  WalkExpectSame(s.Take(), both, "sphere tree against a multi head", -1, ih);
}

TEST(PhysicTreeWalks, TwoMultiHeadsStopAtTheFirstTouchingPair) {
  // Chain 1 boxes: the first misses chain 2 wholly, the second meets both.
  WalkScene s;
  CPOB* a2 = WalkBox(2, {0, 0, 0}, {1, 1, 1});
  CPOB* a1 = WalkBox(3, {4, 0, 0}, {0.5f, 0.5f, 0.5f}, a2);
  CPOB* ha = WalkBox(4, {2, 0, 0}, {3, 1.5f, 1.5f}, a1);
  CPOB* b2 = WalkBox(2, {0.3f, 0, 0}, {1, 1, 1});
  CPOB* b1 = WalkBox(3, {-0.3f, 0, 0}, {1, 1, 1}, b2);
  CPOB* hb = WalkBox(4, {0, 0, 0}, {1.5f, 1.5f, 1.5f}, b1);
  const int ia = s.Tree(ha, {0, 0, 0});
  const int ib = s.Tree(hb, {0, -1.9f, 0});
  ASSERT_EQ(s.env->IsPobClosing1CollidingPobClosing2(ia, ib, a1, b1, 0, 0), 0);
  ASSERT_EQ(s.env->IsPobClosing1CollidingPobClosing2(ia, ib, a2, b1, 1, 0), 1);
  const std::vector<CContact> want = s.Take();
  EXPECT_EQ(s.env->IsPob1CollidingPob2(ia, ib, ha, hb, 1, 0, 0), 1);
  WalkExpectSame(s.Take(), want, "first touching pair");
}

TEST(PhysicTreeWalks, ChainBoxAtTheRootMeetsOnlyCubesAndSpheres) {
  WalkScene s;
  CPOB* next = WalkBox(2, {0.3f, 0, 0}, {1, 1, 1});
  CPOB* chain = WalkBox(3, {-0.3f, 0, 0}, {1, 1, 1}, next);
  const int ic = s.Tree(chain, {0, 0, 0});
  const int is = s.Sphere(0.7f, {0, -1.5f, 0});
  const int il = s.Tree(WalkBox(2, {0, 0, 0}, {1, 1, 1}), {0, -1.9f, 0});
  const int ist = s.SphereTree({0, -1.3f, 0});
  const int iq = s.Cube(1, {0, -1.9f, 0});

  ASSERT_EQ(s.env->IsPobClosing1CollidingSphere2(ic, is, chain, 1, 0), 1);
  std::vector<CContact> want = s.Take();
  ASSERT_EQ(s.env->IsPobClosing1CollidingSphere2(ic, is, next, 1, 0), 1);
  want = WalkJoin(want, s.Take());
  EXPECT_EQ(s.env->IsPob1CollidingSphere2(ic, is, chain, 1, 0), 1);
  WalkExpectSame(s.Take(), want, "chain against a sphere");

  ASSERT_EQ(s.env->IsPobClosing1CollidingCube2(ic, iq, chain, 1, 0), 1);
  want = s.Take();
  ASSERT_EQ(s.env->IsPobClosing1CollidingCube2(ic, iq, next, 1, 0), 1);
  want = WalkJoin(want, s.Take());
  EXPECT_EQ(s.env->IsPob1CollidingCube2(ic, iq, chain, 1, 0), 1);
  WalkExpectSame(s.Take(), want, "chain against a cube");
  EXPECT_EQ(s.env->IsCube1CollidingPob2(iq, ic, chain, 1, 0), 1);
  WalkExpectSame(s.Take(), want, "cube against a chain", -1, ic);

  ASSERT_EQ(s.env->IsPobClosing1CollidingPobClosing2(ic, il, chain, s.bodies[il].pob, 0, 0), 1);
  EXPECT_EQ(s.env->IsPob1CollidingPob2(ic, il, chain, s.bodies[il].pob, 1, 0, 0), 0);
  EXPECT_EQ(s.env->IsPob1CollidingPob2(il, ic, s.bodies[il].pob, chain, 1, 0, 0), 0);
  EXPECT_EQ(s.env->IsPob1CollidingSphereTree2(ic, ist, chain, 2, 1, 0), 0);
  EXPECT_EQ(s.env->IsSphereTree1CollidingPob2(ist, ic, 2, chain, 1, 0), 0);
  EXPECT_TRUE(s.Take().empty());
}

TEST(PhysicTreeWalks, TurnedWalksLeaveEarlierEntriesAlone) {
  WalkScene s;
  CPOB* leaf = WalkBox(2, {0, 0, 0}, {1, 1, 1});
  const int it = s.Tree(leaf, {0, 0, 0});
  const int iq = s.Cube(1, {0, -5, 0});
  const int ist = s.SphereTree({0, 5, 0});
  CContact* before = s.env->contacts[0].Append();
  before->normal = {0, 1, 0};
  before->other = 77;
  EXPECT_EQ(s.env->IsCube1CollidingPob2(iq, it, leaf, 1, 0), 0);
  EXPECT_EQ(s.env->IsSphereTree1CollidingPob2(ist, it, 2, leaf, 1, 0), 0);
  ASSERT_EQ(s.env->contacts[0].Count(), 1);
  EXPECT_EQ(s.env->contacts[0][0].normal.y, 1.0f);
  EXPECT_EQ(s.env->contacts[0][0].other, 77);
}

TEST(PhysicTreeWalks, BadIndicesSlotsAndNullNodesMeetNothing) {
  WalkScene s;
  CPOB* leaf = WalkBox(2, {0, 0, 0}, {1, 1, 1});
  const int it = s.Tree(leaf, {0, 0, 0});
  const int is = s.Sphere(1, {0, -1.5f, 0});
  struct Case {
    const char* what;
    int b1, b2, slot;
    bool null;
  } cases[] = {
      {"body -1", -1, is, 0, false}, {"body past the table", it, 2, 0, false}, {"slot -1", it, is, -1, false},
      {"slot 32", it, is, 32, false}, {"null node", it, is, 0, true},
  };
  for (const Case& k : cases) {
    CPOB* n = k.null ? nullptr : leaf;
    EXPECT_EQ(s.env->IsPob1CollidingSphere2(k.b1, k.b2, n, 1, k.slot), 0) << k.what;
    EXPECT_EQ(s.env->IsSphere1CollidingPob2(k.b2, k.b1, n, 1, k.slot), 0) << k.what;
    EXPECT_EQ(s.env->IsPob1CollidingCube2(k.b1, k.b2, n, 1, k.slot), 0) << k.what;
    EXPECT_EQ(s.env->IsPob1CollidingPob2(k.b1, k.b2, n, n, 1, k.slot, 0), 0) << k.what;
    EXPECT_EQ(s.env->IsPob1CollidingSphereTree2(k.b1, k.b2, n, 0, 1, k.slot), 0) << k.what;
  }
  // A sphere tree index outside the tree.
  const int ist = s.SphereTree({0, -1.3f, 0});
  EXPECT_EQ(s.env->IsPob1CollidingSphereTree2(it, ist, leaf, 3, 1, 0), 0);
  EXPECT_EQ(s.env->IsSphereTree1CollidingPob2(ist, it, -1, leaf, 1, 0), 0);
  for (const CContactList& l : s.env->contacts) EXPECT_EQ(l.Count(), 0);
}

struct WalkLongChain {
  CPhysic* env;
  CPhysicObject* tree;
  int it, is;
  int hit0, hit1;
};

void* WalkLongChainThread(void* arg) {
  WalkLongChain& w = *static_cast<WalkLongChain*>(arg);
  w.hit0 = w.env->IsObj1CollidingObj2(w.it, w.is, 0, 0);
  w.hit1 = w.env->IsObj1CollidingObj2(w.is, w.it, 1, 0);
  w.tree->FreePob(w.tree->pob);
  w.tree->pob = nullptr;
  return nullptr;
}

TEST(PhysicTreeWalks, LongChainIsWalkedAndReleasedOnASmallStack) {
  WalkScene s;
  const int n = 100000;
  // Only the last box reaches the sphere.
  CPOB* last = WalkBox(2, {0, -1, 0}, {1, 1, 1});
  CPOB* head = last;
  for (int i = 1; i < n; ++i) head = WalkBox(3, {0, 3, 0}, {1, 1, 1}, head);
  const int it = s.Tree(head, {0, 0, 0});
  const int is = s.Sphere(0.7f, {0, -2.5f, 0});
  ASSERT_EQ(s.env->IsPobClosing1CollidingSphere2(it, is, last, 1, 0), 1);
  const std::vector<CContact> want = s.Take();
  WalkLongChain w{s.env.get(), &s.bodies[it], it, is, -1, -1};
  ASSERT_TRUE(RunOnSmallStack(WalkLongChainThread, &w, 64 * 1024));
  EXPECT_EQ(w.hit0, 1);
  EXPECT_EQ(w.hit1, 1);
  WalkExpectSame(s.Take(), want, "last box of the chain", -1, it);
  EXPECT_EQ(s.bodies[it].pob, nullptr);
}

}  // namespace
