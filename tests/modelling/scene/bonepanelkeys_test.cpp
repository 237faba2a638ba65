// The key frame command group of "Bones Edit" driven through the test editor:
// which values it takes, what it reads (key, selected bone, sliders, "Frms",
// keys held), its refusals and messages, and a few commands end to end.
#include "modelling/scene/bonepanelkeys.h"

#include <gtest/gtest.h>
#include <math.h>

#include <cmath>

#include <memory>
#include <string>
#include <vector>

#include "foundation/globals.h"  // Required for: command_act
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "modelling/bones/keyedit.h"
#include "modelling/scene/bonepanelcontext.h"
#include "tests/support/bone_panel_scene.h"

namespace {

// Every value of the key editing, offset, stretch and hair rows of the panel.
const unsigned int kKeysCmdValues[] = {
    // keys: pose and keys, resets, clipboard, interpolation, baking, forms, backup
    7169, 7170, 7171, 7425, 7426, 7427, 43520, 12544, 13056, 7937, 7938, 7939, 10496, 10752, 20737, 20738,
    37633, 37634, 12801, 12802, 28161, 28162,
    // offsets and grounds
    7681, 7682, 7683, 39681, 39682, 39683, 39937, 39938, 39939, 40193, 40194, 32257, 32258, 32259, 28673,
    28674, 28675,
    // stretches and repeats
    15617, 15618, 15619, 29953, 29954, 29955, 40449, 40450, 43776, 38145, 38146, 21505, 21506, 21507, 21761,
    21762, 21763,
    // hair-like chain
    30720};

// The values of the selected bone's commands (a bone of the selected Id needed).
const unsigned int kKeysCmdBoneValues[] = {7426,  43520, 12544, 7937,  7938,  7939,  28161, 28162, 7681,
                                           7682,  7683,  39681, 39682, 39683, 39937, 39938, 39939, 40193,
                                           40194, 32257, 32258, 32259, 28673, 28674, 28675, 21505, 21506,
                                           21507, 30720};

// The pose and the four key channels of every bone, to tell whether a command
// changed anything.
struct KeysCmdSnapshot {
  std::vector<std::unique_ptr<CNode>> bones;
  explicit KeysCmdSnapshot(const std::vector<CNode*>& from) {
    for (const CNode* n : from) bones.emplace_back(new CNode(*n));
  }
  static bool SameVec(const CVector& a, const CVector& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
  static bool SameQ(const CQuaternion& a, const CQuaternion& b) {
    return a.s == b.s && a.x == b.x && a.y == b.y && a.z == b.z;
  }
  // Pivot and keys; the pose too unless keysOnly.
  bool SameBone(size_t b, const CNode* n, bool keysOnly = false) const {
    const CNode* o = bones[b].get();
    if (!SameVec(o->Pivot, n->Pivot)) return false;
    if (!keysOnly && (!SameVec(o->Euler, n->Euler) || !SameVec(o->Translate, n->Translate) ||
                      !SameVec(o->Scale, n->Scale) || !SameQ(o->Quaternion, n->Quaternion)))
      return false;
    for (int k = 0; k < NODE_KEYS; ++k)
      if (!SameVec(o->KeyEuler[k], n->KeyEuler[k]) || !SameVec(o->KeyTranslate[k], n->KeyTranslate[k]) ||
          !SameVec(o->KeyScale[k], n->KeyScale[k]) || !SameQ(o->KeyQuaternion[k], n->KeyQuaternion[k]))
        return false;
    return true;
  }
  bool Same(const std::vector<CNode*>& now) const {
    for (size_t b = 0; b < now.size(); ++b)
      if (!SameBone(b, now[b])) return false;
    return true;
  }
};

class BoneKeyCommandTest : public ::testing::Test {
 protected:
  BonePanelEditor ed;
  std::vector<CNode*> bones;  // of the selected object's tree, by Id
  CObject3D* obj = nullptr;

  void SetUp() override {
    ed.Install();
    FreeBackupAnim();
    command_act = 0;
  }
  void TearDown() override {
    FreeBackupAnim();
    command_act = 0;
    ed.Remove();
  }

