// Key frames of bone trees: storing and reading keys, interpolation, blends of
// two animations, the oscillation and the centre track.
#include <math.h>

#include <gtest/gtest.h>

#include "modelling/bones/bonetree.h"

namespace {

// Root 0 with children 1 and 2.
CTree* Three() {
  CTree* t = new CTree;
  t->Root = new CNode(nullptr, 0);
  for (int id = 1; id <= 2; ++id) t->Root->Add(new CNode(t->Root, id));
  return t;
}

CNode* Bone(CTree* t, int id) {
  CNode* out = nullptr;
  t->GetNodeById(t->Root, &out, id);
  return out;
}

void Release(CTree* t) {
  t->Free();
  t->FreeMatrices();
  delete t;
}

bool Same(const CVector& a, const CVector& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

}  // namespace

TEST(BoneKeys, InterpolationEndsGiveTheKeysExactly) {
  CTree* t = Three();
  // Values whose difference does not round back: (b - a) + a != b in floats.
  const float a[] = {0.1f, -93.7f, 12345.678f};
  const float b[] = {0.7f, 41.3f, -0.001f};
  for (int id = 0; id < 3; ++id) {
    CNode* n = Bone(t, id);
    n->KeyEuler[10].Init(a[id], b[id], a[id]);
    n->KeyEuler[11].Init(b[id], a[id], -b[id]);
    n->KeyTranslate[10].Init(a[id] * 3, 1, 2);
    n->KeyTranslate[11].Init(b[id] * 7, 3, 4);
    n->KeyScale[10].Init(a[id], 1, 1);
    n->KeyScale[11].Init(b[id], 2, 2);
    n->KeyQuaternion[11].SetEuler(0, 0, 90);
  }
  struct {
    float t;
    int key;
  } rows[] = {{0.0f, 10}, {1.0f, 11}};
  for (const auto& r : rows) {
    t->InterpolateKeys(10, 11, r.t);
    for (int id = 0; id < 3; ++id) {
      CNode* n = Bone(t, id);
      EXPECT_TRUE(Same(n->Euler, n->KeyEuler[r.key])) << "t " << r.t << " bone " << id;
      EXPECT_TRUE(Same(n->Translate, n->KeyTranslate[r.key])) << "t " << r.t << " bone " << id;
      EXPECT_TRUE(Same(n->Scale, n->KeyScale[r.key])) << "t " << r.t << " bone " << id;
      EXPECT_NEAR(n->Quaternion.s, n->KeyQuaternion[r.key].s, 1e-6f);
      EXPECT_NEAR(n->Quaternion.z, n->KeyQuaternion[r.key].z, 1e-6f);
    }
  }
  t->InterpolateKeys(10, 11, 0.25f);
  CNode* n = Bone(t, 1);
  EXPECT_EQ(n->Euler.x, (b[1] - a[1]) * 0.25f + a[1]);
  EXPECT_NEAR(n->Quaternion.s, cosf(0.25f * 0.7853982f), 1e-5f);  // a quarter of the quarter turn
  EXPECT_NEAR(n->Quaternion.z, copysignf(sinf(0.25f * 0.7853982f), n->KeyQuaternion[11].z), 1e-5f);
  EXPECT_EQ(t->LastKeyA, 10);
  EXPECT_EQ(t->LastKeyB, 11);
  EXPECT_EQ(t->LastT, 0.25f);
  Release(t);
}

TEST(BoneKeys, OscillationIsAHalfSineOverThePeriod) {
  struct {
    int k1, k2;
    float t;
    int period;
    float expected;
  } rows[] = {
      {2, 3, 0, 4, 30.0f},                            // x = 0.5: the crest
      {0, 1, 0, 4, 0.0f},                             // x = 0: mod1 gives 1, sin(pi)
      {1, 2, 0, 4, 30.0f * sinf(3.1415927f * 0.25f)},  // x = 0.25
      {5, 6, 0, 4, 30.0f * sinf(3.1415927f * 0.25f)},  // one period later
      {3, 4, 0.5f, 1, 30.0f},                         // period 1: x = 3.5
      {0, 1, -0.5f, 4, 30.0f * sinf(3.1415927f * 0.875f)},  // x = -0.125 wraps to 0.875
      {2, 3, 0, 0, 0.0f},                             // a period below 1 counts as 1
  };
  for (const auto& r : rows) {
    CTree* t = Three();
    CNode* n = Bone(t, 2);
    n->AlterationAmplitude.Init(0, 0, 30);
    n->AlterationPeriod = r.period;
    t->InterpolateKeys(r.k1, r.k2, r.t);
    EXPECT_NEAR(n->Alteration.z, r.expected, 1e-4f) << r.k1 << " " << r.t << " period " << r.period;
    EXPECT_EQ(n->Alteration.x, 0.0f);
    EXPECT_GE(n->Alteration.z, -1e-4f);
    t->ResetAlteration();
    EXPECT_EQ(n->AlterationPeriod, 1);
    EXPECT_TRUE(Same(n->AlterationAmplitude, CVector{0, 0, 0}));
    EXPECT_TRUE(Same(n->Alteration, CVector{0, 0, 0}));
    Release(t);
  }
}

TEST(BoneKeys, TwoAnimationBlendEndsAndRecord) {
  CTree* t = Three();
  for (int id = 0; id < 3; ++id) {
    CNode* n = Bone(t, id);
    for (int k = 0; k < 8; ++k) {
      n->KeyEuler[k].Init((float)(k * 10 + id), 0, 0);
      n->KeyTranslate[k].Init(0, (float)k, 0);
      n->KeyScale[k].Init(1, 1, (float)(k + 1));
      n->KeyQuaternion[k].SetEuler(0, (float)(k * 5), 0);
    }
  }
  struct {
    float w;
    int k1, k2;
    float t;
  } rows[] = {{0.0f, 1, 2, 0.5f}, {1.0f, 5, 6, 0.25f}};
  for (const auto& r : rows) {
    t->InterpolateKeysTwoAnim(1, 2, 0.5f, 5, 6, 0.25f, r.w);
    CTree* one = Three();
    for (int id = 0; id < 3; ++id)
      for (int k = 0; k < 8; ++k) {
        Bone(one, id)->KeyEuler[k] = Bone(t, id)->KeyEuler[k];
        Bone(one, id)->KeyTranslate[k] = Bone(t, id)->KeyTranslate[k];
        Bone(one, id)->KeyScale[k] = Bone(t, id)->KeyScale[k];
        Bone(one, id)->KeyQuaternion[k] = Bone(t, id)->KeyQuaternion[k];
      }
    one->InterpolateKeys(r.k1, r.k2, r.t);
    for (int id = 0; id < 3; ++id) {
      CNode* a = Bone(t, id);
      CNode* b = Bone(one, id);
      EXPECT_TRUE(Same(a->Euler, b->Euler)) << "w " << r.w << " bone " << id;
      EXPECT_TRUE(Same(a->Translate, b->Translate)) << "w " << r.w;
      EXPECT_TRUE(Same(a->Scale, b->Scale)) << "w " << r.w;
      EXPECT_NEAR(a->Quaternion.s, b->Quaternion.s, 1e-5f);
      EXPECT_NEAR(a->Quaternion.y, b->Quaternion.y, 1e-5f);
    }
    Release(one);
  }
  EXPECT_EQ(t->LastTwoAnims, 1);
  EXPECT_EQ(t->LastKeyC, 5);
  EXPECT_EQ(t->LastKeyD, 6);
  EXPECT_EQ(t->LastT2, 0.25f);
  EXPECT_EQ(t->LastBlend, 1.0f);
  t->InterpolateKeys(0, 1, 0);
  EXPECT_EQ(t->LastTwoAnims, 0);
  Release(t);
}

TEST(BoneKeys, StoreReadCleanBackupRestore) {
  CTree* t = Three();
  CNode* n = Bone(t, 1);
  n->Euler.Init(1, 2, 3);
  n->Translate.Init(4, 5, 6);
  n->Scale.Init(7, 8, 9);
  n->Quaternion.Init(0, 1, 0, 0);
  t->StoreKey(5);
  EXPECT_TRUE(Same(n->KeyScale[5], CVector{7, 8, 9}));
  EXPECT_EQ(n->KeyQuaternion[5].x, 1.0f);
  t->BackupKey();
  t->ReadKey(0);  // neutral key
  EXPECT_TRUE(Same(n->Scale, CVector{1, 1, 1}));
  t->RestoreKey();
  EXPECT_TRUE(Same(n->Euler, CVector{1, 2, 3}));
  EXPECT_TRUE(Same(n->Scale, CVector{7, 8, 9}));
  t->CleanKey(5);
  EXPECT_TRUE(Same(n->KeyEuler[5], CVector{0, 0, 0}));
  EXPECT_TRUE(Same(n->KeyTranslate[5], CVector{0, 0, 0}));
  EXPECT_TRUE(Same(n->KeyScale[5], CVector{1, 1, 1}));
  EXPECT_EQ(n->KeyQuaternion[5].s, 1.0f);
  EXPECT_TRUE(Same(n->Euler, CVector{0, 0, 0}));
  EXPECT_TRUE(Same(n->Translate, CVector{0, 0, 0}));
  EXPECT_EQ(n->Quaternion.s, 1.0f);
  EXPECT_TRUE(Same(n->Scale, CVector{7, 8, 9}));  // the current scale stays
  // Key numbers outside the table change nothing (and touch no memory).
  const int outside[] = {-1, 1024, 1 << 30};
  for (int k : outside) {
    t->StoreKey(k);
    t->ReadKey(k);
    t->CleanKey(k);
    t->InterpolateKeys(k, 0, 0.5f);
    EXPECT_TRUE(Same(n->Scale, CVector{7, 8, 9})) << k;
    EXPECT_EQ(t->LastKeyA, k);
  }
  Release(t);
}

TEST(BoneKeys, CentersTakeTheLongestKeyTranslation) {
  CTree* t = Three();
  Bone(t, 0)->KeyTranslate[3].Init(0, 2, 0);
  Bone(t, 2)->KeyTranslate[3].Init(2, 0, 0);  // same length, higher id: not taken
  Bone(t, 1)->KeyTranslate[4].Init(0, 0, 1);
  Bone(t, 2)->KeyTranslate[4].Init(0, 0, -3);  // longer, later: taken
  for (int k = 0; k < NODE_KEYS; ++k) t->KeyCenter[k].Init(9, 9, 9);
  t->Centers();
  EXPECT_TRUE(Same(t->KeyCenter[3], CVector{0, 2, 0}));
  EXPECT_TRUE(Same(t->KeyCenter[4], CVector{0, 0, -3}));
  EXPECT_TRUE(Same(t->KeyCenter[0], CVector{0, 0, 0}));
  EXPECT_TRUE(Same(t->KeyCenter[1023], CVector{0, 0, 0}));
  Release(t);
  CTree empty;
  for (int k = 0; k < NODE_KEYS; ++k) empty.KeyCenter[k].Init(9, 9, 9);
  empty.Centers();
  EXPECT_TRUE(Same(empty.KeyCenter[512], CVector{0, 0, 0}));
}

TEST(BoneKeys, EmptyTreeRecordsTheInterpolationOnly) {
  CTree t;
  t.InterpolateKeys(3, 4, 0.5f);
  EXPECT_EQ(t.LastKeyA, 3);
  EXPECT_EQ(t.LastKeyB, 4);
  EXPECT_EQ(t.LastT, 0.5f);
  EXPECT_EQ(t.LastTwoAnims, 0);
  t.InterpolateKeysTwoAnim(1, 2, 0.1f, 7, 8, 0.2f, 0.3f);
  EXPECT_EQ(t.LastKeyD, 8);
  EXPECT_EQ(t.LastBlend, 0.3f);
  EXPECT_EQ(t.LastTwoAnims, 1);
  t.StoreKey(1);
  t.ReadKey(1);
  t.CleanKey(1);
  t.BackupKey();
  t.RestoreKey();
  t.ResetAlteration();
  EXPECT_EQ(t.Root, nullptr);
}
