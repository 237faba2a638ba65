// Walk, run and jump cycles: keys against the numpy transcription of the motion
// tables, the cases that pin down facing, rotation and unbent knees, the
// refusals, the cut at key 1023, and the key rotation and bone height helpers.
#include "modelling/bones/walk.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "modelling/bones/bonetree.h"
#include "tests/support/bone_templates.h"
#include "tests/support/fixture.h"
#include "bone_templates.h"

namespace {

enum { kWalkElbowL = 3, kWalkElbowR = 6, kWalkKneeL = 13, kWalkKneeR = 10 };

CTree* WalkTree(const std::string& name) {
  CTree* t = name == "quadruped" ? BoneTemplateQuadruped() : BoneTemplateBiped();
  if (name == "biped_turned")
    for (int id = 0; id < 17; ++id) {
      CNode* b = BoneTemplateNode(t, id);
      b->Pivot.Init(b->Pivot.z, b->Pivot.y, b->Pivot.x);
    }
  return t;
}

int WalkRun(CTree* t, int mode, int key, int n, float steplen = 3, float bassin = 10, float gap = 5) {
  return DoFrameWalkRunJump(t, mode, key, n, kWalkElbowL, kWalkElbowR, steplen, bassin, gap, kWalkKneeL, kWalkKneeR);
}

// Every key of every bone, Euler, translation, scale and quaternion.
std::vector<float> WalkSnapshot(CTree* t) {
  std::vector<float> s;
  for (int id = 0; id < 17; ++id) {
    CNode* b = BoneTemplateNode(t, id);
    if (!b) continue;
    for (int k = 0; k < NODE_KEYS; ++k) {
      const float v[13] = {b->KeyEuler[k].x,     b->KeyEuler[k].y,      b->KeyEuler[k].z,      b->KeyTranslate[k].x,
                           b->KeyTranslate[k].y, b->KeyTranslate[k].z,  b->KeyScale[k].x,      b->KeyScale[k].y,
                           b->KeyScale[k].z,     b->KeyQuaternion[k].s, b->KeyQuaternion[k].x, b->KeyQuaternion[k].y,
                           b->KeyQuaternion[k].z};
      s.insert(s.end(), v, v + 13);
    }
  }
  return s;
}

bool WalkNear(float a, float b) { return fabsf(a - b) <= 2e-4f + 2e-5f * fabsf(b); }

}  // namespace

// Each case: the written Euler components and root translations of every bone
// against numpy; keys outside the written range stay neutral.
TEST(Walk, KeysMatchTheTablesOnBothTemplates) {
  const std::vector<unsigned char> bytes = ReadFixture("bones/walks.txt");
  ASSERT_FALSE(bytes.empty());
  std::string text(bytes.begin(), bytes.end());
  CTree* t = nullptr;
  int cases = 0, rows = 0, mode = 0, key = 0, n = 0;
  char name[64];
  auto finish = [&]() {
    if (!t) return;
    const int last = key + (mode == 4 ? n : 2 * n);
    for (int id = 0; id < 17; ++id) {
      CNode* b = BoneTemplateNode(t, id);
      for (int k : {key - 1, last})
        if (k >= 0 && k < NODE_KEYS) {
          EXPECT_EQ(b->KeyEuler[k].x, 0) << name << " bone " << id << " key " << k;
          EXPECT_EQ(b->KeyTranslate[k].y, 0) << name << " bone " << id << " key " << k;
        }
    }
    BoneTemplateRelease(t);
    t = nullptr;
  };
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    float steplen, bassin, gap;
    int bone, k;
    float ex, ey, ez, ty;
    if (sscanf(line.c_str(), "case %63s %d %d %d %f %f %f", name, &mode, &key, &n, &steplen, &bassin, &gap) == 7) {
      finish();
      t = WalkTree(name);
      ASSERT_EQ(WalkRun(t, mode, key, n, steplen, bassin, gap), 1) << line;
      ++cases;
    } else if (sscanf(line.c_str(), "k %d %d %f %f %f %f", &bone, &k, &ex, &ey, &ez, &ty) == 6) {
      ASSERT_NE(t, nullptr);
      CNode* b = BoneTemplateNode(t, bone);
      const CVector& e = b->KeyEuler[k];
      EXPECT_TRUE(WalkNear(e.x, ex) && WalkNear(e.y, ey) && WalkNear(e.z, ez) && WalkNear(b->KeyTranslate[k].y, ty))
          << name << " mode " << mode << " n " << n << " bone " << bone << " key " << k << ": (" << e.x << ", " << e.y
          << ", " << e.z << ", " << b->KeyTranslate[k].y << ") expected (" << ex << ", " << ey << ", " << ez << ", "
          << ty << ")";
      ++rows;
    }
  }
  finish();
  EXPECT_EQ(cases, 60);
  EXPECT_GT(rows, 5000);
}