  // A world object of one vertex at (0, 0, 0) on bone 0 with a tree of bones
  // by parent (-1 the root, parents first); bone b's pivot at (0, b, 0), its
  // keys labelled by bone, key and channel. The scene owns both.
  void AddTreeObject(const std::vector<int>& parents) {
    CTree* t = new CTree();
    bones.clear();
    for (size_t i = 0; i < parents.size(); ++i) {
      CNode* p = parents[i] < 0 ? nullptr : bones[(size_t)parents[i]];
      CNode* n = new CNode(p, (int)i);
      n->Pivot.Init(0, (float)i, 0);
      for (int k = 0; k < NODE_KEYS; ++k) {
        n->KeyEuler[k].Init((float)k, (float)i, 1);
        n->KeyTranslate[k].Init((float)k, (float)i, 2);
        n->KeyScale[k].Init(1, 1, 1);
        n->KeyQuaternion[k].Init(1, 0, 0, 0);
      }
      bones.push_back(n);
      if (p) p->Add(n);
    }
    t->Root = bones[0];
    obj = new CObject3D();
    obj->Init(1, 0);
    obj->Vertices[0].Stok.Init(0, 0, 0);
    for (int s = 0; s < 4; ++s) {
      SetBoneIndex(obj->Vertices[0], s, 0);
      SetBoneWeight(obj->Vertices[0], s, s == 0 ? 1.0f : 0.0f);
    }
    obj->Modified = 0;
    ed.AddObject(obj, t);
  }
  static std::vector<int> Chain(int n) {
    std::vector<int> p((size_t)n);
    for (int i = 0; i < n; ++i) p[(size_t)i] = i - 1;
    return p;
  }
  void Sliders(int start, int end) {
    ed.items[{BONES_EDIT_PANEL, 62}] = start;
    ed.items[{BONES_EDIT_PANEL, 63}] = end;
  }
};

TEST_F(BoneKeyCommandTest, TakesEveryValueOfItsRowsAndNoOther) {
  // Nothing selected: every value is taken and does nothing.
  for (unsigned int v : kKeysCmdValues) {
    ModellingMessageText[0] = 0;
    EXPECT_TRUE(BoneKeyCommand(v)) << v;
    EXPECT_STREQ(ModellingMessageText, "") << v;
  }
  EXPECT_EQ(command_act, 0);
  // The sliders and the mini player button are the per-frame update's; the
  // neighbours are other groups' or nobody's.
  const unsigned int foreign[] = {0,     8192,  15872, 16128, 16384, 257,   1025,  7168,  7172,
                                  7424,  13569, 30977, 41729, 20993, 36352, 29185, 85248, 0xFFFFFFFFu};
  for (unsigned int v : foreign) EXPECT_FALSE(BoneKeyCommand(v)) << v;
}

TEST_F(BoneKeyCommandTest, WithoutATreeOnlyTheRefusalsSpeak) {
  struct Case {
    unsigned int code;
    const char* message;
  };
  const Case cases[] = {
      {20737, "You must select a *Tree* to render the animation pose."},
      {20738, "You must select a *Tree* to render the transformation pose."},
      {21505, "Must be in edition Bones Tree."},
      {21506, "Must be in edition Bones Tree."},
      {21507, "Must be in edition Bones Tree."},
      {21761, "Must be in edition Bones Tree."},
      {21762, "Must be in edition Bones Tree."},
      {21763, "Must be in edition Bones Tree."},
      {28161, "You must select a base pivot."},
      {28162, "You must select a base pivot."},
  };
  CObject3D* o = new CObject3D();
  o->Init(1, 0);
  o->Vertices[0].Stok.Init(1, 2, 3);
  ed.AddObject(o);
  ed.pivot = 0;
  Sliders(0, 10);
  ed.start = 0, ed.end = 10;
  for (unsigned int v : kKeysCmdValues) {
    ModellingMessageText[0] = 0;
    ASSERT_TRUE(BoneKeyCommand(v)) << v;
    const char* want = "";
    for (const Case& c : cases)
      if (c.code == v) want = c.message;
    EXPECT_STREQ(ModellingMessageText, want) << v;
  }
  EXPECT_EQ(command_act, 0);
  EXPECT_EQ(BackupAnim, nullptr);
  EXPECT_TRUE(o->Vertices[0].Stok.x == 1 && o->Vertices[0].Stok.y == 2 && o->Vertices[0].Stok.z == 3);
}

TEST_F(BoneKeyCommandTest, BoneCommandsWithoutTheirBoneChangeNothing) {
  AddTreeObject({-1, 0, 1, 2});
  for (CNode* n : bones) n->Translate.Init(1, 2, 3), n->Euler.Init(4, 5, 6);
  Sliders(2, 12);
  ed.start = 2, ed.end = 12, ed.key = 40;
  ed.items[{BONES_AND_PROPS_PANEL, 107}] = 24;
  ed.Hold(BONE_KEY_LSHIFT);
  ed.Hold(BONE_KEY_LCONTROL);
  nListSave = 0;
  const int pivots[] = {-1, 4, 1000, 65535};  // none, one past the last, far off
  for (int pivot : pivots) {
    ed.pivot = pivot;
    const KeysCmdSnapshot before(bones);
    for (unsigned int v : kKeysCmdBoneValues) {
      ModellingMessageText[0] = 0;
      ASSERT_TRUE(BoneKeyCommand(v)) << v;
      EXPECT_TRUE(before.Same(bones)) << "value " << v << " pivot " << pivot;
      const bool asks = v == 28161 || v == 28162;
      EXPECT_STREQ(ModellingMessageText, asks ? "You must select a base pivot." : "") << v;
    }
    EXPECT_EQ(obj->Modified, 0);
  }
}

TEST_F(BoneKeyCommandTest, AllThenGetOfAnotherKeyGivesTheSamePose) {
  AddTreeObject(Chain(3));
  for (CNode* n : bones) {
    n->Euler.Init(10, 20, (float)n->Id);
    n->Translate.Init(1, (float)n->Id, 3);
    n->Quaternion.Init(0.6f, 0, 0.8f, 0);
  }
  ed.key = 5;
  ASSERT_TRUE(BoneKeyCommand(7171));
  for (CNode* n : bones) n->Euler.Init(0, 0, 0), n->Translate.Init(0, 0, 0), n->Quaternion.Init(1, 0, 0, 0);
  ed.key = 700;
  ASSERT_TRUE(BoneKeyCommand(7169));
  for (CNode* n : bones) {
    EXPECT_TRUE(n->Euler.x == 10 && n->Euler.y == 20 && n->Euler.z == (float)n->Id) << n->Id;
    EXPECT_TRUE(n->Translate.x == 1 && n->Translate.y == (float)n->Id && n->Translate.z == 3) << n->Id;
    EXPECT_TRUE(n->Quaternion.s == 0.6f && n->Quaternion.y == 0.8f) << n->Id;
  }
}

TEST_F(BoneKeyCommandTest, GetReadsWithoutABoneWhileSetNodeAllKeysNeedsOne) {
  AddTreeObject(Chain(2));
  ed.pivot = -1, ed.key = 30;
  bones[1]->Euler.Init(9, 9, 9);
  ASSERT_TRUE(BoneKeyCommand(12544));
  EXPECT_EQ(bones[1]->KeyEuler[30].x, 30) << "no bone: no key written";
  ASSERT_TRUE(BoneKeyCommand(7169));
  EXPECT_TRUE(bones[1]->Euler.x == 30 && bones[1]->Euler.y == 1) << "key 30 read";
  ed.pivot = 1;
  bones[1]->Euler.Init(9, 9, 9);
  ASSERT_TRUE(BoneKeyCommand(12544));
  EXPECT_EQ(bones[1]->KeyEuler[29].x, 29);
  EXPECT_EQ(bones[1]->KeyEuler[30].x, 9);
  EXPECT_EQ(bones[1]->KeyEuler[1023].x, 9);
  EXPECT_EQ(bones[0]->KeyEuler[30].x, 30) << "other bones keep their keys";
}

TEST_F(BoneKeyCommandTest, KeyEndsLeaveTheFramesAlone) {
  struct Case {
    unsigned int code;
    int key;
  };
  // The interpolations need both neighbours; deleting the last frame keeps it.
  const Case cases[] = {{10496, 0}, {10496, 1023}, {10752, 0}, {10752, 1023}, {13056, 1023}};
  for (const Case& c : cases) {
    AddTreeObject(Chain(2));
    ed.key = c.key;
    const KeysCmdSnapshot before(bones);
    ASSERT_TRUE(BoneKeyCommand(c.code));
    EXPECT_TRUE(before.Same(bones)) << c.code << " at " << c.key;
    ed.Remove();
    ed.Install();
  }
  AddTreeObject(Chain(2));
  ed.key = 1022;
  ASSERT_TRUE(BoneKeyCommand(13056));
  EXPECT_EQ(bones[1]->KeyEuler[1021].x, 1021);
  EXPECT_EQ(bones[1]->KeyEuler[1022].x, 1023);
  EXPECT_EQ(bones[1]->KeyEuler[1023].x, 1023);
}

TEST_F(BoneKeyCommandTest, ClipboardCopiesAndPastesAlongTheSelectedChain) {
  AddTreeObject(Chain(4));
  for (CNode* n : bones) n->Euler.Init(10.0f + n->Id, 0, 0), n->Quaternion.Init(0, 1, 0, 0);
  ed.pivot = 1;
  ASSERT_TRUE(BoneKeyCommand(7937));
  EXPECT_EQ(nListSave, 3) << "bones 1, 2 and 3";
  ed.pivot = 2, ed.key = 1000;
  ASSERT_TRUE(BoneKeyCommand(7939));  // entries 0 and 1 onto bones 2 and 3
  for (int k = 999; k < NODE_KEYS; ++k) {
    const bool pasted = k >= 1000;
    EXPECT_EQ(bones[2]->KeyEuler[k].x, pasted ? 11.0f : (float)k) << k;
    EXPECT_EQ(bones[3]->KeyEuler[k].x, pasted ? 12.0f : (float)k) << k;
    EXPECT_EQ(bones[2]->KeyQuaternion[k].x, pasted ? 1.0f : 0.0f) << k;
    EXPECT_EQ(bones[1]->KeyEuler[k].x, (float)k) << k;
  }
  for (CNode* n : bones) n->Euler.Init(0, 0, 0);
  ASSERT_TRUE(BoneKeyCommand(7938));
  const float want[] = {0, 0, 11, 12};
  for (int b = 0; b < 4; ++b) EXPECT_EQ(bones[(size_t)b]->Euler.x, want[b]) << b;
}

TEST_F(BoneKeyCommandTest, ResetEulersAndTranslateReadFrmsFromTheOtherPanel) {
  struct Case {
    unsigned int code;
    int key, frms;
    int first, last;  // keys cleared, first > last for none
  };
  const Case cases[] = {
      {28162, 1010, 24, 1010, 1023},  // cut at key 1023
      {28162, 100, 3, 100, 102},
      {28161, 100, 3, 100, 102},
      {28161, 100, 0, 1, 0},  // no frames: nothing
  };
  for (const Case& c : cases) {
    AddTreeObject(Chain(2));
    ed.pivot = 1, ed.key = c.key;
    ed.items[{BONES_AND_PROPS_PANEL, 107}] = c.frms;
    ASSERT_TRUE(BoneKeyCommand(c.code));
    for (int k = 0; k < NODE_KEYS; ++k) {
      const CVector& e = bones[1]->KeyEuler[k];
      const CVector& t = bones[1]->KeyTranslate[k];
      const bool cleared = k >= c.first && k <= c.last;
      const CVector& changed = c.code == 28161 ? e : t;
      const CVector& kept = c.code == 28161 ? t : e;
      if (cleared) {
        EXPECT_TRUE(changed.x == 0 && changed.y == 0 && changed.z == 0) << c.code << " key " << k;
      } else {
        EXPECT_EQ(changed.x, (float)k) << c.code << " key " << k;
      }
      EXPECT_EQ(kept.x, (float)k) << c.code << " key " << k;
      EXPECT_EQ(bones[0]->KeyTranslate[k].x, (float)k);
    }
    EXPECT_STREQ(ModellingMessageText, "");
    ed.Remove();
    ed.Install();
  }
}

TEST_F(BoneKeyCommandTest, ResetTranslateOfTheOffsetsClearsFollowingKeysWithLeftControl) {
  for (bool control : {false, true}) {
    AddTreeObject(Chain(2));
    ed.pivot = 1, ed.key = 1010;
    if (control) ed.Hold(BONE_KEY_LCONTROL);
    bones[1]->Translate.Init(5, 5, 5);
    ASSERT_TRUE(BoneKeyCommand(28675));
    const CVector& p = bones[1]->Translate;
    EXPECT_TRUE(p.x == 0 && p.y == 0 && p.z == 0);
    EXPECT_EQ(bones[1]->KeyTranslate[1010].x, 1010) << "key K stays";
    for (int k = 1011; k < NODE_KEYS; ++k) EXPECT_EQ(bones[1]->KeyTranslate[k].x, control ? 0.0f : (float)k) << k;
    EXPECT_EQ(bones[1]->KeyTranslate[1009].x, 1009);
    ed.Remove();
    ed.Install();
  }
}

TEST_F(BoneKeyCommandTest, NodePoseDifferencesShiftsTranslationsOnlyWithLeftShift) {
  for (bool shift : {false, true}) {
    AddTreeObject(Chain(2));
    ed.pivot = 1, ed.key = 1000;
    if (shift) ed.Hold(BONE_KEY_LSHIFT);
    bones[1]->Translate = bones[1]->KeyTranslate[1000];
    bones[1]->Translate.x += 0.5f;
    ASSERT_TRUE(BoneKeyCommand(40193));
    for (int k = 990; k < NODE_KEYS; ++k)
      EXPECT_EQ(bones[1]->KeyTranslate[k].x, (float)k + (shift && k >= 1000 ? 0.5f : 0.0f)) << k;
    ed.Remove();
    ed.Install();
  }
}

TEST_F(BoneKeyCommandTest, DifferencesStartEndReadsTheMiniPlayerRange) {
  AddTreeObject(Chain(2));
  ed.pivot = 1;
  ed.Hold(BONE_KEY_LSHIFT);
  bones[1]->Translate = bones[1]->KeyTranslate[10];
  bones[1]->Translate.x += 0.5f;
  Sliders(10, 20);  // the sliders do not count here
  ed.start = ed.end = 10;
  const KeysCmdSnapshot before(bones);
  ASSERT_TRUE(BoneKeyCommand(40194));
  EXPECT_TRUE(before.Same(bones)) << "S equal to E: nothing";
  ed.end = 12;
  ASSERT_TRUE(BoneKeyCommand(40194));
  EXPECT_EQ(bones[1]->KeyTranslate[9].x, 9);
  EXPECT_EQ(bones[1]->KeyTranslate[10].x, 10.5f);
  EXPECT_EQ(bones[1]->KeyTranslate[11].x, 11.5f);
  EXPECT_EQ(bones[1]->KeyTranslate[12].x, 12) << "E is not written";
}

TEST_F(BoneKeyCommandTest, CropMoveAndStretchReadTheSliders) {
  AddTreeObject(Chain(2));
  ed.start = 0, ed.end = 0;  // the mini player's copies do not count here
  ed.key = 500;
  Sliders(10, 20);
  ASSERT_TRUE(BoneKeyCommand(15617));
  for (int k = 0; k < 40; ++k) {
    const float want = k >= 10 && k < 20 ? (float)(k + 10) : (float)k;
    EXPECT_EQ(bones[0]->KeyEuler[k].x, want) << k;
    EXPECT_EQ(bones[1]->KeyTranslate[k].x, want) << k;
  }
  EXPECT_EQ(bones[0]->Euler.x, 500) << "key K read";

  Sliders(0, 2);
  ed.key = 100;
  ASSERT_TRUE(BoneKeyCommand(29953));
  const float want[] = {0, 0.5f, 1, 1.5f, 2, 105};  // keys 100 to 105: five written, the sixth kept
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(bones[1]->KeyEuler[100 + i].x, want[i]) << 100 + i;

  Sliders(7, 7);
  const KeysCmdSnapshot before(bones);
  const unsigned int ranged[] = {15617, 15618, 15619, 29953, 29954, 29955, 40449, 40450, 38145, 38146};
  for (unsigned int v : ranged) {
    ModellingMessageText[0] = 0;
    ASSERT_TRUE(BoneKeyCommand(v));
    EXPECT_STREQ(ModellingMessageText, "There is nothing to do with your selection.") << v;
    EXPECT_TRUE(before.Same(bones)) << v;
  }
  EXPECT_EQ(command_act, 0);
}

TEST_F(BoneKeyCommandTest, SaveMiniplayToXmlHandsTheSlidersToTheWriter) {
  AddTreeObject(Chain(2));
  Sliders(10, 40);
  ASSERT_TRUE(BoneKeyCommand(15619));
  EXPECT_EQ(ed.startXml, 10);
  EXPECT_EQ(ed.endXml, 40);
  EXPECT_EQ(command_act, 8);
  EXPECT_STREQ(ModellingMessageText, "");
}

TEST_F(BoneKeyCommandTest, CopyKeysFromMiniplayReadsTheMiniPlayerRange) {
  AddTreeObject(Chain(2));
  Sliders(500, 600);  // the sliders do not count here
  ed.start = 0, ed.end = 2, ed.key = 1;
  ASSERT_TRUE(BoneKeyCommand(43776));
  // The copy runs upwards from a target inside its source: key 0 repeats.
  const float want[] = {0, 0, 0, 0, 4};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(bones[1]->KeyEuler[k].x, want[k]) << k;
}

TEST_F(BoneKeyCommandTest, RepeatsCopyTheStretchFromKeyK) {
  struct Case {
    unsigned int code;
    int start, end;
    const char* message;
    bool bone1, bone0;  // whose keys 100 to 129 become copies
  };
  const Case cases[] = {
      {21507, 0, 10, "", true, false},  // Node Repeat x3 on the selected bone
      {21763, 0, 10, "", true, true},   // Full Repeat x3 on every bone
      {21505, 5, 5, "You must select a valid range from Start/End.", false, false},
  };
  for (const Case& c : cases) {
    AddTreeObject(Chain(2));
    ed.pivot = 1, ed.key = 100;
    Sliders(c.start, c.end);
    ModellingMessageText[0] = 0;
    ASSERT_TRUE(BoneKeyCommand(c.code));
    EXPECT_STREQ(ModellingMessageText, c.message) << c.code;
    for (int k = 95; k < 135; ++k) {
      const bool copied = k >= 100 && k < 130;
      const float copy = (float)((k - 100) % 10);
      EXPECT_EQ(bones[1]->KeyEuler[k].x, copied && c.bone1 ? copy : (float)k) << c.code << " key " << k;
      EXPECT_EQ(bones[0]->KeyEuler[k].x, copied && c.bone0 ? copy : (float)k) << c.code << " key " << k;
    }
    ed.Remove();
    ed.Install();
  }
}

TEST_F(BoneKeyCommandTest, HairsChangeTheChainsQuaternionKeysOfTheStretchOnly) {
  AddTreeObject(Chain(4));
  for (int k = 0; k < NODE_KEYS; ++k) bones[0]->KeyTranslate[k].Init(sinf(k * 0.4f), 0, cosf(k * 0.3f));
  ed.pivot = 1;
  Sliders(20, 10);
  const KeysCmdSnapshot before(bones);
  ASSERT_TRUE(BoneKeyCommand(30720));
  EXPECT_STREQ(ModellingMessageText, "There is nothing to do with your selection.");
  EXPECT_TRUE(before.Same(bones));

  ModellingMessageText[0] = 0;
  Sliders(10, 20);
  ASSERT_TRUE(BoneKeyCommand(30720));
  EXPECT_STREQ(ModellingMessageText, "");
  EXPECT_TRUE(before.SameBone(0, bones[0], true)) << "the anchor keeps its keys";
  int moved = 0;
  for (size_t b = 1; b < bones.size(); ++b)
    for (int k = 0; k < NODE_KEYS; ++k) {
      const CQuaternion& q = bones[b]->KeyQuaternion[k];
      const CQuaternion& o = before.bones[b]->KeyQuaternion[k];
      const bool same = q.s == o.s && q.x == o.x && q.y == o.y && q.z == o.z;
      if (k < 10 || k >= 20) {
        EXPECT_TRUE(same) << "bone " << b << " key " << k;
      }
      if (!same) ++moved;
      EXPECT_TRUE(std::isfinite(q.s) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z));
      EXPECT_EQ(bones[b]->KeyEuler[k].x, (float)k);
      EXPECT_EQ(bones[b]->KeyTranslate[k].x, (float)k);
    }
  EXPECT_GT(moved, 0) << "the chain trails behind its first bone";
}

TEST_F(BoneKeyCommandTest, FixThePoseAndRecenterRebuildTheObject) {
  AddTreeObject({-1, 0, 0});
  bones[1]->Translate.Init(2, 0, 0);
  bones[2]->Translate.Init(0, 4, 0);
  SetBoneIndex(obj->Vertices[0], 0, 1);
  SetBoneIndex(obj->Vertices[0], 1, 2);
  SetBoneWeight(obj->Vertices[0], 0, 0.5f);
  SetBoneWeight(obj->Vertices[0], 1, 0.5f);
  ASSERT_TRUE(BoneKeyCommand(20737));
  const CVector& v = obj->Vertices[0].Stok;
  EXPECT_NEAR(v.x, 1, 1e-6);
  EXPECT_NEAR(v.y, 2, 1e-6);
  EXPECT_NEAR(v.z, 0, 1e-6);
  EXPECT_EQ(obj->Modified, 1);

  // "Recenter" on bone 2: its joint goes to the origin, the rest alike.
  obj->Modified = 0;
  ed.pivot = 2;
  const CVector p = bones[2]->Pivot, root = bones[0]->Pivot, was = obj->Vertices[0].Stok;
  ASSERT_TRUE(BoneKeyCommand(32259));
  const CVector want[] = {was - p, {0, 0, 0}, root - p};
  const CVector got[] = {obj->Vertices[0].Stok, bones[2]->Pivot, bones[0]->Pivot};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-5) << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-5) << i;
    EXPECT_NEAR(got[i].z, want[i].z, 1e-5) << i;
  }
  EXPECT_EQ(obj->Modified, 1);
}

