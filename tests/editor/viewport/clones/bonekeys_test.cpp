// The held keys that edit the current world object's bone tree: the rotation commands
// without a skeleton (through the real dispatcher), key storing and stepping, the
// turns and moves by the arrows, and the bone length by Page Up and Page Down.
#include <math.h>

#include <string>
#include <vector>

#include "../view_fixture.h"
#include "editor/commands/dispatcher.h"
#include "editor/state/extra_clones.h"
#include "editor/state/modes.h"
#include "editor/viewport/passes.h"
#include "modelling/bones/bonetree.h"

namespace {

enum { UP = 256, DOWN = 257, PAGE_UP = 300, PAGE_DOWN = 301, LEFT_SHIFT = 329, RIGHT_ALT = 336 };

std::vector<int> sent;
// Records each command and runs the rotations through the editor's dispatcher.
void Sent(int target, int message, int id, int value) {
  if (target == 0 && message == 666) sent.push_back(id);
  if (id >= 40062 && id <= 40067) EditorSendMessage(target, message, id, value);
}

std::vector<int> shownKeys;
void Shown(int key) { shownKeys.push_back(key); }

class BoneKeys : public ViewTest {
 protected:
  CTree* T = nullptr;
  CNode* bone[3] = {};

  void SetUp() override {
    ViewTest::SetUp();
    ANIM = 0;
    Scene.SuperRendu = 0;
    sent.clear();
    shownKeys.clear();
    SendMessageHook = Sent;
    BoneKeyShownHook = Shown;
    AddWorld(PlacedBox(CVector{0, 0, 5}, 1));
    Scene.Focus = 0;
    KEYFRAMER_KEYNUM = 5;
    SELECTED_PIVOT = 1;
  }
  void TearDown() override {
    SendMessageHook = nullptr;
    BoneKeyShownHook = nullptr;
    SELECTED_PIVOT = -1;
    KEYFRAMER_KEYNUM = 0;
    ANIM = 0;
    ViewTest::TearDown();
  }

