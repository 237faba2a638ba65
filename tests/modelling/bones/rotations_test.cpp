// Bone rotations: the single conversions, the tree-wide conversions to Euler
// angles or quaternions alone (rotation matrices kept, checked against scipy),
// and the pose fixing (posed pivots kept, keys relative to the fixed pose).
#include "modelling/bones/rotations.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <map>
#include <utility>
#include <vector>

#include "modelling/bones/bonetree.h"
#include "bone_templates.h"

namespace {

// A tree of `count` bones; parents[i] the parent's index, -1 for the root.
CTree* RotationsMakeTree(int count, const int* parents, std::vector<CNode*>* bones) {
  CTree* t = new CTree;
  bones->assign(count, nullptr);
  for (int i = 0; i < count; ++i) {
    CNode* p = parents[i] >= 0 ? (*bones)[parents[i]] : nullptr;
    (*bones)[i] = new CNode(p, i);
    if (p)
      p->Add((*bones)[i]);
    else
      t->Root = (*bones)[i];
  }
  return t;
}

CMatrix RotationsOf(const CVector& e, const CQuaternion& q) {
  CMatrix m;
  m.Id();
  m.RotationDegre(e);
  m.Mq(q);
  return m;
}

CQuaternion RotationsQuat(float s, float x, float y, float z) {
  CQuaternion q;
  q.Init(s, x, y, z);
  return q;
}

// The seeded tree of make_bone_rotations.py with its expected values.
struct RotationsFixture {
  CTree* tree = nullptr;
  std::vector<CNode*> bones;
  std::vector<int> keys;
  std::map<std::pair<int, int>, std::vector<float>> rot;  // (key or -1, id) -> 3x3 row by row
  std::map<std::pair<int, int>, std::vector<float>> rel;
  std::vector<CVector> posed;
};

bool RotationsRead(float* v, int n, FILE* f) {
  for (int i = 0; i < n; ++i)
    if (fscanf(f, "%f", &v[i]) != 1) return false;
  return true;
}

bool RotationsLoad(RotationsFixture* fx) {
  FILE* f = fopen(VELMORA_FIXTURES "/bones/rotations_tree.txt", "r");
  if (!f) return false;
  char tag[16];
  int n = 0;
  if (fscanf(f, "%15s %d", tag, &n) != 2 || strcmp(tag, "bones") != 0 || n <= 0 || n > 64) {
    fclose(f);
    return false;
  }
  std::vector<int> parents(n);
  std::vector<std::vector<float>> rest(n, std::vector<float>(16));
  for (int i = 0; i < n; ++i) {
    int id = 0;
    if (fscanf(f, "%15s %d %d", tag, &id, &parents[i]) != 3 || !RotationsRead(rest[i].data(), 16, f)) {
      fclose(f);
      return false;
    }
  }
  fx->tree = RotationsMakeTree(n, parents.data(), &fx->bones);
  for (int i = 0; i < n; ++i) {
    const float* v = rest[i].data();
    CNode* b = fx->bones[i];
    b->Pivot.Init(v[0], v[1], v[2]);
    b->Euler.Init(v[3], v[4], v[5]);
    b->Quaternion.Init(v[6], v[7], v[8], v[9]);
    b->Scale.Init(v[10], v[11], v[12]);
    b->Translate.Init(v[13], v[14], v[15]);
  }
  while (fscanf(f, "%15s", tag) == 1) {
    if (strcmp(tag, "keys") == 0) {
      int count = 0;
      if (fscanf(f, "%d", &count) != 1) break;
      fx->keys.resize(count);
      for (int& k : fx->keys)
        if (fscanf(f, "%d", &k) != 1) break;
    } else if (strcmp(tag, "key") == 0) {
      int k = 0, id = 0;
      float v[13];
      if (fscanf(f, "%d %d", &k, &id) != 2 || !RotationsRead(v, 13, f) || id < 0 || id >= n) break;
      CNode* b = fx->bones[id];
      b->KeyEuler[k].Init(v[0], v[1], v[2]);
      b->KeyQuaternion[k].Init(v[3], v[4], v[5], v[6]);
      b->KeyTranslate[k].Init(v[7], v[8], v[9]);
      b->KeyScale[k].Init(v[10], v[11], v[12]);
    } else if (strcmp(tag, "rot") == 0 || strcmp(tag, "rel") == 0) {
      int k = 0, id = 0;
      std::vector<float> m(9);
      if (fscanf(f, "%d %d", &k, &id) != 2 || !RotationsRead(m.data(), 9, f)) break;
      (tag[1] == 'o' ? fx->rot : fx->rel)[{k, id}] = m;
    } else if (strcmp(tag, "posed") == 0) {
      int id = 0;
      CVector p;
      if (fscanf(f, "%d %f %f %f", &id, &p.x, &p.y, &p.z) != 4) break;
      fx->posed.push_back(p);
    } else {
      break;
    }
  }
  fclose(f);
  return fx->posed.size() == static_cast<size_t>(n);
}

// Largest difference between the 3x3 part of m and a row-by-row 3x3.
float RotationsGap(const CMatrix& m, const float* expected) {
  float gap = 0;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) gap = fmaxf(gap, fabsf(m.m[4 * r + c] - expected[3 * r + c]));
  return gap;
}

