// Programmatic animation: the name conversion table, the walk request, random
// poses against the platform's rand, and the sine writers against the numpy
// values of every family, with their refusals and the cut at key 1023.
#include "modelling/bones/programmed.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <sstream>
#include <string>
#include <vector>

#include "modelling/bones/bonetree.h"
#include "modelling/bones/walk.h"
#include "tests/support/bone_templates.h"
#include "tests/support/fixture.h"
#include "bone_templates.h"

namespace {

// A tree from parent ids (parent[0] is -1), bone k named names[k] when given.
CTree* ProgrammedTree(const std::vector<int>& parent, const std::vector<std::string>& names = {}) {
  CTree* t = new CTree();
  std::vector<CNode*> bones;
  for (size_t k = 0; k < parent.size(); ++k) {
    CNode* b = new CNode(parent[k] < 0 ? nullptr : bones[parent[k]], (int)k);
    if (k < names.size()) snprintf(b->Name, sizeof b->Name, "%s", names[k].c_str());
    if (parent[k] < 0)
      t->Root = b;
    else
      bones[parent[k]]->Add(b);
    bones.push_back(b);
  }
  return t;
}

// A chain 0 -> 1 -> ... -> m - 1 with a second child (id m) on the base when
// m is 2 or more, every key channel filled with values no writer produces.
CTree* ProgrammedChain(int m) {
  std::vector<int> parent;
  for (int k = 0; k < m; ++k) parent.push_back(k - 1);
  if (m >= 2) parent.push_back(0);
  CTree* t = ProgrammedTree(parent);
  for (int id = 0; id < (int)parent.size(); ++id) {
    CNode* b = BoneTemplateNode(t, id);
    for (int k = 0; k < NODE_KEYS; ++k) {
      b->KeyEuler[k].Init(1000.0f + k, 2000.0f + id, 3000.0f + k + id);
      b->KeyTranslate[k].Init(-1000.0f - k, -2000.0f - id, -3000.0f - k - id);
    }
  }
  return t;
}

float ProgrammedSentinel(bool translate, int id, int k, int axis) {
  const float e[3] = {1000.0f + k, 2000.0f + id, 3000.0f + k + id};
  return translate ? -e[axis] : e[axis];
}

float* ProgrammedComponent(CVector& v, int axis) { return axis == 0 ? &v.x : axis == 1 ? &v.y : &v.z; }

struct ProgrammedSineCase {
  int family, axis, m, key, ang, frms, x10;
  std::vector<int> bone, slot;
  std::vector<float> value;
};

std::vector<ProgrammedSineCase> ProgrammedSineFixture() {
  const std::vector<unsigned char> bytes = ReadFixture("bones/sines.txt");
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  std::vector<ProgrammedSineCase> cases;
  std::string word;
  while (in >> word) {
    if (word != "case") break;
    ProgrammedSineCase c;
    int count = 0;
    in >> c.family >> c.axis >> c.m >> c.key >> c.ang >> c.frms >> c.x10 >> count;
    for (int r = 0; r < count; ++r) {
      int b = 0, s = 0;
      float v = 0;
      in >> b >> s >> v;
      c.bone.push_back(b);
      c.slot.push_back(s);
      c.value.push_back(v);
    }
    cases.push_back(c);
  }
  return cases;
}

const int kProgrammedFamilyBase[5] = {26113, 26369, 26881, 27137, 27649};

}  // namespace

TEST(ProgrammedNames, SideRules) {
  const struct {
    const char* name;
    int side;
  } rows[] = {
      {"spine", 0}, {"leftupleg", 1}, {"rightarm", 2}, {"l_foot", 1}, {"r_foot", 2},
      {"left_r_arm", 2},   // "r_" overrides "left"
      {"right_l_arm", 1},  // "l_" overrides "right"
  };
  for (const auto& r : rows) EXPECT_EQ(BoneNameSide(r.name), r.side) << r.name;
}