TEST(Walk, KnownAnswers) {
  const float H = 34, B = 10, gap = 5;
  const float Ah = atanf(3 / H) * 57.29578f;
  {  // Step length 0: no swing, no dip; pelvis sway and leg spread written.
    CTree* t = BoneTemplateBiped();
    ASSERT_EQ(WalkRun(t, 0, 0, 5, 0), 1);
    for (int id = 0; id < 17; ++id)
      for (int k = 0; k < 10; ++k) {
        EXPECT_EQ(BoneTemplateNode(t, id)->KeyEuler[k].x, 0) << id << " " << k;
        EXPECT_EQ(BoneTemplateNode(t, id)->KeyTranslate[k].y, 0) << id << " " << k;
      }
    // Key 0 holds pose 1 of the first half after the rotation: u 0.2.
    EXPECT_NEAR(BoneTemplateNode(t, 0)->KeyEuler[0].z, B * (2 * 0.2f - 1), 1e-4);
    EXPECT_NEAR(BoneTemplateNode(t, 12)->KeyEuler[0].z, -gap * (1 - sinf(3.1415927f * 0.2f)), 1e-4);
    EXPECT_NEAR(BoneTemplateNode(t, 9)->KeyEuler[0].z, gap * (1 - sinf(3.1415927f * 0.2f)), 1e-4);
    BoneTemplateRelease(t);
  }
  {  // n 2, mode 0: key holds u 0.5 of the first half, key + 3 u 0 of it.
    CTree* t = BoneTemplateBiped();
    ASSERT_EQ(WalkRun(t, 0, 100, 2), 1);
    EXPECT_NEAR(BoneTemplateNode(t, 13)->KeyEuler[100].x, 1.6f * Ah, 1e-4);
    EXPECT_NEAR(BoneTemplateNode(t, 0)->KeyEuler[100].z, 0, 1e-4);
    EXPECT_NEAR(BoneTemplateNode(t, 0)->KeyEuler[103].z, -B, 1e-4);
    EXPECT_NEAR(BoneTemplateNode(t, 12)->KeyEuler[103].x, Ah, 1e-4);
    BoneTemplateRelease(t);
  }
  {  // Mode 1 does not rotate: key holds u 0 of the first half.
    CTree* t = BoneTemplateQuadruped();
    ASSERT_EQ(WalkRun(t, 1, 0, 2), 1);
    EXPECT_NEAR(BoneTemplateNode(t, 8)->KeyEuler[0].z, -B, 1e-4);
    BoneTemplateRelease(t);
  }
  {  // Mode 3 rotates three times: key holds what was computed for key + 3.
    CTree* t = BoneTemplateBiped();
    ASSERT_EQ(WalkRun(t, 3, 0, 2), 1);
    // Key 3 was the second half's u 0.5: right knee 4.4 Â.
    EXPECT_NEAR(BoneTemplateNode(t, 10)->KeyEuler[0].x, 4.4f * Ah, 1e-4);
    BoneTemplateRelease(t);
  }
  {  // Mode 4, n 4: g 0 to 3 with t 0, 0.25, 0.5, 0.75 (left hip row).
    CTree* t = BoneTemplateBiped();
    ASSERT_EQ(WalkRun(t, 4, 0, 4), 1);
    const float J = -260.0f * 3 / H;
    const float expected[4] = {0.4f, 0.3f + 0.25f * (0 - 0.3f), 0, 0 + 0.75f * (0.6f - 0)};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(BoneTemplateNode(t, 12)->KeyEuler[i].x, J * expected[i], 1e-4) << i;
    EXPECT_EQ(BoneTemplateNode(t, 12)->KeyEuler[4].x, 0);
    BoneTemplateRelease(t);
  }
}

// Knee keys of the half in which the knee is not bent keep what they held.
TEST(Walk, UnbentKneeKeysKept) {
  CTree* t = BoneTemplateQuadruped();
  for (int k = 0; k < NODE_KEYS; ++k)
    BoneTemplateNode(t, 13)->KeyEuler[k].Init(7, 7, 7), BoneTemplateNode(t, 10)->KeyEuler[k].Init(7, 7, 7);
  ASSERT_EQ(WalkRun(t, 1, 20, 5), 1);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(BoneTemplateNode(t, 13)->KeyEuler[25 + i].x, 7) << i;
    EXPECT_EQ(BoneTemplateNode(t, 10)->KeyEuler[20 + i].x, 7) << i;
    EXPECT_NE(BoneTemplateNode(t, 13)->KeyEuler[20 + i].x, 7) << i;
  }
  BoneTemplateRelease(t);
}

