// Stored bone trees: the record of every version against python-built
// fixtures, round trips through files and memory, the checks before writing,
// renumbering, and damaged records refused.
#include <stdio.h>
#include <string.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "modelling/bones/bonetree.h"

namespace {

// A fixture of tests/fixtures/bones, inflated.
std::vector<unsigned char> Record(const char* name) {
  std::vector<unsigned char> packed = ReadFixture(std::string("bones/") + name);
  std::vector<unsigned char> out;
  if (packed.empty()) return out;
  z_stream z;
  memset(&z, 0, sizeof z);
  if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return out;
  z.next_in = packed.data();
  z.avail_in = (uInt)packed.size();
  unsigned char chunk[65536];
  int rc;
  do {
    z.next_out = chunk;
    z.avail_out = sizeof chunk;
    rc = inflate(&z, Z_NO_FLUSH);
    out.insert(out.end(), chunk, chunk + (sizeof chunk - z.avail_out));
  } while (rc == Z_OK);
  inflateEnd(&z);
  if (rc != Z_STREAM_END) out.clear();
  return out;
}

void Release(CTree* t) {
  t->Free();
  t->FreeMatrices();
  delete t;
}

CNode* Bone(CTree* t, int id) {
  CNode* out = nullptr;
  if (t->Root) t->GetNodeById(t->Root, &out, id);
  return out;
}

bool Same(const CVector& a, float x, float y, float z) { return a.x == x && a.y == y && a.z == z; }

int LoadBytes(CTree* t, const std::vector<unsigned char>& bytes, int version) {
  CTreeMemory m{bytes.data(), (long long)bytes.size(), 0};
  CTreeSource s = TreeSourceFromMemory(&m);
  return t->Load(&s, version);
}

// The values the fixture script gives bone i and key k.
void ExpectFixtureBone(CTree* t, int i, int keys, bool poses, const char* name, const char* what) {
  CNode* n = Bone(t, i);
  ASSERT_NE(n, nullptr) << what;
  EXPECT_TRUE(Same(n->Pivot, i + 1.0f, 2.0f * i, -0.5f * i)) << what;
  EXPECT_TRUE(Same(n->Euler, 10.0f * i, 20.0f + i, -30.0f)) << what;
  if (poses) {
    EXPECT_TRUE(Same(n->Translate, 0.5f * i, 1, 2)) << what;
    EXPECT_TRUE(Same(n->Scale, 1 + 0.25f * i, 1, 2)) << what;
  } else {
    EXPECT_TRUE(Same(n->Translate, 0, 0, 0)) << what;
    EXPECT_TRUE(Same(n->Scale, 1, 1, 1)) << what;
  }
  const float q[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0.5f, 0.5f, 0.5f, 0.5f}};
  EXPECT_EQ(n->Quaternion.s, q[i % 3][0]) << what;
  EXPECT_EQ(n->Quaternion.x, q[i % 3][1]) << what;
  const int keyed[] = {0, 5, keys - 1};
  for (int k : keyed) {
    EXPECT_TRUE(Same(n->KeyEuler[k], (float)k, (float)i, 1)) << what << " key " << k;
    EXPECT_EQ(n->KeyQuaternion[k].y, 1.0f) << what << " key " << k;
    if (poses) {
      EXPECT_TRUE(Same(n->KeyTranslate[k], (float)i, 0.5f * k, 0)) << what << " key " << k;
      EXPECT_TRUE(Same(n->KeyScale[k], 2, 2, i + 1.0f)) << what << " key " << k;
    } else {
      EXPECT_TRUE(Same(n->KeyTranslate[k], 0, 0, 0)) << what << " key " << k;
      EXPECT_TRUE(Same(n->KeyScale[k], 1, 1, 1)) << what << " key " << k;
    }
  }
  const int neutral[] = {1, keys - 2, keys, 1023};
  for (int k : neutral) {
    if (k >= NODE_KEYS || k == keys - 1) continue;
    EXPECT_TRUE(Same(n->KeyEuler[k], 0, 0, 0)) << what << " key " << k;
    EXPECT_TRUE(Same(n->KeyScale[k], 1, 1, 1)) << what << " key " << k;
    EXPECT_EQ(n->KeyQuaternion[k].s, 1.0f) << what << " key " << k;
  }
  EXPECT_STREQ(n->Name, name) << what;
  ASSERT_GT(t->MatrixCount, i) << what;
  for (int j = 0; j < 16; ++j) EXPECT_EQ(t->Reference[i].m[j], 16.0f * i + j) << what;
  EXPECT_EQ(t->Matrices[i].m[5], 1.0f) << what;
}

