// Posing the selected bone: the moves with and without inverse kinematics,
// the turns with either Shift key, the length change, the root-only offset of
// all keys, the scaling and twists of all keys from the current one, and the
// trees and values that change nothing.
#include "modelling/bones/boneposing.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "foundation/quaternion.h"
#include "foundation/vector.h"
#include "modelling/bones/bonetree.h"
#include "modelling/bones/inversecinematic.h"
#include "tests/support/fixture.h"

namespace {

// 0 -> 1 -> 2 -> 3 up the y axis one unit a bone, and 1 -> 4 at (1, 1, 0):
// bone 1 has two children, bones 0 and 2 one each.
struct PosingTree {
  CTree tree;
  std::vector<CNode*> bone;
  PosingTree() {
    const int parents[5] = {-1, 0, 1, 2, 1};
    const float pivots[5][3] = {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {0, 3, 0}, {1, 1, 0}};
    for (int i = 0; i < 5; ++i) {
      CNode* p = parents[i] >= 0 ? bone[parents[i]] : nullptr;
      bone.push_back(new CNode(p, i));
      bone[i]->Pivot.Init(pivots[i][0], pivots[i][1], pivots[i][2]);
      if (p) p->Add(bone[i]);
    }
    tree.Root = bone[0];
    for (int i = 0; i < 5; ++i)
      for (int k = 0; k < NODE_KEYS; ++k) bone[i]->KeyTranslate[k].Init(1.0f + i, 2.0f + k, 3.0f);
    for (int i = 0; i < 5; ++i) bone[i]->Translate.Init(0.5f, 4.0f, -1.0f);
  }
  ~PosingTree() {
    tree.Free();
    tree.FreeMatrices();
  }
};

BonePosingKeys PosingHeld(bool space, bool lshift, bool rshift, bool lctrl, bool lopt) {
  BonePosingKeys k;
  k.space = space;
  k.leftShift = lshift;
  k.rightShift = rshift;
  k.leftControl = lctrl;
  k.leftOption = lopt;
  return k;
}

bool PosingQuatNear(const CQuaternion& a, const CQuaternion& b, float tol) {
  return fabsf(a.s - b.s) < tol && fabsf(a.x - b.x) < tol && fabsf(a.y - b.y) < tol &&
         fabsf(a.z - b.z) < tol;
}

bool PosingAllIdentity(const PosingTree& t) {
  CQuaternion id;
  id.Id();
  for (CNode* n : t.bone)
    if (!PosingQuatNear(n->Quaternion, id, 0.0f + 1e-9f)) return false;
  return true;
}

float PosingAxis(const CVector& v, int axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }

TEST(BonePosing, DirectMovesOfTheRootOrWithControl) {
  const float r = 2.0f;
  struct Case {
    int selected, axis, sign;
    bool space, control;
    float step;
  } cases[] = {
      {0, 0, 1, false, false, r / 200},  {0, 1, -1, false, false, -r / 200},
      {0, 2, 1, true, false, r / 25},    {3, 0, 1, false, true, r / 200},
      {2, 1, -1, true, true, -r / 25},
  };
  for (const Case& c : cases) {
    PosingTree t;
    const CVector before = t.bone[c.selected]->Translate;
    EXPECT_EQ(1, BonePosingTranslate(&t.tree, c.selected, 1, r, c.axis, c.sign,
                                     PosingHeld(c.space, false, false, c.control, false)));
    for (int a = 0; a < 3; ++a)
      EXPECT_NEAR(PosingAxis(before, a) + (a == c.axis ? c.step : 0.0f),
                  PosingAxis(t.bone[c.selected]->Translate, a), 1e-6f);
    EXPECT_TRUE(PosingAllIdentity(t)) << "no inverse kinematics";
  }
}

TEST(BonePosing, InnerMovesFollowInverseKinematics) {
  const float r = 2.0f;
  for (bool shift : {false, true}) {
    PosingTree t, ref;
    EXPECT_EQ(1, BonePosingTranslate(&t.tree, 3, 4, r, 0, 1, PosingHeld(false, shift, false, false, false)));
    DoInverseCinematic(&ref.tree, 3, r / 200, 0, 0);
    if (shift) DoInverseCinematic(&ref.tree, 4, r / 200, 0, 0);
    EXPECT_FALSE(PosingAllIdentity(t));
    for (int i = 0; i < 5; ++i) {
      EXPECT_TRUE(PosingQuatNear(t.bone[i]->Quaternion, ref.bone[i]->Quaternion, 1e-7f)) << i;
      EXPECT_FLOAT_EQ(0.5f, t.bone[i]->Translate.x);
    }
  }
  // Right Shift with no previous bone: the second call is skipped.
  PosingTree t, ref;
  EXPECT_EQ(1, BonePosingTranslate(&t.tree, 3, 77, r, 1, -1, PosingHeld(false, false, true, false, false)));
  DoInverseCinematic(&ref.tree, 3, 0, -r / 200, 0);
  for (int i = 0; i < 5; ++i)
    EXPECT_TRUE(PosingQuatNear(t.bone[i]->Quaternion, ref.bone[i]->Quaternion, 1e-7f)) << i;
}

TEST(BonePosing, TurnsWithEitherShift) {
  struct Case {
    int axis, sign;
    bool space, lshift, rshift;
    float mine, other;
  } cases[] = {
      {1, 1, false, false, true, 2, -2},   // mirrored pose
      {0, -1, true, false, false, -10, 0}, {2, 1, false, true, false, 2, 2},
      {1, -1, true, true, true, -10, 10},  // right Shift wins
  };
  for (const Case& c : cases) {
    PosingTree t;
    EXPECT_EQ(1, BonePosingRotate(&t.tree, 3, 4, c.axis, c.sign,
                                  PosingHeld(c.space, c.lshift, c.rshift, false, false)));
    for (int a = 0; a < 3; ++a) {
      EXPECT_FLOAT_EQ(a == c.axis ? c.mine : 0.0f, PosingAxis(t.bone[3]->Euler, a));
      EXPECT_FLOAT_EQ(a == c.axis ? c.other : 0.0f, PosingAxis(t.bone[4]->Euler, a));
    }
  }
}

TEST(BonePosing, LengthOnlyWithOneChild) {
  PosingTree t;
  EXPECT_EQ(0, BonePosingLength(&t.tree, 1, 1));  // two children
  EXPECT_FLOAT_EQ(2.0f, t.bone[2]->Pivot.y);
  EXPECT_FLOAT_EQ(1.0f, t.bone[4]->Pivot.x);
  EXPECT_EQ(1, BonePosingLength(&t.tree, 2, 1));
  EXPECT_FLOAT_EQ(3.05f, t.bone[3]->Pivot.y);
  EXPECT_EQ(1, BonePosingLength(&t.tree, 2, -1));
  EXPECT_EQ(1, BonePosingLength(&t.tree, 2, -1));
  EXPECT_NEAR(2.95f, t.bone[3]->Pivot.y, 1e-6f);
  EXPECT_EQ(0, BonePosingLength(&t.tree, 3, 1));  // no child
}

TEST(BonePosing, AllFramesOffsetOfTheRootOnly) {
  const float r = 4.0f;
  struct Case {
    int selected, key, sign;
    bool space, option;
    float d;
  } cases[] = {
      {3, 0, 1, false, false, 0},        {0, 100, 1, false, false, r * 0.0025f},
      {0, 1023, -1, true, false, -r * 0.05f}, {0, 0, 1, true, true, r * 0.2f},
      {0, 1024, 1, false, false, 0},     {0, -5, -1, false, false, 0},
  };
  for (const Case& c : cases) {
    PosingTree t;
    const int changed = BonePosingAllFramesTranslate(&t.tree, c.selected, r, c.key, 1, c.sign,
                                                     PosingHeld(c.space, false, false, false, c.option));
    EXPECT_EQ(c.d != 0 ? 1 : 0, changed);
    const int from = c.key;
    for (int k = 0; k < NODE_KEYS; ++k) {
      const float want = 2.0f + k + (k >= from ? c.d : 0.0f);
      ASSERT_NEAR(want, t.bone[0]->KeyTranslate[k].y, 1e-4f) << k;
      ASSERT_FLOAT_EQ(1.0f, t.bone[0]->KeyTranslate[k].x);
    }
    EXPECT_NEAR(4.0f + (changed ? c.d : 0.0f), t.bone[0]->Translate.y, 1e-6f);
    EXPECT_FLOAT_EQ(7.0f, t.bone[3]->KeyTranslate[5].y);
  }
}

TEST(BonePosing, AllFramesScalingFromTheCurrentKey) {
  struct Case {
    int axis, sign, key;
    bool space, option;
    float f;
  } cases[] = {
      {1, -1, 500, false, true, 0.5f}, {0, 1, 0, false, false, 1.5f},
      {2, 1, 1023, true, false, 1.1f}, {2, -1, 10, false, false, 1.0f / 1.5f},
  };
  for (const Case& c : cases) {
    PosingTree t;
    EXPECT_EQ(1, BonePosingAllFramesScale(&t.tree, 2, c.key, c.axis, c.sign,
                                          PosingHeld(c.space, false, false, false, c.option)));
    for (int k = 0; k < NODE_KEYS; ++k) {
      const CVector v = t.bone[2]->KeyTranslate[k];
      const float base[3] = {3.0f, 2.0f + k, 3.0f};
      for (int a = 0; a < 3; ++a) {
        const float want = base[a] * (a == c.axis && k >= c.key ? c.f : 1.0f);
        ASSERT_NEAR(want, PosingAxis(v, a), 1e-6f * fabsf(want) + 1e-6f) << k << " " << a;
      }
    }
    const float cur[3] = {0.5f, 4.0f, -1.0f};
    for (int a = 0; a < 3; ++a)
      EXPECT_NEAR(cur[a] * (a == c.axis ? c.f : 1.0f), PosingAxis(t.bone[2]->Translate, a), 1e-6f);
    EXPECT_FLOAT_EQ(2.0f + c.key % NODE_KEYS, t.bone[1]->KeyTranslate[c.key % NODE_KEYS].y);
  }
}

TEST(BonePosing, TorsionTwistsBoneAndNeighboursBack) {
  for (int axis = 0; axis < 3; ++axis) {
    PosingTree t;
    EXPECT_EQ(1, BonePosingTorsion(&t.tree, 1, axis, 1));
    const CQuaternion q = t.bone[1]->Quaternion;
    // A turn of 10 degrees about the axis alone.
    EXPECT_NEAR(cosf(5.0f * float(M_PI) / 180.0f), q.s, 1e-6f);
    const float comp[3] = {q.x, q.y, q.z};
    for (int a = 0; a < 3; ++a)
      EXPECT_NEAR(a == axis ? sinf(5.0f * float(M_PI) / 180.0f) : 0.0f, fabsf(comp[a]), 1e-6f);
    for (int n : {0, 2, 4})
      EXPECT_TRUE(PosingQuatNear(t.bone[n]->Quaternion, q.Conjugate(), 1e-6f)) << n;
    CQuaternion id;
    id.Id();
    EXPECT_TRUE(PosingQuatNear(t.bone[3]->Quaternion, id, 0.0f + 1e-9f));
    // Two more "+" clicks' worth undone: one "+" more, then two "-".
    EXPECT_EQ(1, BonePosingTorsion(&t.tree, 1, axis, 1));
    EXPECT_EQ(1, BonePosingTorsion(&t.tree, 1, axis, -1));
    EXPECT_EQ(1, BonePosingTorsion(&t.tree, 1, axis, -1));
    for (int n = 0; n < 5; ++n) EXPECT_TRUE(PosingQuatNear(t.bone[n]->Quaternion, id, 1e-5f)) << n;
    for (int n = 0; n < 5; ++n)
      EXPECT_TRUE(PosingQuatNear(t.bone[n]->KeyQuaternion[0], id, 0.0f + 1e-9f)) << n;
  }
}

// Twists of rotated bones against numpy's products (bone 1 and its parent 0
// and children 2 and 4), in the current pose and in keys 1010 and 1023.
TEST(BonePosing, TwistProductsAgainstNumpy) {
  const std::vector<unsigned char> bytes = ReadFixture("bones/posing_twists.txt");
  ASSERT_FALSE(bytes.empty());
  const std::string text(bytes.begin(), bytes.end());
  const int order[4] = {1, 0, 2, 4};
  size_t at = 0;
  int lines = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    const char* p = line.c_str();
    int axis, sign, used;
    ASSERT_EQ(2, sscanf(p, "%d %d%n", &axis, &sign, &used));
    p += used;
    CQuaternion q[8];
    for (CQuaternion& e : q) {
      ASSERT_EQ(4, sscanf(p, "%f %f %f %f%n", &e.s, &e.x, &e.y, &e.z, &used));
      p += used;
    }
    PosingTree t;
    for (int i = 0; i < 4; ++i) {
      CNode* n = t.bone[order[i]];
      n->Quaternion = q[i];
      n->KeyQuaternion[1010] = q[i];
      n->KeyQuaternion[1023] = q[i];
    }
    EXPECT_EQ(1, BonePosingTorsion(&t.tree, 1, axis, sign));
    EXPECT_EQ(1, BonePosingAllFramesTorsion(&t.tree, 1, 1010, axis, sign));
    for (int i = 0; i < 4; ++i) {
      const CNode* n = t.bone[order[i]];
      EXPECT_TRUE(PosingQuatNear(n->Quaternion, q[4 + i], 1e-6f)) << lines << " " << order[i];
      EXPECT_TRUE(PosingQuatNear(n->KeyQuaternion[1010], q[4 + i], 1e-6f)) << lines << " " << order[i];
      EXPECT_TRUE(PosingQuatNear(n->KeyQuaternion[1023], q[4 + i], 1e-6f)) << lines << " " << order[i];
    }
    ++lines;
  }
  EXPECT_EQ(6, lines);
}

