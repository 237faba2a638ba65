// The "Bones Edit" handler: every item value of the panel routed once, to its
// stage and group; the selection gate, the added-object mode, the temporary
// node and selected bone gates, the mouse buttons and the mini player's tail.
#include <gtest/gtest.h>

#include <set>
#include <string.h>
#include <string>
#include <vector>

#include "bone_panel_scene.h"
#include "modelling/bones/virtualground.h"
#include "modelling/scene/bonepanelcontext.h"
#include "modelling/scene/bonepanels.h"

namespace boneseditpanel_test {

// ---- Routing

// The panel's items in panel order, their values, and where each goes. The
// translation buttons go twice: the temporary node's step, then the bone's.
struct EditPanelItem {
  const char* text;
  std::vector<unsigned int> values;
  int stage, group;
  int stage2 = -1, group2 = -1;
};

#define P(text, stage, group, ...) {text, {__VA_ARGS__}, BONES_EDIT_##stage, BONES_EDIT_##group}
const std::vector<EditPanelItem>& EditPanelItems() {
  static const std::vector<EditPanelItem> items = {
      {"X+;Y+;Z+", {257, 258, 259}, BONES_EDIT_TEMP_NODE, BONES_EDIT_TEMP_STEP, BONES_EDIT_BONE, BONES_EDIT_POSING},
      {"X-;Y-;Z-", {513, 514, 515}, BONES_EDIT_TEMP_NODE, BONES_EDIT_TEMP_STEP, BONES_EDIT_BONE, BONES_EDIT_POSING},
      P("RX+;RY+;RZ+", BONE, POSING, 1025, 1026, 1027),
      P("RX-;RY-;RZ-", BONE, POSING, 1281, 1282, 1283),
      P("SCALE+;SCALE-", BONE, POSING, 1793, 1794),
      P("New Pivot;Replace Pivot", OBJECT, TEMPS, 2305, 2306),
      P("Delete Pivot", OBJECT, TEMPS, 2560),
      P("Create Link", OBJECT, TEMPS, 2816),
      P("Delete Link;Reduce Link;Merge Son", OBJECT, TEMPS, 3073, 3074, 3075),
      P("Delete temporary nodes", OBJECT, TEMPS, 3584),
      P("Convert to Temporary Nodes", OBJECT, TEMPS, 3840),
      P("Convert to Tree", OBJECT, TEMPS, 4096),
      P("Reset Attribution", OBJECT, WEIGHTS, 4608),
      P("Faces/Vertices Attribution", OBJECT, WEIGHTS, 4864),
      P("Automatic Attribution", OBJECT, WEIGHTS, 5120),
      P("To Node From Mapping Coordinates", EARLY, WEIGHTS, 36352),
      P("Paint Weights", OBJECT, WEIGHTS, 31744),
      P("Smooth Attribution;from Selected", EARLY, WEIGHTS, 37121, 37122),
      P("Smooth Attribution From Normal Planes", OBJECT, WEIGHTS, 37376),
      P("Smooth Attrib Posed;Posed Selected;Posed Half", EARLY, WEIGHTS, 36609, 36610, 36611),
      P("Smooth by Nodes;Smooth Selected", EARLY, WEIGHTS, 36865, 36866),
      P("Smooth Attribution More", EARLY, WEIGHTS, 44032),
      P("Invert Indices Selected", EARLY, WEIGHTS, 43008),
      P("Biped Node Names;Orientation -XZ;Reset", OBJECT, NAMING, 32001, 32002, 32003),
      P("Define Pivot as Base Pivot;Base Under", OBJECT, TEMPS, 34049, 34050),
      P("Subdivise;Closer Vertices;Merge Prev/Next", OBJECT, REDUCTION, 14081, 14082, 14083),
      P("Reduce Skeleton;Reduce Skeleton More", OBJECT, REDUCTION, 14337, 14338),
      P("Indices Sanitizer and Cleaning", OBJECT, WEIGHTS, 14592),
      P("Symetry /X;Symetry /Z", TEMP_NODE, TEMP_STEP, 14849, 14850),
      P("Optimize Weights and Indices", OBJECT, WEIGHTS, 32512),
      P("Clean Secondary Weights and Indices", OBJECT, WEIGHTS, 12032),
      P("Dump;Poke Indices", OBJECT, WEIGHTS, 12289, 12290),
      P("Virtual Ground", EARLY, GROUND, 29185),
      P("Set To Virtual Ground;Fit", BONE, GROUND, 29186, 29187),
      P("Apply Correct Tree", OBJECT, REDUCTION, 32768),
      P("Dissociate Trees from a Single Node", OBJECT, REDUCTION, 23040),
      P("Reduce for GLES;Reduce One", OBJECT, REDUCTION, 25601, 25602),
      P("Reduce Endings;Endings Fix Anim;for GLES", OBJECT, REDUCTION, 35585, 35586, 35587),
      P("Reduce Endings from Selected;No sort", OBJECT, REDUCTION, 38657, 38658),
      P("Reduce too many Sons", OBJECT, REDUCTION, 35840),
      P("Don't draw Bones and Joints", OBJECT, REDUCTION, 6656),
      P("Camera Position on Bones Bound", OBJECT, REDUCTION, 28928),
      P("Get;Set;All", TREE, KEYS, 7169, 7170, 7171),
      P("Reset Key", TREE, KEYS, 7425),
      P("Reset Node", BONE, KEYS, 7426),
      P("Reset All", TREE, KEYS, 7427),
      P("Fix Actual Node;Adapt Node;Adapt Ground", BONE, KEYS, 7681, 7682, 7683),
      P("Actual Node /x;Actual Node /y;Actual Node /z", BONE, KEYS, 39681, 39682, 39683),
      P("Trans Node /x;Trans Node /y;Trans Node /z", BONE, KEYS, 39937, 39938, 39939),
      P("Node Pose Differences;Differences Start-End", BONE, KEYS, 40193, 40194),
      P("Fix and Adapt Ground;Apply Ground;Recenter", BONE, KEYS, 32257, 32258, 32259),
      P("Adapt translate;Add Translate;Reset Translate", BONE, KEYS, 28673, 28674, 28675),
      P("Reset Node on all Keys", EARLY, KEYS, 43520),
      P("Copy Recurs Node;Paste Recurs;Paste All", BONE, KEYS, 7937, 7938, 7939),
      P("Key", PER_FRAME, NO_GROUP, 8192),
      P("Keyframe Interpolation prev/next", TREE, KEYS, 10496),
      P("Insert Keyframe Interpolation prev/next", TREE, KEYS, 10752),
      P("Set Node All Keys", BONE, KEYS, 12544),
      P("Fix the pose;Apply transform", OBJECT, KEYS, 20737, 20738),
      P("All Frames X+;Y+;Z+", BONE, POSING, 29441, 29442, 29443),
      P("All Frames X-;Y-;Z-", BONE, POSING, 29697, 29698, 29699),
      P("All Frames Scaling X+;Y+;Z+", BONE, POSING, 31233, 31234, 31235),
      P("All Frames Scaling X-;Y-;Z-", BONE, POSING, 31489, 31490, 31491),
      P("Torsion Node X+;Y+;Z+", BONE, POSING, 40705, 40706, 40707),
      P("Torsion Node X-;Y-;Z-", BONE, POSING, 40961, 40962, 40963),
      P("All Frames Torsion X+;Y+;Z+", BONE, POSING, 41217, 41218, 41219),
      P("All Frames Torsion X-;Y-;Z-", BONE, POSING, 41473, 41474, 41475),
      P("Crop;Move;Save Miniplay to XML", TREE, KEYS, 15617, 15618, 15619),
      P("Anim x2;Anim x3;Anim x4", TREE, KEYS, 29953, 29954, 29955),
      P("Anim Symetry /x;Anim Symetry /z", TREE, KEYS, 40449, 40450),
      P("Animate Recurs like Hairs", BONE, KEYS, 30720),
      P("Copy Keys from Miniplay", EARLY, KEYS, 43776),
      P("Less Amplitude /2;Less Amplitude 3/4", TREE, KEYS, 38145, 38146),
      P("Start", PER_FRAME, NO_GROUP, 15872),
      P("End", PER_FRAME, NO_GROUP, 16128),
      P("MiniPlay;MiniStop", PER_FRAME, NO_GROUP, 16384),
      P("Save .XML;Load .XML;Load Anim .XML", FILES, FILE, 13569, 13570, 13571),
      P("Save Anim .dataanim;Load Anim;Load Anim Fit", TREE, FILE, 30977, 30978, 30979),
      P("Save Miniplay .dataanim;Save MiniPlay .XML", TREE, FILE, 41729, 41730),
      P("Load Anim Fit 8;Load Fit 16;Load Fit 24", TREE, FILE, 39425, 39426, 39427),
      P("Load Anim XML 8;Load XML 16;Load XML 24", TREE, FILE, 41985, 41986, 41987),
      P("Modify Animation", OBJECT, FILE, 15104),
      P("Convert to Eulers;Convert to Quaternions", OBJECT, KEYS, 37633, 37634),
      P("Backup;Restore", TREE, KEYS, 12801, 12802),
      P("Delete Frame", TREE, KEYS, 13056),
      P("Jacobi pivots and Links;Jacobi Hip/Shoulder", OBJECT, PIVOTS, 16897, 16898),
      P("Jacobi pivots and Links x2", OBJECT, PIVOTS, 17152),
      P("Arm and Leg pivots and Links", OBJECT, PIVOTS, 17408),
      P("Delete Pivot's Sons", OBJECT, TEMPS, 17664),
      P("Reset Eulers;Reset Translate", BONE, KEYS, 28161, 28162),
      P("Node Repeat;Node Repeat x2;Node Repeat x3", OBJECT, KEYS, 21505, 21506, 21507),
      P("Full Repeat;Full Repeat x2;Full Repeat x3", OBJECT, KEYS, 21761, 21762, 21763),
      P("Save Tree;Load Tree;Load Anim", TREE, FILE, 20993, 20994, 20995),
      P("Compile Morphing Ground;Compile Morphing", TREE, MORPH, 8705, 8706),
      P("   +   ;   -   ", OBJECT, NODES, 23809, 23810),
      P("Next Single Node;Prev Node", OBJECT, NODES, 33025, 33026),
      P("Son", PER_FRAME, NO_GROUP, 85248),
      P("Select Faces Weights;Select Vertices Weights", OBJECT, WEIGHTS, 24065, 24066),
  };
  return items;
}
#undef P

std::vector<const BonesEditRoute*> EditPanelRoutesOf(unsigned int v) {
  int n = 0;
  const BonesEditRoute* rows = BonesEditRoutes(&n);
  std::vector<const BonesEditRoute*> out;
  for (int i = 0; i < n; ++i)
    if (v >= rows[i].first && v <= rows[i].last) out.push_back(&rows[i]);
  return out;
}

TEST(BonesEditRouting, EveryItemValueGoesToItsStageAndGroupOnce) {
  std::set<unsigned int> listed;
  for (const EditPanelItem& item : EditPanelItems())
    for (unsigned int v : item.values) {
      EXPECT_TRUE(listed.insert(v).second) << v;
      const std::vector<const BonesEditRoute*> r = EditPanelRoutesOf(v);
      const size_t expected = item.stage2 >= 0 ? 2 : 1;
      ASSERT_EQ(r.size(), expected) << item.text << " " << v;
      EXPECT_EQ(r[0]->stage, item.stage) << item.text << " " << v;
      EXPECT_EQ(r[0]->group, item.group) << item.text << " " << v;
      if (expected == 2) {
        EXPECT_EQ(r[1]->stage, item.stage2) << item.text << " " << v;
        EXPECT_EQ(r[1]->group, item.group2) << item.text << " " << v;
      }
    }
  // The table holds no other value.
  int n = 0;
  const BonesEditRoute* rows = BonesEditRoutes(&n);
  for (int i = 0; i < n; ++i)
    for (unsigned int v = rows[i].first; v <= rows[i].last; ++v) EXPECT_EQ(listed.count(v), 1u) << v;
}

TEST(BonesEditRouting, OnlyTheReductionsAndBoneLengthKeepTheMouse) {
  const std::set<unsigned int> keeping = {25601, 25602, 32768, 35585, 35586, 35587, 38657, 38658, 35840, 1793, 1794};
  for (const EditPanelItem& item : EditPanelItems())
    for (unsigned int v : item.values)
      for (const BonesEditRoute* r : EditPanelRoutesOf(v)) EXPECT_EQ(r->keepsMouse != 0, keeping.count(v) == 1) << v;
}

// ---- The handler on the test editor


// A triangle of radius 2, picked as a ground in face selection mode (its
// face tagged 1), bound to bone 0.
CObject3D* EditPanelTriangle() {
  CObject3D* o = new CObject3D;
  o->Init(3, 1);
  o->Vertices[0].Stok.Init(2, 0, 0);
  o->Vertices[1].Stok.Init(0, 1, 0);
  o->Vertices[2].Stok.Init(0, 0, 1);
  for (int v = 0; v < 3; ++v) SetBoneWeight(o->Vertices[v], 0, 1);
  o->Faces[0].Init(0, 1, 2);
  o->Faces[0].tag2 = 1;
  o->SetFaces();
  return o;
}

int& EditPanelMiniPlayItem(BonePanelEditor& ed) { return ed.items[{"Bones Edit", 64}]; }

class BonesEditHandler : public ::testing::Test {
 protected:
  BonePanelEditor ed;
  void SetUp() override { ed.Install(); }
  void TearDown() override {
    VirtualGroundRelease(virtualground);
    virtualground = nullptr;
    y_virtual_ground = 0;
    ed.Remove();
  }
  // A world object with a three-bone chain, bone names "named"; its tree.
  CTree* Rigged() {
    CTree* t = BonePanelChain(3);
    for (int id = 0; id < 3; ++id) strcpy(BonePanelBone(t, id)->Name, "named");
    ed.AddObject(EditPanelTriangle(), t);
    return t;
  }
};

TEST_F(BonesEditHandler, MultipleSelectionRunsOnlyTheEarlyCommands) {
  CTree* t = Rigged();
  ed.pivot = 0;
  Scene.FacesMode = 1;
  TOGGLE_SELECTION = 1;
  command_wotree(32003);  // "Reset" names: an object command
  EXPECT_STREQ(t->Root->Name, "named");
  command_wotree(1025);  // "RX+": a bone command
  EXPECT_FLOAT_EQ(t->Root->Euler.x, 0);
  EXPECT_EQ(ed.buttons[0], 1);
  ed.items[{"Bones Edit", 64}] = 1;
  command_wotree(8706);  // "Compile Morphing": a tree command of the tail
  EXPECT_EQ(Scene.WorldTrees[0], t);
  EXPECT_EQ(ed.miniplay, 0);  // the tail did not run
  command_wotree(29185);  // "Virtual Ground": early
  EXPECT_NE(virtualground, nullptr);
  EXPECT_EQ(ed.buttons[0] + ed.buttons[1], 0);
  EXPECT_EQ(EditPanelMiniPlayItem(ed), 1);
}

TEST_F(BonesEditHandler, WithoutATreeTheMiniPlayerStops) {
  const unsigned int codes[] = {3584, 257, 1025, 8192, 16384, 13569, 29185, 99999, 0};
  for (unsigned int c : codes) {
    ed.Remove();
    ed.Install();
    ed.AddObject(EditPanelTriangle());
    EditPanelMiniPlayItem(ed) = 1;
    ed.miniplay = 1;
    command_wotree(c);
    EXPECT_EQ(EditPanelMiniPlayItem(ed), 0) << c;
    EXPECT_EQ(ed.miniplay, 0) << c;
  }
  // In added-object mode too.
  ed.added = 1;
  EditPanelMiniPlayItem(ed) = 1;
  ed.miniplay = 1;
  command_wotree(32003);
  EXPECT_EQ(EditPanelMiniPlayItem(ed), 0);
  EXPECT_EQ(ed.miniplay, 0);
}

TEST_F(BonesEditHandler, WithATreeTheMiniPlayerFollowsItsItem) {
  struct Case {
    int item, playing;
    float t;
    int playingAfter;
    float tAfter;
  } cases[] = {{1, 0, 5, 1, 0}, {0, 1, 5, 0, 5}, {1, 1, 5, 1, 5}, {0, 0, 5, 0, 5}};
  Rigged();
  for (const Case& c : cases) {
    EditPanelMiniPlayItem(ed) = c.item;
    ed.miniplay = c.playing;
    ed.tMiniplay = c.t;
    command_wotree(16384);
    EXPECT_EQ(ed.miniplay, c.playingAfter) << c.item << c.playing;
    EXPECT_FLOAT_EQ(ed.tMiniplay, c.tAfter) << c.item << c.playing;
    EXPECT_EQ(EditPanelMiniPlayItem(ed), c.item);
  }
}

TEST_F(BonesEditHandler, AnInvalidSelectionEndsTheCall) {
  CTree* t = Rigged();
  ed.pivot = 0;
  EditPanelMiniPlayItem(ed) = 1;
  for (int focus : {-1, 1, 8191}) {
    Scene.Focus = focus;
    command_wotree(32003);
    command_wotree(257);
  }
  EXPECT_STREQ(t->Root->Name, "named");
  EXPECT_FLOAT_EQ(t->Root->Translate.x, 0);
  EXPECT_EQ(EditPanelMiniPlayItem(ed), 1);
  EXPECT_EQ(ed.buttons[0], 1);
}

TEST_F(BonesEditHandler, AddedModeSkipsTheObjectCommandsButNotTheTail) {
  CTree* t = Rigged();
  ed.pivot = 0;
  ed.added = 1;
  command_wotree(32003);
  EXPECT_STREQ(t->Root->Name, "named");
  command_wotree(257);  // "X+" on the root
  EXPECT_FLOAT_EQ(t->Root->Translate.x, 2.0f / 200);
  ed.added = 0;
  command_wotree(32003);
  EXPECT_STREQ(t->Root->Name, "node0");
}

TEST_F(BonesEditHandler, BoneCommandsNeedASelectedBone) {
  CTree* t = Rigged();
  CNode* b = BonePanelBone(t, 1);
  for (int k = 0; k < NODE_KEYS; ++k) b->KeyEuler[k].Init(0, 30, 0);
  for (CNode* n = t->Root; n; n = n->NbChilds ? n->Childs[0] : nullptr) {
    n->Euler.Init(0, 0, 0);
    n->KeyEuler[5].Init(0, 45, 0);
  }
  b->Euler.Init(10, 0, 0);
  ed.pivot = -1;
  ed.key = 5;
  command_wotree(1025);   // "RX+"
  command_wotree(29187);  // "Fit"
  command_wotree(12544);  // "Set Node All Keys"
  EXPECT_FLOAT_EQ(b->Euler.x, 10);
  EXPECT_FLOAT_EQ(b->KeyEuler[5].y, 45);
  EXPECT_FLOAT_EQ(b->KeyEuler[6].y, 30);
  EXPECT_EQ(ed.buttons[0], 1);
  EXPECT_STREQ(ModellingMessageText, "");
  // "Get" needs no selected bone: every bone takes its key 5.
  command_wotree(7169);
  EXPECT_FLOAT_EQ(b->Euler.x, 0);
  EXPECT_FLOAT_EQ(b->Euler.y, 45);
  EXPECT_FLOAT_EQ(t->Root->Euler.y, 45);
}

TEST_F(BonesEditHandler, TheMouseIsFreedBeforeEveryCommandButTheListed) {
  struct Case {
    unsigned int code;
    bool keeps;
  } cases[] = {{1793, true},  {1794, true},  {25602, true}, {32768, true}, {35840, true}, {38657, true},
               {1025, false}, {3584, false}, {13056, false}, {13569, false}, {36352, false},
               {8192, true},  {85248, true}, {99999, true}};
  for (const Case& c : cases) {
    ed.Remove();
    ed.Install();
    Rigged();
    ed.pivot = 1;
    ed.buttons[0] = ed.buttons[1] = 1;
    command_wotree(c.code);
    EXPECT_EQ(ed.buttons[0] == 1 && ed.buttons[1] == 1, c.keeps) << c.code;
  }
}

TEST_F(BonesEditHandler, TranslationMovesTheSelectedBoneAtTheTail) {
  CTree* t = Rigged();
  ed.pivot = 0;
  ed.selectedTempNode = 0;
  CNode* n = new CNode(nullptr, 0);
  ed.AddTempNode(0, n);
  command_wotree(514);  // "Y-"
  EXPECT_FLOAT_EQ(t->Root->Translate.y, -2.0f / 200);
  EXPECT_EQ(ed.actSpace, 1);
}

TEST_F(BonesEditHandler, CommandsOfEveryStageAreReached) {
  CTree* t = Rigged();
  ed.pivot = 2;
  command_wotree(1026);  // "RY+": the selected bone turns
  EXPECT_FLOAT_EQ(BonePanelBone(t, 2)->Euler.y, 2);
  command_wotree(32003);  // "Reset": plain names
  EXPECT_STREQ(BonePanelBone(t, 2)->Name, "node2");
  y_virtual_ground = -4;
  ed.pivot = 0;
  command_wotree(29187);  // "Fit" on the root: nothing
  EXPECT_FLOAT_EQ(t->Root->Translate.y, 0);
  ed.key = 2;
  command_wotree(8706);  // "Compile Morphing": three morphs replace the object
  ASSERT_EQ(Scene.nbWorld, 3);
  EXPECT_EQ(Scene.WorldTrees[0], nullptr);
  EXPECT_STREQ(Scene.World[2]->Name, "Morph2");
  // The next click finds no tree: the mini player stops.
  EditPanelMiniPlayItem(ed) = 1;
  ed.miniplay = 1;
  command_wotree(16384);
  EXPECT_EQ(ed.miniplay, 0);
}

TEST_F(BonesEditHandler, EarlyCommandsWithoutAnObjectDoNothing) {
  int n = 0;
  const BonesEditRoute* rows = BonesEditRoutes(&n);
  Scene.FacesMode = 1;
  for (int focus : {-1, 0, 3}) {
    Scene.Focus = focus;
    for (int i = 0; i < n; ++i)
      if (rows[i].stage == BONES_EDIT_EARLY)
        for (unsigned int v = rows[i].first; v <= rows[i].last; ++v) command_wotree(v);
  }
  EXPECT_EQ(virtualground, nullptr);
  EXPECT_EQ(Scene.nbWorld, 0);
}

}  // namespace boneseditpanel_test
