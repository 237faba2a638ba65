// Packing scene objects into script texts and reading them back.
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "foundation/datacontainer.h"
#include "foundation/runtime.h"  // Required for: initbufferstackptr
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "net/pack.h"
#include "scene/qel.h"
#include "script/execute.h"
#include "script/program.h"
#include "script/registry.h"

namespace {

// Bytes from hex text (python struct.pack(...).hex()).
std::string PackHex(const char* hex) {
  std::string out;
  for (size_t i = 0; hex[i] && hex[i + 1]; i += 2) out += (char)strtol(std::string(hex + i, 2).c_str(), nullptr, 16);
  return out;
}

CObject3D* PackCube(int texture) {
  CObject3D* o = new CObject3D;
  o->Cube(1, 2, 3);
  o->SetTexture(texture);
  strcpy(o->Name, "CUBE");
  return o;
}

CObject3D* PackGrid(int n, int texture) {
  CObject3D* o = new CObject3D;
  o->Grid(1, 1, n);
  o->SetTexture(texture);
  strcpy(o->Name, "GRID");
  return o;
}

int PackBlockBytes(CObject3D* o) {
  CDataContainer c;
  c.setRaw();
  o->store(&c);
  return (int)c.getLength();
}

// A text of its own, malloc'd as the scripts' texts are.
char* PackText(const std::string& bytes) {
  char* t = static_cast<char*>(malloc(bytes.size() + 1));
  memcpy(t, bytes.data(), bytes.size());
  t[bytes.size()] = 0;
  return t;
}

class PackRecords : public ::testing::Test {
 protected:
  static QEL* scene;
  static void SetUpTestSuite() { scene = new QEL; }
  static void TearDownTestSuite() {
    delete scene;
    scene = nullptr;
  }

  void SetUp() override {
    saved = ActualScene;
    ActualScene = scene;
    Scene.SuperRendu = 0;
    SCRIPT_RUNTIME_ERROR = nullptr;
    SCRIPT_RUNTIME_ERROR_FN = nullptr;
    texture_offset_unpack = 0;
    initbufferstackptr();
    static char names[3][8] = {"rec", "copy", "num"};
    for (int i = 0; i < 3; ++i) {
      vars[i] = Variable();
      vars[i].name = names[i];
      vars[i].type = i < 2 ? VAR_STRING : VAR_INT;
    }
    fn.vars = vars;
    fn.nvars = 3;
    function_in_execution = &fn;
  }

  void TearDown() override {
    for (int i = 0; i < SCENE_OBJECTS; ++i) {
      DeleteObject(scene->World[i]);
      scene->World[i] = nullptr;
      scene->ReleaseWorldBones(i);
      DeleteObject(scene->Added[i]);
      scene->Added[i] = nullptr;
    }
    scene->nbWorld = scene->nbAdded = 0;
    for (Variable& v : vars) {
      if (v.type == VAR_STRING && v.owns && v.size > 0) free(v.text);
      v.text = nullptr;
    }
    fn.vars = nullptr;
    fn.nvars = 0;
    function_in_execution = nullptr;
    initbufferstackptr();
    ActualScene = saved;
    SCRIPT_RUNTIME_ERROR = nullptr;
    SCRIPT_RUNTIME_ERROR_FN = nullptr;
    texture_offset_unpack = 0;
  }

  int AddAdded(CObject3D* o) {
    scene->Added[scene->nbAdded] = o;
    return scene->nbAdded++;
  }
  int AddWorld(CObject3D* o, CTree* tree) {
    scene->World[scene->nbWorld] = o;
    scene->WorldTrees[scene->nbWorld] = tree;
    return scene->nbWorld++;
  }

