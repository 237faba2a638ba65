// Scene files: bone-tree, node-list and skin blocks of world objects (known
// blocks made with python struct, spliced into a file of two triangles), the
// writer's blocks, the shown-duplicate save, the tree-save error flag, import
// offsets and damaged blocks.
#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../support/fixture.h"
#include "../support/temp_dir.h"
#include "gzip_fixture.h"
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "scene/qel.h"
#include "scene/sceneio.h"
#include "scenefile_fixture.h"

namespace {

const int kTrailerBytes = 8 + 448 * 4;

Bytes Fixture(const std::string& name) { return InflatedFixture("scene/" + name); }

bool Holds(const Bytes& file, const Bytes& part) {
  return std::search(file.begin(), file.end(), part.begin(), part.end()) != file.end();
}

void PutShort(Bytes& b, size_t at, short v) { memcpy(&b[at], &v, 2); }

unsigned short BoneOf(const CVertex& v, int k) {
  unsigned short bones[4];
  memcpy(bones, &v.Map2, 8);
  return bones[k];
}

CObject3D* Triangle() {
  CObject3D* o = new CObject3D;
  o->Init(3, 1);
  o->Vertices[1].Stok.Init(1, 0, 0);
  o->Vertices[2].Stok.Init(0, 1, 0);
  o->Faces[0].Init(0, 1, 2);
  return o;
}

// The skin values of the python blocks, set on a vertex.
void SetSkin(CVertex& v, unsigned short b0, unsigned short b1, unsigned short b2, unsigned short b3, float w0,
             float w1, float w2, float w3) {
  unsigned short bones[4] = {b0, b1, b2, b3};
  memcpy(&v.Map2, bones, 8);
  v.Diffuse.Init(w0, w1, w2, w3);
}

void SetKnownSkin(CObject3D* o) {
  SetSkin(o->Vertices[0], 4, 8, 300, 0, 0.5f, 0.25f, 0.125f, 0.125f);
  SetSkin(o->Vertices[1], 0x1FF, 1, 2, 3, 1, 0, 0, 0);
  SetSkin(o->Vertices[2], 12, 0, 0, 0, 0.75f, 0.25f, 0, 0);
}

// A tree of `bones` bones, all children of bone 0.
CTree* Fan(int bones) {
  CTree* t = new CTree;
  t->Root = new CNode(nullptr, 0);
  for (int i = 1; i < bones; ++i) t->Root->Add(new CNode(t->Root, i));
  return t;
}

void Release(CTree* t) {
  t->Free();
  t->FreeMatrices();
  delete t;
}

class SceneBones : public SceneFileTest {
 protected:
  TempDir dir;
  static void TearDownTestSuite() {
    if (shared) {
      SceneDropBones(shared, 0);
      SceneDropObjects(shared, 0, 0);
    }
    SceneFileTest::TearDownTestSuite();
  }
  void SetUp() override {
    SceneFileTest::SetUp();
    Empty();
    memset(&q->Header, 0, sizeof q->Header);
    q->ImportFlag = 0;
    q->LoadFailed = 0;
    q->TreeSaveError = 0;
  }
  void TearDown() override {
    SceneFileTest::TearDown();
    Empty();
    q->ImportFlag = 0;
  }
  void Empty() {
    SceneDropBones(q, 0);
    SceneDropObjects(q, 0, 0);
  }
  // Two triangles saved by the writer (raw chunks unless zlib), emptied again.
  Bytes Base(bool olderLayout, bool zlib = false) {
    q->World[0] = Triangle();
    q->World[1] = Triangle();
    q->nbWorld = 2;
    Bytes b = Saved((olderLayout ? 0x100 : 0) | (zlib ? 0 : 0x1000));
    Empty();
    return b;
  }
  Bytes Saved(int options) {
    std::string path = dir.File("saved.qel");
    EXPECT_TRUE(q->Save(path.c_str(), false, 0, false, options)) << q->SaveErrorText;
    return ReadBytes(path);
  }
  // The blocks go where the writer puts them: right before the trailer in a file
  // without world-object keys, L.O.D. meshes, edit log or stored files.
  static Bytes Splice(Bytes file, const Bytes& blocks, int trees, int nodes, short skin) {
    EXPECT_EQ(GetInt(file, file.size() - kTrailerBytes), 1992);
    file.insert(file.end() - kTrailerBytes, blocks.begin(), blocks.end());
    PutInt(file, 296, trees);
    PutInt(file, 308, nodes);
    PutShort(file, 312, skin);
    return file;
  }
  void ExpectNothingLeft() {
    EXPECT_EQ(q->nbWorld, 0);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(q->World[i], nullptr) << i;
      EXPECT_EQ(q->WorldTrees[i], nullptr) << i;
      EXPECT_EQ(q->WorldNodesCount[i], 0) << i;
      EXPECT_EQ(q->WorldNodes[i][0], nullptr) << i;
    }
  }
};