// Left shoulder at the smaller x: every written angle changes sign except the
// mode-2 root pitch; the walk's root translations stay.
TEST(Walk, SwappedShouldersNegateTheAngles) {
  for (int mode = 0; mode < 5; ++mode) {
    CTree* a = BoneTemplateBiped();
    CTree* b = BoneTemplateBiped();
    for (int id = 0; id < 17; ++id) BoneTemplateNode(b, id)->Pivot.x = -BoneTemplateNode(b, id)->Pivot.x;
    ASSERT_EQ(WalkRun(a, mode, 0, 5), 1);
    ASSERT_EQ(WalkRun(b, mode, 0, 5), 1);
    for (int id = 0; id < 17; ++id)
      for (int k = 0; k < 10; ++k) {
        const CVector& ea = BoneTemplateNode(a, id)->KeyEuler[k];
        const CVector& eb = BoneTemplateNode(b, id)->KeyEuler[k];
        const float sign = mode == 2 && id == 0 ? 1.0f : -1.0f;
        EXPECT_NEAR(eb.x, sign * ea.x, 1e-4) << mode << " " << id << " " << k;
        EXPECT_NEAR(eb.y, -ea.y, 1e-4) << mode << " " << id << " " << k;
        EXPECT_NEAR(eb.z, -ea.z, 1e-4) << mode << " " << id << " " << k;
        if (mode != 4) {
          EXPECT_NEAR(BoneTemplateNode(b, id)->KeyTranslate[k].y, BoneTemplateNode(a, id)->KeyTranslate[k].y, 1e-4);
        }
      }
    BoneTemplateRelease(a);
    BoneTemplateRelease(b);
  }
}

// Without a bone holding both hips, pelvis and torso are not keyed.
TEST(Walk, NoPelvisLeavesPelvisAndTorso) {
  CTree* t = BoneTemplateBiped();
  CNode* hipR = BoneTemplateNode(t, 9);
  t->Root->Del(hipR);
  BoneTemplateNode(t, 16)->Add(hipR);
  hipR->Prev = BoneTemplateNode(t, 16);
  ASSERT_EQ(WalkRun(t, 0, 0, 5), 1);
  for (int k = 0; k < 10; ++k) {
    EXPECT_EQ(BoneTemplateNode(t, 0)->KeyEuler[k].z, 0) << k;
    EXPECT_EQ(BoneTemplateNode(t, 16)->KeyEuler[k].z, 0) << k;
  }
  EXPECT_NE(BoneTemplateNode(t, 12)->KeyEuler[0].x, 0);
  EXPECT_NE(BoneTemplateNode(t, 0)->KeyTranslate[0].y, 0);
  BoneTemplateRelease(t);
}

// Refusals change no key: the result says why.
TEST(Walk, RefusalsChangeNothing) {
  struct Row {
    const char* what;
    int mode, elbowL, kneeR;
    float steplen;
    int expected;
  } rows[] = {
      {"negative step length", 0, 3, 10, -1, 0},
      {"step length not a number", 0, 3, 10, NAN, 0},
      {"elbow outside the tree", 0, 17, 10, 3, -1},
      {"negative knee", 0, 3, -1, 3, -1},
      {"elbow is the root", 0, 0, 10, 3, -1},
      {"mode 5", 5, 3, 10, 3, 1},
      {"mode -1", -1, 3, 10, 3, 1},
  };
  for (const Row& r : rows) {
    CTree* t = BoneTemplateBiped();
    const std::vector<float> before = WalkSnapshot(t);
    EXPECT_EQ(DoFrameWalkRunJump(t, r.mode, 0, 5, r.elbowL, kWalkElbowR, r.steplen, 10, 5, kWalkKneeL, r.kneeR),
              r.expected)
        << r.what;
    EXPECT_TRUE(WalkSnapshot(t) == before) << r.what;
    BoneTemplateRelease(t);
  }
  {  // A knee that its hip no longer lists is outside the tree.
    CTree* t = BoneTemplateBiped();
    CNode* knee = BoneTemplateNode(t, 13);
    BoneTemplateNode(t, 12)->Del(knee);
    const std::vector<float> before = WalkSnapshot(t);
    EXPECT_EQ(WalkRun(t, 0, 0, 5), -1);
    EXPECT_TRUE(WalkSnapshot(t) == before);
    delete knee->Childs[0];
    delete knee;
    BoneTemplateRelease(t);
  }
  {  // All pivots at one height.
    CTree* t = BoneTemplateBiped();
    for (int id = 0; id < 17; ++id) BoneTemplateNode(t, id)->Pivot.y = 4;
    const std::vector<float> before = WalkSnapshot(t);
    for (int mode = 0; mode < 5; ++mode) EXPECT_EQ(WalkRun(t, mode, 0, 5), 0) << mode;
    EXPECT_TRUE(WalkSnapshot(t) == before);
    BoneTemplateRelease(t);
  }
  EXPECT_EQ(WalkRun(nullptr, 0, 0, 5), -1);
}