// A tree of `count` bones: 0 the root, every other bone a child of (id - 1) / 3.
CTree* Built(int count) {
  CTree* t = new CTree;
  std::vector<CNode*> bones(count);
  for (int i = 0; i < count; ++i) {
    bones[i] = new CNode(i ? bones[(i - 1) / 3] : nullptr, i);
    if (i) bones[(i - 1) / 3]->Add(bones[i]);
  }
  t->Root = count ? bones[0] : nullptr;
  return t;
}

}  // namespace

TEST(BoneTreeRecord, CurrentRecordMatchesTheFixtureBothWays) {
  const std::vector<unsigned char> bytes = Record("tree3_v1006.bin.gz");
  ASSERT_EQ(bytes.size(), 3u * 53448 + 6176);
  CTree* t = new CTree;
  EXPECT_EQ(LoadBytes(t, bytes, 1006), 1);
  EXPECT_EQ(t->NbEntries(), 3);
  EXPECT_EQ(t->Applied, 1);
  EXPECT_TRUE(Same(t->Position, 1, 2, 3));
  EXPECT_TRUE(Same(t->Rotation, 0, 90, 0));
  const char* names[] = {"hips", "leg_left", "arm"};
  for (int i = 0; i < 3; ++i) ExpectFixtureBone(t, i, NODE_KEYS, true, names[i], names[i]);
  ASSERT_EQ(t->Root->NbChilds, 2);
  EXPECT_EQ(t->Root->Childs[0]->Id, 1);
  EXPECT_EQ(t->Root->Childs[1]->Id, 2);
  EXPECT_EQ(t->Root->Childs[1]->Prev, t->Root);
  EXPECT_EQ(t->Root->Prev, nullptr);
  // Our writer gives back the same bytes, to memory and to a file.
  ASSERT_EQ(t->StoreSize(), (long long)bytes.size());
  std::vector<unsigned char> out(bytes.size() + 16, 0xEE);
  EXPECT_EQ(t->Store(out.data()), (long long)bytes.size());
  EXPECT_TRUE(memcmp(out.data(), bytes.data(), bytes.size()) == 0);
  EXPECT_EQ(out[bytes.size()], 0xEE);  // nothing past the record
  FILE* f = tmpfile();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(t->Save(f), 1);
  EXPECT_EQ(ftell(f), (long)bytes.size());
  rewind(f);
  std::vector<unsigned char> filed(bytes.size());
  EXPECT_EQ(fread(filed.data(), 1, filed.size(), f), filed.size());
  EXPECT_TRUE(filed == bytes);
  fclose(f);
  Release(t);
}

TEST(BoneTreeRecord, OlderVersionsFillWhatTheyLack) {
  struct {
    const char* file;
    int version, keys;
    bool poses;
    const char* name0;
    const char* name1;
  } rows[] = {
      {"tree2_v1001.bin.gz", 1001, 128, false, "node0", "node1"},
      {"tree2_v1002.bin.gz", 1002, 128, true, "node0", "node1"},
      {"tree2_v1003.bin.gz", 1003, 256, true, "node0", "node1"},
      {"tree2_v1003.bin.gz", 0, 256, true, "node0", "node1"},  // the oldest scene layout
      {"tree2_v1004.bin.gz", 1004, 256, true, "root", "tip"},
      {"tree2_v1005.bin.gz", 1005, 1024, true, "root", "tip"},
  };
  for (const auto& r : rows) {
    const std::vector<unsigned char> bytes = Record(r.file);
    ASSERT_FALSE(bytes.empty()) << r.file;
    CTree* t = new CTree;
    EXPECT_EQ(LoadBytes(t, bytes, r.version), 1) << r.file;
    EXPECT_EQ(t->NbEntries(), 2) << r.file;
    ExpectFixtureBone(t, 0, r.keys, r.poses, r.name0, r.file);
    ExpectFixtureBone(t, 1, r.keys, r.poses, r.name1, r.file);
    EXPECT_EQ(Bone(t, 1)->Prev, t->Root) << r.file;
    Release(t);
  }
}