  // The calls as a script makes them.
  int Store(bool world, int index, const char* name = "rec") {
    Variable a[2];
    a[0].ival = index;
    a[1].text = const_cast<char*>(name);
    return world ? script_pakworld(a) : script_pakadded(a);
  }
  int Read(bool world, int ofs, int len, const char* name = "rec") {
    Variable a[3];
    a[0].text = const_cast<char*>(name);
    a[1].ival = ofs;
    a[2].ival = len;
    return world ? script_unpakworld(a) : script_unpakadded(a);
  }
  int ReadNum(bool world, int wo, int ofs, int len, const char* name = "rec") {
    Variable a[4];
    a[0].ival = wo;
    a[1].text = const_cast<char*>(name);
    a[2].ival = ofs;
    a[3].ival = len;
    return world ? script_unpakworld2(a) : script_unpakadded2(a);
  }
  int GetInt(int ofs, const char* name = "rec") {
    Variable a[2];
    a[0].text = const_cast<char*>(name);
    a[1].ival = ofs;
    return script_unpak_getint(a);
  }
  float GetFloat(int ofs, const char* name = "rec") {
    Variable a[2];
    a[0].text = const_cast<char*>(name);
    a[1].ival = ofs;
    return script_unpak_getfloat(a);
  }
  int SetInt(int ofs, int value, const char* name = "rec") {
    Variable a[3];
    a[0].text = const_cast<char*>(name);
    a[1].ival = ofs;
    a[2].ival = value;
    return script_unpak_setint(a);
  }
  int SetFloat(int ofs, float value, const char* name = "rec") {
    Variable a[3];
    a[0].text = const_cast<char*>(name);
    a[1].ival = ofs;
    a[2].fval = value;
    return script_unpak_setfloat(a);
  }
  int StackSet(int ndx, const char* name) {
    Variable a[2];
    a[0].ival = ndx;
    a[1].text = const_cast<char*>(name);
    return script_setcharptr(a);
  }
  int StackGet(int ndx, const char* name) {
    Variable a[2];
    a[0].ival = ndx;
    a[1].text = const_cast<char*>(name);
    return script_getcharptr(a);
  }
  void SetTextureOffset(int ofs) {
    Variable a[1];
    a[0].ival = ofs;
    EXPECT_EQ(script_unpak_settexofs(a), 0);
  }

  std::string Bytes(int i = 0) const { return vars[i].text ? std::string(vars[i].text, vars[i].size) : std::string(); }
  void SetBytes(const std::string& b, int i = 0) {
    if (vars[i].owns && vars[i].size > 0) free(vars[i].text);
    vars[i].text = PackText(b);
    vars[i].size = (int)b.size();
    vars[i].owns = 1;
  }

  QEL* saved = nullptr;
  Fonction fn;
  Variable vars[3];
};

QEL* PackRecords::scene = nullptr;

TEST_F(PackRecords, AddedWithoutChildStartsWithZeroAndReadsBackAsOneMoreObject) {
  AddAdded(PackCube(2));
  const int length = Store(false, 0);
  const std::string record = Bytes();
  ASSERT_EQ(length, 4 + PackBlockBytes(scene->Added[0]));
  ASSERT_EQ((int)record.size(), length);
  // struct.pack('<iiii', 0, 1001, 8, 12): flag, block tag, vertex and face counts.
  EXPECT_EQ(record.substr(0, 16), PackHex("00000000e9030000080000000c000000"));

  EXPECT_EQ(Read(false, 0, length), 1);
  ASSERT_EQ(scene->nbAdded, 2);
  const CObject3D* o = scene->Added[1];
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->child, nullptr);
  EXPECT_STREQ(o->Name, "CUBE");
  EXPECT_EQ(o->nVertices, 8);
  EXPECT_EQ(o->nFaces, 12);
  EXPECT_EQ(o->Modified, 1);
}

