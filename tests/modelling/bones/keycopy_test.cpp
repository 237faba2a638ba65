// Key copy between trees: the slots written for each start and length, the
// cut at key 1023 and below key 0, bones matched by id up to the smaller
// entry count, and a copy within one tree.
#include "modelling/bones/keycopy.h"

#include <gtest/gtest.h>

#include <vector>

#include "modelling/bones/bonetree.h"
#include "tests/support/bone_templates.h"

namespace {

// The value every channel of key k of bone id holds in tree `tag`.
float KeyCopyMark(int tag, int id, int k) { return (float)(tag * 1000000 + id * 1024 + k); }

// A chain of the given ids (the first the root), every key channel marked.
CTree* KeyCopyChain(int tag, const std::vector<int>& ids) {
  CTree* t = new CTree();
  CNode* prev = nullptr;
  for (int id : ids) {
    CNode* b = new CNode(prev, id);
    b->Prev = prev;
    if (prev)
      prev->Add(b);
    else
      t->Root = b;
    for (int k = 0; k < NODE_KEYS; ++k) {
      const float v = KeyCopyMark(tag, id, k);
      b->KeyQuaternion[k].Init(v, v, v, v);
      b->KeyEuler[k].Init(v, v, v);
      b->KeyTranslate[k].Init(v, v, v);
      b->KeyScale[k].Init(v, v, v);
    }
    prev = b;
  }
  return t;
}

std::vector<int> KeyCopyIds(int n) {
  std::vector<int> ids;
  for (int id = 0; id < n; ++id) ids.push_back(id);
  return ids;
}

// Whether every channel of key k of bone b holds v.
bool KeyCopyHolds(CNode* b, int k, float v) {
  const CQuaternion& q = b->KeyQuaternion[k];
  const CVector* c[3] = {&b->KeyEuler[k], &b->KeyTranslate[k], &b->KeyScale[k]};
  for (const CVector* p : c)
    if (p->x != v || p->y != v || p->z != v) return false;
  return q.x == v && q.y == v && q.z == v && q.s == v;
}

struct KeyCopyCase {
  const char* name;
  int dstKey, srcKey, length;
  int first, count;  // destination slots first .. first + count - 1 are written
  int from;          // from source slot `from` on
};

TEST(KeyCopy, SlotsWrittenByStartAndLength) {
  const KeyCopyCase cases[] = {
      {"whole", 0, 0, 1024, 0, 1024, 0},
      {"from key 1023: one key", 1023, 1023, 1, 1023, 1, 1023},
      {"negative length, source later", 0, 10, -1, 0, 1014, 10},
      {"negative length, destination later", 10, 0, -1, 10, 1014, 0},
      {"cut at key 1023", 1000, 0, 100, 1000, 24, 0},
      {"source cut at key 1023", 0, 1020, 100, 0, 4, 1020},
      {"below key 0 dropped", -5, 0, 10, 0, 5, 5},
      {"zero length", 3, 3, 0, 0, 0, 0},
      {"start past the keys", 2000, 0, 5, 0, 0, 0},
  };
  for (const KeyCopyCase& c : cases) {
    SCOPED_TRACE(c.name);
    CTree* dst = KeyCopyChain(1, KeyCopyIds(3));
    CTree* src = KeyCopyChain(2, KeyCopyIds(3));
    EXPECT_EQ(CopyKeysLen(dst, c.dstKey, src, c.srcKey, c.length), c.count ? 3 : 0);
    for (int id = 0; id < 3; ++id) {
      CNode* b = BoneTemplateNode(dst, id);
      for (int k = 0; k < NODE_KEYS; ++k) {
        const bool written = k >= c.first && k < c.first + c.count;
        const float want = written ? KeyCopyMark(2, id, c.from + k - c.first) : KeyCopyMark(1, id, k);
        ASSERT_TRUE(KeyCopyHolds(b, k, want)) << "bone " << id << " key " << k;
      }
    }
    BoneTemplateRelease(dst);
    BoneTemplateRelease(src);
  }
}

// Bones of ids 0 to the smaller entry count - 1 only; ids missing in either tree are skipped.
TEST(KeyCopy, BonesMatchedByIdUpToTheSmallerCount) {
  struct Row {
    const char* name;
    std::vector<int> dstIds, srcIds;
    int written;
    std::vector<int> copied;  // destination ids that take the source's keys
  };
  const Row rows[] = {
      {"5 onto 9", KeyCopyIds(9), KeyCopyIds(5), 5, {0, 1, 2, 3, 4}},
      {"9 onto 5", KeyCopyIds(5), KeyCopyIds(9), 5, {0, 1, 2, 3, 4}},
      {"id 2 missing in the destination", {0, 1, 3, 4}, KeyCopyIds(5), 4, {0, 1, 3, 4}},
      {"id 6 beyond the source's count", {0, 1, 6}, {0, 1, 2}, 2, {0, 1}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    CTree* dst = KeyCopyChain(1, r.dstIds);
    CTree* src = KeyCopyChain(2, r.srcIds);
    EXPECT_EQ(CopyKeysLen(dst, 0, src, 0, 1024), r.written);
    for (int id : r.dstIds) {
      bool copied = false;
      for (int c : r.copied) copied = copied || c == id;
      CNode* b = BoneTemplateNode(dst, id);
      EXPECT_TRUE(KeyCopyHolds(b, 0, KeyCopyMark(copied ? 2 : 1, id, 0))) << "bone " << id;
      EXPECT_TRUE(KeyCopyHolds(b, 1023, KeyCopyMark(copied ? 2 : 1, id, 1023))) << "bone " << id;
    }
    BoneTemplateRelease(dst);
    BoneTemplateRelease(src);
  }
}

// Overlapping runs of one tree copy the keys as they were before the call.
TEST(KeyCopy, WithinOneTree) {
  CTree* t = KeyCopyChain(1, KeyCopyIds(2));
  EXPECT_EQ(CopyKeysLen(t, 1, t, 0, 3), 2);
  CNode* b = BoneTemplateNode(t, 1);
  const float want[5] = {KeyCopyMark(1, 1, 0), KeyCopyMark(1, 1, 0), KeyCopyMark(1, 1, 1), KeyCopyMark(1, 1, 2),
                         KeyCopyMark(1, 1, 4)};
  for (int k = 0; k < 5; ++k) EXPECT_TRUE(KeyCopyHolds(b, k, want[k])) << "key " << k;
  BoneTemplateRelease(t);
}

TEST(KeyCopy, NullOrEmptyTreesChangeNothing) {
  CTree* t = KeyCopyChain(1, KeyCopyIds(2));
  CTree empty;
  EXPECT_EQ(CopyKeysLen(nullptr, 0, t, 0, 1024), 0);
  EXPECT_EQ(CopyKeysLen(t, 0, nullptr, 0, 1024), 0);
  EXPECT_EQ(CopyKeysLen(t, 0, &empty, 0, 1024), 0);
  EXPECT_TRUE(KeyCopyHolds(BoneTemplateNode(t, 1), 5, KeyCopyMark(1, 1, 5)));
  BoneTemplateRelease(t);
}

}  // namespace