TEST(BonePosing, AllFramesTorsionFromTheCurrentKey) {
  PosingTree t, ref;
  EXPECT_EQ(1, BonePosingAllFramesTorsion(&t.tree, 1, 1000, 2, -1));
  EXPECT_EQ(1, BonePosingTorsion(&ref.tree, 1, 2, -1));
  CQuaternion id;
  id.Id();
  for (int n = 0; n < 5; ++n) {
    EXPECT_TRUE(PosingQuatNear(t.bone[n]->Quaternion, id, 0.0f + 1e-9f)) << n;
    for (int k : {0, 999}) EXPECT_TRUE(PosingQuatNear(t.bone[n]->KeyQuaternion[k], id, 0.0f + 1e-9f));
    for (int k : {1000, 1023})
      EXPECT_TRUE(PosingQuatNear(t.bone[n]->KeyQuaternion[k], ref.bone[n]->Quaternion, 1e-7f)) << n;
  }
  EXPECT_EQ(1, BonePosingAllFramesTorsion(&t.tree, 1, 1000, 2, 1));
  for (int n = 0; n < 5; ++n)
    EXPECT_TRUE(PosingQuatNear(t.bone[n]->KeyQuaternion[1023], id, 1e-5f)) << n;
}

TEST(BonePosing, NothingWithoutTheBoneOrWithBadValues) {
  PosingTree t;
  const BonePosingKeys none;
  CTree empty;
  for (CTree* tree : {static_cast<CTree*>(nullptr), &empty}) {
    EXPECT_EQ(0, BonePosingTranslate(tree, 0, 0, 1, 0, 1, none));
    EXPECT_EQ(0, BonePosingRotate(tree, 0, 0, 0, 1, none));
    EXPECT_EQ(0, BonePosingLength(tree, 0, 1));
    EXPECT_EQ(0, BonePosingAllFramesTranslate(tree, 0, 1, 0, 0, 1, none));
    EXPECT_EQ(0, BonePosingAllFramesScale(tree, 0, 0, 0, 1, none));
    EXPECT_EQ(0, BonePosingTorsion(tree, 0, 0, 1));
    EXPECT_EQ(0, BonePosingAllFramesTorsion(tree, 0, 0, 0, 1));
  }
  for (int id : {-1, 5, 65535, 1 << 30}) {
    EXPECT_EQ(0, BonePosingTranslate(&t.tree, id, 0, 1, 0, 1, none));
    EXPECT_EQ(0, BonePosingRotate(&t.tree, id, 0, 0, 1, none));
    EXPECT_EQ(0, BonePosingLength(&t.tree, id, 1));
    EXPECT_EQ(0, BonePosingAllFramesScale(&t.tree, id, 0, 0, 1, none));
    EXPECT_EQ(0, BonePosingTorsion(&t.tree, id, 0, 1));
    EXPECT_EQ(0, BonePosingAllFramesTorsion(&t.tree, id, 0, 0, 1));
  }
  for (int axis : {-1, 3}) {
    EXPECT_EQ(0, BonePosingRotate(&t.tree, 1, 0, axis, 1, none));
    EXPECT_EQ(0, BonePosingTorsion(&t.tree, 1, axis, 1));
  }
  EXPECT_EQ(0, BonePosingTorsion(&t.tree, 1, 0, 0));
  for (int key : {-1, 1024}) {
    EXPECT_EQ(0, BonePosingAllFramesScale(&t.tree, 1, key, 0, 1, none));
    EXPECT_EQ(0, BonePosingAllFramesTorsion(&t.tree, 1, key, 0, 1));
  }
  EXPECT_FLOAT_EQ(0.5f, t.bone[1]->Translate.x);
  EXPECT_EQ(0, BonePosingLength(&t.tree, 2, 0));
  EXPECT_TRUE(PosingAllIdentity(t));
  EXPECT_FLOAT_EQ(0.0f, t.bone[1]->Euler.x);
}

TEST(BonePosing, HostileTrees) {
  // A cycle: bone 3 lists the root as a child, and a huge child count.
  PosingTree t;
  t.bone[3]->Childs[0] = t.bone[0];
  t.bone[3]->NbChilds = 1;
  t.bone[4]->NbChilds = 1 << 30;
  EXPECT_EQ(1, BonePosingTorsion(&t.tree, 4, 0, 1));
  EXPECT_EQ(1, BonePosingAllFramesTorsion(&t.tree, 4, 1020, 1, 1));
  EXPECT_EQ(1, BonePosingRotate(&t.tree, 3, 0, 0, 1, PosingHeld(false, true, false, false, false)));
  EXPECT_FLOAT_EQ(2.0f, t.bone[0]->Euler.x);
  EXPECT_EQ(1, BonePosingTranslate(&t.tree, 3, 0, 1, 0, 1, PosingHeld(false, true, false, false, false)));
  t.bone[3]->NbChilds = 0;
  t.bone[4]->NbChilds = 0;
}

}  // namespace
