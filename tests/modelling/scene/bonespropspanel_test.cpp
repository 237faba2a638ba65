// The "Bones and Props" handler: every value of the panel routed once to its
// stage and group, the selection gate and the added-object skip, the mini
// player reset of the tail, the sine buttons' selected-bone gate, the mouse
// release, and the panel's own commands with their messages.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "bone_panel_scene.h"
#include "bone_templates.h"
#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "modelling/hooks.h"
#include "modelling/scene/bonepanelcontext.h"
#include "modelling/scene/bonepanels.h"
#include "scene/editorhooks.h"
#include "sent_messages.h"

namespace {

// A box [0, 1]^3: eight corners (index x + 2y + 4z), twelve triangles.
CObject3D* PropsBox() {
  CObject3D* o = new CObject3D;
  std::vector<CVector> p;
  for (int i = 0; i < 8; ++i) p.push_back(CVector{(float)(i & 1), (float)((i >> 1) & 1), (float)((i >> 2) & 1)});
  const int quads[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
  std::vector<Tri> tris;
  for (const auto& q : quads) {
    tris.push_back({q[0], q[1], q[2]});
    tris.push_back({q[0], q[2], q[3]});
  }
  Build(*o, p, tris);
  return o;
}

// A chain of n bones, key k of bone id holding (tag, id, k) in its Euler channel.
CTree* PropsChain(int n, float tag) {
  CTree* t = new CTree();
  CNode* prev = nullptr;
  for (int id = 0; id < n; ++id) {
    CNode* b = new CNode(prev, id);
    b->Prev = prev;
    if (prev)
      prev->Add(b);
    else
      t->Root = b;
    for (int k = 0; k < NODE_KEYS; ++k) b->KeyEuler[k].Init(tag, (float)id, (float)k);
    prev = b;
  }
  t->GrowMatrices(n);
  return t;
}

int gPropsButtonAtCall = -1;

class BonesPropsPanel : public ::testing::Test {
 protected:
  BonePanelEditor editor;
  void SetUp() override {
    editor.Install();
    SentMessages().clear();
    SendMessageHook = [](int target, int message, int id, int value) {
      gPropsButtonAtCall = BonePanelEditor::Current()->buttons[0];
      RecordSentMessage(target, message, id, value);
    };
    gPropsButtonAtCall = -1;
  }
  void TearDown() override {
    SendMessageHook = nullptr;
    ModellingMessageHook = nullptr;
    editor.Remove();
  }
  int MiniPlayItem() {
    auto it = editor.items.find({BONES_EDIT_PANEL, 64});
    return it == editor.items.end() ? -1 : it->second;
  }
};

// Every value of the panel's table, with the stage and group its row names.
TEST(BonesPropsRouting, EveryValueOnceAtItsStage) {
  struct Row {
    unsigned int value;
    int stage, group;
  };
  std::vector<Row> rows = {
      {6401, PROPS_STAGE_SECOND, PROPS_GROUP_HERE},       {6402, PROPS_STAGE_SECOND, PROPS_GROUP_HERE},       {42240, PROPS_STAGE_SECOND, PROPS_GROUP_HERE},
      {25856, PROPS_STAGE_FIRST, PROPS_GROUP_PROPTREE},   {28417, PROPS_STAGE_FIRST, PROPS_GROUP_PROPTREE},   {28418, PROPS_STAGE_FIRST, PROPS_GROUP_PROPTREE},
      {30209, PROPS_STAGE_FIRST, PROPS_GROUP_LAYOUT},     {30210, PROPS_STAGE_FIRST, PROPS_GROUP_LAYOUT},     {30211, PROPS_STAGE_FIRST, PROPS_GROUP_LAYOUT},
      {30465, PROPS_STAGE_FIRST, PROPS_GROUP_LAYOUT},     {30466, PROPS_STAGE_FIRST, PROPS_GROUP_LAYOUT},     {30467, PROPS_STAGE_FIRST, PROPS_GROUP_LAYOUT},
      {33537, PROPS_STAGE_FIRST, PROPS_GROUP_LAYOUT},     {33538, PROPS_STAGE_FIRST, PROPS_GROUP_LAYOUT},     {33539, PROPS_STAGE_FIRST, PROPS_GROUP_LAYOUT},
      {38401, PROPS_STAGE_FIRST, PROPS_GROUP_LAYOUT},     {38402, PROPS_STAGE_FIRST, PROPS_GROUP_LAYOUT},     {38403, PROPS_STAGE_FIRST, PROPS_GROUP_LAYOUT},
      {33793, PROPS_STAGE_FIRST, PROPS_GROUP_LAYOUT},     {33794, PROPS_STAGE_FIRST, PROPS_GROUP_LAYOUT},     {33795, PROPS_STAGE_FIRST, PROPS_GROUP_LAYOUT},
      {33281, PROPS_STAGE_FIRST, PROPS_GROUP_PROPTREE},   {33282, PROPS_STAGE_FIRST, PROPS_GROUP_PROPTREE},   {34305, PROPS_STAGE_SECOND, PROPS_GROUP_HERE},
      {34306, PROPS_STAGE_SECOND, PROPS_GROUP_HERE},      {34817, PROPS_STAGE_SECOND, PROPS_GROUP_HERE},      {34818, PROPS_STAGE_SECOND, PROPS_GROUP_HERE},
      {36096, PROPS_STAGE_SECOND, PROPS_GROUP_HERE},      {34561, PROPS_STAGE_SECOND, PROPS_GROUP_HERE},      {34562, PROPS_STAGE_SECOND, PROPS_GROUP_HERE},
      {35072, PROPS_STAGE_SECOND, PROPS_GROUP_HERE},      {37888, PROPS_STAGE_FIRST, PROPS_GROUP_PROPTREE},   {38913, PROPS_STAGE_FIRST, PROPS_GROUP_PROPTREE},
      {38914, PROPS_STAGE_FIRST, PROPS_GROUP_PROPTREE},   {38915, PROPS_STAGE_FIRST, PROPS_GROUP_PROPTREE},   {42497, PROPS_STAGE_FIRST, PROPS_GROUP_HERE},
      {42498, PROPS_STAGE_FIRST, PROPS_GROUP_HERE},       {42499, PROPS_STAGE_FIRST, PROPS_GROUP_HERE},       {43264, PROPS_STAGE_FIRST, PROPS_GROUP_HERE},
      {39169, PROPS_STAGE_FIRST, PROPS_GROUP_HERE},       {39170, PROPS_STAGE_FIRST, PROPS_GROUP_HERE},       {42752, PROPS_STAGE_FIRST, PROPS_GROUP_PROGRAMMED},
      {19969, PROPS_STAGE_SECOND, PROPS_GROUP_PROGRAMMED}, {19970, PROPS_STAGE_SECOND, PROPS_GROUP_PROGRAMMED}, {19971, PROPS_STAGE_SECOND, PROPS_GROUP_PROGRAMMED},
      {20225, PROPS_STAGE_SECOND, PROPS_GROUP_PROGRAMMED}, {20226, PROPS_STAGE_SECOND, PROPS_GROUP_PROGRAMMED}, {35329, PROPS_STAGE_SECOND, PROPS_GROUP_PROGRAMMED},
      {35330, PROPS_STAGE_SECOND, PROPS_GROUP_PROGRAMMED}, {35331, PROPS_STAGE_SECOND, PROPS_GROUP_PROGRAMMED}, {26113, PROPS_STAGE_SINES, PROPS_GROUP_PROGRAMMED},
      {26114, PROPS_STAGE_SINES, PROPS_GROUP_PROGRAMMED}, {26115, PROPS_STAGE_SINES, PROPS_GROUP_PROGRAMMED}, {26369, PROPS_STAGE_SINES, PROPS_GROUP_PROGRAMMED},
      {26370, PROPS_STAGE_SINES, PROPS_GROUP_PROGRAMMED}, {26371, PROPS_STAGE_SINES, PROPS_GROUP_PROGRAMMED}, {26881, PROPS_STAGE_SINES, PROPS_GROUP_PROGRAMMED},
      {26882, PROPS_STAGE_SINES, PROPS_GROUP_PROGRAMMED}, {26883, PROPS_STAGE_SINES, PROPS_GROUP_PROGRAMMED}, {27137, PROPS_STAGE_SINES, PROPS_GROUP_PROGRAMMED},
      {27138, PROPS_STAGE_SINES, PROPS_GROUP_PROGRAMMED}, {27139, PROPS_STAGE_SINES, PROPS_GROUP_PROGRAMMED}, {27649, PROPS_STAGE_SINES, PROPS_GROUP_PROGRAMMED},
      {27650, PROPS_STAGE_SINES, PROPS_GROUP_PROGRAMMED}, {27651, PROPS_STAGE_SINES, PROPS_GROUP_PROGRAMMED}, {22273, PROPS_STAGE_BANKS, PROPS_GROUP_GETBANK},
      {22274, PROPS_STAGE_BANKS, PROPS_GROUP_GETBANK},    {22529, PROPS_STAGE_BANKS, PROPS_GROUP_GETBANK},    {22530, PROPS_STAGE_BANKS, PROPS_GROUP_GETBANK},
      {19457, PROPS_STAGE_SECOND, PROPS_GROUP_PROPTREE},  {19458, PROPS_STAGE_SECOND, PROPS_GROUP_PROPTREE},  {18176, PROPS_STAGE_SECOND, PROPS_GROUP_CLOTH},
      {18432, PROPS_STAGE_SECOND, PROPS_GROUP_CLOTH},     {18688, PROPS_STAGE_SECOND, PROPS_GROUP_CLOTH},     {18944, PROPS_STAGE_SECOND, PROPS_GROUP_CLOTH},
      {8960, PROPS_STAGE_SECOND, PROPS_GROUP_STICK},      {9217, PROPS_STAGE_SECOND, PROPS_GROUP_STICK},      {9218, PROPS_STAGE_SECOND, PROPS_GROUP_STICK},
      {9473, PROPS_STAGE_SECOND, PROPS_GROUP_STICK},      {9474, PROPS_STAGE_SECOND, PROPS_GROUP_STICK},      {11009, PROPS_STAGE_SECOND, PROPS_GROUP_STICK},
      {11010, PROPS_STAGE_SECOND, PROPS_GROUP_STICK},     {11265, PROPS_STAGE_SECOND, PROPS_GROUP_STICK},     {11266, PROPS_STAGE_SECOND, PROPS_GROUP_STICK},
      {23809, PROPS_STAGE_SECOND, PROPS_GROUP_NODESTEP},  {23810, PROPS_STAGE_SECOND, PROPS_GROUP_NODESTEP},  {33025, PROPS_STAGE_SECOND, PROPS_GROUP_NODESTEP},
      {33026, PROPS_STAGE_SECOND, PROPS_GROUP_NODESTEP},
  };
  ASSERT_EQ(rows.size(), 88u);
  EXPECT_EQ(BonesPropsRouteCount(), (int)rows.size());
  std::multiset<unsigned int> table;
  for (int k = 0; k < BonesPropsRouteCount(); ++k) table.insert(BonesPropsRouteValue(k));
  for (const Row& r : rows) {
    EXPECT_EQ(table.count(r.value), 1u) << r.value;
    int stage = 0, group = -1, mouse = -1;
    ASSERT_TRUE(BonesPropsRouteFind(r.value, &stage, &group, &mouse)) << r.value;
    EXPECT_EQ(stage, r.stage) << r.value;
    EXPECT_EQ(group, r.group) << r.value;
  }
  int stage, group, mouse;
  EXPECT_FALSE(BonesPropsRouteFind(0, &stage, &group, &mouse));
  EXPECT_FALSE(BonesPropsRouteFind(26112, &stage, &group, &mouse));
}

// The mouse release the handler does itself: after "Create Biped" and
// "Create Quadriped", before the second-stage and tail commands that act on
// objects, none for the others (the first-stage groups release it themselves).
TEST(BonesPropsRouting, MouseRelease) {
  const struct {
    unsigned int value;
    int mouse;
  } rows[] = {
      {6401, PROPS_MOUSE_AFTER},   {6402, PROPS_MOUSE_AFTER},   {42240, PROPS_MOUSE_BEFORE}, {34305, PROPS_MOUSE_BEFORE}, {36096, PROPS_MOUSE_BEFORE},
      {34562, PROPS_MOUSE_BEFORE}, {35072, PROPS_MOUSE_BEFORE}, {19457, PROPS_MOUSE_BEFORE}, {18944, PROPS_MOUSE_BEFORE}, {11266, PROPS_MOUSE_BEFORE},
      {23809, PROPS_MOUSE_BEFORE}, {22530, PROPS_MOUSE_BEFORE}, {27651, PROPS_MOUSE_BEFORE}, {26113, PROPS_MOUSE_BEFORE}, {19969, PROPS_MOUSE_KEEP},
      {35329, PROPS_MOUSE_KEEP},   {42752, PROPS_MOUSE_KEEP},   {39169, PROPS_MOUSE_KEEP},   {42497, PROPS_MOUSE_KEEP},   {43264, PROPS_MOUSE_KEEP},
      {37888, PROPS_MOUSE_KEEP},   {30210, PROPS_MOUSE_KEEP},   {25856, PROPS_MOUSE_KEEP},
  };
  for (const auto& r : rows) {
    int stage, group, mouse = -1;
    ASSERT_TRUE(BonesPropsRouteFind(r.value, &stage, &group, &mouse));
    EXPECT_EQ(mouse, r.mouse) << r.value;
  }
}

// "Duplicate from Key" at key 1023 copies one key a bone; "Duplicate
// Animations" from 5 bones onto 9 copies ids 0 to 4.
TEST_F(BonesPropsPanel, DuplicateAnimations) {
  struct Row {
    const char* name;
    unsigned int value;
    int key, dstBones, srcBones;
    int firstKey;   // keys firstKey.. of the copied bones come from the source
    int lastBone;   // ids 0..lastBone are copied
  };
  const Row rows[] = {
      {"from key 1023", 39170, 1023, 3, 3, 1023, 2},
      {"from key 500", 39170, 500, 3, 3, 500, 2},
      {"5 onto 9", 39169, 700, 9, 5, 0, 4},
      {"9 onto 5", 39169, 0, 5, 9, 0, 4},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    editor.Install();
    CTree* dst = PropsChain(r.dstBones, 1);
    editor.AddObject(PropsBox(), dst);
    editor.AddObject(PropsBox(), PropsChain(r.srcBones, 2));
    Scene.Focus = 0;
    Scene.FocusOld = 1;
    editor.key = r.key;
    command_wotree_misc(r.value);
    EXPECT_EQ(editor.Message(), "");
    for (int id = 0; id < r.dstBones; ++id) {
      CNode* b = BoneTemplateNode(dst, id);
      for (int k : {0, r.firstKey - 1, r.firstKey, 1023}) {
        if (k < 0) continue;
        const bool copied = id <= r.lastBone && k >= r.firstKey;
        EXPECT_EQ(b->KeyEuler[k].x, copied ? 2.0f : 1.0f) << "bone " << id << " key " << k;
        EXPECT_EQ(b->KeyEuler[k].z, (float)k);
      }
    }
  }
}

TEST_F(BonesPropsPanel, DuplicateRefusals) {
  struct Row {
    const char* name;
    int selection, added;
    bool prevTree;
    int focusOld;
    const char* message;
  };
  const Row rows[] = {
      {"multiple selection", 1, 0, true, 1, "This applies to bones trees."},
      {"added objects", 0, 1, true, 1, "This applies to bones trees."},
      {"previous without a tree", 0, 0, false, 1, "This applies to two bones trees."},
      {"no previous object", 0, 0, true, 5, ""},
      {"previous is the selected", 0, 0, true, 0, ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    editor.Install();
    CTree* dst = PropsChain(2, 1);
    editor.AddObject(PropsBox(), dst);
    editor.AddObject(PropsBox(), r.prevTree ? PropsChain(2, 2) : nullptr);
    Scene.Focus = 0;
    Scene.FocusOld = r.focusOld;
    TOGGLE_SELECTION = r.selection;
    editor.added = r.added;
    command_wotree_misc(39169);
    EXPECT_EQ(editor.Message(), r.message);
    EXPECT_EQ(BoneTemplateNode(dst, 1)->KeyEuler[3].x, 1.0f);
  }
}

// Second-stage commands in multiple selection: nothing done, nothing shown,
// the mouse kept, and no tail.
TEST_F(BonesPropsPanel, SecondStageInMultipleSelectionDoesNothing) {
  for (unsigned int v : {6401u, 6402u, 42240u, 34305u, 34561u, 35072u, 19969u, 35329u, 23809u, 22273u, 26113u}) {
    SCOPED_TRACE(v);
    editor.Install();
    editor.AddObject(PropsBox());
    editor.AddObject(PropsBox());
    Scene.FocusOld = 1;
    editor.buttons[0] = editor.buttons[1] = 1;
    editor.miniplay = 1;
    editor.items.clear();
    SentMessages().clear();
    TOGGLE_SELECTION = 1;
    command_wotree_misc(v);
    EXPECT_EQ(editor.Message(), "");
    EXPECT_TRUE(SentMessages().empty());
    EXPECT_EQ(editor.buttons[0], 1);
    EXPECT_EQ(editor.miniplay, 1);
    EXPECT_EQ(MiniPlayItem(), -1);
  }
}

// Added-object mode skips the second stage but runs the tail.
TEST_F(BonesPropsPanel, AddedModeSkipsToTheTail) {
  editor.AddObject(PropsBox());
  editor.added = 1;
  editor.miniplay = 1;
  command_wotree_misc(34305);
  EXPECT_EQ(editor.Message(), "");
  EXPECT_EQ(editor.buttons[0], 1);
  EXPECT_EQ(editor.miniplay, 0);
  EXPECT_EQ(MiniPlayItem(), 0);
}

// The tail: the mini player stops on an object without a tree, runs on with one.
TEST_F(BonesPropsPanel, TailStopsTheMiniPlayerWithoutATree) {
  struct Row {
    const char* name;
    bool tree;
    int miniplay, item;
  };
  const Row rows[] = {{"no tree", false, 0, 0}, {"tree", true, 1, -1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    editor.Install();
    editor.items.clear();
    editor.AddObject(PropsBox(), r.tree ? PropsChain(2, 1) : nullptr);
    editor.miniplay = 1;
    command_wotree_misc(42752);
    EXPECT_EQ(editor.miniplay, r.miniplay);
    EXPECT_EQ(MiniPlayItem(), r.item);
  }
  // No selected object: the gate ends the call before the tail.
  editor.Install();
  editor.items.clear();
  editor.miniplay = 1;
  command_wotree_misc(42752);
  EXPECT_EQ(editor.miniplay, 1);
}

// The sine buttons run only with a selected bone, and then release the mouse.
TEST_F(BonesPropsPanel, SineButtonsNeedASelectedBone) {
  struct Row {
    const char* name;
    int pivot;
    bool written;
    int button;
    const char* message;
  };
  const Row rows[] = {
      {"bone 0", 0, true, 0, ""},
      {"no selected bone", -1, false, 1, ""},
      {"no bone of that id", 4, false, 0, "You must select a base pivot."},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    editor.Install();
    CTree* t = PropsChain(2, 1);
    editor.AddObject(PropsBox(), t);
    editor.items[{BONES_AND_PROPS_PANEL, 104}] = 90;
    editor.items[{BONES_AND_PROPS_PANEL, 107}] = 24;
    editor.pivot = r.pivot;
    editor.buttons[0] = editor.buttons[1] = 1;
    command_wotree_misc(26114);
    EXPECT_EQ(BoneTemplateNode(t, 1)->KeyEuler[6].y, r.written ? 90.0f : 1.0f);
    EXPECT_EQ(editor.buttons[0], r.button);
    EXPECT_EQ(editor.Message(), r.message);
  }
}

TEST_F(BonesPropsPanel, CreateBipedAndQuadriped) {
  const struct {
    unsigned int value;
    int command;
  } rows[] = {{6401, 40148}, {6402, 550}};
  for (const auto& r : rows) {
    editor.Install();
    editor.AddObject(PropsBox());
    editor.buttons[0] = 1;
    SentMessages().clear();
    command_wotree_misc(r.value);
    ASSERT_EQ(SentMessages().size(), 1u);
    const SentMessage& m = SentMessages()[0];
    EXPECT_EQ(m.target, 0);
    EXPECT_EQ(m.message, 666);
    EXPECT_EQ(m.id, r.command);
    EXPECT_EQ(m.value, 0);
    EXPECT_EQ(gPropsButtonAtCall, 1);  // released after the call
    EXPECT_EQ(editor.buttons[0], 0);
  }
}

TEST_F(BonesPropsPanel, NodalGeneratorsNeedTheFaceSelectionMode) {
  const struct {
    unsigned int value;
    const char* message;
  } rows[] = {
      {34305, "You must select the nodal base faces."},
      {34818, "You must select the nodal base faces."},
      {36096, "You must select the nodal base faces."},
      {34561, "You must select nodal ball center base faces."},
      {34562, "You must select nodal ball center base faces."},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.value);
    editor.Install();
    editor.AddObject(PropsBox());
    editor.buttons[0] = 1;
    command_wotree_misc(r.value);
    EXPECT_EQ(editor.Message(), r.message);
    EXPECT_EQ(Scene.WorldNodesCount[0], 0);
    EXPECT_EQ(editor.buttons[0], 0);
  }
}

TEST_F(BonesPropsPanel, AffectationAndAutomaticWeightsMessages) {
  struct Row {
    const char* name;
    unsigned int value;
    bool nodes;
    int faces, focusOld;
    const char* message;
  };
  const Row rows[] = {
      {"spouze without nodes", 35072, false, 0, 1, ""},
      {"spouze without a previous object", 35072, true, 0, 7, "Select the bones object and previous to set to."},
      {"spouze onto itself", 35072, true, 0, 0, "Select the bones object and previous to set to."},
      {"weights without nodes", 42240, false, 1, 1, "This function only apply to noding."},
      {"weights outside face selection", 42240, true, 0, 1, "You must select some faces for root base."},
  };
  static int buttonAtMessage;
  ModellingMessageHook = [](const char*) { buttonAtMessage = BonePanelEditor::Current()->buttons[0]; };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    editor.Install();
    editor.AddObject(PropsBox());
    editor.AddObject(PropsBox());
    if (r.nodes) editor.AddTempNode(0, new CNode(nullptr, 0));
    Scene.FocusOld = r.focusOld;
    Scene.FacesMode = r.faces;
    editor.buttons[0] = 1;
    buttonAtMessage = -1;
    ModellingMessageText[0] = 0;
    command_wotree_misc(r.value);
    EXPECT_EQ(Scene.nbWorld, 2);
    EXPECT_EQ(Scene.World[0]->nVertices, 8);
    if (r.message[0]) EXPECT_EQ(buttonAtMessage, 0);  // released before the message
    EXPECT_EQ(editor.buttons[0], 0);
  }
  ModellingMessageHook = nullptr;
}

// "Set Same Groups" binds the connected box to its most common bone;
// "Set Indices on more Indexed" binds the tagged vertices to theirs.
TEST_F(BonesPropsPanel, SameGroupsAndMoreIndexed) {
  CObject3D* o = PropsBox();
  editor.AddObject(o);
  const int bones[8] = {2, 2, 2, 1, 1, 1, 2, 3};
  for (int v = 0; v < 8; ++v) {
    SetBoneIndex(o->Vertices[v], 0, (unsigned short)bones[v]);
    SetBoneIndex(o->Vertices[v], 1, 5);
    SetBoneWeight(o->Vertices[v], 0, 0.6f);
    SetBoneWeight(o->Vertices[v], 1, 0.4f);
  }
  command_wotree_misc(42497);
  for (int v = 0; v < 8; ++v) {
    EXPECT_EQ(BoneIndex(o->Vertices[v], 0), 2) << v;
    EXPECT_EQ(BoneIndex(o->Vertices[v], 1), 0) << v;
    EXPECT_EQ(BoneWeight(o->Vertices[v], 0), 1.0f) << v;
  }

  for (int v = 0; v < 8; ++v) {
    SetBoneIndex(o->Vertices[v], 0, (unsigned short)bones[v]);
    o->Vertices[v].tag2 = 0;
  }
  // Vertices 3, 4 and 7 tagged: bones 1, 1 and 3, so 1.
  for (int v : {3, 4, 7}) o->Vertices[v].tag2 = 1;
  Scene.VertexTagsMode = 1;
  command_wotree_misc(43264);
  for (int v : {3, 4, 7}) EXPECT_EQ(BoneIndex(o->Vertices[v], 0), 1) << v;
  EXPECT_EQ(BoneIndex(o->Vertices[0], 0), 2);
}

}  // namespace

namespace {

std::vector<int> gPropsProgress;  // the progress window's states, in order

TEST_F(BonesPropsPanel, AffectationAndAutomaticWeightsAct) {
  ModellingProgressHook = [](const char* title, float, int state) {
    if (state != 1) gPropsProgress.push_back(state);
    if (state == 0) EXPECT_STREQ(title, "");
  };
  // "Affectation spouze": a copy of the previous box joins the noding of the selected one.
  gPropsProgress.clear();
  editor.AddObject(PropsBox());
  editor.AddObject(PropsBox());
  editor.AddTempNode(0, new CNode(nullptr, 0));
  Scene.FocusOld = 1;
  command_wotree_misc(35072);
  EXPECT_EQ(editor.Message(), "");
  EXPECT_EQ(Scene.World[0]->nVertices, 16);
  EXPECT_EQ(Scene.World[1]->nVertices, 8);
  EXPECT_EQ(gPropsProgress, (std::vector<int>{0, 2}));

  // "Automatic Weights Affectation": every vertex bound to the only node.
  editor.Install();
  CObject3D* o = PropsBox();
  editor.AddObject(o);
  editor.AddTempNode(0, new CNode(nullptr, 0));
  for (int v = 0; v < o->nVertices; ++v) SetBoneIndex(o->Vertices[v], 0, 7);
  for (int f = 0; f < o->nFaces; ++f) o->Faces[f].tag2 = 1;
  Scene.FacesMode = 1;
  command_wotree_misc(42240);
  EXPECT_EQ(editor.Message(), "");
  o = Scene.World[0];
  ASSERT_GT(o->nVertices, 0);
  for (int v = 0; v < o->nVertices; ++v) EXPECT_EQ(BoneIndex(o->Vertices[v], 0), 0) << v;
  EXPECT_EQ(o->Modified, 1);
  ModellingProgressHook = nullptr;
}

TEST_F(BonesPropsPanel, NodalTrunkInsideTheProgressWindow) {
  ModellingProgressHook = [](const char*, float, int state) {
    if (state != 1) gPropsProgress.push_back(state);
  };
  gPropsProgress.clear();
  CObject3D* o = PropsBox();
  editor.AddObject(o);
  o->Faces[0].tag2 = o->Faces[1].tag2 = 1;
  Scene.FacesMode = 1;
  command_wotree_misc(34305);
  EXPECT_EQ(editor.Message(), "");
  EXPECT_GT(Scene.WorldNodesCount[0], 0);
  EXPECT_EQ(gPropsProgress, (std::vector<int>{0, 2}));
  ModellingProgressHook = nullptr;
}

}  // namespace

namespace {

// Every value on odd scenes: no selected object, a bare object, an object with
// a tree, nodes and bindings naming no bone, multiple selection, added mode.
TEST_F(BonesPropsPanel, EveryValueIsSafeOnOddScenes) {
  for (int scene = 0; scene < 5; ++scene) {
    for (int k = 0; k < BonesPropsRouteCount(); ++k) {
      editor.Install();
      editor.pivot = scene == 2 ? 1 : scene - 1;
      editor.selectedTempNode = scene == 3 ? 300 : 0;
      editor.key = scene == 4 ? 5000 : 1023;
      if (scene > 0) {
        CObject3D* o = scene == 1 ? new CObject3D : PropsBox();
        editor.AddObject(o, scene >= 2 ? PropsChain(3, 1) : nullptr);
        editor.AddObject(PropsBox(), scene == 3 ? PropsChain(2, 2) : nullptr);
        Scene.FocusOld = 1;
        if (scene >= 2) {
          editor.AddTempNode(0, new CNode(nullptr, 0));
          for (int v = 0; v < o->nVertices; ++v) SetBoneIndex(o->Vertices[v], 0, 65535);
        }
      }
      TOGGLE_SELECTION = scene == 4;
      editor.added = scene == 3;
      Scene.FacesMode = scene & 1;
      command_wotree_misc(BonesPropsRouteValue(k));
    }
  }
  SUCCEED();
}

}  // namespace