// Keys past 1023 are not written and the rotation stays inside 0..1023.
TEST(Walk, RangeCutAtKey1023) {
  for (int mode = 0; mode < 5; ++mode) {
    CTree* t = BoneTemplateBiped();
    ASSERT_EQ(WalkRun(t, mode, 1022, 40), 1);
    EXPECT_NE(BoneTemplateNode(t, 12)->KeyEuler[1023].x, 0) << mode;
    EXPECT_EQ(BoneTemplateNode(t, 12)->KeyEuler[1021].x, 0) << mode;
    BoneTemplateRelease(t);
  }
  CTree* t = BoneTemplateBiped();
  const std::vector<float> before = WalkSnapshot(t);
  EXPECT_EQ(WalkRun(t, 0, 1024, 5), 1);
  EXPECT_EQ(WalkRun(t, 0, -3, 5), 1);
  EXPECT_TRUE(WalkSnapshot(t) == before);
  BoneTemplateRelease(t);
}

// A jump on a tree whose left knee has no child keeps the arc alone.
TEST(Walk, JumpWithoutLeftFootKeepsTheArc) {
  CTree* t = BoneTemplateBiped();
  CNode* foot = BoneTemplateNode(t, 14);
  BoneTemplateNode(t, 13)->Del(foot);
  delete foot;
  ASSERT_EQ(WalkRun(t, 4, 0, 5), 1);
  for (int i = 0; i < 5; ++i) {
    const float u = i * (1.0f / 5);
    const float a = 1.5f * u < 1 ? 1.5f * u : 1;
    EXPECT_NEAR(BoneTemplateNode(t, 0)->KeyTranslate[i].y, 3 * sinf(-3.1415927f * a), 1e-5) << i;
  }
  BoneTemplateRelease(t);
}

TEST(Walk, CycleTreeMovesAllButScales) {
  CTree* t = BoneTemplateBiped();
  CNode* b = BoneTemplateNode(t, 5);
  for (int k = 0; k < 4; ++k) {
    b->KeyEuler[10 + k].Init((float)k, 0, 0);
    b->KeyTranslate[10 + k].Init(0, (float)k, 0);
    b->KeyScale[10 + k].Init((float)k, 1, 1);
    b->KeyQuaternion[10 + k].s = (float)k;
  }
  cycletree(t, 10, 4);
  const float rotated[4] = {1, 2, 3, 0};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(b->KeyEuler[10 + k].x, rotated[k]);
    EXPECT_EQ(b->KeyTranslate[10 + k].y, rotated[k]);
    EXPECT_EQ(b->KeyQuaternion[10 + k].s, rotated[k]);
    EXPECT_EQ(b->KeyScale[10 + k].x, (float)k);
  }
  cycletree(t, 10, 1);  // one key: nothing moves
  EXPECT_EQ(b->KeyEuler[10].x, 1);
  cycletree(t, 12, 0);  // key 12 copied into key 11
  EXPECT_EQ(b->KeyEuler[11].x, 3);
  EXPECT_EQ(b->KeyScale[11].x, 1);
  const std::vector<float> before = WalkSnapshot(t);
  cycletree(t, 1020, 8);  // past 1023: nothing
  cycletree(t, -1, 4);
  EXPECT_TRUE(WalkSnapshot(t) == before);
  BoneTemplateRelease(t);
}

