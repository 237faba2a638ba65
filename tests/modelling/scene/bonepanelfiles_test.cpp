// The skeleton and animation file commands: the deferred transfers per button,
// the scratch skeleton saved and read back through in-memory services, a
// scratch file that holds no tree, and the animation read from the current key.
#include "modelling/scene/bonepanelfiles.h"

#include <gtest/gtest.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "bone_panel_scene.h"
#include "foundation/globals.h"
#include "modelling/bones/bonetree.h"
#include "modelling/scene/bonepanelcontext.h"

namespace bonepanelfiles_test {

// The scratch file in memory: the stored record of the last tree written.
std::vector<unsigned char> filesRecord;
std::string filesPath;
int filesAnimKey = -1;

int FilesWrite(const char* path, CTree* tree) {
  filesPath = path;
  filesRecord.assign((size_t)tree->StoreSize(), 0);
  return tree->Store(filesRecord.data()) > 0;
}

CTree* FilesRead(const char* path) {
  filesPath = path;
  if (filesRecord.empty()) return nullptr;
  CTree* t = new CTree;
  if (t->Read(filesRecord.data(), (long long)filesRecord.size(), TREE_RECORD_VERSION) < 0) {
    delete t;
    return nullptr;
  }
  return t;
}

CTree* FilesReadNothing(const char* path) {
  filesPath = path;
  return nullptr;
}

// The animation of the stored record from key `key` on, bone by bone.
int FilesReadAnim(const char* path, CTree* tree, int key) {
  filesAnimKey = key;
  CTree* read = FilesRead(path);
  if (!read) return 0;
  CNode* from[TREE_MAX_IDS] = {};
  CNode* to[TREE_MAX_IDS] = {};
  const int n = read->Bones(from), m = tree->Bones(to);
  for (int id = 0; id < n && id < m; ++id)
    if (from[id] && to[id])
      for (int k = key; k < NODE_KEYS; ++k) to[id]->KeyEuler[k] = from[id]->KeyEuler[k];
  read->Free();
  read->FreeMatrices();
  delete read;
  return 1;
}

// Three bones 0 -> 1 -> 2 whose key k holds Euler (k, id, 0).
CTree* FilesChain() {
  CTree* t = new CTree;
  t->Root = new CNode(nullptr, 0);
  CNode* b = new CNode(t->Root, 1);
  CNode* c = new CNode(b, 2);
  t->Root->Add(b);
  b->Add(c);
  b->SetPivot(0, 1, 0);
  c->SetPivot(0, 2, 0);
  for (CNode* n : {t->Root, b, c})
    for (int k = 0; k < NODE_KEYS; ++k) n->KeyEuler[k].Init((float)k, (float)n->Id, 0);
  return t;
}

class BonePanelFiles : public ::testing::Test {
 protected:
  BonePanelEditor e;
  int object = -1;
  void SetUp() override {
    e.Install();
    CObject3D* o = new CObject3D;
    o->Cube(1, 1, 1);
    object = e.AddObject(o, FilesChain());
    snprintf(ExecutablePath, sizeof ExecutablePath, "/velmora/user");
    filesRecord.clear();
    filesPath.clear();
    filesAnimKey = -1;
    command_act = -1;
  }
  void TearDown() override {
    command_act = -1;
    ExecutablePath[0] = 0;
    e.Remove();
  }
};

TEST_F(BonePanelFiles, DeferredTransfers) {
  const struct {
    unsigned int code;
    int act, animOnly, start, end;
  } cases[] = {{13569, 8, 7, 0, 1024},     {13570, 9, 0, 0, 1024},     {13571, 9, 1, 0, 1024},
               {30977, 50, 7, 0, 1024},    {30978, 51, 0, 0, 1024},    {30979, 51, 1, 0, 1024},
               {41729, 50, 7, 10, 40},     {41730, 8, 7, 10, 40},      {39425, 51, 1, -8, 1024},
               {39426, 51, 1, -16, 1024},  {39427, 51, 1, -24, 1024},  {41985, 9, 1, -8, 1024},
               {41986, 9, 1, -16, 1024},   {41987, 9, 1, -24, 1024},   {15104, 48, 7, 5, 6}};
  e.items[{BONES_EDIT_PANEL, 62}] = 10;
  e.items[{BONES_EDIT_PANEL, 63}] = 40;
  for (const auto& c : cases) {
    command_act = -1;
    e.loadTreeOnlyAnim = 7;  // left alone by the saves
    e.startXml = 5, e.endXml = 6;
    e.buttons[0] = e.buttons[1] = 1;
    EXPECT_TRUE(BoneFileCommand(c.code)) << c.code;
    EXPECT_EQ(command_act, c.act) << c.code;
    EXPECT_EQ(e.loadTreeOnlyAnim, c.animOnly) << c.code;
    EXPECT_EQ(e.startXml, c.start) << c.code;
    EXPECT_EQ(e.endXml, c.end) << c.code;
    EXPECT_EQ(e.buttons[0] + e.buttons[1], 0) << c.code;
  }
  EXPECT_TRUE(e.Message().empty());
  // The mini player's range is the sliders' even when it is not playing.
  e.miniplay = 0;
  BoneFileCommand(41730);
  EXPECT_EQ(e.startXml, 10);
  EXPECT_EQ(e.endXml, 40);
  // Other values are not the group's.
  for (unsigned int code : {0u, 13568u, 13572u, 15105u, 20992u, 20996u, 41731u})
    EXPECT_FALSE(BoneFileCommand(code)) << code;
  EXPECT_EQ(command_act, 8);
  // The invert dialog needs a tree.
  Scene.WorldTrees[object]->Free();
  command_act = -1;
  EXPECT_TRUE(BoneFileCommand(15104));
  EXPECT_EQ(command_act, -1);
}

// "Save Tree" then "Load Tree": the same bones and keys come back in a new
// tree, drawn skinned, through the scratch path in the user folder.
TEST_F(BonePanelFiles, SaveThenLoadTheScratchTree) {
  BoneEditor.writeSkeletonXml = FilesWrite;
  BoneEditor.loadSkeletonXml = FilesRead;
  CTree* before = Scene.WorldTrees[object];
  EXPECT_TRUE(BoneFileCommand(20993));
  EXPECT_EQ(filesPath, "/velmora/user/temp_tree.xml");
  ASSERT_FALSE(filesRecord.empty());
  Scene.World[object]->Modified = 0;
  EXPECT_TRUE(BoneFileCommand(20994));
  CTree* after = Scene.WorldTrees[object];
  ASSERT_NE(after, nullptr);
  EXPECT_NE(after, before);
  EXPECT_EQ(after->Applied, 1);
  EXPECT_EQ(Scene.World[object]->Modified, 1);
  EXPECT_EQ(after->NbEntries(), 3);
  for (int id = 0; id < 3; ++id) {
    CNode* n = BonePanelBone(after, id);
    ASSERT_NE(n, nullptr) << id;
    EXPECT_FLOAT_EQ(n->Pivot.y, (float)id);
    for (int k : {0, 1, 500, 1023}) {
      EXPECT_FLOAT_EQ(n->KeyEuler[k].x, (float)k) << id << " key " << k;
      EXPECT_FLOAT_EQ(n->KeyEuler[k].y, (float)id) << id << " key " << k;
    }
  }
  EXPECT_TRUE(e.Message().empty());
}

// A scratch file that holds no tree (missing, damaged, or no reader) leaves the
// present tree as it was; without a tree, "Save Tree" writes nothing.
TEST_F(BonePanelFiles, LoadWithoutATreeKeepsThePresentOne) {
  CTree* before = Scene.WorldTrees[object];
  for (bool reader : {true, false}) {
    BoneEditor.loadSkeletonXml = reader ? FilesReadNothing : nullptr;
    before->Applied = 0;
    EXPECT_TRUE(BoneFileCommand(20994));
    EXPECT_EQ(Scene.WorldTrees[object], before);
    EXPECT_EQ(before->Applied, 0);
    EXPECT_EQ(BonePanelBone(before, 2)->KeyEuler[9].x, 9);
  }
  BoneEditor.writeSkeletonXml = FilesWrite;
  before->Free();
  EXPECT_TRUE(BoneFileCommand(20993));
  EXPECT_TRUE(filesRecord.empty());
}

// "Load Anim" at key 100 reads from key 100 on: keys 0 to 99 stay.
TEST_F(BonePanelFiles, LoadAnimFromTheCurrentKey) {
  BoneEditor.writeSkeletonXml = FilesWrite;
  BoneEditor.loadSkeletonXmlAnimOnly = FilesReadAnim;
  BoneFileCommand(20993);
  CTree* tree = Scene.WorldTrees[object];
  for (int id = 0; id < 3; ++id)
    for (int k = 0; k < NODE_KEYS; ++k) BonePanelBone(tree, id)->KeyEuler[k].Init(-1, -1, -1);
  tree->Applied = 0;
  e.key = 100;
  EXPECT_TRUE(BoneFileCommand(20995));
  EXPECT_EQ(filesAnimKey, 100);
  EXPECT_EQ(Scene.WorldTrees[object], tree);
  EXPECT_EQ(tree->Applied, 1);
  for (int id = 0; id < 3; ++id) {
    const CNode* n = BonePanelBone(tree, id);
    for (int k : {0, 50, 99}) EXPECT_FLOAT_EQ(n->KeyEuler[k].x, -1) << id << " key " << k;
    for (int k : {100, 101, 1023}) EXPECT_FLOAT_EQ(n->KeyEuler[k].x, (float)k) << id << " key " << k;
  }
}

}  // namespace bonepanelfiles_test
