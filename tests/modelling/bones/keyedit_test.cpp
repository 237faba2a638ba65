// Key frame editing kernels: pose and keys, resets, deleted frames,
// interpolation, the rotation clipboard, the baked pose and the backup.
#include "modelling/bones/keyedit.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <memory>
#include <vector>

#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "tests/support/mesh_helpers.h"

namespace {

// A tree of bones by parent (-1 the root, parents first); the tree owns them.
struct KeTree {
  CTree tree;
  std::vector<CNode*> bones;
  explicit KeTree(const std::vector<int>& parents) {
    for (size_t i = 0; i < parents.size(); ++i) {
      CNode* p = parents[i] < 0 ? nullptr : bones[(size_t)parents[i]];
      bones.push_back(new CNode(p, (int)i));
      if (p) p->Add(bones.back());
    }
    tree.Root = bones[0];
  }
  ~KeTree() {
    tree.Free();
    tree.FreeMatrices();
  }
  // Key k of bone b holds values that name b, k and the channel.
  void Label() {
    for (size_t b = 0; b < bones.size(); ++b)
      for (int k = 0; k < NODE_KEYS; ++k) {
        CNode* n = bones[b];
        n->KeyEuler[k].Init((float)k, (float)b, 1);
        n->KeyTranslate[k].Init((float)k, (float)b, 2);
        n->KeyScale[k].Init((float)k, (float)b, 3);
        n->KeyQuaternion[k].Init((float)k, (float)b, 4, 0);
      }
  }
  void Pose(float base) {
    for (size_t b = 0; b < bones.size(); ++b) {
      CNode* n = bones[b];
      n->Euler.Init(base + b, 2 * base, 3);
      n->Translate.Init(base, base + b, -1);
      n->Scale.Init(2, 2, 2);
      n->Quaternion.Init(0.6f, 0.8f, 0, 0);
    }
  }
};

std::vector<int> KeChain(int n) {
  std::vector<int> p(n);
  for (int i = 0; i < n; ++i) p[(size_t)i] = i - 1;
  return p;
}

void KeExpectVec(const CVector& v, float x, float y, float z, const char* what) {
  EXPECT_FLOAT_EQ(v.x, x) << what;
  EXPECT_FLOAT_EQ(v.y, y) << what;
  EXPECT_FLOAT_EQ(v.z, z) << what;
}

void KeExpectQuat(const CQuaternion& q, float s, float x, float y, float z, const char* what) {
  EXPECT_NEAR(q.s, s, 1e-6f) << what;
  EXPECT_NEAR(q.x, x, 1e-6f) << what;
  EXPECT_NEAR(q.y, y, 1e-6f) << what;
  EXPECT_NEAR(q.z, z, 1e-6f) << what;
}

bool KeNeutralPose(const CNode* n) {
  return n->Euler.x == 0 && n->Euler.y == 0 && n->Euler.z == 0 && n->Translate.x == 0 && n->Translate.y == 0 &&
         n->Translate.z == 0 && n->Quaternion.s == 1 && n->Quaternion.x == 0 && n->Quaternion.y == 0 &&
         n->Quaternion.z == 0;
}

TEST(KeyEditPose, AllThenGetOfAnotherKeyGivesTheSamePose) {
  KeTree t(KeChain(3));
  t.Label();
  t.Pose(5);
  KeySetAll(&t.tree);
  t.Pose(9);
  KeyGet(&t.tree, 700);
  for (size_t b = 0; b < 3; ++b) {
    KeExpectVec(t.bones[b]->Euler, 5.0f + b, 10, 3, "euler");
    KeExpectVec(t.bones[b]->Translate, 5, 5.0f + b, -1, "translate");
    KeExpectQuat(t.bones[b]->Quaternion, 0.6f, 0.8f, 0, 0, "quaternion");
  }
}

TEST(KeyEditPose, SetWritesKeyKOnly) {
  KeTree t(KeChain(2));
  t.Label();
  t.Pose(5);
  KeySet(&t.tree, 12);
  KeExpectVec(t.bones[1]->KeyEuler[12], 6, 10, 3, "key 12 takes the pose");
  KeExpectVec(t.bones[1]->KeyEuler[11], 11, 1, 1, "key 11 stays");
  KeExpectVec(t.bones[1]->KeyEuler[13], 13, 1, 1, "key 13 stays");
}

TEST(KeyEditReset, ResetsTouchTheirBonesAndChannels) {
  struct Case {
    const char* name;
    void (*run)(CTree*);
    bool pose0, pose1;  // bone 0, bone 1 pose neutral afterwards
    bool keysNeutral1;  // bone 1 keys 10..1023 neutral
    bool keysLabelled1; // bone 1 keys unchanged
  };
  const Case cases[] = {
      {"reset key: every pose, no key", [](CTree* t) { KeyResetPose(t); }, true, true, false, true},
      {"reset node: the selected pose only", [](CTree* t) { KeyResetNode(t, 1); }, false, true, false, true},
      {"reset node on all keys: pose and keys from K",
       [](CTree* t) { KeyResetNodeAllKeys(t, 1, 10); }, false, true, true, false},
      {"reset node on all keys without the bone", [](CTree* t) { KeyResetNodeAllKeys(t, 7, 10); }, false, false,
       false, true},
      {"reset node without the bone", [](CTree* t) { KeyResetNode(t, -1); }, false, false, false, true},
  };
  for (const Case& c : cases) {
    KeTree t(KeChain(3));
    t.Label();
    t.Pose(5);
    c.run(&t.tree);
    EXPECT_EQ(KeNeutralPose(t.bones[0]), c.pose0) << c.name;
    EXPECT_EQ(KeNeutralPose(t.bones[1]), c.pose1) << c.name;
    KeExpectVec(t.bones[1]->Scale, 2, 2, 2, c.name);  // resets keep the scale
    CNode* n = t.bones[1];
    if (c.keysNeutral1) {
      for (int k = 10; k < NODE_KEYS; ++k) {
        ASSERT_TRUE(n->KeyEuler[k].x == 0 && n->KeyTranslate[k].y == 0 && n->KeyQuaternion[k].s == 1) << c.name;
        ASSERT_TRUE(n->KeyScale[k].x == 1 && n->KeyScale[k].y == 1 && n->KeyScale[k].z == 1) << c.name;
      }
      KeExpectVec(n->KeyEuler[9], 9, 1, 1, "key below K stays");
      KeExpectVec(n->KeyScale[9], 9, 1, 3, "key below K stays");
    }
    if (c.keysLabelled1) KeExpectVec(n->KeyEuler[500], 500, 1, 1, c.name);
  }
}

TEST(KeyEditReset, ResetAllCleansEveryKey) {
  KeTree t(KeChain(2));
  t.Label();
  KeyResetAll(&t.tree);
  for (int k = 0; k < NODE_KEYS; k += 341) {
    KeExpectVec(t.bones[1]->KeyEuler[k], 0, 0, 0, "euler");
    KeExpectQuat(t.bones[1]->KeyQuaternion[k], 1, 0, 0, 0, "quaternion");
  }
}

TEST(KeyEditReset, SetNodeAllKeysFromK) {
  KeTree t(KeChain(2));
  t.Label();
  t.Pose(5);
  KeySetNodeAllKeys(&t.tree, 1, 1000);
  KeExpectVec(t.bones[1]->KeyEuler[999], 999, 1, 1, "before K");
  for (int k = 1000; k < NODE_KEYS; ++k) {
    ASSERT_EQ(t.bones[1]->KeyEuler[k].x, 6) << k;
    ASSERT_EQ(t.bones[1]->KeyQuaternion[k].x, 0.8f) << k;
    ASSERT_EQ(t.bones[1]->KeyTranslate[k].x, (float)k) << "translations stay";
  }
  KeExpectVec(t.bones[0]->KeyEuler[1010], 1010, 0, 1, "other bones stay");
  KeySetNodeAllKeys(&t.tree, 5, 0);  // no such bone
  KeExpectVec(t.bones[1]->KeyEuler[0], 0, 1, 1, "no bone: nothing");
}

TEST(KeyEditReset, ResetEulersAndTranslateOverFrms) {
  struct Case {
    const char* name;
    int selected, K, frms;
    bool eulers;
    int result, first, end;  // keys first..end-1 cleared
  };
  const Case cases[] = {
      {"translate, 24 frames at 1010: to 1023", 1, 1010, 24, false, KEYEDIT_OK, 1010, 1024},
      {"eulers, 3 frames at 5", 1, 5, 3, true, KEYEDIT_OK, 5, 8},
      {"no frames", 1, 5, 0, true, KEYEDIT_OK, 0, 0},
      {"no bone", 9, 5, 3, true, KEYEDIT_NO_PIVOT, 0, 0},
  };
  for (const Case& c : cases) {
    KeTree t(KeChain(2));
    t.Label();
    const int r = c.eulers ? ResetEulersKeys(&t.tree, c.selected, c.K, c.frms)
                           : ResetTranslateKeys(&t.tree, c.selected, c.K, c.frms);
    EXPECT_EQ(r, c.result) << c.name;
    const CNode* n = t.bones[1];
    for (int k = 0; k < NODE_KEYS; ++k) {
      const bool cleared = k >= c.first && k < c.end;
      const CVector& v = c.eulers ? n->KeyEuler[k] : n->KeyTranslate[k];
      const CVector& other = c.eulers ? n->KeyTranslate[k] : n->KeyEuler[k];
      ASSERT_EQ(v.z == 0, cleared) << c.name << " key " << k;
      ASSERT_NE(other.z, 0) << c.name << " other channel, key " << k;
    }
  }
  EXPECT_STREQ(KeyEditText(KEYEDIT_NO_PIVOT), "You must select a base pivot.");
}

TEST(KeyEditFrames, DeleteFrameMovesEveryChannelDown) {
  struct Case {
    int K;
    int probe, from;  // key probe holds the former key from afterwards
  };
  const Case cases[] = {{1023, 1023, 1023}, {1023, 1022, 1022}, {1022, 1022, 1023}, {1022, 1023, 1023},
                        {5, 5, 6},          {5, 4, 4},          {5, 1022, 1023},    {5, 1023, 1023},
                        {-1, 0, 0},         {1024, 1023, 1023}};
  for (const Case& c : cases) {
    KeTree t(KeChain(2));
    t.Label();
    KeyDeleteFrame(&t.tree, c.K);
    const CNode* n = t.bones[1];
    EXPECT_EQ(n->KeyEuler[c.probe].x, c.from) << "K " << c.K << " key " << c.probe;
    EXPECT_EQ(n->KeyTranslate[c.probe].x, c.from) << "K " << c.K << " key " << c.probe;
    EXPECT_EQ(n->KeyScale[c.probe].x, c.from) << "K " << c.K << " key " << c.probe;
    EXPECT_EQ(n->KeyQuaternion[c.probe].s, c.from) << "K " << c.K << " key " << c.probe;
  }
}

TEST(KeyEditFrames, InterpolationBetweenNeighbourKeys) {
  KeTree t(KeChain(2));
  CNode* n = t.bones[1];
  const float h = sqrtf(0.5f);
  n->KeyEuler[4].Init(10, 0, -4);
  n->KeyEuler[6].Init(30, 8, 4);
  n->KeyTranslate[4].Init(1, 1, 1);
  n->KeyTranslate[6].Init(3, -1, 2);
  n->KeyQuaternion[4].Id();
  n->KeyQuaternion[6].Init(h, 0, 0, h);  // 90 degrees about z
  n->KeyEuler[5].Init(99, 99, 99);
  KeyframeInterpolation(&t.tree, 5);
  KeExpectVec(n->Euler, 20, 4, 0, "mean of the eulers");
  KeExpectVec(n->Translate, 2, 0, 1.5f, "mean of the translations");
  KeExpectQuat(n->Quaternion, cosf(M_PI / 8), 0, 0, sinf(M_PI / 8), "45 degrees about z");
  KeExpectVec(n->KeyEuler[5], 99, 99, 99, "keys stay");
  // At the ends nothing changes.
  for (int K : {0, 1023, -3, 2000}) {
    KeTree u(KeChain(2));
    u.Label();
    u.Pose(5);
    KeyframeInterpolation(&u.tree, K);
    InsertKeyframeInterpolation(&u.tree, K);
    KeExpectVec(u.bones[1]->Euler, 6, 10, 3, "pose stays at the ends");
    KeExpectVec(u.bones[1]->KeyEuler[1023], 1023, 1, 1, "keys stay at the ends");
    KeExpectVec(u.bones[1]->KeyEuler[0], 0, 1, 1, "keys stay at the ends");
  }
}

TEST(KeyEditFrames, InsertOpensAGapAndInterpolates) {
  KeTree t(KeChain(2));
  t.Label();
  InsertKeyframeInterpolation(&t.tree, 5);
  const CNode* n = t.bones[1];
  KeExpectVec(n->KeyEuler[4], 4, 1, 1, "below K stays");
  KeExpectVec(n->KeyEuler[5], 5, 1, 1, "K keeps its copy");
  KeExpectVec(n->KeyEuler[6], 5, 1, 1, "K + 1 holds the old K");
  KeExpectVec(n->KeyTranslate[1023], 1022, 1, 2, "1023 takes 1022");
  KeExpectVec(n->KeyScale[6], 6, 1, 3, "scales do not move");
  EXPECT_EQ(n->KeyQuaternion[6].s, 5);
  KeExpectVec(n->Euler, 4.5f, 1, 1, "pose between old keys 4 and 5");
  KeExpectVec(n->Translate, 4.5f, 1, 2, "pose between old keys 4 and 5");
}

TEST(KeyEditClipboard, CopyStopsAtSixteenAndPasteAtAShorterChain) {
  KeTree longChain(KeChain(20));
  for (int b = 0; b < 20; ++b) {
    longChain.bones[(size_t)b]->Euler.Init((float)b, 0, 0);
    longChain.bones[(size_t)b]->Quaternion.Init(0, 0, 0, (float)b);
  }
  EXPECT_EQ(CopyRecursNode(&longChain.tree, 0), 16);
  EXPECT_EQ(nListSave, 16);
  EXPECT_EQ(ListSaveEulers[15].x, 15);
  EXPECT_EQ(CopyRecursNode(&longChain.tree, 17), 3) << "from bone 17: three to the end";
  EXPECT_EQ(CopyRecursNode(&longChain.tree, 40), 3) << "no bone: the clipboard stays";
  EXPECT_EQ(CopyRecursNode(&longChain.tree, 2), 16);

  // A fork: bone 1's chain is 1, 2 (its first child); bone 3 is its second child.
  KeTree shortChain({-1, 0, 1, 1});
  shortChain.Pose(50);
  PasteRecurs(&shortChain.tree, 1);
  EXPECT_EQ(shortChain.bones[1]->Euler.x, 2);
  EXPECT_EQ(shortChain.bones[2]->Euler.x, 3);
  EXPECT_EQ(shortChain.bones[2]->Quaternion.z, 3);
  EXPECT_EQ(shortChain.bones[3]->Euler.x, 53) << "not on the chain";
  EXPECT_EQ(shortChain.bones[0]->Euler.x, 50) << "above the chain";
  EXPECT_EQ(nListSave, 16) << "pasting keeps the clipboard";

  KeTree keys(KeChain(3));
  keys.Label();
  keys.Pose(50);
  PasteAll(&keys.tree, 0, 1020);
  EXPECT_EQ(keys.bones[2]->KeyEuler[1020].x, 4);
  EXPECT_EQ(keys.bones[2]->KeyQuaternion[1023].z, 4);
  EXPECT_EQ(keys.bones[2]->KeyEuler[1019].x, 1019) << "before K";
  EXPECT_EQ(keys.bones[2]->KeyTranslate[1021].x, 1021) << "translations stay";
  EXPECT_EQ(keys.bones[2]->Euler.x, 52) << "the pose stays";

  nListSave = 0;
  PasteRecurs(&keys.tree, 0);
  PasteAll(&keys.tree, 0, 0);
  EXPECT_EQ(keys.bones[0]->Euler.x, 50) << "empty clipboard";
  EXPECT_EQ(keys.bones[0]->KeyEuler[0].x, 0) << "empty clipboard";
}

// The posed object of the numpy fixture: four slots per vertex.
struct KeFixPose {
  int nb = 0, nv = 0;
  float radius = 0;
  std::unique_ptr<KeTree> tree;
  Obj obj;
  std::vector<CVector> skinned;
  bool Load() {
    FILE* f = fopen(VELMORA_FIXTURES "/bones/bone_fixpose.bin", "rb");
    if (!f) return false;
    int head[2];
    bool ok = fread(head, 4, 2, f) == 2 && fread(&radius, 4, 1, f) == 1;
    nb = head[0], nv = head[1];
    ok = ok && nb > 0 && nb < 64 && nv > 0 && nv < 1000;
    std::vector<int> parents((size_t)(ok ? nb : 0));
    std::vector<float> rows((size_t)(ok ? nb : 0) * 13);
    for (int b = 0; ok && b < nb; ++b) ok = fread(&parents[(size_t)b], 4, 1, f) == 1 && fread(&rows[(size_t)b * 13], 4, 13, f) == 13;
    if (!ok) return fclose(f), false;
    tree.reset(new KeTree(parents));
    for (int b = 0; b < nb; ++b) {
      const float* r = &rows[(size_t)b * 13];
      CNode* n = tree->bones[(size_t)b];
      n->Pivot.Init(r[0], r[1], r[2]);
      n->Euler.Init(r[3], r[4], r[5]);
      n->Quaternion.Init(r[6], r[7], r[8], r[9]);
      n->Translate.Init(r[10], r[11], r[12]);
    }
    obj.Init(nv, 0);
    skinned.resize((size_t)nv);
    for (int v = 0; ok && v < nv; ++v) {
      float s[3], w[4], p[3];
      int slot[4];
      ok = fread(s, 4, 3, f) == 3 && fread(slot, 4, 4, f) == 4 && fread(w, 4, 4, f) == 4 && fread(p, 4, 3, f) == 3;
      obj.Vertices[v].Stok.Init(s[0], s[1], s[2]);
      for (int j = 0; j < 4; ++j) {
        SetBoneIndex(obj.Vertices[v], j, (unsigned short)slot[j]);
        SetBoneWeight(obj.Vertices[v], j, w[j]);
      }
      skinned[(size_t)v].Init(p[0], p[1], p[2]);
    }
    fclose(f);
    return ok;
  }
};

TEST(KeyEditFixPose, FourSlotsMatchNumpySkinning) {
  KeFixPose fx;
  ASSERT_TRUE(fx.Load());
  EXPECT_EQ(FixThePoseObject(&fx.obj, &fx.tree->tree), KEYEDIT_OK);
  for (int v = 0; v < fx.nv; ++v)
    EXPECT_LE((fx.obj.Vertices[v].Stok - fx.skinned[(size_t)v]).Norme(), 1e-5f * fx.radius) << "vertex " << v;
  EXPECT_EQ(fx.obj.Modified, 1);
  for (CNode* n : fx.tree->bones) EXPECT_TRUE(n->Euler.x == 0 && n->Quaternion.s == 1) << "the pose is the rest";
}

TEST(KeyEditFixPose, HalfAndHalfVertexGoesToTheMeanOfTwoTransforms) {
  struct Case {
    const char* name;
    unsigned short a, b;
    float wa, wb;
    CVector want;
  };
  // Bone 1 moves by (2, 0, 0), bone 2 by (0, 4, 0); bone 0 stays.
  const Case cases[] = {
      {"half and half", 1, 2, 0.5f, 0.5f, {1, 2, 0}},
      {"all on one bone", 2, 1, 1, 0, {0, 4, 0}},
      {"a slot naming no bone keeps its share in place", 1, 60000, 0.5f, 0.5f, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    KeTree t({-1, 0, 0});
    t.bones[1]->Translate.Init(2, 0, 0);
    t.bones[2]->Translate.Init(0, 4, 0);
    Obj o;
    o.Init(1, 0);
    o.Vertices[0].Stok.Init(0, 0, 0);
    SetBoneIndex(o.Vertices[0], 0, c.a);
    SetBoneIndex(o.Vertices[0], 1, c.b);
    SetBoneIndex(o.Vertices[0], 2, 0);
    SetBoneIndex(o.Vertices[0], 3, 0);
    SetBoneWeight(o.Vertices[0], 0, c.wa);
    SetBoneWeight(o.Vertices[0], 1, c.wb);
    SetBoneWeight(o.Vertices[0], 2, 0);
    SetBoneWeight(o.Vertices[0], 3, 0);
    EXPECT_EQ(FixThePoseObject(&o, &t.tree), KEYEDIT_OK) << c.name;
    KeExpectVec(o.Vertices[0].Stok, c.want.x, c.want.y, c.want.z, c.name);
  }
}

TEST(KeyEditFixPose, RefusalsChangeNothing) {
  Obj o;
  o.Init(3, 1);
  o.Vertices[0].Stok.Init(1, 2, 3);
  o.Faces[0].Init(0, 1, 7);  // a corner outside the vertex array
  KeTree t(KeChain(2));
  t.bones[1]->Translate.Init(5, 0, 0);
  EXPECT_EQ(FixThePoseObject(&o, nullptr), KEYEDIT_NO_TREE_POSE);
  EXPECT_EQ(FixThePoseObject(&o, &t.tree), KEYEDIT_REFUSED);
  KeExpectVec(o.Vertices[0].Stok, 1, 2, 3, "refused");
  EXPECT_EQ(t.bones[1]->Translate.x, 5) << "refused: the pose stays";
  EXPECT_EQ(ApplyTransformKey(&o, nullptr, 0), KEYEDIT_NO_TREE_TRANSFORM);
  EXPECT_STREQ(KeyEditText(KEYEDIT_NO_TREE_POSE), "You must select a *Tree* to render the animation pose.");
  EXPECT_STREQ(KeyEditText(KEYEDIT_NO_TREE_TRANSFORM),
               "You must select a *Tree* to render the transformation pose.");
}

TEST(KeyEditForms, ConversionsReportTheirMessage) {
  KeTree t(KeChain(2));
  EXPECT_EQ(ConvertToEulers(&t.tree), KEYEDIT_EULERS_DONE);
  EXPECT_EQ(ConvertToQuaternions(&t.tree), KEYEDIT_QUATS_DONE);
  EXPECT_EQ(ConvertToEulers(nullptr), KEYEDIT_OK);
  EXPECT_EQ(ConvertToQuaternions(nullptr), KEYEDIT_OK);
  EXPECT_STREQ(KeyEditText(KEYEDIT_EULERS_DONE), "Bones are reseted to Eulers only animation.");
  EXPECT_STREQ(KeyEditText(KEYEDIT_QUATS_DONE), "Bones are reseted to Quaternions only animation.");
  EXPECT_EQ(KeyEditText(KEYEDIT_OK), nullptr);
}

TEST(KeyEditBackup, BackupCopiesAndRestoreBringsTheKeysBack) {
  FreeBackupAnim();
  EXPECT_EQ(RestoreAnimRequest(), 0);
  KeTree t(KeChain(3));
  t.Label();
  for (CNode* n : t.bones) n->KeyScale[7].Init(1, 2, 3);
  strcpy(t.bones[2]->Name, "hand");
  t.Pose(5);
  ASSERT_TRUE(BackupAnimation(&t.tree));
  ASSERT_NE(BackupAnim, nullptr);
  EXPECT_EQ(RestoreAnimRequest(), KEYEDIT_RESTORE_ACTION);
  EXPECT_EQ(BackupAnim->NbEntries(), 3);
  CNode* copy = nullptr;
  BackupAnim->GetNodeById(BackupAnim->Root, &copy, 2);
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy->Name, "hand");
  KeExpectVec(copy->KeyEuler[300], 300, 2, 1, "keys copied");
  KeExpectVec(copy->Translate, 0, 0, 0, "translations 0 in the record");

  // The tree changes; a fourth bone (id 3) has no partner in the backup.
  KeyResetAll(&t.tree);
  CNode* extra = new CNode(t.bones[2], 3);
  t.bones[2]->Add(extra);
  extra->KeyEuler[7].Init(42, 0, 0);
  EXPECT_EQ(RestoreBackupAnim(&t.tree, 7), 3);
  KeExpectVec(t.bones[1]->KeyEuler[300], 300, 1, 1, "euler keys restored");
  KeExpectVec(t.bones[1]->KeyTranslate[300], 300, 1, 2, "translation keys restored");
  KeExpectQuat(t.bones[1]->KeyQuaternion[300], 300, 1, 4, 0, "quaternion keys restored");
  KeExpectVec(t.bones[1]->KeyScale[7], 1, 2, 3, "scale keys restored");
  KeExpectVec(t.bones[1]->Euler, 7, 1, 1, "key K read");
  KeExpectVec(extra->KeyEuler[7], 42, 0, 0, "a bone without a partner stays");
  KeExpectVec(extra->Euler, 42, 0, 0, "and reads its own key K");
  FreeBackupAnim();
  EXPECT_EQ(RestoreBackupAnim(&t.tree, 7), 0);
}

TEST(KeyEditBackup, ATreeThatCannotBeStoredKeepsThePreviousBackup) {
  FreeBackupAnim();
  KeTree small(KeChain(2));
  small.Label();
  ASSERT_TRUE(BackupAnimation(&small.tree));
  CTree* before = BackupAnim;
  std::vector<int> star(18, 0);  // a root with 17 children
  star[0] = -1;
  KeTree wide(star);
  EXPECT_FALSE(BackupAnimation(&wide.tree));
  EXPECT_EQ(BackupAnim, before);
  EXPECT_EQ(BackupAnim->NbEntries(), 2);
  KeTree many(KeChain(193));  // over 192 entries
  EXPECT_FALSE(BackupAnimation(&many.tree));
  EXPECT_EQ(BackupAnim, before);
  EXPECT_FALSE(BackupAnimation(nullptr));
  EXPECT_EQ(BackupAnim, before);
  FreeBackupAnim();
  EXPECT_EQ(BackupAnim, nullptr);
}

}  // namespace
