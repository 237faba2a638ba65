// Hair-like chain motion: the drag and return rotations worked out by hand on
// a straight chain, the keys it writes, the 128-bone limit, the finite results
// of degenerate chains and motions, and the refusals.
#include "modelling/bones/hairchains.h"

#include <gtest/gtest.h>
#include <math.h>

#include <string>
#include <vector>

#include "modelling/bones/bonetree.h"
#include "bone_templates.h"

namespace {

// Root 0 at the origin, a chain of `length` bones (ids 1 on) as first
// children, and a side bone under the root after it. Chain bone i sits at
// pivots[i] (default (0, i + 1, 0)); the root's translation at key k is
// move(k).
template <typename Move>
CTree* HairTree(int length, Move move, const std::vector<CVector>& pivots = {}) {
  CTree* t = new CTree();
  t->Root = new CNode(nullptr, 0);
  CNode* parent = t->Root;
  for (int i = 0; i < length; ++i) {
    CNode* b = new CNode(parent, i + 1);
    if (i < (int)pivots.size())
      b->Pivot = pivots[i];
    else
      b->SetPivot(0, (float)(i + 1), 0);
    parent->Add(b);
    parent = b;
  }
  CNode* side = new CNode(t->Root, length + 1);
  side->SetPivot(1, 0, 0);
  t->Root->Add(side);
  for (int k = 0; k < NODE_KEYS; ++k) t->Root->KeyTranslate[k] = move(k);
  return t;
}

CVector HairSlide(int k) { return CVector{(float)k, 0, 0}; }

bool HairFiniteUnit(const CQuaternion& q) {
  const float n = q.Norme();
  return isfinite(n) && fabsf(n - 1.0f) < 1e-5f;
}

// The root slides +1 in x a key, the chain stands along y, keys 10 and 11.
// Chain bone i of n: u = (0, 1, 0); the motion m = +x at key 11 (from 10) and
// -x at key 10 (from 11, the loop), L = 1, theta = pi/2, so the drag turn is
// +-0.3 pi/2 (n - i)/n about z; the return, towards the pivot at the call
// (d = +x), adds 0.5 pi/2 about z. With the turn tz, q' = (1, 0, 0, tz/4)
// normalised and the half slerp from identity turns atan(tz/4) about z; the
// backward pass meets the same pairs of keys, so the average keeps it.
TEST(HairChains, DragAndReturnOfAStraightChain) {
  const float pi = 3.14159265f;
  for (int n : {1, 2}) {
    CTree* t = HairTree(n, HairSlide);
    ASSERT_EQ(AnimateRecursLikeHairs(t, 1, 10, 12), KEYRANGE_DONE);
    for (int i = 0; i < n; ++i) {
      const float drag = 0.15f * pi * (float)(n - i) / (float)n;  // factor 1 on a one-bone chain
      for (int k : {10, 11}) {
        const float tz = (k == 11 ? drag : -drag) + 0.25f * pi;
        const float a = atanf(0.25f * tz);
        const CQuaternion& q = BoneTemplateNode(t, i + 1)->KeyQuaternion[k];
        SCOPED_TRACE("chain " + std::to_string(n) + " bone " + std::to_string(i) + " key " + std::to_string(k));
        EXPECT_NEAR(q.s, cosf(0.5f * a), 1e-5f);
        EXPECT_NEAR(q.x, 0.0f, 1e-6f);
        EXPECT_NEAR(q.y, 0.0f, 1e-6f);
        EXPECT_NEAR(q.z, sinf(0.5f * a), 1e-5f);
      }
    }
    BoneTemplateRelease(t);
  }
}

CVector HairSway(int k) { return CVector{2.0f * sinf(0.3f * (float)k), cosf(0.2f * (float)k), 0.1f * (float)k}; }

TEST(HairChains, OnlyTheChainsQuaternionKeysInTheRangeChange) {
  CTree* t = HairTree(4, HairSway);
  CQuaternion mark;
  mark.Init(0.9f, 0.1f, 0.2f, 0.3f);
  mark.Normalise();
  for (int id = 0; id <= 5; ++id)
    for (int k = 0; k < NODE_KEYS; ++k) {
      CNode* b = BoneTemplateNode(t, id);
      b->KeyQuaternion[k] = mark;
      b->KeyEuler[k].Init(1, 2, (float)k);
      b->KeyScale[k].Init(1, 1, 2);
      if (id) b->KeyTranslate[k].Init(0, 0, 0.5f);
    }
  ASSERT_EQ(AnimateRecursLikeHairs(t, 1, 10, 20), KEYRANGE_DONE);
  for (int id = 0; id <= 5; ++id) {
    CNode* b = BoneTemplateNode(t, id);
    const bool chain = id >= 1 && id <= 4;
    for (int k = 0; k < NODE_KEYS; ++k) {
      SCOPED_TRACE("bone " + std::to_string(id) + " key " + std::to_string(k));
      const CQuaternion& q = b->KeyQuaternion[k];
      const bool same = q.s == mark.s && q.x == mark.x && q.y == mark.y && q.z == mark.z;
      ASSERT_EQ(same, !(chain && k >= 10 && k < 20));
      ASSERT_TRUE(HairFiniteUnit(q));
      ASSERT_EQ(b->KeyEuler[k].z, (float)k);
      ASSERT_EQ(b->KeyScale[k].z, 2.0f);
      ASSERT_EQ(b->KeyTranslate[k].z, id ? 0.5f : 0.1f * (float)k);
    }
  }
  BoneTemplateRelease(t);
}

// A bent chain, so that every bone drags.
std::vector<CVector> HairBent(int length) {
  std::vector<CVector> p;
  for (int i = 0; i < length; ++i) p.push_back(CVector{0.3f * sinf((float)i), (float)(i + 1), 0.2f * (float)(i % 3)});
  return p;
}

TEST(HairChains, ChainsStopAt128Bones) {
  CTree* full = HairTree(200, HairSway, HairBent(200));
  CTree* cut = HairTree(128, HairSway, HairBent(128));
  ASSERT_EQ(AnimateRecursLikeHairs(full, 1, 5, 12), KEYRANGE_DONE);
  ASSERT_EQ(AnimateRecursLikeHairs(cut, 1, 5, 12), KEYRANGE_DONE);
  for (int id = 1; id <= 200; ++id) {
    CNode* b = BoneTemplateNode(full, id);
    for (int k = 4; k <= 12; ++k) {
      const CQuaternion& q = b->KeyQuaternion[k];
      SCOPED_TRACE("bone " + std::to_string(id) + " key " + std::to_string(k));
      if (id <= 128) {
        const CQuaternion& w = BoneTemplateNode(cut, id)->KeyQuaternion[k];
        ASSERT_TRUE(q.s == w.s && q.x == w.x && q.y == w.y && q.z == w.z);
      } else {
        ASSERT_TRUE(q.s == 1.0f && q.x == 0.0f && q.y == 0.0f && q.z == 0.0f);
      }
    }
  }
  BoneTemplateRelease(full);
  BoneTemplateRelease(cut);
}

CVector HairStill(int) { return CVector{0, 0, 0}; }
CVector HairRise(int k) { return CVector{0, 0.5f * (float)k, 0}; }

TEST(HairChains, DegenerateChainsAndMotionsStayFinite) {
  struct Case {
    const char* name;
    CVector (*move)(int);
    std::vector<CVector> pivots;
    bool identity;  // no turn at all
  };
  const std::vector<Case> cases = {
      {"no motion", HairStill, {}, true},
      {"motion along the chain", HairRise, {}, true},
      {"first bone on its parent", HairSway, {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}}, false},
      {"two bones at one place", HairSway, {{0, 1, 0}, {0, 1, 0}, {0, 2, 0}}, false},
  };
  for (const Case& c : cases) {
    CTree* t = HairTree(3, c.move, c.pivots);
    ASSERT_EQ(AnimateRecursLikeHairs(t, 1, 0, 30), KEYRANGE_DONE) << c.name;
    for (int id = 1; id <= 3; ++id)
      for (int k = 0; k < 30; ++k) {
        const CQuaternion& q = BoneTemplateNode(t, id)->KeyQuaternion[k];
        SCOPED_TRACE(std::string(c.name) + " bone " + std::to_string(id) + " key " + std::to_string(k));
        ASSERT_TRUE(HairFiniteUnit(q));
        if (c.identity) {
          ASSERT_NEAR(q.s, 1.0f, 1e-6f);
        }
      }
    BoneTemplateRelease(t);
  }
}