TEST_F(SceneBones, TreeBlockLayouts) {
  struct Row {
    const char* file;
    int layout;
    int object;
    int bones;
    int factor, texture;  // layout 5 leaves the object's values as they were
    const char* tipName;
  };
  const Row rows[] = {
      {"bones_trees_l5.bin.gz", 5, 1, 2, 0, 0, "node1"},
      {"bones_trees_l6.bin.gz", 6, 1, 2, 7, 11, "node1"},
      {"bones_trees_l9.bin.gz", 9, 0, 3, 3, 5, "leg_left"},
  };
  const Bytes base = Base(false);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.file);
    Bytes block = Fixture(r.file);
    Bytes file = Splice(base, block, r.layout, 0, 0);
    LoadImage(file);
    ASSERT_EQ(q->LoadFailed, 0) << q->LoadErrorText;
    ASSERT_EQ(q->nbWorld, 2);
    EXPECT_EQ(q->WorldTrees[1 - r.object], nullptr);
    CTree* t = q->WorldTrees[r.object];
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->Root, nullptr);
    EXPECT_EQ(t->NbEntries(), r.bones);
    EXPECT_EQ(t->Root->Pivot.x, 1.0f);
    ASSERT_GE(t->Root->NbChilds, 1);
    const CNode* tip = t->Root->Childs[0];
    EXPECT_STREQ(tip->Name, r.tipName);
    EXPECT_EQ(tip->Pivot.y, 2.0f);
    EXPECT_EQ(tip->Pivot.z, -0.5f);
    EXPECT_EQ(q->World[r.object]->Factor, r.factor);
    EXPECT_EQ(q->World[r.object]->BonesTexture, r.texture);
    if (r.layout == 9) {
      // The writer stores layout 9 with the same bytes. The skin block it adds
      // (the object now has a tree) comes after them.
      Bytes again = Saved(0x1000);
      EXPECT_EQ(GetInt(again, 296), 9);
      EXPECT_EQ(GetInt(again, 308), 0);
      EXPECT_EQ(again[312], 2);
      EXPECT_TRUE(Holds(again, block)) << "the written tree block differs from the known one";
    }
    Empty();
  }
}

TEST_F(SceneBones, NodeListOfThree) {
  const Bytes block = Fixture("bones_nodes.bin");
  Bytes file = Splice(Base(false), block, 0, 1, 0);
  LoadImage(file);
  ASSERT_EQ(q->LoadFailed, 0) << q->LoadErrorText;
  ASSERT_EQ(q->WorldNodesCount[0], 3);
  EXPECT_EQ(q->WorldNodesCount[1], 0);
  CNode** n = q->WorldNodes[0];
  ASSERT_EQ(n[0]->NbChilds, 2);
  EXPECT_EQ(n[0]->Childs[0], n[1]);
  EXPECT_EQ(n[0]->Childs[1], n[2]);
  EXPECT_EQ(n[1]->NbChilds, 0);
  EXPECT_EQ(n[2]->NbChilds, 0);
  EXPECT_EQ(n[2]->Id, 2);
  EXPECT_EQ(n[0]->Pivot.z, 3.0f);
  EXPECT_EQ(n[2]->Pivot.x, -7.0f);
  EXPECT_EQ(n[2]->Pivot.y, 8.5f);
  // Written back: the same block, and a skin block for the object with nodes.
  // With nodes on the first object only, the spare count bytes hold object 1's 0.
  Bytes again = Saved(0x1000);
  EXPECT_EQ(GetInt(again, 296), 0);
  EXPECT_EQ(GetInt(again, 308), 1);
  EXPECT_EQ(again[312], 2);
  EXPECT_TRUE(Holds(again, block));
}