TEST_F(PackRecords, ChildIsReadFromTheSameRecord) {
  CObject3D* o = PackCube(1);
  o->child = PackGrid(2, 4);
  AddAdded(o);
  const int length = Store(false, 0);
  const std::string record = Bytes();
  ASSERT_EQ(length, 4 + PackBlockBytes(o) + PackBlockBytes(o->child));
  EXPECT_EQ(record.substr(0, 16), PackHex("01000000e9030000080000000c000000"));

  // The record read from inside a larger text.
  SetBytes("pad" + record + "tail");
  EXPECT_EQ(Read(false, 3, length), 1);
  const CObject3D* back = scene->Added[1];
  ASSERT_NE(back->child, nullptr);
  EXPECT_EQ(back->child->nVertices, 9);
  EXPECT_EQ(back->child->nFaces, 8);
  EXPECT_STREQ(back->child->Name, "GRID");
}

TEST_F(PackRecords, BoneTreeLandsInTheTreeSlotOfTheNewIndex) {
  CTree* tree = new CTree;
  tree->Biped();
  const int bones = tree->NbEntries();
  ASSERT_EQ(bones, 17);
  CObject3D* o = PackCube(0);
  AddWorld(o, tree);
  AddWorld(PackCube(0), nullptr);
  const int length = Store(true, 0);
  const std::string record = Bytes();
  const int block = PackBlockBytes(o);
  // N x 53448 + 6176 bytes for the tree after its int32 length.
  ASSERT_EQ(length, 8 + block + 914792);
  int flag, treeLength;
  memcpy(&flag, record.data(), 4);
  memcpy(&treeLength, record.data() + 4 + block, 4);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(treeLength, 914792);

  EXPECT_EQ(Read(true, 0, length), 2);
  EXPECT_EQ(scene->nbWorld, 3);
  ASSERT_NE(scene->WorldTrees[2], nullptr);
  EXPECT_EQ(scene->WorldTrees[2]->NbEntries(), bones);

  // Without a tree the flag is 0 and the slot stays empty.
  EXPECT_EQ(Store(true, 1), 4 + PackBlockBytes(scene->World[1]));
  EXPECT_EQ(GetInt(0), 0);
  EXPECT_EQ(Read(true, 0, vars[0].size), 3);
  EXPECT_EQ(scene->WorldTrees[3], nullptr);

  // A tree that cannot be written (a bone with 17 children) leaves the record without one.
  CTree* wide = new CTree;
  wide->Root = new CNode(nullptr, 0);
  for (int id = 1; id <= 17; ++id) {
    CNode* c = new CNode(wide->Root, id);
    wide->Root->Add(c);
    c->Prev = wide->Root;
  }
  ASSERT_EQ(wide->ValidQel(), 0);
  scene->WorldTrees[1] = wide;
  EXPECT_EQ(Store(true, 1), 4 + PackBlockBytes(scene->World[1]));
  EXPECT_EQ(GetInt(0), 0);
}

TEST_F(PackRecords, TextureOffsetMovesEveryFaceOfTheObjectAndItsChild) {
  struct Case {
    int stored;
    int offset;
    int expected;  // struct.unpack('<h', struct.pack('<H', (stored + offset) & 0xFFFF))
  } cases[] = {{5, 3, 8}, {5, 0, 5}, {5, -2, 3}, {32766, 3, -32767}, {-32768, -1, 32767}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored * 1000 + c.offset);
    CObject3D* o = PackCube(c.stored);
    o->child = PackGrid(1, c.stored);
    const int at = AddAdded(o);
    const int length = Store(false, at);
    SetTextureOffset(c.offset);
    const int n = Read(false, 0, length);
    SetTextureOffset(0);
    ASSERT_EQ(n, at + 1);
    const CObject3D* back = scene->Added[n];
    for (const CObject3D* b : {back, (const CObject3D*)back->child})
      for (int f = 0; f < b->nFaces; ++f) EXPECT_EQ(b->Faces[f].nT, c.expected);
  }
}