TEST(BoneTreeRecord, SaveLoadAndStoreReadRoundTrips) {
  CTree* t = Built(7);
  t->Applied = 3;
  t->Position.Init(5, 6, 7);
  t->GrowMatrices(7);
  for (int i = 0; i < 7; ++i) {
    CNode* n = Bone(t, i);
    n->Pivot.Init((float)i, 1.5f, -2);
    n->Euler.Init(1, (float)i, 3);
    n->Translate.Init(0.25f, (float)i, 0);
    n->Scale.Init(2, 2, (float)i);
    n->Quaternion.SetEuler(10.0f * i, 0, 0);
    n->KeyEuler[1023].Init((float)i, 9, 9);
    n->KeyTranslate[17].Init(1, (float)i, 1);
    n->KeyScale[400].Init(3, 3, (float)i);
    n->KeyQuaternion[2].SetEuler(0, 0, 5.0f * i);
    snprintf(n->Name, sizeof n->Name, "bone_%c", 'a' + i);
    t->Reference[i].m[7] = (float)i;
  }
  FILE* f = tmpfile();
  ASSERT_NE(f, nullptr);
  fputs("head", f);  // the record starts at the file's position
  ASSERT_EQ(t->Save(f), 1);
  fputs("tail", f);
  fseek(f, 4, SEEK_SET);
  CTree* back = new CTree;
  CTreeSource s = TreeSourceFromFile(f);
  EXPECT_EQ(back->Load(&s, 1006), 0);  // Applied 3 is not 1
  char tail[5] = {0};
  EXPECT_EQ(fread(tail, 1, 4, f), 4u);
  EXPECT_STREQ(tail, "tail");  // exactly the record was read
  fclose(f);

  std::vector<unsigned char> buffer((size_t)t->StoreSize());
  ASSERT_EQ(t->Store(buffer.data()), (long long)buffer.size());
  CTree* memory = new CTree;
  EXPECT_EQ(memory->Read(buffer.data(), (long long)buffer.size(), 0), 0);

  EXPECT_EQ(back->Applied, 3);
  EXPECT_TRUE(Same(back->Position, 5, 6, 7));
  for (int i = 0; i < 7; ++i) {
    CNode* a = Bone(t, i);
    for (CTree* other : {back, memory}) {
      const char* what = other == back ? "file" : "memory";
      CNode* b = Bone(other, i);
      ASSERT_NE(b, nullptr) << what << " " << i;
      EXPECT_EQ(memcmp(&a->Pivot, &b->Pivot, 12), 0) << what << " " << i;
      EXPECT_EQ(memcmp(&a->Euler, &b->Euler, 12), 0) << what << " " << i;
      EXPECT_EQ(memcmp(&a->Quaternion, &b->Quaternion, 16), 0) << what << " " << i;
      EXPECT_EQ(memcmp(a->KeyEuler, b->KeyEuler, sizeof a->KeyEuler), 0) << what << " " << i;
      EXPECT_EQ(memcmp(a->KeyTranslate, b->KeyTranslate, sizeof a->KeyTranslate), 0) << what << " " << i;
      EXPECT_EQ(memcmp(a->KeyScale, b->KeyScale, sizeof a->KeyScale), 0) << what << " " << i;
      EXPECT_EQ(memcmp(a->KeyQuaternion, b->KeyQuaternion, sizeof a->KeyQuaternion), 0) << what << " " << i;
      EXPECT_STREQ(a->Name, b->Name) << what;
      EXPECT_EQ(b->NbChilds, a->NbChilds) << what << " " << i;
      for (int k = 0; k < a->NbChilds; ++k) EXPECT_EQ(b->Childs[k]->Id, a->Childs[k]->Id) << what;
      EXPECT_EQ(b->Prev ? b->Prev->Id : -1, a->Prev ? a->Prev->Id : -1) << what << " " << i;
      EXPECT_EQ(other->Reference[i].m[7], (float)i) << what;
    }
    EXPECT_EQ(memcmp(&a->Translate, &Bone(back, i)->Translate, 12), 0);
    EXPECT_EQ(memcmp(&a->Scale, &Bone(back, i)->Scale, 12), 0);
    // The memory form skips the current translations and scales.
    EXPECT_TRUE(Same(Bone(memory, i)->Translate, 0, 0, 0));
    EXPECT_TRUE(Same(Bone(memory, i)->Scale, 1, 1, 1));
  }
  Release(t);
  Release(back);
  Release(memory);
}

