// Whole keys of a bone tree: reset, added to another key (the rotation
// squared by itself), Euler angles folded into the quaternion and back, and
// key numbers outside 0..1023 refused.
#include <limits.h>
#include <math.h>

#include <gtest/gtest.h>

#include "modelling/bones/bonetree.h"
#include "modelling/bones/keyroutines.h"

namespace {

// Root 0 with children 1 and 2; key 5 of each: 30 degrees about z, Euler
// (1, 2, 3) and translation (4, 5, 6), scale (2, 2, 2).
CTree* KeyedTree() {
  CTree* t = new CTree;
  t->Root = new CNode(nullptr, 0);
  for (int id = 1; id <= 2; ++id) t->Root->Add(new CNode(t->Root, id));
  CNode* bones[TREE_MAX_IDS] = {};
  t->Bones(bones);
  for (int id = 0; id < 3; ++id) {
    CNode* b = bones[id];
    b->KeyQuaternion[5].Init(cosf(15 * 3.14159265f / 180), 0, 0, sinf(15 * 3.14159265f / 180));
    b->KeyEuler[5] = CVector{1, 2, 3};
    b->KeyTranslate[5] = CVector{4, 5, 6};
    b->KeyScale[5] = CVector{2, 2, 2};
  }
  return t;
}

CNode* KeyedBone(CTree* t, int id) {
  CNode* out = nullptr;
  t->GetNodeById(t->Root, &out, id);
  return out;
}

void Drop(CTree* t) {
  t->Free();
  t->FreeMatrices();
  delete t;
}

void ExpectQuaternion(const CQuaternion& q, float s, float x, float y, float z) {
  EXPECT_NEAR(q.s, s, 1e-6f);
  EXPECT_NEAR(q.x, x, 1e-6f);
  EXPECT_NEAR(q.y, y, 1e-6f);
  EXPECT_NEAR(q.z, z, 1e-6f);
}

TEST(KeyRoutines, AddingAKeyToItselfSquaresItsRotation) {
  CTree* t = KeyedTree();
  ASSERT_TRUE(AddKey(t, 5, 5));
  for (int id = 0; id < 3; ++id) {
    const CNode* b = KeyedBone(t, id);
    ExpectQuaternion(b->KeyQuaternion[5], 0.8660254f, 0, 0, 0.5f);  // 60 degrees about z
    EXPECT_FLOAT_EQ(b->KeyEuler[5].z, 6);
    EXPECT_FLOAT_EQ(b->KeyTranslate[5].y, 10);
    EXPECT_FLOAT_EQ(b->KeyScale[5].x, 2);
  }
  ASSERT_TRUE(ResetKey(t, 5));
  ExpectQuaternion(KeyedBone(t, 2)->KeyQuaternion[5], 1, 0, 0, 0);
  EXPECT_FLOAT_EQ(KeyedBone(t, 2)->KeyScale[5].y, 1);
  EXPECT_FLOAT_EQ(KeyedBone(t, 2)->KeyTranslate[5].x, 0);
  Drop(t);
}

TEST(KeyRoutines, EulerAnglesFoldedAndTakenBack) {
  CTree* t = KeyedTree();
  CNode* b = KeyedBone(t, 1);
  // Zero angles: only normalised.
  b->KeyQuaternion[7].Init(2, 0, 0, 0);
  b->KeyEuler[7] = CVector{0, 0, 0};
  ASSERT_TRUE(QuatsKey(t, 7));
  ExpectQuaternion(b->KeyQuaternion[7], 1, 0, 0, 0);
  // Angles outside the gimbal band survive QuatsKey then EulersKey.
  const CVector angles[] = {{10, 20, 30}, {-40, 15, 170}, {80, -60, -5}, {0, 0, 45}};
  for (const CVector& e : angles) {
    b->KeyQuaternion[8].Id();
    b->KeyEuler[8] = e;
    ASSERT_TRUE(QuatsKey(t, 8));
    EXPECT_FLOAT_EQ(b->KeyEuler[8].x, 0);
    ASSERT_TRUE(EulersKey(t, 8));
    ExpectQuaternion(b->KeyQuaternion[8], 1, 0, 0, 0);
    EXPECT_NEAR(b->KeyEuler[8].x, e.x, 1e-3f) << e.x << " " << e.y << " " << e.z;
    EXPECT_NEAR(b->KeyEuler[8].y, e.y, 1e-3f);
    EXPECT_NEAR(b->KeyEuler[8].z, e.z, 1e-3f);
  }
  Drop(t);
}

TEST(KeyRoutines, KeysOutsideTheTableChangeNothing) {
  CTree* t = KeyedTree();
  for (int k : {-1, 1024, INT_MIN, INT_MAX}) {
    EXPECT_FALSE(ResetKey(t, k));
    EXPECT_FALSE(QuatsKey(t, k));
    EXPECT_FALSE(EulersKey(t, k));
    EXPECT_FALSE(AddKey(t, 5, k));
    EXPECT_FALSE(AddKey(t, k, 5));
  }
  EXPECT_FLOAT_EQ(KeyedBone(t, 0)->KeyEuler[5].z, 3);
  EXPECT_TRUE(ResetKey(nullptr, 0));  // no tree: nothing to do
  Drop(t);
}

}  // namespace