TEST(HairChains, RefusalsChangeNothing) {
  struct Case {
    const char* name;
    int selected, S, E;
    int result;
  };
  const std::vector<Case> cases = {
      {"E not above S", 1, 20, 20, KEYRANGE_NOTHING},
      {"reversed", 1, 20, 10, KEYRANGE_NOTHING},
      {"the root has no parent", 0, 10, 20, KEYRANGE_UNCHANGED},
      {"no selected bone", -1, 10, 20, KEYRANGE_UNCHANGED},
      {"no bone of that id", 99, 10, 20, KEYRANGE_UNCHANGED},
      {"an id past every table", 5000, 10, 20, KEYRANGE_UNCHANGED},
  };
  for (const Case& c : cases) {
    CTree* t = HairTree(3, HairSlide);
    EXPECT_EQ(AnimateRecursLikeHairs(t, c.selected, c.S, c.E), c.result) << c.name;
    for (int id = 0; id <= 4; ++id)
      for (int k = 0; k < NODE_KEYS; ++k) ASSERT_EQ(BoneTemplateNode(t, id)->KeyQuaternion[k].s, 1.0f) << c.name;
    BoneTemplateRelease(t);
  }
  EXPECT_EQ(AnimateRecursLikeHairs(nullptr, 1, 10, 20), KEYRANGE_UNCHANGED);
}

TEST(HairChains, HostileRangesAndLinksAreSafe) {
  // The range is clamped to 0..1023: keys 1020 to 1022 change, 1023 stays.
  CTree* t = HairTree(2, HairSway);
  ASSERT_EQ(AnimateRecursLikeHairs(t, 1, 1020, 5000), KEYRANGE_DONE);
  for (int k = 1018; k < NODE_KEYS; ++k) {
    const CQuaternion& q = BoneTemplateNode(t, 1)->KeyQuaternion[k];
    EXPECT_EQ(q.s == 1.0f, k < 1020 || k == 1023) << k;
    EXPECT_TRUE(HairFiniteUnit(q)) << k;
  }
  BoneTemplateRelease(t);

  // A first child linking back into the chain ends it there.
  t = HairTree(3, HairSway);
  BoneTemplateNode(t, 3)->Add(BoneTemplateNode(t, 1));
  ASSERT_EQ(AnimateRecursLikeHairs(t, 1, 0, 10), KEYRANGE_DONE);
  for (int id = 1; id <= 3; ++id)
    for (int k = 0; k < 10; ++k) EXPECT_TRUE(HairFiniteUnit(BoneTemplateNode(t, id)->KeyQuaternion[k]));
  BoneTemplateNode(t, 3)->Del(BoneTemplateNode(t, 1));
  BoneTemplateRelease(t);
}

}  // namespace