  // Bones 0 (root at the origin), 1 at (0, 1, 0), 2 at (0, 2, 0), each the only child
  // of the one before, given to world object 0.
  void Skeleton() {
    T = new CTree;
    T->Root = bone[0] = new CNode(nullptr, 0);
    for (int id = 1; id < 3; ++id) {
      bone[id] = new CNode(bone[id - 1], id);
      bone[id]->SetPivot(0, (float)id, 0);
      bone[id - 1]->Add(bone[id]);
    }
    T->GrowMatrices(3);
    Scene.WorldTrees[0] = T;
  }
  static void Press(std::initializer_list<int> keys) {
    for (int k : keys) TabKeys[k] = 1;
  }
  static void Release() { memset(TabKeys, 0, sizeof TabKeys); }
};

// ---- Without a skeleton: the toolbar's rotations ----

TEST_F(BoneKeys, WithoutSkeletonTheArrowsRunTheRotationCommands) {
  const struct {
    std::vector<int> keys;
    int frames;  // the keys are pressed once, the frame runs this often
    std::vector<int> commands;
  } rows[] = {
      {{'x', UP}, 2, {40062}},
      {{'X', UP, DOWN}, 1, {40062, 40063}},
      {{'y', DOWN}, 1, {40065}},
      {{'Z', UP}, 1, {40066}},
      {{'x', 'y', UP}, 1, {40062}},
      {{UP, DOWN}, 1, {}},
      {{'x'}, 1, {}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::PrintToString(r.keys));
    sent.clear();
    Release();
    for (int k : r.keys) TabKeys[k] = 1;
    for (int f = 0; f < r.frames; ++f) do_check_key_wotree();
    EXPECT_EQ(sent, r.commands);
  }
}

// The rotation runs through the dispatcher on the current object; added objects
// current also mean no skeleton to edit.
TEST_F(BoneKeys, RotationCommandTurnsTheCurrentObject) {
  Skeleton();
  TOGGLE_ADDED = 1;
  AddAdded(PlacedBox(CVector{0, 0, 5}, 1));
  const float before = Scene.Added[0]->Rot.x;
  Press({'x', UP});
  do_check_key_wotree();
  EXPECT_EQ(sent, std::vector<int>{40062});
  const float turned = Scene.Added[0]->Rot.x;
  EXPECT_NE(turned, before);
  EXPECT_EQ(bone[1]->Euler.x, 0.0f) << "the skeleton is not edited";
  Press({UP, DOWN});
  do_check_key_wotree();
  EXPECT_EQ(sent, (std::vector<int>{40062, 40062, 40063}));
  EXPECT_NEAR(Scene.Added[0]->Rot.x, turned, 1e-4) << "one step on, one back";
}

// ---- Keys ----

TEST_F(BoneKeys, StoreAndStepThroughKeys) {
  Skeleton();
  const struct {
    int key;           // KEYFRAMER_KEYNUM before
    int letter;        // held
    int after;         // KEYFRAMER_KEYNUM after
    int stored;        // key that holds the pose, -1 none
  } rows[] = {{5, 'q', 5, 5}, {5, 'Q', 6, 5}, {1023, 'Q', 1023, 1023}, {0, 'q', 0, 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(1, (char)r.letter) + " at " + std::to_string(r.key));
    T->CleanKey(r.stored);
    bone[1]->SetEuler(10, 20, 30);
    KEYFRAMER_KEYNUM = r.key;
    Release();
    Press({r.letter});
    do_check_key_wotree();
    EXPECT_EQ(KEYFRAMER_KEYNUM, r.after);
    EXPECT_EQ(bone[1]->KeyEuler[r.stored].y, 20.0f);
    EXPECT_EQ(TabKeys[r.letter], 0) << "consumed";
    do_check_key_wotree();
    EXPECT_EQ(KEYFRAMER_KEYNUM, r.after) << "once a press";
  }
}

// N steps to the next key (at most 1023) and reads it, the panel showing the
// number; the root keeps its translation, and with left Shift its angles too.
TEST_F(BoneKeys, NextKeyReadsItAndKeepsTheSkeletonInPlace) {
  Skeleton();
  const struct {
    int key, after;
    bool shift;
  } rows[] = {{5, 6, false}, {5, 6, true}, {1023, 1023, false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(r.key) + (r.shift ? " shift" : ""));
    // Key `after`: bone 1 turned 20 about y, the root moved and turned.
    bone[0]->SetTranslate(9, 9, 9);
    bone[0]->SetEuler(0, 45, 0);
    bone[1]->SetEuler(0, 20, 0);
    T->StoreKey(r.after);
    bone[0]->SetTranslate(1, 2, 3);
    bone[0]->SetEuler(5, 0, 0);
    bone[1]->SetEuler(0, 0, 0);
    KEYFRAMER_KEYNUM = r.key;
    shownKeys.clear();
    Release();
    Press({'N'});
    if (r.shift) Press({LEFT_SHIFT});
    do_check_key_wotree();
    EXPECT_EQ(KEYFRAMER_KEYNUM, r.after);
    EXPECT_EQ(shownKeys, std::vector<int>{r.after});
    EXPECT_EQ(bone[1]->Euler.y, 20.0f) << "the key is read";
    EXPECT_EQ(bone[0]->Translate.x, 1.0f);
    EXPECT_EQ(bone[0]->Translate.z, 3.0f);
    EXPECT_EQ(bone[0]->Euler.x, r.shift ? 5.0f : 0.0f);
    EXPECT_EQ(bone[0]->Euler.y, r.shift ? 0.0f : 45.0f);
  }
}

// ---- Turns and moves ----

TEST_F(BoneKeys, ArrowsTurnTheSelectedBoneByItsAngles) {
  Skeleton();
  const struct {
    std::vector<int> keys;
    float x, y, z;
  } rows[] = {
      {{'x', UP}, -8, 0, 0},
      {{'x', DOWN}, 8, 0, 0},
      {{'X', 'Y', UP}, -8, 0, 0},  // X takes the arrow first
      {{'x', 'z', UP, DOWN}, 0, 0, 0},
      {{'y', 'Z', UP, DOWN}, 0, 0, 0},
      {{'x', 'Y', UP, DOWN}, 0, 0, 0},
      {{'Z', DOWN, LEFT_SHIFT}, 0, 0, 1},
      {{'y', UP, LEFT_SHIFT}, 0, -1, 0},
      {{'x', UP, RIGHT_ALT}, -8, 0, 0},  // flag 0: angles even with right Alt
      {{UP}, 0, 0, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::PrintToString(r.keys));
    bone[1]->SetEuler(0, 0, 0);
    Release();
    for (int k : r.keys) TabKeys[k] = 1;
    do_check_key_wotree();
    EXPECT_EQ(bone[1]->Euler.x, r.x);
    EXPECT_EQ(bone[1]->Euler.y, r.y);
    EXPECT_EQ(bone[1]->Euler.z, r.z);
    EXPECT_EQ(bone[0]->Translate.x, 0.0f);
  }
}

// Right Alt and flag 1 turn the quaternion about the bone's frame (d = the way to the
// first child, (0, 1, 0) here): Y with Up is -8 degrees about y, q = (cos 4, 0,
// -sin 4, 0). Without right Alt, or for a bone without a child, the angles turn.
TEST_F(BoneKeys, QuaternionTurnNeedsRightAltFlagOneAndAChild) {
  Skeleton();
  const struct {
    int node;
    bool alt;
    int flag;
    bool quaternion;
  } rows[] = {{1, true, 1, true}, {1, false, 1, false}, {1, true, 0, false}, {2, true, 1, false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(r.node) + (r.alt ? " alt" : "") + " flag " + std::to_string(r.flag));
    CNode* n = bone[r.node];
    SELECTED_PIVOT = r.node;
    n->Flag = r.flag;
    n->Quaternion.Id();
    n->SetEuler(0, 0, 0);
    Release();
    Press({'y', UP});
    if (r.alt) Press({RIGHT_ALT});
    do_check_key_wotree();
    if (r.quaternion) {
      EXPECT_NEAR(n->Quaternion.s, 0.99756405, 1e-6);
      EXPECT_NEAR(n->Quaternion.x, 0.0, 1e-6);
      EXPECT_NEAR(n->Quaternion.y, -0.06975647, 1e-6);
      EXPECT_NEAR(n->Quaternion.z, 0.0, 1e-6);
      EXPECT_EQ(n->Euler.y, 0.0f);
    } else {
      EXPECT_EQ(n->Quaternion.s, 1.0f);
      EXPECT_EQ(n->Euler.y, -8.0f);
    }
  }
}

// W with an axis letter moves the whole skeleton (the root) instead of turning.
TEST_F(BoneKeys, WMovesTheSkeleton) {
  Skeleton();
  const struct {
    std::vector<int> keys;
    float x, y, z;
  } rows[] = {
      {{'w', 'x', UP}, -0.25f, 0, 0},
      {{'W', 'y', DOWN}, 0, 0.25f, 0},
      {{'w', 'z', UP, LEFT_SHIFT}, 0, 0, -1.0f},
      {{'w', 'x', 'y', DOWN}, 0.25f, 0, 0},
      {{'w', UP}, 0, 0, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::PrintToString(r.keys));
    bone[0]->SetTranslate(0, 0, 0);
    Release();
    for (int k : r.keys) TabKeys[k] = 1;
    do_check_key_wotree();
    EXPECT_EQ(bone[0]->Translate.x, r.x);
    EXPECT_EQ(bone[0]->Translate.y, r.y);
    EXPECT_EQ(bone[0]->Translate.z, r.z);
    EXPECT_EQ(bone[1]->Euler.x + bone[1]->Euler.y + bone[1]->Euler.z, 0.0f) << "no bone turns";
  }
}

// ---- Length, naming, and when nothing happens ----

// Page Up held for ten frames lengthens the bone below the selected one by 10 x
// 0.05; Page Down shortens it. The keys are not consumed.
TEST_F(BoneKeys, PageUpAndDownChangeTheBoneLengthEveryFrame) {
  Skeleton();
  const struct {
    int key;
    float length;
  } rows[] = {{PAGE_UP, 1.5f}, {PAGE_DOWN, 1.0f}};
  for (const auto& r : rows) {
    Release();
    Press({r.key});
    for (int f = 0; f < 10; ++f) do_check_key_wotree();
    EXPECT_EQ(TabKeys[r.key], 1);
    EXPECT_NEAR(bone[2]->Pivot.y - bone[1]->Pivot.y, r.length, 1e-5);
  }
}

TEST_F(BoneKeys, ReturnNamesThePivotOnce) {
  Skeleton();
  Press({13});
  do_check_key_wotree();
  do_check_key_wotree();
  EXPECT_EQ(sent, std::vector<int>{15686});
}

// Playing, a calculated scene, no pivot selected or one naming no bone: nothing.
TEST_F(BoneKeys, NothingWhilePlayingCalculatedOrWithoutABone) {
  Skeleton();
  const struct {
    int anim, calculated, pivot;
    bool turns;
  } rows[] = {{1, 0, 1, false}, {0, 1, 1, false}, {0, 0, -1, false}, {0, 0, 77, false}, {0, 0, 1, true}};
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(r.anim) + " " + std::to_string(r.calculated) + " " + std::to_string(r.pivot));
    ANIM = r.anim;
    Scene.SuperRendu = r.calculated;
    SELECTED_PIVOT = r.pivot;
    bone[1]->SetEuler(0, 0, 0);
    const float length = bone[2]->Pivot.y;
    Release();
    Press({'x', UP, PAGE_UP, 'Q'});
    KEYFRAMER_KEYNUM = 5;
    do_check_key_wotree();
    Scene.SuperRendu = 0;
    ANIM = 0;
    EXPECT_EQ(bone[1]->Euler.x, r.turns ? -8.0f : 0.0f);
    EXPECT_EQ(bone[2]->Pivot.y != length, r.turns);
    EXPECT_EQ(KEYFRAMER_KEYNUM, r.turns || r.pivot == 77 ? 6 : 5);
    EXPECT_TRUE(sent.empty());
  }
}

}  // namespace