TEST_F(SceneBones, SkinBlocksKeepTheLowByteOfBoneNumbers) {
  struct Row {
    const char* file;
    bool olderLayout;
    bool zlib;
    short skin;
    unsigned short bones0[4], bones1[4];
  };
  const Row rows[] = {
      {"bones_skin_records.bin", false, false, 2, {4, 8, 44, 0}, {255, 1, 2, 3}},
      {"bones_skin_records.bin", false, false, 1, {1, 2, 11, 0}, {63, 0, 0, 0}},
      {"bones_skin_chunk.bin", true, false, 2, {4, 8, 44, 0}, {255, 1, 2, 3}},
      {"bones_skin_chunk_zlib.bin", true, true, 2, {4, 8, 44, 0}, {255, 1, 2, 3}},
      {"bones_skin_chunk_zlib.bin", true, true, 1, {1, 2, 11, 0}, {63, 0, 0, 0}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.file) + " skin layout " + std::to_string(r.skin));
    Bytes file = Splice(Base(r.olderLayout, r.zlib), Fixture(r.file), 0, 0, r.skin);
    LoadImage(file);
    ASSERT_EQ(q->LoadFailed, 0) << q->LoadErrorText;
    const CObject3D* o = q->World[0];
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(BoneOf(o->Vertices[0], k), r.bones0[k]) << k;
      EXPECT_EQ(BoneOf(o->Vertices[1], k), r.bones1[k]) << k;
    }
    EXPECT_EQ(o->Vertices[0].Diffuse.r, 0.5f);
    EXPECT_EQ(o->Vertices[0].Diffuse.a, 0.125f);
    EXPECT_EQ(o->Vertices[2].Diffuse.g, 0.25f);
    Empty();
  }
}

TEST_F(SceneBones, ShownDuplicateSavesTheOwnTree) {
  struct Row {
    int options;
    const char* skin;  // the skin block the writer stores
  };
  const Row rows[] = {{0x100 | 0x1000, "bones_skin_neutral.bin"}, {0x1000, "bones_skin_records.bin"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.skin);
    q->World[0] = Triangle();
    q->World[1] = Triangle();
    q->nbWorld = 2;
    SetKnownSkin(q->World[0]);
    CTree* shown = Fan(1);
    q->WorldTreesSaved[0] = Fan(4);  // the own tree, owned by the scene
    q->WorldTrees[0] = shown;
    Bytes file = Saved(r.options);
    q->WorldTrees[0] = nullptr;
    Release(shown);
    EXPECT_EQ(q->TreeSaveError, 0);
    EXPECT_TRUE(Holds(file, Fixture(r.skin)));
    Empty();
    LoadImage(file);
    ASSERT_EQ(q->LoadFailed, 0) << q->LoadErrorText;
    ASSERT_NE(q->WorldTrees[0], nullptr);
    EXPECT_EQ(q->WorldTrees[0]->NbEntries(), 4) << "the own tree is now the current one";
    EXPECT_EQ(q->WorldTreesSaved[0], nullptr);
    Empty();
  }
}

TEST_F(SceneBones, TreeTooLargeForTheFileIsLeftOutAndFlagged) {
  q->World[0] = Triangle();
  q->World[1] = Triangle();
  q->nbWorld = 2;
  q->WorldTrees[0] = Fan(18);  // 17 children on the root
  q->WorldTrees[1] = Fan(2);
  Bytes file = Saved(0x1000);
  EXPECT_EQ(q->TreeSaveError, 1);
  Empty();
  LoadImage(file);
  ASSERT_EQ(q->LoadFailed, 0) << q->LoadErrorText;
  EXPECT_EQ(q->WorldTrees[0], nullptr);
  ASSERT_NE(q->WorldTrees[1], nullptr);
  EXPECT_EQ(q->WorldTrees[1]->NbEntries(), 2);
}

