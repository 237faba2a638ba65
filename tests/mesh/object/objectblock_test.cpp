// The object block (known bytes, read-back, damaged blocks) and sleeping,
// packing and awaking objects in memory and in temporary files.
#include "mesh/object/objectblock.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "fixture.h"
#include "foundation/datacontainer.h"
#include "foundation/globals.h"
#include "mesh/object/object3d.h"
#include "temp_dir.h"

namespace {

typedef std::vector<unsigned char> Bytes;

// The one-triangle object of make_object_block.py.
CObject3D* MakeTriangle(unsigned char full) {
  CObject3D* o = new CObject3D;
  o->Full = full;
  memcpy(o->Name, "tri\0abc", 8);
  o->Init(3, 1);
  o->Coo.Init(1.5f, -2.0f, 3.25f);
  o->Rot.Init(10.0f, 20.0f, 30.0f);
  o->Env = 1;
  o->nPlanes = 1;
  for (int i = 0; i < 24; ++i) o->Params[i] = i * 0.5f;
  for (int i = 0; i < 32; ++i) o->Properties[i] = i * 3 - 7;
  o->Radius = 2.5f;
  o->Status = 3, o->Status2 = 18, o->Status3 = -4, o->Status4 = 7, o->Status5 = 1;
  o->Cloth1 = new CVector[3]();
  o->AnimString = static_cast<char*>(calloc(5, 1));
  memcpy(o->AnimString, "pose", 4);

  const float stok[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  const float diffuse[3][4] = {{1, 0.5f, 0.25f, 1}, {0, 1, 0, 1}, {0, 0, 1, 0.5f}};
  const int tags[3][2] = {{-1, 3}, {0, 0}, {70000, -2}};
  for (int i = 0; i < 3; ++i) {
    CVertex& v = o->Vertices[i];
    v.Stok.Init(stok[i][0], stok[i][1], stok[i][2]);
    v.Map.x = stok[i][0], v.Map.y = stok[i][1];
    v.Norm.Init(0, 0, -1);
    v.coef = 0.25f * (i + 1);
    v.SetDiffuse(diffuse[i][0], diffuse[i][1], diffuse[i][2], diffuse[i][3]);
    v.tag = tags[i][0], v.tag2 = tags[i][1];
  }
  o->Vertices[0].Map2.x = 0.5f, o->Vertices[0].Map2.y = 0.75f;
  const unsigned short bones[4] = {1, 2, 3, 65535};
  memcpy(&o->Vertices[1].Map2, bones, 8);
  o->Vertices[2].Map2.x = 0.125f, o->Vertices[2].Map2.y = 0.25f;

  CFace& f = o->Faces[0];
  f.Init(0, 1, 2);
  f.InitNorm(0, 0, -1);
  f.Center.Init(0.25f, 0.5f, 0);
  f.coef = 1.0f;
  f.mp0.x = 0, f.mp0.y = 0, f.mp1.x = 1, f.mp1.y = 0, f.mp2.x = 0, f.mp2.y = 1;
  f.tag = -1, f.tag2 = -3, f.nT = 12, f.nT2 = -1, f.nL = 5, f.nLV = -6, f.ref = 200, f.shadow = 1;
  // Not in the block.
  f.f01 = 7, f.flags = 1, f.tag3 = 9, f.shadow2 = 4;

  o->nKeys = 1;
  o->Keys[0] = new CShortVertex[3];
  for (int i = 0; i < 3; ++i) {
    o->Keys[0][i].InitStok(2 * stok[i][0], 2 * stok[i][1], 2 * stok[i][2]);
    o->Keys[0][i].InitNorm(0, 0, -1);
  }
  o->SetFaces();
  return o;
}

// Two keys named "walk" and "run", no vertices.
CObject3D* MakeTwoKeys() {
  CObject3D* o = new CObject3D;
  strcpy(o->Name, "keys");
  o->Init(0, 0);
  o->nKeys = 2;
  o->Keys[0] = new CShortVertex[0];
  o->Keys[1] = new CShortVertex[0];
  o->AnimString = static_cast<char*>(calloc(9, 1));
  memcpy(o->AnimString, "walk\0run", 8);
  return o;
}

Bytes Stored(CObject3D* o) {
  CDataContainer c;
  o->store(&c);
  const char* d = c.getData();
  return Bytes(d, d + c.getLength());
}

// The block as the sleep record holds it: always full.
Bytes StoredFull(CObject3D* o) {
  const unsigned char full = o->Full;
  o->Full = 1;
  Bytes b = Stored(o);
  o->Full = full;
  return b;
}

int ReadBytes(CObject3D* o, const Bytes& b) {
  CDataReader r;
  r.get(b.data(), (int)b.size());
  return o->read(&r);
}

void PutInt(Bytes& b, size_t at, int v) { memcpy(&b[at], &v, 4); }

void ExpectEmpty(const CObject3D* o) {
  EXPECT_EQ(o->nVertices, 0);
  EXPECT_EQ(o->nFaces, 0);
  EXPECT_EQ(o->nKeys, 0);
  EXPECT_EQ(o->Vertices, nullptr);
  EXPECT_EQ(o->Faces, nullptr);
  EXPECT_EQ(o->AnimString, nullptr);
  EXPECT_EQ(o->Cloth1, nullptr);
  EXPECT_EQ(o->child1, nullptr);
}

// Offsets in the blocks of make_object_block.py.
enum {
  AT_VERTICES = 4,
  AT_FACES = 8,
  AT_KEYS = 12,
  AT_NAME = 52,
  AT_PLANES = 180,
  AT_TEXT_LENGTH = 432,
  AT_FULL_FACE0 = 436 + 4 + 3 * 64,
};

TEST(MeshObjectBlock, StoreGivesTheKnownBytes) {
  struct Row {
    const char* fixture;
    CObject3D* object;
  } rows[] = {
      {"mesh/object_block_full.bin", MakeTriangle(1)},
      {"mesh/object_block_lean.bin", MakeTriangle(0)},
      {"mesh/object_block_keys.bin", MakeTwoKeys()},
  };
  for (Row& row : rows) {
    SCOPED_TRACE(row.fixture);
    const Bytes expected = ReadFixture(row.fixture);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(Stored(row.object), expected);

    // Read back (in the same form) and stored again: the same bytes once the
    // source has had the normal pass that reading ends with (with key frames
    // it rewrites the vertex work marks).
    row.object->CalculateNormals(-1);
    const Bytes afterNormals = Stored(row.object);
    CObject3D back;
    back.Full = row.object->Full;
    CDataReader r;
    r.get(expected.data(), (int)expected.size());
    ASSERT_EQ(back.read(&r), 1);
    EXPECT_TRUE(r.eod());
    EXPECT_EQ(Stored(&back), afterNormals);
    back.Free();
    DeleteObject(row.object);
  }
}

TEST(MeshObjectBlock, ReadsEveryFieldOfTheFullBlock) {
  CObject3D o;
  ASSERT_EQ(ReadBytes(&o, ReadFixture("mesh/object_block_full.bin")), 1);
  EXPECT_EQ(memcmp(o.Name, "tri\0abc\0\0", 10), 0);
  EXPECT_EQ(o.Coo.z, 3.25f);
  EXPECT_EQ(o.Rot.y, 20.0f);
  EXPECT_EQ(o.Env, 1);
  EXPECT_EQ(o.nPlanes, 1);
  EXPECT_EQ(o.Params[23], 11.5f);
  EXPECT_EQ(o.Properties[31], 86);
  EXPECT_EQ(o.Radius, 2.5f);
  EXPECT_EQ(o.Status, 3);
  EXPECT_EQ(o.Status3, -4);
  EXPECT_EQ(o.Status5, 1);
  ASSERT_NE(o.Cloth1, nullptr);
  EXPECT_EQ(o.Cloth1[2].x, 0.0f);
  EXPECT_EQ(o.Cloth2, nullptr);
  EXPECT_STREQ(o.AnimString, "pose");

  ASSERT_EQ(o.nVertices, 3);
  // Words come back zero-extended.
  // The vertex marks (stored as 16 bits, see the byte comparison of store) are
  // work marks: the key-frame normal pass that reading ends with sets them.
  EXPECT_EQ(o.Vertices[0].tag, 0);
  EXPECT_EQ(o.Vertices[2].tag2, 1);
  unsigned short bones[4];
  memcpy(bones, &o.Vertices[1].Map2, 8);
  EXPECT_EQ(bones[3], 65535);
  EXPECT_EQ(o.Vertices[0].Map2.y, 0.75f);
  EXPECT_EQ(o.Vertices[2].Diffuse.a, 0.5f);
  EXPECT_EQ(o.Vertices[1].coef, 0.5f);

  ASSERT_EQ(o.nFaces, 1);
  const CFace& f = o.Faces[0];
  EXPECT_EQ(f.tag, 65535);
  EXPECT_EQ(f.tag2, -3);
  EXPECT_EQ(f.nT, 12);
  EXPECT_EQ(f.nT2, -1);
  EXPECT_EQ(f.nLV, -6);
  EXPECT_EQ(f.ref, 200);
  EXPECT_EQ(f.shadow, 1);
  EXPECT_EQ(f.Center.y, 0.5f);
  EXPECT_EQ(f.mp2.y, 1.0f);
  EXPECT_EQ(f.f01, 0);  // not in the block
  EXPECT_EQ(f.v[2], &o.Vertices[2]);

  ASSERT_EQ(o.nKeys, 1);
  EXPECT_EQ(o.Keys[0][1].Stok.x, 2.0f);
  EXPECT_EQ(o.Keys[0][1].Norm.z, -1.0f);
  o.Free();
}

TEST(MeshObjectBlock, SmallBlocks) {
  // A new object: the header alone, text length -1; it reads back empty.
  CObject3D empty;
  const Bytes header = Stored(&empty);
  ASSERT_EQ(header.size(), 436u);
  int textLength;
  memcpy(&textLength, &header[AT_TEXT_LENGTH], 4);
  EXPECT_EQ(textLength, -1);
  CObject3D back;
  ASSERT_EQ(ReadBytes(&back, header), 1);
  ExpectEmpty(&back);

  // Two keys without vertices: two empty key arrays and the names.
  ASSERT_EQ(ReadBytes(&back, ReadFixture("mesh/object_block_keys.bin")), 1);
  EXPECT_EQ(back.nKeys, 2);
  EXPECT_NE(back.Keys[1], nullptr);
  EXPECT_EQ(anim_stringlen(&back), 8);
  EXPECT_STREQ(back.AnimString + 5, "run");
  back.Free();

  // A property text without keys, and Env taken as a flag.
  CObject3D text;
  text.AnimString = static_cast<char*>(calloc(9, 1));
  memcpy(text.AnimString, "INIT\nLOD", 8);
  text.Env = 5;
  ASSERT_EQ(ReadBytes(&back, Stored(&text)), 1);
  EXPECT_STREQ(back.AnimString, "INIT\nLOD");
  EXPECT_EQ(back.Env, 1);
  back.Free();

  // An empty text is stored with length 0 and comes back absent.
  text.AnimString[0] = 0;
  const Bytes emptyText = Stored(&text);
  memcpy(&textLength, &emptyText[AT_TEXT_LENGTH], 4);
  EXPECT_EQ(textLength, 0);
  ASSERT_EQ(ReadBytes(&back, emptyText), 1);
  EXPECT_EQ(back.AnimString, nullptr);
  back.Free();
  text.Free();
}

TEST(MeshObjectBlock, WrongTagChangesNothing) {
  CObject3D* o = MakeTriangle(1);
  CVertex* vertices = o->Vertices;
  Bytes b = ReadFixture("mesh/object_block_full.bin");
  PutInt(b, 0, 1000);
  CDataReader r;
  r.get(b.data(), (int)b.size());
  EXPECT_EQ(o->read(&r), 0);
  EXPECT_EQ(r.cursor, 4u);
  EXPECT_EQ(o->Vertices, vertices);
  EXPECT_EQ(o->nVertices, 3);
  EXPECT_EQ(o->Status, 3);
  DeleteObject(o);
}

TEST(MeshObjectBlock, DamagedBlocksLeaveAnEmptyObject) {
  const Bytes full = ReadFixture("mesh/object_block_full.bin");
  const Bytes keys = ReadFixture("mesh/object_block_keys.bin");
  ASSERT_EQ(full.size(), 788u);
  ASSERT_EQ(keys.size(), 444u);
  struct Row {
    const char* name;
    const Bytes* block;
    void (*damage)(Bytes& b);
  } rows[] = {
      {"huge vertex count", &full, [](Bytes& b) { PutInt(b, AT_VERTICES, 0x7FFFFFFF); }},
      {"negative vertex count", &full, [](Bytes& b) { PutInt(b, AT_VERTICES, -1); }},
      {"more vertices than bytes", &full, [](Bytes& b) { PutInt(b, AT_VERTICES, 4); }},
      {"huge face count", &full, [](Bytes& b) { PutInt(b, AT_FACES, 0x7FFFFFFF); }},
      {"more faces than bytes", &full, [](Bytes& b) { PutInt(b, AT_FACES, 2); }},
      {"key count over capacity", &keys, [](Bytes& b) { PutInt(b, AT_KEYS, 1025); }},
      {"negative key count", &full, [](Bytes& b) { PutInt(b, AT_KEYS, -1); }},
      {"more keys than bytes", &full, [](Bytes& b) { PutInt(b, AT_KEYS, 1000); }},
      {"more keys than names", &keys, [](Bytes& b) { PutInt(b, AT_KEYS, 3); }},
      {"huge text length", &full, [](Bytes& b) { PutInt(b, AT_TEXT_LENGTH, 0x7FFFFFF0); }},
      {"text length below -1", &full, [](Bytes& b) { PutInt(b, AT_TEXT_LENGTH, -2); }},
      {"face index at the vertex count", &full, [](Bytes& b) { PutInt(b, AT_FULL_FACE0 + 8, 3); }},
      {"negative face index", &full, [](Bytes& b) { PutInt(b, AT_FULL_FACE0, -1); }},
      {"a face without vertices", &keys,
       [](Bytes& b) {
         PutInt(b, AT_FACES, 1);
         PutInt(b, AT_KEYS, 0);
         PutInt(b, AT_TEXT_LENGTH, -1);
         b.resize(AT_TEXT_LENGTH + 4);
         b.resize(b.size() + 12, 0);  // corners 0, 0, 0
       }},
      {"too many planes", &full, [](Bytes& b) { PutInt(b, AT_PLANES, 7); }},
      {"name without terminator", &full, [](Bytes& b) { memset(&b[AT_NAME], 'A', OBJECT_NAME_SIZE); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Bytes b = *row.block;
    row.damage(b);
    CObject3D o;
    EXPECT_EQ(ReadBytes(&o, b), 0);
    ExpectEmpty(&o);
    EXPECT_EQ(o.Name[0], 0);  // nothing taken from a damaged block
    EXPECT_EQ(o.Radius, -1.0f);
  }

  // Every truncation of a full and of a lean block.
  const Bytes lean = ReadFixture("mesh/object_block_lean.bin");
  for (const Bytes* whole : {&full, &lean}) {
    const unsigned char form = whole == &full ? 1 : 0;
    for (size_t n = 0; n < whole->size(); ++n) {
      CObject3D o;
      o.Full = form;
      Bytes b(whole->begin(), whole->begin() + n);
      ASSERT_EQ(ReadBytes(&o, b), 0) << "length " << n;
      ExpectEmpty(&o);
    }
  }
}

// ---- sleeping ----

// A triangle with the three kept children (one of them lean) and child3.
CObject3D* MakeFamily() {
  CObject3D* o = MakeTriangle(1);
  o->child1 = MakeTriangle(1);
  o->child2 = MakeTwoKeys();
  o->child = MakeTriangle(0);
  o->child3 = MakeTriangle(1);
  o->F012 = 1;
  return o;
}

struct Snapshot {
  Bytes self, child1, child2, child;
};

// What waking gives back: the blocks after the normal pass that reading ends with.
Snapshot Take(CObject3D* o) {
  CObject3D* const kept[4] = {o, o->child1, o->child2, o->child};
  for (CObject3D* k : kept) {
    if (k) k->CalculateNormals(-1);
  }
  return {Stored(o), StoredFull(o->child1), StoredFull(o->child2), StoredFull(o->child)};
}

void ExpectAwake(CObject3D* o, const Snapshot& before) {
  EXPECT_EQ(o->Asleep, 0);
  EXPECT_EQ(o->Packed, nullptr);
  EXPECT_EQ(o->TempFile, -1);
  EXPECT_EQ(o->F012, 0);
  EXPECT_EQ(o->child3, nullptr);
  EXPECT_EQ(Stored(o), before.self);
  ASSERT_NE(o->child1, nullptr);
  ASSERT_NE(o->child2, nullptr);
  ASSERT_NE(o->child, nullptr);
  EXPECT_EQ(StoredFull(o->child1), before.child1);
  EXPECT_EQ(StoredFull(o->child2), before.child2);
  // The lean child comes back whole.
  EXPECT_EQ(StoredFull(o->child), before.child);
}

void ExpectAsleep(const CObject3D* o) {
  EXPECT_EQ(o->Asleep, 1);
  ExpectEmpty(o);
  EXPECT_EQ(o->child3, nullptr);
  EXPECT_EQ(o->child, nullptr);
}

unsigned PackedInt(const CObject3D* o, int i) {
  unsigned v;
  memcpy(&v, static_cast<const char*>(o->Packed) + 4 * i, 4);
  return v;
}

TEST(MeshSleep, InMemory) {
  for (int form : {1, 2}) {
    SCOPED_TRACE(form == 1 ? "sleep" : "pack");
    CObject3D* o = MakeFamily();
    const Snapshot before = Take(o);
    const unsigned recordLength =
        12 + StoredFull(o).size() + before.child1.size() + before.child2.size() + before.child.size();

    const int size = form == 1 ? o->sleep() : o->pack();
    ExpectAsleep(o);
    ASSERT_NE(o->Packed, nullptr);
    EXPECT_EQ(PackedInt(o, 1), recordLength);
    if (form == 1) {
      EXPECT_EQ(PackedInt(o, 0), (unsigned)size - 8);
      EXPECT_LT((unsigned)size, recordLength);
    } else {
      EXPECT_EQ(PackedInt(o, 0), 0xFFFFFFFFu);
      EXPECT_EQ((unsigned)size, 8 + recordLength);
    }
    // Already asleep: nothing more happens.
    void* packed = o->Packed;
    EXPECT_EQ(o->sleep(), -1);
    EXPECT_EQ(o->pack(), -1);
    EXPECT_EQ(o->Packed, packed);

    EXPECT_EQ(o->awake(), -1);
    ExpectAwake(o, before);
    // A second awake does nothing.
    CVertex* vertices = o->Vertices;
    EXPECT_EQ(o->awake(), -1);
    EXPECT_EQ(o->Vertices, vertices);
    DeleteObject(o);
  }
}

TEST(MeshSleep, ProtocolState) {
  char saved[VELMORA_PATH_SIZE];
  memcpy(saved, TEMPORARY_DIRECTORY_FOR_FILES_SLEEP_PACK, sizeof saved);
  struct Row {
    const char* folder;
    bool on;
    bool expected;
  } rows[] = {{"", false, false}, {"", true, false}, {"/tmp/", false, false}, {"/tmp/", true, true}};
  for (const Row& row : rows) {
    strcpy(TEMPORARY_DIRECTORY_FOR_FILES_SLEEP_PACK, row.folder);
    if (row.on) InitTemporaryFilesProtocol();
    else FreeTemporaryFilesProtocol();
    EXPECT_EQ(TemporaryFilesProtocol(), row.expected) << row.folder << " " << row.on;
  }
  InitTemporaryFilesProtocol();
  EXPECT_EQ(ID_TEMPORARY_FILES, 0);
  FreeTemporaryFilesProtocol();
  EXPECT_EQ(ID_TEMPORARY_FILES, -1);
  memcpy(TEMPORARY_DIRECTORY_FOR_FILES_SLEEP_PACK, saved, sizeof saved);
}

// A fresh temporary folder, the protocol on.
class MeshSleepFiles : public ::testing::Test {
 protected:
  std::string folder;

  void SetUp() override {
    char dir[] = "/tmp/velmora_sleep_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    folder = std::string(dir) + "/";
    strcpy(TEMPORARY_DIRECTORY_FOR_FILES_SLEEP_PACK, folder.c_str());
    InitTemporaryFilesProtocol();
  }

  void TearDown() override {
    FreeTemporaryFilesProtocol();
    TEMPORARY_DIRECTORY_FOR_FILES_SLEEP_PACK[0] = 0;
    for (int i = 0; i < 8; ++i) unlink(Path(i).c_str());
    rmdir(folder.c_str());
  }

  std::string Path(int n) const { return folder + "file_" + std::to_string(n) + ".temp"; }

  // Size of a file, -1 when there is none.
  long long FileSize(const std::string& path) const {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? (long long)st.st_size : -1;
  }
};

TEST_F(MeshSleepFiles, NumbersTheFilesAndDeletesThemOnAwake) {
  CObject3D* a = MakeFamily();
  CObject3D* b = MakeTriangle(0);
  const Snapshot before = Take(a);
  const Bytes bBefore = Stored(b);

  const int sizeA = a->sleep();
  ExpectAsleep(a);
  EXPECT_EQ(a->Packed, nullptr);
  EXPECT_EQ(a->TempFile, 0);
  EXPECT_EQ(FileSize(Path(0)), sizeA);
  EXPECT_EQ(a->sleep(), -1);

  const int sizeB = b->pack();
  EXPECT_EQ(b->TempFile, 1);
  EXPECT_EQ(FileSize(Path(1)), sizeB);
  EXPECT_EQ(ID_TEMPORARY_FILES, 2);

  EXPECT_EQ(a->awake(), -1);
  ExpectAwake(a, before);
  EXPECT_EQ(FileSize(Path(0)), -1);
  EXPECT_EQ(b->awake(), -1);
  EXPECT_EQ(Stored(b), bBefore);
  EXPECT_EQ(FileSize(Path(1)), -1);
  DeleteObject(a);
  DeleteObject(b);
}

TEST_F(MeshSleepFiles, AwakeLooksInBothPlaces) {
  CObject3D* o = MakeFamily();
  const Snapshot before = Take(o);

  // Asleep in memory, the protocol turned on meanwhile.
  FreeTemporaryFilesProtocol();
  o->pack();
  InitTemporaryFilesProtocol();
  EXPECT_EQ(o->sleep(), -1);  // already asleep, in memory
  EXPECT_NE(o->Packed, nullptr);
  EXPECT_EQ(ID_TEMPORARY_FILES, 0);
  o->awake();
  ExpectAwake(o, before);

  // Asleep in a file, the protocol turned off meanwhile.
  o->sleep();
  EXPECT_EQ(o->TempFile, 0);
  FreeTemporaryFilesProtocol();
  EXPECT_EQ(o->pack(), -1);  // already asleep, in a file
  EXPECT_EQ(o->Packed, nullptr);
  o->awake();
  ExpectAwake(o, before);
  EXPECT_EQ(FileSize(Path(0)), -1);
  DeleteObject(o);
}

TEST_F(MeshSleepFiles, FailedWriteKeepsTheObjectAwake) {
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  signal(SIGXFSZ, SIG_IGN);
  const std::string longFolder = "/tmp/" + std::string(VELMORA_PATH_SIZE - 7, 'd') + "/";
  struct Row {
    const char* name;
    std::string folder;
    bool limitFileSize;
  } rows[] = {
      {"folder missing", folder + "missing/", false},
      {"longest folder", longFolder, false},
      {"file size limit", folder, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_LT(row.folder.size(), (size_t)VELMORA_PATH_SIZE);
    strcpy(TEMPORARY_DIRECTORY_FOR_FILES_SLEEP_PACK, row.folder.c_str());
    CObject3D* o = MakeFamily();
    const Snapshot before = Take(o);
    CVertex* vertices = o->Vertices;
    if (row.limitFileSize) {
      struct rlimit small = saved;
      small.rlim_cur = 64;
      ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    }
    const int result = o->sleep();
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(o->Asleep, 0);
    EXPECT_EQ(o->TempFile, -1);
    EXPECT_EQ(o->Vertices, vertices);
    EXPECT_EQ(ID_TEMPORARY_FILES, 0);
    EXPECT_EQ(FileSize(Path(0)), -1);  // no partial file left
    EXPECT_EQ(Stored(o), before.self);
    ASSERT_NE(o->child, nullptr);
    EXPECT_EQ(StoredFull(o->child), before.child);
    EXPECT_NE(o->child3, nullptr);
    DeleteObject(o);
  }
  signal(SIGXFSZ, SIG_DFL);
}

TEST_F(MeshSleepFiles, MissingOrDamagedFileLeavesAnEmptyObject) {
  for (bool damaged : {false, true}) {
    SCOPED_TRACE(damaged ? "damaged" : "missing");
    InitTemporaryFilesProtocol();
    CObject3D* o = MakeFamily();
    ASSERT_GT(o->sleep(), 0);
    // Damaged: cut inside the object's own block.
    if (damaged) ASSERT_EQ(truncate(Path(0).c_str(), 400), 0);
    else ASSERT_EQ(unlink(Path(0).c_str()), 0);
    EXPECT_EQ(o->awake(), -1);
    EXPECT_EQ(o->Asleep, 0);
    EXPECT_EQ(o->TempFile, -1);
    ExpectEmpty(o);
    EXPECT_EQ(FileSize(Path(0)), -1);
    EXPECT_STREQ(o->Name, "tri");  // the record kept while asleep
    DeleteObject(o);
  }
}

// Zero-filled records that are reserved but not committed: count checks can be
// tried on arrays of their real size without touching them.
template <class T>
T* Reserve(size_t n) {
  void* p = mmap(nullptr, sizeof(T) * n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  return p == MAP_FAILED ? nullptr : static_cast<T*>(p);
}

TEST_F(MeshSleepFiles, RefusesWhatCannotWake) {
  struct Row {
    const char* name;
    int nVertices, nFaces;  // reserved arrays of these counts when not 0
    void (*spoil)(CObject3D* o);
  } rows[] = {
      {"more vertices than a block carries", (1 << 24) + 1, 0, nullptr},
      {"more faces than a block carries", 0, (1 << 24) + 1, nullptr},
      {"a record over 1 GiB", 1 << 24, 0, nullptr},
      {"key count over capacity", 0, 0, [](CObject3D* o) { o->nKeys = MAX_KEYS + 1; }},
      {"too many planes", 0, 0, [](CObject3D* o) { o->nPlanes = 7; }},
      {"negative plane count", 0, 0, [](CObject3D* o) { o->nPlanes = -1; }},
      {"face corner outside the vertices", 0, 0, [](CObject3D* o) { o->Faces[0].v2 = 3; }},
      {"a child that cannot wake", 0, 0, [](CObject3D* o) { o->child1->nPlanes = 7; }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CObject3D* o = MakeFamily();
    const Snapshot before = Take(o);
    CVertex* vertices = o->Vertices;
    CFace* faces = o->Faces;
    if (row.nVertices) {
      o->Vertices = Reserve<CVertex>(row.nVertices);
      ASSERT_NE(o->Vertices, nullptr);
      o->nVertices = row.nVertices;
    }
    if (row.nFaces) {
      o->Faces = Reserve<CFace>(row.nFaces);
      ASSERT_NE(o->Faces, nullptr);
      o->nFaces = row.nFaces;
    }
    if (row.spoil) row.spoil(o);
    CVertex* const spoiltVertices = o->Vertices;
    for (int form : {1, 2}) {
      for (bool files : {false, true}) {
        SCOPED_TRACE(testing::Message() << (form == 1 ? "sleep" : "pack") << (files ? " to a file" : " in memory"));
        if (files) InitTemporaryFilesProtocol();
        else FreeTemporaryFilesProtocol();
        EXPECT_EQ(form == 1 ? o->sleep() : o->pack(), -1);
        EXPECT_EQ(o->Asleep, 0);
        EXPECT_EQ(o->Packed, nullptr);
        EXPECT_EQ(o->TempFile, -1);
        EXPECT_EQ(o->Vertices, spoiltVertices);
        EXPECT_NE(o->child1, nullptr);
        if (files) {
          EXPECT_EQ(ID_TEMPORARY_FILES, 0);
        }
        EXPECT_EQ(FileSize(Path(0)), -1);
      }
    }
    // Mended, everything is as it was.
    if (row.nVertices) munmap(o->Vertices, sizeof(CVertex) * row.nVertices);
    if (row.nFaces) munmap(o->Faces, sizeof(CFace) * row.nFaces);
    o->Vertices = vertices, o->nVertices = 3;
    o->Faces = faces, o->nFaces = 1;
    o->nKeys = 1;
    o->nPlanes = 1;
    o->Faces[0].v2 = 2;
    o->child1->nPlanes = 1;
    EXPECT_EQ(Stored(o), before.self);
    EXPECT_EQ(StoredFull(o->child), before.child);
    EXPECT_NE(o->child3, nullptr);
    DeleteObject(o);
  }
}

TEST_F(MeshSleepFiles, NameFillingItsFieldIsStoredTerminated) {
  CObject3D* o = MakeTriangle(1);
  memset(o->Name, 'A', OBJECT_NAME_SIZE);
  const Bytes b = Stored(o);
  EXPECT_EQ(b[AT_NAME + OBJECT_NAME_SIZE - 2], 'A');
  EXPECT_EQ(b[AT_NAME + OBJECT_NAME_SIZE - 1], 0);
  CObject3D back;
  ASSERT_EQ(ReadBytes(&back, b), 1);
  EXPECT_EQ(strlen(back.Name), (size_t)OBJECT_NAME_SIZE - 1);
  back.Free();
  // It sleeps and wakes with the geometry and the first 127 characters.
  for (bool files : {false, true}) {
    SCOPED_TRACE(files ? "file" : "memory");
    if (files) InitTemporaryFilesProtocol();
    else FreeTemporaryFilesProtocol();
    memset(o->Name, 'A', OBJECT_NAME_SIZE);
    ASSERT_GT(o->sleep(), 0);
    o->awake();
    EXPECT_EQ(o->nVertices, 3);
    EXPECT_EQ(o->nFaces, 1);
    EXPECT_EQ(strlen(o->Name), (size_t)OBJECT_NAME_SIZE - 1);
  }
  DeleteObject(o);
}

// Swap files are the user's own and are never reached through a link: a link
// planted at the next name is skipped, one put in place of a swap file is not read.
TEST_F(MeshSleepFiles, LinksInTheFolderAreNotFollowed) {
  TempDir other;
  const std::string target = other.File("victim");
  const Bytes victim = {'k', 'e', 'e', 'p'};
  WriteBytes(target, victim);
  ASSERT_EQ(symlink(target.c_str(), Path(0).c_str()), 0);

  CObject3D* o = MakeFamily();
  const Snapshot before = Take(o);
  ASSERT_GT(o->sleep(), 0);
  EXPECT_EQ(o->TempFile, 1);
  EXPECT_EQ(::ReadBytes(target), victim);
  struct stat st;
  ASSERT_EQ(lstat(Path(1).c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(o->awake(), -1);
  ExpectAwake(o, before);

  // The swap file swapped for a link while the object sleeps: the object wakes
  // empty, the link's target is neither read nor removed.
  ASSERT_GT(o->sleep(), 0);
  ASSERT_EQ(o->TempFile, 2);
  ASSERT_EQ(unlink(Path(2).c_str()), 0);
  const std::string record = other.File("record");
  ASSERT_EQ(symlink(record.c_str(), Path(2).c_str()), 0);
  // A sound record to read through the link, were it followed.
  CObject3D* source = MakeFamily();
  FreeTemporaryFilesProtocol();
  ASSERT_GT(source->pack(), 0);
  const Bytes sound(static_cast<const unsigned char*>(source->Packed) + 8,
                    static_cast<const unsigned char*>(source->Packed) + 8 + PackedInt(source, 1));
  WriteBytes(record, sound);
  EXPECT_EQ(o->awake(), -1);
  ExpectEmpty(o);
  EXPECT_EQ(::ReadBytes(record), sound);
  EXPECT_EQ(::ReadBytes(target), victim);
  DeleteObject(source);
  DeleteObject(o);

  // A pipe in place of a swap file does not hold the awakening.
  InitTemporaryFilesProtocol();
  CObject3D* t = MakeTriangle(1);
  ASSERT_GT(t->sleep(), 0);
  ASSERT_EQ(unlink(Path(t->TempFile).c_str()), 0);
  ASSERT_EQ(mkfifo(Path(t->TempFile).c_str(), 0600), 0);
  EXPECT_EQ(t->awake(), -1);
  ExpectEmpty(t);
  DeleteObject(t);
}

TEST(MeshSleep, PrivateTemporaryDirectory) {
  char saved[VELMORA_PATH_SIZE];
  memcpy(saved, TEMPORARY_DIRECTORY_FOR_FILES_SLEEP_PACK, sizeof saved);
  const char* tmp = getenv("TMPDIR");
  const std::string savedTmp = tmp ? tmp : "";
  TempDir base;
  struct Row {
    const char* name;
    std::string tmpdir, expectedParent;
  } rows[] = {
      {"under TMPDIR", base.path, base.path + "/"},
      {"TMPDIR ending in a slash", base.path + "/", base.path + "/"},
      {"a relative TMPDIR gives /tmp", "relative", "/tmp/"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TEMPORARY_DIRECTORY_FOR_FILES_SLEEP_PACK[0] = 0;
    setenv("TMPDIR", row.tmpdir.c_str(), 1);
    ASSERT_EQ(InitTemporaryDirectory(), 1);
    const std::string made = TEMPORARY_DIRECTORY_FOR_FILES_SLEEP_PACK;
    EXPECT_EQ(made.compare(0, row.expectedParent.size(), row.expectedParent), 0) << made;
    EXPECT_EQ(made.back(), '/');
    struct stat st;
    ASSERT_EQ(lstat(made.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, getuid());
    // Already set: kept.
    EXPECT_EQ(InitTemporaryDirectory(), 1);
    EXPECT_EQ(made, TEMPORARY_DIRECTORY_FOR_FILES_SLEEP_PACK);
    // An object left asleep there: its swap file goes with the folder.
    InitTemporaryFilesProtocol();
    CObject3D* o = MakeTriangle(1);
    ASSERT_GT(o->sleep(), 0);
    FreeTemporaryFilesProtocol();
    FreeTemporaryDirectory();
    EXPECT_EQ(TEMPORARY_DIRECTORY_FOR_FILES_SLEEP_PACK[0], 0);
    EXPECT_NE(stat(made.c_str(), &st), 0);
    o->TempFile = -1;
    DeleteObject(o);
  }
  if (tmp) setenv("TMPDIR", savedTmp.c_str(), 1);
  else unsetenv("TMPDIR");
  memcpy(TEMPORARY_DIRECTORY_FOR_FILES_SLEEP_PACK, saved, sizeof saved);
}

// ---- sleeping from two threads ----

// Object id: a fan of 3 + id % 5 vertices at positions only it has, named after it.
CObject3D* MakeNumbered(int id) {
  CObject3D* o = new CObject3D;
  const int nv = 3 + id % 5;
  o->Init(nv, nv - 2);
  snprintf(o->Name, OBJECT_NAME_SIZE, "obj_%d", id);
  for (int i = 0; i < nv; ++i) o->Vertices[i].Stok.Init((float)id, (float)i, (float)(i * i) - (float)id);
  for (int f = 0; f < nv - 2; ++f) o->Faces[f].Init(0, f + 1, f + 2);
  o->SetFaces();
  return o;
}

bool HoldsNumbered(const CObject3D* o, int id) {
  char name[OBJECT_NAME_SIZE];
  snprintf(name, sizeof name, "obj_%d", id);
  const int nv = 3 + id % 5;
  if (o->Asleep || strcmp(o->Name, name) != 0 || o->nVertices != nv || o->nFaces != nv - 2) return false;
  for (int i = 0; i < nv; ++i) {
    const CVector& p = o->Vertices[i].Stok;
    if (p.x != (float)id || p.y != (float)i || p.z != (float)(i * i) - (float)id) return false;
  }
  for (int f = 0; f < nv - 2; ++f) {
    if (o->Faces[f].v0 != 0 || o->Faces[f].v1 != f + 1 || o->Faces[f].v2 != f + 2) return false;
  }
  return true;
}

// Two threads, perThread objects each, put to sleep (form 1) or packed (2) and
// woken in batches of 50, so that the threads' sleeps and wakes interleave;
// counts the objects that do not come back whole.
int SleepAndWakeFromTwoThreads(int form, int perThread) {
  const int kBatch = 50;
  std::atomic<int> wrong{0};
  auto work = [&](int thread) {
    std::vector<CObject3D*> batch;
    for (int first = 0; first < perThread; first += kBatch) {
      batch.clear();
      for (int i = 0; i < kBatch; ++i) {
        CObject3D* o = MakeNumbered(thread * perThread + first + i);
        if ((form == 1 ? o->sleep() : o->pack()) <= 0) ++wrong;
        batch.push_back(o);
      }
      for (int i = 0; i < kBatch; ++i) {
        CObject3D* o = batch[i];
        o->awake();
        if (!HoldsNumbered(o, thread * perThread + first + i)) ++wrong;
        DeleteObject(o);
      }
    }
  };
  std::thread a(work, 0), b(work, 1);
  a.join();
  b.join();
  return wrong;
}

// The swap folder of MeshSleepFiles; the memory test turns the protocol off.
class SleepThreads : public MeshSleepFiles {};

// Sleep and pack do the same in files: one of them is enough.
TEST_F(SleepThreads, InFiles) {
  EXPECT_EQ(SleepAndWakeFromTwoThreads(1, 2000), 0);
  // Every file number taken once, every swap file deleted by its awakening.
  EXPECT_EQ(ID_TEMPORARY_FILES, 4000);
  DIR* d = opendir(folder.c_str());
  ASSERT_NE(d, nullptr);
  int entries = 0;
  while (readdir(d)) ++entries;
  closedir(d);
  EXPECT_EQ(entries, 2);  // . and ..
}

TEST_F(SleepThreads, InMemory) {
  FreeTemporaryFilesProtocol();
  for (int form : {1, 2}) {
    SCOPED_TRACE(form == 1 ? "sleep" : "pack");
    EXPECT_EQ(SleepAndWakeFromTwoThreads(form, 100), 0);
  }
}

}  // namespace