TEST(ProgrammedNames, RuleTable) {
  const struct {
    const char* name;
    int childs;
    const char* expected;  // null: keeps its lower-cased name
  } rows[] = {
      {"leftupleg", 1, "L_hip"},     {"rightforearm", 1, "R_elbow"},   {"neck", 1, "neck"},
      {"hips", 3, nullptr},          {"hips", 2, "basin"},             {"hips", 1, "basin"},
      {"spine", 3, "torso"},         {"chest", 4, "torso"},            {"spine", 2, "basin"},
      {"head", 0, "head"},           {"head", 2, nullptr},             {"lowerback", 1, "abdomen"},
      {"back", 0, "abdomen"},        {"leftthigh", 0, "L_hip"},        {"righthand", 5, "R_hand"},
      {"leftheel", 0, "L_foot"},     {"rightcalf", 1, "R_knee"},       {"leftelbow", 1, "L_elbow"},
      {"rightleg", 1, "R_knee"},     {"leftshin", 1, "L_knee"},        {"leftarm", 1, "L_shoulder"},
      {"left_r_arm", 1, "R_shoulder"}, {"lefthandthumb", 0, "L_hand"}, {"tail", 1, nullptr},
      {"leftear", 0, nullptr},
  };
  for (const auto& r : rows) {
    const char* got = ConvertedBoneName(r.name, r.childs);
    if (!r.expected)
      EXPECT_EQ(got, nullptr) << r.name;
    else
      EXPECT_STREQ(got, r.expected) << r.name << " " << r.childs;
  }
}

TEST(ProgrammedNames, ConvertTreeInPlace) {
  // Hips (3 children) - LeftUpLeg (1) - LeftLeg; RightForeArm; Spine (1) - Neck (1) - HEAD_End
  CTree* t = ProgrammedTree({-1, 0, 1, 0, 0, 4, 5},
                            {"Hips", "LeftUpLeg", "LeftLeg", "RightForeArm", "Spine", "Neck", "HEAD_End"});
  EXPECT_EQ(ConvertBonesTreeNames(t), 5);  // "spine" with one child keeps its name
  const char* expected[] = {"hips", "L_hip", "L_knee", "R_elbow", "spine", "neck", "head"};
  for (int id = 0; id < 7; ++id) EXPECT_STREQ(BoneTemplateNode(t, id)->Name, expected[id]) << id;
  BoneTemplateRelease(t);

  CTree* two = ProgrammedTree({-1, 0, 0}, {"Hips", "a", "B"});
  EXPECT_EQ(ConvertBonesTreeNames(two), 1);
  EXPECT_STREQ(BoneTemplateNode(two, 0)->Name, "basin");
  EXPECT_STREQ(BoneTemplateNode(two, 2)->Name, "b");
  BoneTemplateRelease(two);

  EXPECT_EQ(ConvertBonesTreeNames(nullptr), 0);
}

TEST(ProgrammedWalk, RequestModes) {
  const int rows[][2] = {{19969, 0}, {19970, 3}, {19971, 4}, {20225, 1}, {20226, 2}};
  CTree* t = ProgrammedTree({-1, 0});
  for (const auto& r : rows) {
    int mode = -7;
    EXPECT_EQ(WalkModeOfCommand(r[0]), r[1]);
    EXPECT_EQ(WalkRunJumpRequest(t, r[0], &mode), PROGRAMMED_DONE);
    EXPECT_EQ(mode, r[1]);
    mode = -7;
    EXPECT_EQ(WalkRunJumpRequest(nullptr, r[0], &mode), PROGRAMMED_NO_TREE_ANIM);
    EXPECT_EQ(mode, -7);
  }
  EXPECT_STREQ(ProgrammedMessage(PROGRAMMED_NO_TREE_ANIM), "You must select a *Tree* to render the animation pose.");
  EXPECT_EQ(WalkRunJumpRequest(t, 19972, nullptr), PROGRAMMED_IGNORED);
  BoneTemplateRelease(t);
}