TEST(BoneTreeRecord, SizesAndWhatCanBeWritten) {
  CTree* one = Built(1);
  std::vector<unsigned char> buffer(59624 + 8);
  EXPECT_EQ(one->Store(buffer.data()), 59624);
  Release(one);
  struct {
    int bones, extraChilds;
    int valid;
  } rows[] = {{0, 0, 1}, {1, 0, 1}, {192, 0, 1}, {193, 0, 0}, {1, 16, 1}, {1, 17, 0}};
  for (const auto& r : rows) {
    CTree* t = Built(r.bones);
    // Extra children of the last bone (ids after the others).
    CNode* last = r.bones ? Bone(t, r.bones - 1) : nullptr;
    for (int k = 0; k < r.extraChilds; ++k) last->Add(new CNode(last, r.bones + k));
    EXPECT_EQ(t->ValidQel(), r.valid) << r.bones << " bones, " << r.extraChilds << " children";
    const long long size = t->StoreSize();
    std::vector<unsigned char> out((size_t)size);
    EXPECT_EQ(t->Store(out.data()), r.valid ? size : 0) << r.bones << " " << r.extraChilds;
    if (r.valid) {
      CTree* back = new CTree;
      EXPECT_EQ(back->Read(out.data(), size, 1006), 0);
      EXPECT_EQ(back->NbEntries(), t->NbEntries());
      Release(back);
    }
    Release(t);
  }
}

TEST(BoneTreeRecord, TheWriterRefusesTreesTheRecordCannotHold) {
  // An id without a bone (0, 2), a child that links back to the root, a bone
  // listed by two parents.
  for (int c = 0; c < 3; ++c) {
    CTree* t = Built(3);
    CNode* b1 = Bone(t, 1);
    CNode* b2 = Bone(t, 2);
    CNode* spare = nullptr;
    if (c == 0) {
      t->Root->Del(b1);
      spare = b1;
    } else if (c == 1) {
      b2->Add(t->Root);
    } else {
      b1->Add(b2);
    }
    std::vector<unsigned char> out((size_t)t->StoreSize(), 0xAA);
    EXPECT_EQ(t->Store(out.data()), 0) << c;
    FILE* f = tmpfile();
    EXPECT_EQ(t->Save(f), 0) << c;
    EXPECT_EQ(ftell(f), 0L) << c;  // nothing written
    fclose(f);
    if (c == 1) b2->Del(t->Root);
    if (c == 2) b1->Del(b2);
    Release(t);
    delete spare;
  }
}

TEST(BoneTreeRecord, LongNamesAreShortenedToFitTheBlock) {
  CTree* t = Built(192);
  for (int i = 0; i < 192; ++i) {
    CNode* n = Bone(t, i);
    memset(n->Name, 'a' + i % 26, 127);
    n->Name[127] = 0;
  }
  std::vector<unsigned char> out((size_t)t->StoreSize());
  ASSERT_EQ(t->Store(out.data()), (long long)out.size());
  CTree* back = new CTree;
  EXPECT_EQ(back->Read(out.data(), (long long)out.size(), 1006), 0);
  ASSERT_EQ(back->NbEntries(), 192);
  EXPECT_EQ(strlen(Bone(back, 0)->Name), 127u);  // early names whole
  EXPECT_EQ(strlen(Bone(back, 191)->Name), 0u);  // the last ones get only their zero byte
  EXPECT_EQ(Bone(back, 5)->Name[0], 'f');
  Release(t);
  Release(back);
}

TEST(BoneTreeRecord, SanitizeMakesIdsDense) {
  CTree* t = new CTree;
  t->Root = new CNode(nullptr, 0);
  CNode* b2 = new CNode(t->Root, 2);
  CNode* b3 = new CNode(b2, 3);
  t->Root->Add(b2);
  b2->Add(b3);
  int map[4] = {-7, -7, -7, -7};
  EXPECT_EQ(t->Sanitize(map), 1);
  EXPECT_EQ(map[0], 0);
  EXPECT_EQ(map[1], -7);
  EXPECT_EQ(map[2], 1);
  EXPECT_EQ(map[3], 2);
  EXPECT_EQ(b2->Id, 1);
  EXPECT_EQ(b3->Id, 2);
  EXPECT_EQ(t->Sanitize(map), 0);
  EXPECT_EQ(t->NbEntries(), 3);
  std::vector<unsigned char> out((size_t)t->StoreSize());
  EXPECT_EQ(t->Store(out.data()), (long long)out.size());  // writable once dense
  Release(t);
}

TEST(BoneTreeRecord, ARepeatedChildIsTakenOnce) {
  std::vector<unsigned char> bytes = Record("tree3_v1006.bin.gz");
  ASSERT_FALSE(bytes.empty());
  const size_t links = 32 + 3 * 64;
  const int words[3] = {3, -1, 1};  // count 3, parent -1, children 1, 2, 1
  memcpy(&bytes[links], words, 8);
  memcpy(&bytes[links + 16], &words[2], 4);
  CTree* t = new CTree;
  EXPECT_EQ(LoadBytes(t, bytes, 1006), 1);
  EXPECT_EQ(t->Root->NbChilds, 2);
  Release(t);
}