const float kIdentity3[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// Expected rotation of (key or -1 for the current pose, id): fixture rows, or
// identity for the keys left neutral.
const float* RotationsExpected(const RotationsFixture& fx, int key, int id) {
  auto it = fx.rot.find({key, id});
  return it == fx.rot.end() ? kIdentity3 : it->second.data();
}

}  // namespace

TEST(BoneRotations, SingleConversionKnownAnswers) {
  CQuaternion id = RotationsQuat(1, 0, 0, 0);
  CQuaternion q102030;
  q102030.SetEuler(10, 20, 30);
  CQuaternion q10;
  q10.SetEuler(0, 0, 10);
  struct Row {
    const char* what;
    CVector e;
    CQuaternion q;
    CVector expected;
  } rows[] = {
      {"neutral", {0, 0, 0}, id, {0, 0, 0}},
      {"Euler alone", {10, 20, 30}, id, {10, 20, 30}},
      {"quaternion alone", {0, 0, 0}, q102030, {10, 20, 30}},
      {"both about z add", {0, 0, 20}, q10, {0, 0, 30}},
  };
  for (const Row& r : rows) {
    CVector out;
    CNVEulers(r.e, r.q, &out);
    EXPECT_NEAR(out.x, r.expected.x, 1e-3f) << r.what;
    EXPECT_NEAR(out.y, r.expected.y, 1e-3f) << r.what;
    EXPECT_NEAR(out.z, r.expected.z, 1e-3f) << r.what;
  }
}

TEST(BoneRotations, RelativeEulersOfAMatrixWithItselfAreZero) {
  CMatrix m;
  m.Id();
  m.RotationDegre(25, -40, 70);
  m.Translation(3, 4, 5);
  CVector out;
  CNVEulers2(m, m, &out);
  EXPECT_NEAR(out.x, 0, 1e-3f);
  EXPECT_NEAR(out.y, 0, 1e-3f);
  EXPECT_NEAR(out.z, 0, 1e-3f);

  // Against a reference turned 10 degrees about z, m turned 40 reads 30.
  CMatrix ref, turned;
  ref.Id();
  ref.RotationDegre(0, 0, 10);
  turned.Id();
  turned.RotationDegre(0, 0, 40);
  CNVEulers2(turned, ref, &out);
  EXPECT_NEAR(out.z, 30, 1e-3f);
}