TEST(ProgrammedWalk, ApplyRunsTheCycleOfTheMode) {
  CTree* a = BoneTemplateBiped();
  CTree* b = BoneTemplateBiped();
  EXPECT_EQ(WalkRunJumpApply(a, 3, 10, 4, 3, 6, 3, 10, 5, 13, 10), 1);
  EXPECT_EQ(DoFrameWalkRunJump(b, 3, 10, 4, 3, 6, 3, 10, 5, 13, 10), 1);
  for (int id = 0; id < 17; ++id)
    for (int k = 0; k < NODE_KEYS; ++k) {
      const CVector ea = BoneTemplateNode(a, id)->KeyEuler[k], eb = BoneTemplateNode(b, id)->KeyEuler[k];
      ASSERT_TRUE(ea.x == eb.x && ea.y == eb.y && ea.z == eb.z) << id << " " << k;
    }
  EXPECT_EQ(WalkRunJumpApply(nullptr, 0, 0, 4, 3, 6, 3, 10, 5, 13, 10), 0);
  BoneTemplateRelease(a);
  BoneTemplateRelease(b);
}

TEST(ProgrammedPoseRandom, DrawsFromRandInIdOrder) {
  const int rows[][2] = {{35329, 25}, {35330, 35}, {35331, 50}};
  for (const auto& r : rows) {
    CTree* t = ProgrammedChain(5);  // ids 0..5
    BoneTemplateNode(t, 0)->Euler.Init(7, 8, 9);
    BoneTemplateNode(t, 1)->Euler.Init(7, 8, 9);
    srand(4021);
    ASSERT_EQ(PoseRandom(t, r[0], 2), PROGRAMMED_DONE);
    srand(4021);
    for (int id = 2; id <= 5; ++id) {
      const CVector e = BoneTemplateNode(t, id)->Euler;
      const float x = (float)(rand() % (2 * r[1]) - r[1]);
      const float y = (float)(rand() % (2 * r[1]) - r[1]);
      const float z = (float)(rand() % (2 * r[1]) - r[1]);
      EXPECT_TRUE(e.x == x && e.y == y && e.z == z) << id;
      for (float v : {e.x, e.y, e.z}) EXPECT_TRUE(v >= -r[1] && v <= r[1] - 1) << v;
    }
    for (int id = 0; id < 2; ++id) {
      const CVector e = BoneTemplateNode(t, id)->Euler;
      EXPECT_TRUE(e.x == 7 && e.y == 8 && e.z == 9);
    }
    // The pose only: no key changes.
    for (int id = 0; id <= 5; ++id)
      for (int k = 0; k < NODE_KEYS; k += 97)
        EXPECT_EQ(BoneTemplateNode(t, id)->KeyEuler[k].x, ProgrammedSentinel(false, id, k, 0));
    BoneTemplateRelease(t);
  }
}

TEST(ProgrammedPoseRandom, Refusals) {
  CTree* t = ProgrammedChain(2);
  const CVector before = BoneTemplateNode(t, 0)->Euler;
  EXPECT_EQ(PoseRandom(nullptr, 35329, 0), PROGRAMMED_NO_TREE_POSE);
  EXPECT_STREQ(ProgrammedMessage(PROGRAMMED_NO_TREE_POSE), "You must select a *Tree* to render the pose.");
  EXPECT_EQ(PoseRandom(t, 35329, -1), PROGRAMMED_IGNORED);
  EXPECT_EQ(PoseRandom(t, 35329, 3), PROGRAMMED_IGNORED);
  EXPECT_EQ(PoseRandom(t, 35329, 4095), PROGRAMMED_IGNORED);
  EXPECT_EQ(PoseRandom(t, 35332, 0), PROGRAMMED_IGNORED);
  const CVector after = BoneTemplateNode(t, 0)->Euler;
  EXPECT_TRUE(after.x == before.x && after.y == before.y && after.z == before.z);
  BoneTemplateRelease(t);
}

