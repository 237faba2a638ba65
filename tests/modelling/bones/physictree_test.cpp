// One rigid-body step of a bone tree: a single node against the hand
// computation, the root flag and base 2, a node with two children left alone,
// dt 0, the velocities carried to the next step, a three-bone chain against a
// float64 transcription of the system (make_physic_chain.py), and the trees the
// step refuses.
#include <math.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "fixture.h"
#include "modelling/bones/bonetree.h"
#include "modelling/bones/physictree.h"

namespace {

// Bones 0 to n - 1 with the given parents (-1 the root) and pivots; every key
// the identity, no velocity.
CTree* Tree(const std::vector<int>& parents, const std::vector<CVector>& pivots) {
  CTree* t = new CTree;
  std::vector<CNode*> b(parents.size());
  for (size_t i = 0; i < parents.size(); ++i) {
    CNode* parent = parents[i] < 0 ? nullptr : b[size_t(parents[i])];
    b[i] = new CNode(parent, int(i));
    if (parent) parent->Add(b[i]);
    b[i]->Pivot = pivots[i];
    for (int k = 0; k < NODE_KEYS; ++k) {
      b[i]->KeyQuaternion[k].Id();
      b[i]->KeyEuler[k].Init(0, 0, 0);
      b[i]->KeyTranslate[k].Init(0, 0, 0);
      b[i]->KeyScale[k].Init(1, 1, 1);
    }
  }
  t->Root = b[0];
  return t;
}

CNode* PhysicBone(CTree* t, int id) {
  CNode* out = nullptr;
  t->GetNodeById(t->Root, &out, id);
  return out;
}

void DropTree(CTree* t) {
  t->Free();
  t->FreeMatrices();
  delete t;
}

void ExpectQ(const CQuaternion& q, float s, float x, float y, float z, const char* what) {
  EXPECT_NEAR(q.s, s, 1e-6f) << what;
  EXPECT_NEAR(q.x, x, 1e-6f) << what;
  EXPECT_NEAR(q.y, y, 1e-6f) << what;
  EXPECT_NEAR(q.z, z, 1e-6f) << what;
}

class PhysicTree : public ::testing::Test {
 protected:
  void TearDown() override { CalculatePhysicBonesTreeRoot = true; }
  const CVector gravity = {0, 0.1f, 0};
};

TEST_F(PhysicTree, OneNodeByHand) {
  CTree* t = Tree({-1}, {{0, 0, 0}});
  CNode* n = PhysicBone(t, 0);
  n->KeyEuler[4].Init(5, 5, 5);
  ASSERT_EQ(CalculatePhysicBonesTree(t, 4, 9, CVector{0, 0, 1}, 0.2f, 1, 1, 1, gravity), PHYSIC_TREE_DONE);
  ExpectQ(n->KeyQuaternion[4], 0.99503719f, 0, 0, 0.099503719f, "pose");
  EXPECT_FLOAT_EQ(n->KeyEuler[4].x, 0);
  ExpectQ(n->KeyQuaternion[9], 0.99503719f, 0, 0, 0.099503719f, "state");
  EXPECT_FLOAT_EQ(n->KeyEuler[9].z, 1);
  EXPECT_FLOAT_EQ(n->KeyTranslate[9].y, 0.1f);
  // The root fixed: its pose stays, its state moves on.
  const struct {
    bool rootFlag;
    int base;
    bool poseWritten, identity;
  } rows[] = {{false, 1, false, false}, {true, 0, true, false}, {true, 2, true, true}};
  for (const auto& r : rows) {
    n->KeyQuaternion[4].Init(0.6f, 0.8f, 0, 0);
    CalculatePhysicBonesTreeRoot = r.rootFlag;
    CalculatePhysicBonesTree(t, 4, 9, CVector{0, 0, 1}, 0.2f, r.base, 1, 1, gravity);
    if (!r.poseWritten)
      ExpectQ(n->KeyQuaternion[4], 0.6f, 0.8f, 0, 0, "kept");
    else if (r.identity)
      ExpectQ(n->KeyQuaternion[4], 1, 0, 0, 0, "identity");
    else
      EXPECT_GT(fabsf(n->KeyQuaternion[4].z), 0.01f);
    EXPECT_FLOAT_EQ(n->KeyEuler[9].z, 1);
  }
  DropTree(t);
}

TEST_F(PhysicTree, BranchesStillAndTheStepCarriesOn) {
  // 0 with children 1 and 2; 2 with child 3.
  CTree* t = Tree({-1, 0, 0, 2}, {{0, 0, 0}, {1, 1, 0}, {-1, 1, 0}, {-1, 2, 0}});
  PhysicBone(t, 0)->KeyQuaternion[1].Init(0.6f, 0, 0.8f, 0);
  PhysicBone(t, 0)->KeyEuler[2].Init(3, 3, 3);
  CalculatePhysicBonesTree(t, 1, 2, CVector{0.3f, 0, 0.5f}, 0.1f, 0, 1, 1, gravity);
  ExpectQ(PhysicBone(t, 0)->KeyQuaternion[1], 0.6f, 0, 0.8f, 0, "two children: pose kept");
  EXPECT_FLOAT_EQ(PhysicBone(t, 0)->KeyEuler[2].x, 3);  // and state kept
  const CVector first = PhysicBone(t, 3)->KeyEuler[2];
  EXPECT_GT(first.Norme() + PhysicBone(t, 3)->KeyTranslate[2].Norme(), 0);
  // dt 0: rotations stay (normalised), velocities stored.
  PhysicBone(t, 1)->KeyQuaternion[1].Init(2, 0, 0, 0);
  CalculatePhysicBonesTree(t, 1, 2, CVector{0.3f, 0, 0.5f}, 0, 0, 1, 1, gravity);
  ExpectQ(PhysicBone(t, 1)->KeyQuaternion[1], 1, 0, 0, 0, "dt 0");
  DropTree(t);
}

TEST_F(PhysicTree, AChainAgainstTheTranscription) {
  CTree* t = Tree({-1, 0, 1}, {{0, 0, 0}, {0.5f, 1, 0}, {0.5f, 2, 0.3f}});
  ASSERT_EQ(CalculatePhysicBonesTree(t, 0, 1, CVector{0.2f, 0, 1}, 0.1f, 0, 2, 0.5f, gravity), PHYSIC_TREE_DONE);
  const std::vector<unsigned char> bytes = ReadFixture("scriptapi/objects/physic_chain.txt");
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  std::vector<double> want;
  for (double v; in >> v;) want.push_back(v);
  ASSERT_EQ(want.size(), 18u);
  for (int i = 0; i < 3; ++i) {
    const CNode* b = PhysicBone(t, i);
    const float got[6] = {b->KeyEuler[1].x, b->KeyEuler[1].y, b->KeyEuler[1].z,
                          b->KeyTranslate[1].x, b->KeyTranslate[1].y, b->KeyTranslate[1].z};
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(got[k], want[size_t(6 * i + k)], 1e-4) << "bone " << i << " " << k;
  }
  // A second step's right-hand side holds the stored velocities (node 0: move and gravity again).
  CTree* again = Tree({-1, 0, 1}, {{0, 0, 0}, {0.5f, 1, 0}, {0.5f, 2, 0.3f}});
  for (int i = 0; i < 3; ++i) {
    PhysicBone(again, i)->KeyEuler[1] = PhysicBone(t, i)->KeyEuler[1];
    PhysicBone(again, i)->KeyTranslate[1] = PhysicBone(t, i)->KeyTranslate[1];
    PhysicBone(again, i)->KeyQuaternion[1] = PhysicBone(t, i)->KeyQuaternion[1];
    PhysicBone(again, i)->KeyQuaternion[0] = PhysicBone(t, i)->KeyQuaternion[0];
  }
  CalculatePhysicBonesTree(t, 0, 1, CVector{0.2f, 0, 1}, 0.1f, 0, 2, 0.5f, gravity);
  PhysicBone(again, 0)->KeyEuler[1].Init(7, 7, 7);  // node 0's state is not read
  CalculatePhysicBonesTree(again, 0, 1, CVector{0.2f, 0, 1}, 0.1f, 0, 2, 0.5f, gravity);
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(PhysicBone(again, i)->KeyEuler[1].z, PhysicBone(t, i)->KeyEuler[1].z, 1e-6f) << i;
  DropTree(again);
  DropTree(t);
}

TEST_F(PhysicTree, TreesTheStepRefuses) {
  std::vector<int> parents(129);
  std::vector<CVector> pivots(129);
  for (int i = 0; i < 129; ++i) {
    parents[size_t(i)] = i - 1;
    pivots[size_t(i)] = CVector{0, float(i), 0};
  }
  CTree* big = Tree(parents, pivots);
  EXPECT_EQ(CalculatePhysicBonesTree(big, 0, 1, CVector{0, 0, 1}, 0.1f, 0, 1, 1, gravity), PHYSIC_TREE_TOO_LARGE);
  EXPECT_FLOAT_EQ(PhysicBone(big, 5)->KeyQuaternion[0].s, 1);
  DropTree(big);
  CTree* gap = Tree({-1, 0, 1}, {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}});
  CNode* moved = PhysicBone(gap, 1);
  moved->Id = 5;  // ids 0, 5, 2: 1, 3 and 4 missing
  EXPECT_EQ(CalculatePhysicBonesTree(gap, 0, 1, CVector{0, 0, 1}, 0.1f, 0, 1, 1, gravity), PHYSIC_TREE_GAP);
  EXPECT_FLOAT_EQ(PhysicBone(gap, 0)->KeyQuaternion[0].s, 1);
  moved->Id = 1;
  for (int k : {-1, 1024})
    EXPECT_EQ(CalculatePhysicBonesTree(gap, k, 1, CVector{0, 0, 1}, 0.1f, 0, 1, 1, gravity), PHYSIC_TREE_BAD_KEY);
  DropTree(gap);
}

}  // namespace