TEST_F(PackRecords, StoringFromAnIndexOutsideTheTableSetsTheErrorOnce) {
  AddWorld(PackCube(0), nullptr);
  AddAdded(PackCube(0));
  struct Case {
    bool world;
    int index;
    const char* pending;
    const char* message;
    const char* function;
  } cases[] = {
      {true, 1, nullptr, "Number of -World Objects- is overpassed.", "bufferStoreObjectWorld"},
      {true, -1, nullptr, "Number of -World Objects- is overpassed.", "bufferStoreObjectWorld"},
      {false, 1, nullptr, "Number of -Additionnals- is overpassed.", "bufferStoreObjectAdded"},
      {false, INT_MIN, nullptr, "Number of -Additionnals- is overpassed.", "bufferStoreObjectAdded"},
      {true, 1, "earlier", "earlier", "before"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    SCRIPT_RUNTIME_ERROR = c.pending;
    SCRIPT_RUNTIME_ERROR_FN = c.pending ? "before" : nullptr;
    SetBytes("keep");
    EXPECT_EQ(Store(c.world, c.index), 0);
    EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, c.message);
    EXPECT_STREQ(SCRIPT_RUNTIME_ERROR_FN, c.function);
    EXPECT_EQ(Bytes(), "keep");
  }
}

TEST_F(PackRecords, MissingAndNonTextVariables) {
  AddWorld(PackCube(0), nullptr);
  AddAdded(PackCube(0));
  struct Case {
    const char* name;
    int store, read, readNum, get, set, stack;
    float getFloat;
  } cases[] = {
      {"nothing", -1, -1, -1, -1, -1, -1, -1.0f},
      {"num", -1, 0, 0, 0, 0, 0, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool world : {false, true}) {
      EXPECT_EQ(Store(world, 0, c.name), c.store);
      EXPECT_EQ(Read(world, 0, 4, c.name), c.read);
      EXPECT_EQ(ReadNum(world, 0, 0, 4, c.name), c.readNum);
    }
    EXPECT_EQ(GetInt(0, c.name), c.get);
    EXPECT_EQ(GetFloat(0, c.name), c.getFloat);
    EXPECT_EQ(SetInt(0, 1, c.name), c.set);
    EXPECT_EQ(SetFloat(0, 1, c.name), c.set);
    EXPECT_EQ(StackSet(0, c.name), c.stack);
    EXPECT_EQ(StackGet(0, c.name), c.stack);
  }
  EXPECT_EQ(scene->nbAdded, 1);
  EXPECT_EQ(scene->nbWorld, 1);
  EXPECT_EQ(vars[2].ival, 0);
  EXPECT_EQ(SCRIPT_RUNTIME_ERROR, nullptr);
}

TEST_F(PackRecords, IntsAndFloatsAtByteOffsetsInsideTheText) {
  SetBytes(std::string(10, 'x'));
  EXPECT_EQ(SetInt(2, 0x01020304), 0);
  EXPECT_EQ(GetInt(2), 0x01020304);
  // struct.pack('<i', 0x01020304)
  EXPECT_EQ(Bytes(), "xx" + PackHex("04030201") + "xxxx");
  EXPECT_EQ(SetFloat(6, 1.5f), 0);
  EXPECT_EQ(GetFloat(6), 1.5f);
  // struct.pack('<f', 1.5)
  EXPECT_EQ(Bytes().substr(6), PackHex("0000c03f"));
  EXPECT_EQ(SetInt(0, -7), 0);
  EXPECT_EQ(Bytes().substr(0, 4), PackHex("f9ffffff"));

  // Outside the text: 0, nothing written.
  const std::string before = Bytes();
  for (int ofs : {-1, 7, 10, INT_MAX - 2, INT_MIN}) {
    SCOPED_TRACE(ofs);
    EXPECT_EQ(GetInt(ofs), 0);
    EXPECT_EQ(GetFloat(ofs), 0.0f);
    EXPECT_EQ(SetInt(ofs, 99), 0);
    EXPECT_EQ(SetFloat(ofs, 9.0f), 0);
    EXPECT_EQ(Bytes(), before);
  }
  // A text variable without a text.
  vars[1].size = 64;
  EXPECT_EQ(GetInt(0, "copy"), 0);
  EXPECT_EQ(SetInt(0, 5, "copy"), 0);
  vars[1].size = -1;
}