// Every family, axis and cut against numpy: the chosen axis of the chain's
// keys takes the listed values; every other key channel, axis, slot and the
// base's second child keep theirs.
TEST(ProgrammedSines, FamiliesAgainstNumpy) {
  const std::vector<ProgrammedSineCase> cases = ProgrammedSineFixture();
  ASSERT_EQ(cases.size(), 11u);
  for (const ProgrammedSineCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "family " << c.family << " axis " << c.axis << " m " << c.m << " key "
                                    << c.key);
    CTree* t = ProgrammedChain(c.m);
    ASSERT_EQ(SinusoidKeys(t, kProgrammedFamilyBase[c.family] + c.axis, 0, c.key, (float)c.ang, c.frms, c.x10),
              PROGRAMMED_DONE);
    const bool translate = c.family == 4;
    // Expected values: the sentinels, with the fixture's rows on the axis.
    std::vector<float> want((c.m + 1) * NODE_KEYS * 6);
    auto at = [&](bool tr, int id, int k, int axis) -> float& {
      return want[((id * NODE_KEYS + k) * 2 + (tr ? 1 : 0)) * 3 + axis];
    };
    for (int id = 0; id <= c.m; ++id)
      for (int k = 0; k < NODE_KEYS; ++k)
        for (int a = 0; a < 3; ++a)
          for (bool tr : {false, true}) at(tr, id, k, a) = ProgrammedSentinel(tr, id, k, a);
    for (size_t r = 0; r < c.value.size(); ++r) at(translate, c.bone[r], c.slot[r], c.axis) = c.value[r];
    int bad = 0;
    for (int id = 0; id <= c.m && bad < 5; ++id) {
      CNode* b = BoneTemplateNode(t, id);
      if (!b) continue;
      for (int k = 0; k < NODE_KEYS; ++k)
        for (int a = 0; a < 3; ++a)
          for (bool tr : {false, true}) {
            const float got = *ProgrammedComponent(tr ? b->KeyTranslate[k] : b->KeyEuler[k], a);
            const float w = at(tr, id, k, a);
            if (fabsf(got - w) > 1e-4f + 1e-5f * fabsf(w) && bad++ < 5)
              ADD_FAILURE() << "bone " << id << " slot " << k << " axis " << a << (tr ? " translate" : " euler")
                            << ": " << got << " want " << w;
          }
    }
    BoneTemplateRelease(t);
  }
}

TEST(ProgrammedSines, KnownAnswers) {
  const struct {
    int value, m, key, frms, x10, slot;
    float want[3];  // chain bones 0..2 at the slot, on the button's axis
  } rows[] = {
      {26115, 3, 0, 24, 10, 6, {30, 60, 90}},    // Sinusoid /z
      {26371, 3, 0, 24, 10, 6, {270, 180, 90}},  // Wing /z, divisor 1
      {26369, 1, 0, 24, 10, 6, {90, 0, 0}},      // Wing of one bone: divisor 1
      {26881, 3, 0, 24, 10, 37, {0, 0, 0}},      // Delay: the base's value is 0
  };
  for (const auto& r : rows) {
    CTree* t = ProgrammedChain(r.m);
    int family = 0, axis = 0;
    ASSERT_TRUE(SinusoidFamilyOfCommand(r.value, &family, &axis));
    ASSERT_EQ(SinusoidKeys(t, r.value, 0, r.key, 90, r.frms, r.x10), PROGRAMMED_DONE);
    const int count = family == 2 ? 1 : r.m;
    for (int i = 0; i < count; ++i)
      EXPECT_NEAR(*ProgrammedComponent(BoneTemplateNode(t, i)->KeyEuler[r.slot], axis), r.want[i], 1e-4) << r.value;
    BoneTemplateRelease(t);
  }

  // Delay writes 0 on the base over its whole length; Translate /y in -1..1, 0 at K.
  CTree* t = ProgrammedChain(3);
  ASSERT_EQ(SinusoidKeys(t, 26881, 0, 0, 90, 24, 10), PROGRAMMED_DONE);
  for (int k = 0; k < 72; ++k) EXPECT_EQ(BoneTemplateNode(t, 0)->KeyEuler[k].x, 0.0f) << k;
  ASSERT_EQ(SinusoidKeys(t, 27650, 0, 50, 90, 24, 10), PROGRAMMED_DONE);
  EXPECT_EQ(BoneTemplateNode(t, 0)->KeyTranslate[50].y, 0.0f);
  for (int k = 50; k < 74; ++k) {
    const float y = BoneTemplateNode(t, 0)->KeyTranslate[k].y;
    EXPECT_TRUE(y >= -1.0f && y <= 1.0f) << k;
  }
  EXPECT_EQ(BoneTemplateNode(t, 0)->KeyTranslate[74].y, ProgrammedSentinel(true, 0, 74, 1));
  EXPECT_EQ(BoneTemplateNode(t, 1)->KeyTranslate[51].y, ProgrammedSentinel(true, 1, 51, 1));
  BoneTemplateRelease(t);
}