TEST_F(BoneKeyCommandTest, ConversionsShowTheirMessage) {
  AddTreeObject(Chain(2));
  ASSERT_TRUE(BoneKeyCommand(37633));
  EXPECT_STREQ(ModellingMessageText, "Bones are reseted to Eulers only animation.");
  ASSERT_TRUE(BoneKeyCommand(37634));
  EXPECT_STREQ(ModellingMessageText, "Bones are reseted to Quaternions only animation.");
}

TEST_F(BoneKeyCommandTest, BackupKeepsThePreviousCopyWhenTheTreeCannotBeStored) {
  ASSERT_TRUE(BoneKeyCommand(12802));
  EXPECT_EQ(command_act, 0) << "no backup: Restore asks nothing";

  AddTreeObject(Chain(3));
  ASSERT_TRUE(BoneKeyCommand(12801));
  ASSERT_NE(BackupAnim, nullptr);
  CTree* first = BackupAnim;
  EXPECT_EQ(first->NbEntries(), 3);

  // The next object carries a root with 17 children, which the record refuses.
  std::vector<int> star(18, 0);
  star[0] = -1;
  ed.Remove();
  ed.Install();
  AddTreeObject(star);
  ASSERT_TRUE(BoneKeyCommand(12801));
  EXPECT_EQ(BackupAnim, first);
  EXPECT_EQ(BackupAnim->NbEntries(), 3);

  ASSERT_TRUE(BoneKeyCommand(12802));
  EXPECT_EQ(command_act, KEYEDIT_RESTORE_ACTION);
  EXPECT_EQ(Scene.WorldTrees[0]->NbEntries(), 18) << "nothing restored at once";
}

}  // namespace