TEST_F(PackRecords, RecordsOutsideTheTextOrCutShortAppendNothing) {
  CObject3D* o = PackCube(0);
  o->child = PackGrid(1, 0);
  AddAdded(o);
  const int length = Store(false, 0);
  ASSERT_GT(length, 16);
  struct Case {
    int ofs, len;
  } cases[] = {{-1, length}, {0, -1}, {1, length}, {0, length + 1}, {INT_MAX, 1},    {1, INT_MAX},     {0, 0},
               {0, 3},       {0, 4},  {0, 100},    {0, length - 1}, {0, length / 2}, {INT_MIN, length}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ofs << " " << c.len);
    EXPECT_EQ(Read(false, c.ofs, c.len), -1);
    EXPECT_EQ(ReadNum(false, 0, c.ofs, c.len), -1);
    EXPECT_EQ(scene->nbAdded, 1);
    EXPECT_EQ(scene->Added[0], o);
    EXPECT_EQ(scene->Added[1], nullptr);
  }
  // A text shorter than its recorded size says.
  vars[0].size = -1;
  EXPECT_EQ(Read(false, 0, 0), -1);
  vars[0].size = length;
  EXPECT_EQ(SCRIPT_RUNTIME_ERROR, nullptr);
}

TEST_F(PackRecords, DamagedFlagBlockOrTreeAppendsNothing) {
  CTree* tree = new CTree;
  tree->Biped();
  CObject3D* o = PackCube(0);
  AddWorld(o, tree);
  const int length = Store(true, 0);
  const std::string record = Bytes();
  const int block = PackBlockBytes(o);
  auto patched = [&](int at, int value) {
    std::string r = record;
    memcpy(&r[at], &value, 4);
    return r;
  };
  std::string garbage = record;
  memset(&garbage[8 + block], 0x7F, 64);
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"flag 2", patched(0, 2)},
      {"flag -1", patched(0, -1)},
      {"block tag", patched(4, 1000)},
      {"face count", patched(12, 1 << 30)},
      {"tree length past the record", patched(4 + block, 914793)},
      {"tree length negative", patched(4 + block, -1)},
      {"tree length zero", patched(4 + block, 0)},
      {"tree length short", patched(4 + block, 100)},
      {"tree bytes", garbage},
      {"no tree length", record.substr(0, 4 + block + 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetBytes(c.bytes);
    EXPECT_EQ(Read(true, 0, (int)c.bytes.size()), -1);
    EXPECT_EQ(ReadNum(true, 0, 0, (int)c.bytes.size()), -1);
    EXPECT_EQ(scene->nbWorld, 1);
    EXPECT_EQ(scene->World[0], o);
    EXPECT_EQ(scene->WorldTrees[0], tree);
    EXPECT_EQ(scene->World[1], nullptr);
  }
  // The sound record still reads.
  SetBytes(record);
  EXPECT_EQ(Read(true, 0, length), 1);
}

