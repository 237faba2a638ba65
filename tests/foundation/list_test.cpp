// CList, CMap and CMapSort.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/list.h"

namespace {

std::vector<int> Items(CList<int>& l) {
  std::vector<int> v;
  for (CElement<int>* e = l.First; e; e = e->next) v.push_back(e->data);
  // The backward links must agree.
  std::vector<int> back;
  for (CElement<int>* e = l.Last; e; e = e->prev) back.insert(back.begin(), e->data);
  EXPECT_EQ(v, back);
  EXPECT_EQ((int)v.size(), l.Length);
  return v;
}

CList<int> Make(std::initializer_list<int> values) {
  CList<int> l;
  for (int v : values) l.Add(v);
  return l;
}

TEST(List, IndexedAccessClampsAndCaches) {
  CList<int> l = Make({10, 20, 30, 40});
  EXPECT_EQ(*l[2], 30);
  EXPECT_EQ(l.CachedIndex, 2);
  EXPECT_EQ(*l[1], 20);  // walks backwards from the cache
  EXPECT_EQ(*l[-3], 10);
  EXPECT_EQ(*l[99], 40);
  l.Add(50);
  EXPECT_EQ(l.CachedIndex, -1);
  EXPECT_EQ(*l[4], 50);
  CList<int> empty;
  EXPECT_EQ(empty[0], nullptr);
}

TEST(List, DelRemovesByPosition) {
  struct Row {
    const char* name;
    int index;
    std::vector<int> expected;
  } rows[] = {
      {"first", 0, {2, 3}},
      {"negative is the first", -1, {2, 3}},
      {"middle", 1, {1, 3}},
      {"last", 2, {1, 2}},
      {"past the end changes nothing", 5, {1, 2, 3}},
      {"count is past the end", 3, {1, 2, 3}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    CList<int> l = Make({1, 2, 3});
    (void)l[1];
    l.Del(r.index);
    EXPECT_EQ(Items(l), r.expected);
    EXPECT_EQ(l.CachedIndex, -1);
  }
  CList<int> one = Make({7});
  one.Del(0);
  EXPECT_EQ(one.First, nullptr);
  EXPECT_EQ(one.Last, nullptr);
  EXPECT_EQ(one.Length, 0);
}

TEST(List, DelElAndInsertCurrent) {
  CList<int> l = Make({1, 2, 3});
  l.DelEl(l.First->next);
  EXPECT_EQ(Items(l), (std::vector<int>{1, 3}));
  l.DelEl(l.Last);
  l.DelEl(l.First);
  EXPECT_EQ(Items(l), std::vector<int>{});

  // Without a cursor InsertCurrent goes in front; then after the cursor.
  CList<int> m = Make({5, 6});
  m.InsertCurrent(4);
  EXPECT_EQ(Items(m), (std::vector<int>{4, 5, 6}));
  m.InsertCurrent(41);
  EXPECT_EQ(Items(m), (std::vector<int>{4, 41, 5, 6}));
  m.Current = m.Last;
  m.InsertCurrent(7);
  EXPECT_EQ(Items(m), (std::vector<int>{4, 41, 5, 6, 7}));
  EXPECT_EQ(m.Last->data, 7);
}

TEST(List, WalkAndDeleteAndGetNext) {
  CList<int> l = Make({1, 2, 3, 4});
  std::vector<int> kept;
  for (int* v = l.GetFirst(); v;) {
    if (*v % 2 == 0) {
      v = l.DeleteAndGetNext();
    } else {
      kept.push_back(*v);
      v = l.GetNext();
    }
  }
  EXPECT_EQ(kept, (std::vector<int>{1, 3}));
  EXPECT_EQ(Items(l), (std::vector<int>{1, 3}));
  l.GetFirst();
  EXPECT_EQ(*l.DeleteAndGetNext(), 3);
  EXPECT_EQ(l.DeleteAndGetNext(), nullptr);
  EXPECT_EQ(l.Length, 0);
  EXPECT_EQ(l.First, nullptr);
}

TEST(List, CopiesAreDeep) {
  CList<int> a = Make({1, 2});
  CList<int> b = a;
  b.Add(3);
  *a[0] = 9;
  EXPECT_EQ(Items(a), (std::vector<int>{9, 2}));
  EXPECT_EQ(Items(b), (std::vector<int>{1, 2, 3}));
  CList<CList<int>> nested;
  nested.Add(a);
  nested.Add(b);
  EXPECT_EQ(nested[1]->Length, 3);
}

TEST(Map, FindsByKeyAndAppends) {
  CMap<int, float> m;
  m[3] = 1.5f;
  m[1] = 2.5f;
  m[3] += 1.0f;
  EXPECT_EQ(m.Length, 2);
  EXPECT_EQ(*m.Find(3), 2.5f);
  EXPECT_EQ(m.Find(7), nullptr);
  EXPECT_EQ(m.First->key, 3);
  EXPECT_EQ(m.Last->key, 1);
}

TEST(MapSort, LookupWalksFromTheCursor) {
  struct Faces {
    int count;
  };
  CMapSort<unsigned, Faces> m;
  std::vector<unsigned> keys = {5, 9, 7, 3, 9, 5, 1};
  for (unsigned k : keys) m[k].count++;
  std::vector<unsigned> order;
  std::vector<int> counts;
  for (auto* e = m.First; e; e = e->next) order.push_back(e->key), counts.push_back(e->value.count);
  // 5, then 9 appended; 7 from cursor 5 walks forward to the end and appends;
  // 3 walks back to the head and goes in front; 1 likewise.
  EXPECT_EQ(order, (std::vector<unsigned>{1, 3, 5, 9, 7}));
  EXPECT_EQ(counts, (std::vector<int>{1, 1, 2, 2, 1}));
  EXPECT_EQ(m.Length, 5);
}

}  // namespace