TEST_F(SceneBones, ImportShiftsTheObjectIndices) {
  Bytes file = Splice(Base(false), Fixture("bones_trees_l6.bin.gz"), 6, 0, 0);
  Bytes nodes = Fixture("bones_nodes.bin");
  file.insert(file.end() - kTrailerBytes, nodes.begin(), nodes.end());
  PutInt(file, 308, 1);
  q->World[0] = Triangle();
  q->nbWorld = 1;
  q->ImportFlag = 1;
  LoadImage(file);
  ASSERT_EQ(q->LoadFailed, 0) << q->LoadErrorText;
  ASSERT_EQ(q->nbWorld, 3);
  EXPECT_EQ(q->WorldTrees[0], nullptr);
  EXPECT_EQ(q->WorldTrees[1], nullptr);
  ASSERT_NE(q->WorldTrees[2], nullptr);
  EXPECT_EQ(q->World[2]->Factor, 7);
  EXPECT_EQ(q->WorldNodesCount[0], 0);
  EXPECT_EQ(q->WorldNodesCount[1], 3);
}

TEST_F(SceneBones, DamagedBlocksAreRefused) {
  struct Row {
    const char* name;
    const char* file;
    int trees, nodes;
    short skin;
    size_t at;  // where the block is altered
    int value;
    const char* why;
  };
  const size_t kCut = 1;  // marks a block cut short instead
  const Row rows[] = {
      {"tree for object 5", "bones_trees_l6.bin.gz", 6, 0, 0, 0, 5, "names no world object"},
      {"tree for object -2", "bones_trees_l6.bin.gz", 6, 0, 0, 0, -2, "names no world object"},
      {"tree of 193 bones", "bones_trees_l6.bin.gz", 6, 0, 0, 12, 193, "damaged bone tree"},
      {"tree cut short", "bones_trees_l6.bin.gz", 6, 0, 0, kCut, 0, "bone-tree block"},
      {"257 nodes", "bones_nodes.bin", 0, 1, 0, 4, 257, "node count out of range"},
      {"200 nodes in a short file", "bones_nodes.bin", 0, 1, 0, 4, 200, "runs past the end"},
      {"child number 3 of 3", "bones_nodes.bin", 0, 1, 0, 28, 3, "child number"},
      {"129 children", "bones_nodes.bin", 0, 1, 0, 20, 129, "child count out of range"},
      {"nodes for object 2", "bones_nodes.bin", 0, 1, 0, 0, 2, "names no world object"},
      {"skin for object 9", "bones_skin_records.bin", 0, 0, 2, 0, 9, "names no world object"},
      {"skin of 4 vertices", "bones_skin_records.bin", 0, 0, 2, 12, 4, "vertex count differs"},
      {"skin chunk without -1", "bones_skin_chunk.bin", 0, 0, 2, kCut, 0, "closing -1"},
  };
  const Bytes base = Base(false), older = Base(true);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Bytes block = Fixture(r.file);
    bool chunk = strcmp(r.file, "bones_skin_chunk.bin") == 0;
    if (r.at == kCut && chunk) {
      block.resize(block.size() - 4);  // the -1 dropped, the chunk lengths with it
      PutInt(block, 0, GetInt(block, 0) - 4);
      PutInt(block, 4, GetInt(block, 4) - 4);
    } else if (r.at == kCut) {
      block.resize(block.size() / 2);
    } else {
      PutInt(block, r.at, r.value);
    }
    Bytes file = Splice(chunk ? older : base, block, r.trees, r.nodes, r.skin);
    if (r.at == kCut && !chunk) file.resize(file.size() - kTrailerBytes);  // the file ends inside the tree
    LoadImage(file);
    EXPECT_EQ(q->LoadFailed, 1);
    EXPECT_NE(strstr(q->LoadErrorText, r.why), nullptr) << q->LoadErrorText;
    ExpectNothingLeft();
    Empty();
  }
  // An entry naming an object twice.
  Bytes nodes = Fixture("bones_nodes.bin");
  Bytes twice(nodes.begin(), nodes.end() - 4);
  twice.insert(twice.end(), nodes.begin(), nodes.end());
  Bytes file = Splice(base, twice, 0, 1, 0);
  LoadImage(file);
  EXPECT_EQ(q->LoadFailed, 1);
  EXPECT_NE(strstr(q->LoadErrorText, "twice"), nullptr) << q->LoadErrorText;
  ExpectNothingLeft();
}

}  // namespace