TEST_F(PackRecords, FullTablesAndSlotsThatNameNoObjectAreRefused) {
  AddAdded(PackCube(0));
  AddWorld(PackCube(0), nullptr);
  const int length = Store(false, 0);
  const std::string added = Bytes();
  ASSERT_GT(length, 0);
  ASSERT_GT(Store(true, 0, "copy"), 0);
  const std::string world = Bytes(1);
  struct Case {
    bool world;
    bool num;
    int wo;
    const char* message;
    const char* function;
  } cases[] = {
      {false, true, 1, "Number of -Additionnals- is overpassed.", "bufferReadObjectAddedNum"},
      {false, true, -1, "Number of -Additionnals- is overpassed.", "bufferReadObjectAddedNum"},
      {true, true, 1, "Number of -World Objects- is overpassed.", "bufferReadObjectWorldNum"},
      {true, true, INT_MIN, "Number of -World Objects- is overpassed.", "bufferReadObjectWorldNum"},
      {true, true, SCENE_OBJECTS, "Number of -World Objects- is overpassed.", "bufferReadObjectWorldNum"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.function);
    SCRIPT_RUNTIME_ERROR = SCRIPT_RUNTIME_ERROR_FN = nullptr;
    const char* name = c.world ? "copy" : "rec";
    EXPECT_EQ(ReadNum(c.world, c.wo, 0, (int)(c.world ? world : added).size(), name), 0);
    EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, c.message);
    EXPECT_STREQ(SCRIPT_RUNTIME_ERROR_FN, c.function);
    EXPECT_EQ(scene->Added[1], nullptr);
    EXPECT_EQ(scene->World[1], nullptr);
  }

  // Tables at their capacity of 8,192.
  for (bool w : {false, true}) {
    SCRIPT_RUNTIME_ERROR = SCRIPT_RUNTIME_ERROR_FN = nullptr;
    scene->nbAdded = scene->nbWorld = SCENE_OBJECTS;
    EXPECT_EQ(Read(w, 0, (int)(w ? world : added).size(), w ? "copy" : "rec"), 0);
    scene->nbAdded = scene->nbWorld = 1;
    EXPECT_STREQ(SCRIPT_RUNTIME_ERROR,
                 w ? "Number of -World Objects- is overpassed." : "Number of -Additionnals- is overpassed.");
    EXPECT_STREQ(SCRIPT_RUNTIME_ERROR_FN, w ? "bufferReadObjectWorld" : "bufferReadObjectAdded");
  }
  // A pending error is kept.
  SCRIPT_RUNTIME_ERROR = "earlier";
  EXPECT_EQ(ReadNum(false, 5, 0, length), 0);
  EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, "earlier");
}

TEST_F(PackRecords, ReplacingTakesTheSlotAndKeepsTheCounts) {
  CTree* tree = new CTree;
  tree->Biped();
  AddAdded(PackCube(0));
  AddAdded(PackCube(0));
  AddWorld(PackCube(0), nullptr);
  AddWorld(PackCube(0), tree);
  // Records of a grid with a child and of a grid with a tree.
  CObject3D* source = PackGrid(3, 6);
  source->child = PackGrid(1, 6);
  const int sourceAt = AddAdded(source);
  const int addedLength = Store(false, sourceAt);
  CTree* sourceTree = new CTree;
  sourceTree->Quadriped();
  const int sourceWorld = AddWorld(PackGrid(2, 6), sourceTree);
  const int worldLength = Store(true, sourceWorld, "copy");

  EXPECT_EQ(ReadNum(false, 0, 0, addedLength), 1);
  EXPECT_EQ(scene->nbAdded, 3);
  EXPECT_EQ(scene->Added[0]->nFaces, 18);
  ASSERT_NE(scene->Added[0]->child, nullptr);
  EXPECT_EQ(scene->Added[0]->child->nFaces, 2);

  EXPECT_EQ(ReadNum(true, 1, 0, worldLength, "copy"), 1);
  EXPECT_EQ(scene->nbWorld, 3);
  EXPECT_EQ(scene->World[1]->nFaces, 8);
  ASSERT_NE(scene->WorldTrees[1], nullptr);
  EXPECT_EQ(scene->WorldTrees[1]->NbEntries(), sourceTree->NbEntries());
  // A slot without a tree takes the record's.
  EXPECT_EQ(ReadNum(true, 0, 0, worldLength, "copy"), 0);
  EXPECT_NE(scene->WorldTrees[0], nullptr);
  EXPECT_NE(scene->WorldTrees[0], scene->WorldTrees[1]);
}