TEST(BoneRotations, NeutralBoneUnchangedByBothConversions) {
  const int parents[] = {-1};
  for (int form = 0; form < 2; ++form) {
    std::vector<CNode*> bones;
    CTree* t = RotationsMakeTree(1, parents, &bones);
    if (form == 0)
      t->Fix2Eulers();
    else
      t->Fix2Quats();
    const CNode* b = bones[0];
    for (int k : {-1, 0, 1023}) {
      const CVector& e = k < 0 ? b->Euler : b->KeyEuler[k];
      const CQuaternion& q = k < 0 ? b->Quaternion : b->KeyQuaternion[k];
      EXPECT_EQ(e.x, 0) << form;
      EXPECT_EQ(e.y, 0) << form;
      EXPECT_EQ(e.z, 0) << form;
      EXPECT_FLOAT_EQ(q.s, 1) << form;
      EXPECT_EQ(q.x, 0) << form;
      EXPECT_EQ(q.y, 0) << form;
      EXPECT_EQ(q.z, 0) << form;
    }
    BoneTemplateRelease(t);
  }
}

TEST(BoneRotations, EulerAboutZBecomesTheQuaternionOfSetEuler) {
  const int parents[] = {-1};
  std::vector<CNode*> bones;
  CTree* t = RotationsMakeTree(1, parents, &bones);
  CNode* b = bones[0];
  b->Euler.Init(0, 0, 30);
  for (int k = 0; k < NODE_KEYS; ++k) b->KeyEuler[k].Init(0, 0, 30);
  t->Fix2Quats();
  CQuaternion expected;
  expected.SetEuler(0, 0, 30);
  for (int k : {-1, 0, 511, 1023}) {
    const CVector& e = k < 0 ? b->Euler : b->KeyEuler[k];
    const CQuaternion& q = k < 0 ? b->Quaternion : b->KeyQuaternion[k];
    EXPECT_EQ(e.x, 0);
    EXPECT_EQ(e.y, 0);
    EXPECT_EQ(e.z, 0);
    EXPECT_NEAR(q.s, expected.s, 1e-6f) << k;
    EXPECT_NEAR(q.x, expected.x, 1e-6f) << k;
    EXPECT_NEAR(q.y, expected.y, 1e-6f) << k;
    EXPECT_NEAR(q.z, expected.z, 1e-6f) << k;
  }
  BoneTemplateRelease(t);
}

TEST(BoneRotations, ConversionsKeepEveryKeysRotation) {
  for (int form = 0; form < 2; ++form) {
    RotationsFixture fx;
    ASSERT_TRUE(RotationsLoad(&fx));
    if (form == 0)
      fx.tree->Fix2Eulers();
    else
      fx.tree->Fix2Quats();
    float worst = 0;
    for (size_t id = 0; id < fx.bones.size(); ++id) {
      const CNode* b = fx.bones[id];
      for (int k = -1; k < NODE_KEYS; ++k) {
        const CVector& e = k < 0 ? b->Euler : b->KeyEuler[k];
        const CQuaternion& q = k < 0 ? b->Quaternion : b->KeyQuaternion[k];
        worst = fmaxf(worst, RotationsGap(RotationsOf(e, q), RotationsExpected(fx, k, static_cast<int>(id))));
        if (form == 0) {
          EXPECT_EQ(q.s, 1);
          EXPECT_EQ(q.x, 0);
        } else {
          EXPECT_EQ(e.x, 0);
          EXPECT_EQ(e.z, 0);
        }
      }
    }
    EXPECT_LE(worst, 1e-5f) << (form == 0 ? "Fix2Eulers" : "Fix2Quats");
    BoneTemplateRelease(fx.tree);
  }
}