// Root pivot (1, 0, 0) turned 90 degrees about z under key 7: the translation
// row of -P R + P has y 1, plus the key's translation 2.
TEST(Walk, HeightUnderAKeyRestoresThePose) {
  CTree* t = new CTree;
  t->Root = new CNode(nullptr, 0);
  t->Root->SetPivot(1, 0, 0);
  CNode* child = new CNode(t->Root, 1);
  t->Root->Add(child);
  t->Root->KeyEuler[7].Init(0, 0, 90);
  t->Root->KeyTranslate[7].Init(0, 2, 0);
  t->Root->Euler.Init(5, 6, 7);
  EXPECT_NEAR(hauteur_y(t, 0, 7), 3, 1e-5);
  EXPECT_NEAR(hauteur_y(t, 1, 7), 3, 1e-5);
  EXPECT_EQ(hauteur_y(t, 2, 7), 0);
  EXPECT_EQ(t->Root->Euler.x, 5);
  EXPECT_EQ(t->Root->Translate.y, 0);
  const CMatrix current = t->Matrices[0];
  t->MatrixPalette();
  for (int i = 0; i < 16; ++i) EXPECT_EQ(current.m[i], t->Matrices[0].m[i]);
  BoneTemplateRelease(t);
}

TEST(Walk, ScriptEntriesRaiseSmallPoseCounts) {
  CTree* a = BoneTemplateBiped();
  CTree* b = BoneTemplateBiped();
  EXPECT_EQ(setupWalkBiped(a, 0, 3, 6, 13, 10, 1, 3, 10, 5), 1);
  EXPECT_EQ(WalkRun(b, 0, 0, 2), 1);
  EXPECT_TRUE(WalkSnapshot(a) == WalkSnapshot(b));
  EXPECT_EQ(setupWalkQuadriped(a, 0, 3, 6, 13, 10, 4, 3, 10, 5), 1);
  EXPECT_EQ(setupRunQuadriped(a, 0, 3, 6, 13, 10, 4, 3, 10, 5), 1);
  EXPECT_EQ(setupRunBiped(a, 0, 3, 6, 13, 10, 4, 3, 10, 5), 1);
  EXPECT_EQ(setupJumpBiped(a, 0, 3, 6, 13, 10, 4, 3, 10, 5), 1);
  BoneTemplateRelease(a);
  BoneTemplateRelease(b);
}

// Only the named component of a key is written: markers elsewhere survive,
// scales and bones without a role included.
TEST(Walk, WritesSingleComponents) {
  CTree* t = BoneTemplateBiped();
  for (int id = 0; id < 17; ++id)
    for (int k = 0; k < NODE_KEYS; ++k)
      BoneTemplateNode(t, id)->KeyEuler[k].Init(7, 7, 7), BoneTemplateNode(t, id)->KeyScale[k].Init(2, 2, 2);
  ASSERT_EQ(WalkRun(t, 0, 0, 5), 1);
  struct Row {
    int bone;
    bool x, y, z;  // components that keep the marker
  } rows[] = {
      {0, true, true, false},    // pelvis: sway only
      {16, true, true, false},   // torso
      {12, false, true, false},  // left hip: swing and spread
      {3, false, true, true},    // left elbow
      {14, false, true, true},   // left foot
      {4, true, true, true},     // hand: not keyed by the walk
      {15, true, true, true},    // head
  };
  for (const Row& r : rows)
    for (int k = 0; k < 10; ++k) {
      const CVector& e = BoneTemplateNode(t, r.bone)->KeyEuler[k];
      EXPECT_EQ(e.x == 7, r.x) << r.bone << " " << k;
      EXPECT_EQ(e.y == 7, r.y) << r.bone << " " << k;
      EXPECT_EQ(e.z == 7, r.z) << r.bone << " " << k;
      EXPECT_EQ(BoneTemplateNode(t, r.bone)->KeyScale[k].x, 2);
    }
  BoneTemplateRelease(t);
}

// Shoulders apart in z: the swing goes to Euler z and the sway to Euler x.
TEST(Walk, ShouldersDeeperInZSwingAboutZ) {
  CTree* t = WalkTree("biped_turned");
  ASSERT_EQ(WalkRun(t, 0, 0, 5), 1);
  for (int k = 0; k < 10; ++k) {
    EXPECT_EQ(BoneTemplateNode(t, 13)->KeyEuler[k].x, 0) << k;  // knee swing not in x
    EXPECT_EQ(BoneTemplateNode(t, 0)->KeyEuler[k].z, 0) << k;   // pelvis sway not in z
  }
  EXPECT_NE(BoneTemplateNode(t, 13)->KeyEuler[0].z, 0);
  EXPECT_NE(BoneTemplateNode(t, 0)->KeyEuler[0].x, 0);
  BoneTemplateRelease(t);
}