TEST_F(PackRecords, VertexBuffersFlagFollowsTheGlobalScene) {
  AddAdded(PackCube(0));
  AddWorld(PackCube(0), nullptr);
  const int added = Store(false, 0);
  const int world = Store(true, 0, "copy");
  struct Case {
    int superRendu;
    int modified;
  } cases[] = {{0, 1}, {1, 0}};
  for (const Case& c : cases) {
    Scene.SuperRendu = c.superRendu;
    const int a = Read(false, 0, added);
    const int w = Read(true, 0, world, "copy");
    ASSERT_GT(a, 0);
    ASSERT_GT(w, 0);
    EXPECT_EQ(scene->Added[a]->Modified, c.modified);
    EXPECT_EQ(scene->World[w]->Modified, c.modified);
  }
  Scene.SuperRendu = 0;
}

TEST_F(PackRecords, StoringReplacesTheTextByTheReleaseRule) {
  AddAdded(PackCube(0));
  // Owned with a size: released (the leak check would see it kept).
  SetBytes("owned");
  EXPECT_GT(Store(false, 0), 0);
  // Not owned: left to its owner.
  char theirs[] = "theirs";
  free(vars[0].text);
  vars[0].text = theirs;
  vars[0].size = 6;
  vars[0].owns = 0;
  const int length = Store(false, 0);
  EXPECT_EQ(vars[0].owns, 1);
  EXPECT_EQ(vars[0].size, length);
  EXPECT_STREQ(theirs, "theirs");
}

TEST_F(PackRecords, TheStackHoldsCopies) {
  // Never set: a null text, 1.
  SetBytes("old", 1);
  EXPECT_EQ(StackGet(7, "copy"), 1);
  EXPECT_EQ(vars[1].text, nullptr);
  EXPECT_EQ(vars[1].size, 0);
  EXPECT_EQ(StackGet(-1, "copy"), 1);
  EXPECT_EQ(vars[1].text, nullptr);

  SetBytes(std::string("a\0b", 3));
  EXPECT_EQ(StackSet(5, "rec"), 1);
  EXPECT_EQ(bufferstacklength[5], 3);
  // The copy does not follow the variable's text.
  vars[0].text[0] = 'z';
  EXPECT_EQ(StackGet(5, "copy"), 1);
  EXPECT_EQ(Bytes(1), std::string("a\0b", 3));
  EXPECT_EQ(vars[1].owns, 1);
  EXPECT_NE(vars[1].text, bufferstackptr[5]);
  // Releasing the variable's text leaves the saved copy whole.
  SetBytes("another", 0);
  EXPECT_EQ(StackGet(5, "rec"), 1);
  EXPECT_EQ(Bytes(0), std::string("a\0b", 3));
  // Setting again replaces the saved copy; an empty text saves nothing.
  EXPECT_EQ(StackSet(5, "copy"), 1);
  char* mine = vars[1].text;
  vars[1].text = nullptr;
  vars[1].size = 0;
  EXPECT_EQ(StackSet(5, "copy"), 1);
  EXPECT_EQ(bufferstackptr[5], nullptr);
  free(mine);

  // Indices outside the table.
  for (int ndx : {-1, (int)BUFFER_STACK, INT_MAX, INT_MIN}) {
    SCOPED_TRACE(ndx);
    EXPECT_EQ(StackSet(ndx, "rec"), 0);
    SetBytes("kept", 1);
    EXPECT_EQ(StackGet(ndx, "copy"), 1);
    EXPECT_EQ(vars[1].text, nullptr);
  }
  // The start of a script frees and empties the table.
  EXPECT_EQ(StackSet(BUFFER_STACK - 1, "rec"), 1);
  initbufferstackptr();
  for (int i = 0; i < BUFFER_STACK; ++i) ASSERT_EQ(bufferstackptr[i], nullptr);
  EXPECT_EQ(StackGet(BUFFER_STACK - 1, "copy"), 1);
  EXPECT_EQ(vars[1].text, nullptr);
}

}  // namespace