TEST(BoneRotations, FixThePoseKeepsPosedPivotsAndRelativeKeys) {
  RotationsFixture fx;
  ASSERT_TRUE(RotationsLoad(&fx));
  std::vector<CVector> translates(fx.bones.size());
  for (size_t id = 0; id < fx.bones.size(); ++id) translates[id] = fx.bones[id]->KeyTranslate[500];
  fx.tree->MatrixPalette();
  fx.tree->FixThePose();
  for (size_t id = 0; id < fx.bones.size(); ++id) {
    const CNode* b = fx.bones[id];
    EXPECT_NEAR(b->Pivot.x, fx.posed[id].x, 1e-5f) << id;
    EXPECT_NEAR(b->Pivot.y, fx.posed[id].y, 1e-5f) << id;
    EXPECT_NEAR(b->Pivot.z, fx.posed[id].z, 1e-5f) << id;
    EXPECT_EQ(b->Euler.x, 0);
    EXPECT_EQ(b->Quaternion.s, 1);
    EXPECT_EQ(b->Translate.x, b->KeyTranslate[1023].x);
    EXPECT_EQ(b->KeyTranslate[500].y, translates[id].y);
    const CQuaternion neutral = RotationsQuat(1, 0, 0, 0);
    for (int k : fx.keys) {
      EXPECT_EQ(b->KeyQuaternion[k].s, 1);
      const float* rel = fx.rel.at({k, static_cast<int>(id)}).data();
      EXPECT_LE(RotationsGap(RotationsOf(b->KeyEuler[k], neutral), rel), 1e-5f) << k << " " << id;
    }
  }
  BoneTemplateRelease(fx.tree);
}

TEST(BoneRotations, FixThePoseLeavesTheKeyEqualToThePoseNeutral) {
  const int parents[] = {-1, 0, 1};
  std::vector<CNode*> bones;
  CTree* t = RotationsMakeTree(3, parents, &bones);
  for (int i = 0; i < 3; ++i) {
    bones[i]->Pivot.Init(0, float(i), 0);
    bones[i]->KeyEuler[6].Init(10.0f * i, 20, -35);
    bones[i]->KeyQuaternion[6].SetEuler(5, 15.0f * i, 0);
    bones[i]->KeyEuler[7].Init(0, 0, 45);
  }
  t->ReadKey(6);
  t->MatrixPalette();
  t->FixThePose();
  for (int i = 0; i < 3; ++i) {
    const CNode* b = bones[i];
    EXPECT_NEAR(b->KeyEuler[6].x, 0, 1e-3f) << i;
    EXPECT_NEAR(b->KeyEuler[6].y, 0, 1e-3f) << i;
    EXPECT_NEAR(b->KeyEuler[6].z, 0, 1e-3f) << i;
    EXPECT_EQ(b->KeyQuaternion[6].s, 1);
    EXPECT_EQ(b->KeyQuaternion[6].x, 0);
  }
  BoneTemplateRelease(t);
}

TEST(BoneRotations, FixThePoseServesTreesOfMoreThan256Entries) {
  const int count = 300;
  std::vector<int> parents(count);
  for (int i = 0; i < count; ++i) parents[i] = i - 1;
  std::vector<CNode*> bones;
  CTree* t = RotationsMakeTree(count, parents.data(), &bones);
  for (int i = 0; i < count; ++i) {
    bones[i]->Pivot.Init(float(i), 0, 0);
    bones[i]->Translate.Init(0, 0, 1);
    for (int k = 0; k < NODE_KEYS; ++k) bones[i]->KeyTranslate[k].Init(0, 0, 1);
  }
  bones[count - 1]->KeyEuler[3].Init(0, 0, 10);
  t->MatrixPalette();
  t->FixThePose();
  // Each translation adds one unit of z below it: bone i lands at z = i + 1.
  for (int i : {0, 255, 256, count - 1}) {
    EXPECT_NEAR(bones[i]->Pivot.x, float(i), 1e-4f) << i;
    EXPECT_NEAR(bones[i]->Pivot.z, float(i + 1), 1e-4f) << i;
  }
  EXPECT_NEAR(bones[count - 1]->KeyEuler[3].z, 10, 1e-3f);
  BoneTemplateRelease(t);
}