TEST(ProgrammedSines, RefusalsAndRanges) {
  CTree* t = ProgrammedChain(3);
  EXPECT_EQ(SinusoidKeys(t, 26113, -1, 0, 90, 24, 10), PROGRAMMED_IGNORED);
  EXPECT_EQ(SinusoidKeys(t, 26112, 0, 0, 90, 24, 10), PROGRAMMED_IGNORED);
  EXPECT_EQ(SinusoidKeys(t, 26113, 9, 0, 90, 24, 10), PROGRAMMED_NO_BASE);
  EXPECT_EQ(SinusoidKeys(nullptr, 26113, 0, 0, 90, 24, 10), PROGRAMMED_NO_BASE);
  EXPECT_STREQ(ProgrammedMessage(PROGRAMMED_NO_BASE), "You must select a base pivot.");
  EXPECT_EQ(ProgrammedMessage(PROGRAMMED_DONE), nullptr);
  EXPECT_EQ(SinusoidKeys(t, 26113, 0, 0, 90, 0, 10), PROGRAMMED_DONE);    // Frms 0
  EXPECT_EQ(SinusoidKeys(t, 26881, 0, 1024, 90, 24, 10), PROGRAMMED_DONE); // past the last key
  for (int id = 0; id <= 3; ++id)
    for (int k = 0; k < NODE_KEYS; ++k) {
      ASSERT_EQ(BoneTemplateNode(t, id)->KeyEuler[k].x, ProgrammedSentinel(false, id, k, 0));
      ASSERT_EQ(BoneTemplateNode(t, id)->KeyTranslate[k].x, ProgrammedSentinel(true, id, k, 0));
    }

  // A key before 0 writes the slots from 0 on, offset by the key.
  ASSERT_EQ(SinusoidKeys(t, 26113, 0, -6, 90, 24, 10), PROGRAMMED_DONE);
  EXPECT_NEAR(BoneTemplateNode(t, 2)->KeyEuler[0].x, 90.0f, 1e-4);
  EXPECT_EQ(BoneTemplateNode(t, 2)->KeyEuler[18].x, ProgrammedSentinel(false, 2, 18, 0));
  // A chosen bone inside the chain starts a shorter chain.
  ASSERT_EQ(SinusoidKeys(t, 26114, 1, 0, 90, 24, 10), PROGRAMMED_DONE);
  EXPECT_NEAR(BoneTemplateNode(t, 1)->KeyEuler[6].y, 45.0f, 1e-4);
  EXPECT_NEAR(BoneTemplateNode(t, 2)->KeyEuler[6].y, 90.0f, 1e-4);
  EXPECT_EQ(BoneTemplateNode(t, 0)->KeyEuler[6].y, ProgrammedSentinel(false, 0, 6, 1));
  BoneTemplateRelease(t);
}