TEST(BoneTreeRecord, DamagedRecordsAreRefused) {
  const std::vector<unsigned char> good = Record("tree3_v1006.bin.gz");
  ASSERT_FALSE(good.empty());
  const size_t links = 32 + 3 * 64;
  const size_t namesAt = good.size() - 3 * 64 - 6144;
  struct Patch {
    const char* what;
    size_t at;
    int value;
  };
  const Patch patches[] = {
      {"193 entries", 0, 193},
      {"negative entries", 0, -1},
      {"huge entries", 0, 0x7FFFFFFF},
      {"17 children", links, 17},
      {"negative children", links, -1},
      {"child id past the entries", links + 8, 3},
      {"negative child id", links + 12, -2},
      {"parent id past the entries", links + 72 + 4, 3},
      {"parent word not the holder", links + 72 + 4, 2},
      {"no root", links + 4, 1},
      {"a bone with two parents", links + 72, 1},  // bone 1 gets a child word 2
      {"root listed as a child", links + 144, 1},  // bone 2 gets a child word 0
  };
  std::vector<std::vector<unsigned char>> inputs;
  std::vector<std::string> whats;
  for (const Patch& p : patches) {
    std::vector<unsigned char> b = good;
    memcpy(&b[p.at], &p.value, 4);
    if (strcmp(p.what, "root listed as a child") == 0) {
      const int zero = 0;
      memcpy(&b[links + 144 + 8], &zero, 4);
    }
    if (strcmp(p.what, "a bone with two parents") == 0) {
      const int two = 2;  // bone 1 lists bone 2, which bone 0 lists too
      memcpy(&b[links + 72 + 8], &two, 4);
    }
    inputs.push_back(b);
    whats.push_back(p.what);
  }
  std::vector<unsigned char> noZero = good;
  memset(&noZero[namesAt], 'x', 6144);
  inputs.push_back(noZero);
  whats.push_back("names without a zero byte");
  std::vector<unsigned char> lastUnended = good;
  memset(&lastUnended[namesAt + 14], 'x', 6144 - 14);  // "hips\0leg_left\0" then no end
  inputs.push_back(lastUnended);
  whats.push_back("last name runs off the block");
  const size_t cuts[] = {0, 3, 4, 31, 32, 500, good.size() - 1};
  for (size_t cut : cuts) {
    inputs.push_back(std::vector<unsigned char>(good.begin(), good.begin() + cut));
    whats.push_back("cut at " + std::to_string(cut));
  }
  for (size_t i = 0; i < inputs.size(); ++i) {
    CTree* t = new CTree;
    EXPECT_EQ(LoadBytes(t, inputs[i], 1006), -1) << whats[i];
    EXPECT_EQ(t->Root, nullptr) << whats[i];
    EXPECT_EQ(t->Matrices, nullptr) << whats[i];
    EXPECT_EQ(t->Read(inputs[i].data(), (long long)inputs[i].size(), 1006),
              whats[i] == "no root" ? 1 : -1)  // the memory form takes bone 0 as root
        << whats[i] << " (memory)";
    Release(t);
  }
  // Versions that do not exist.
  const int versions[] = {1, 1000, 1007, -1006};
  for (int v : versions) {
    CTree* t = new CTree;
    EXPECT_EQ(LoadBytes(t, good, v), -1) << v;
    Release(t);
  }
  // A short file refused before its record is allocated and read.
  CTree* t = new CTree;
  std::vector<unsigned char> claim(8, 0);
  const int n = 192;
  memcpy(claim.data(), &n, 4);
  CTreeMemory m{claim.data(), (long long)claim.size(), 0};
  CTreeSource s = TreeSourceFromMemory(&m);
  EXPECT_EQ(t->Load(&s, 1006), -1);
  EXPECT_EQ(m.offset, 4);
  Release(t);
}

TEST(BoneTreeRecord, MemoryCopiesMoveTheOffset) {
  unsigned char buffer[32];
  int at = 0;
  const int values[3] = {7, -8, 9};
  memwrite(values, 4, 3, buffer, &at);
  EXPECT_EQ(at, 12);
  int back[3] = {0, 0, 0};
  at = 4;
  memread(back, 4, 2, buffer, &at);
  EXPECT_EQ(at, 12);
  EXPECT_EQ(back[0], -8);
  EXPECT_EQ(back[1], 9);
}
