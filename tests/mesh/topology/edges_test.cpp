// Edge tables: pairing of directed edges into outlines, outline walks, the
// undirected lists, growth past the initial size and the word copy.
#include "mesh/topology/edges.h"

#include <gtest/gtest.h>
#include <stddef.h>
#include <stdint.h>

#include <utility>
#include <vector>

namespace {

typedef std::vector<std::pair<int, int>> Pairs;

template <class R>
Pairs Records(const R* list, int n) {
  Pairs out;
  for (int i = 0; i < n; ++i) out.push_back({list[i].a, list[i].b});
  return out;
}

enum AddKind { kAddEdge, kAddEdge22, kAddEdgeD, kAddEdgeD2 };

// Adds the three directed edges of every triangle through add(a, b).
template <class Add>
void AddTriangles(const std::vector<std::vector<int>>& tris, Add add) {
  for (const auto& tri : tris)
    for (int e = 0; e < 3; ++e) add(tri[e], tri[(e + 1) % 3]);
}

void AddTriangles(EdgeListD& t, const std::vector<std::vector<int>>& tris, AddKind kind) {
  AddTriangles(tris, [&](int a, int b) {
    switch (kind) {
      case kAddEdge: t.AddEdge(a, b); break;
      case kAddEdge22: t.AddEdge22(a, b); break;
      case kAddEdgeD: t.AddEdgeD(a, b); break;
      case kAddEdgeD2: t.AddEdgeD2(a, b); break;
    }
  });
}

struct PairingCase {
  const char* name;
  std::vector<std::vector<int>> tris;
  AddKind kind;
  Pairs open, inner;
};

TEST(MeshEdges, PairingAddsLeaveTheOutlineOpen) {
  const std::vector<std::vector<int>> square = {{0, 1, 2}, {0, 2, 3}};
  const std::vector<std::vector<int>> opposite = {{0, 1, 2}, {1, 0, 3}};
  const std::vector<std::vector<int>> threeOnEdge = {{0, 1, 2}, {1, 0, 3}, {0, 1, 4}};
  const PairingCase cases[] = {
      {"square of two triangles", square, kAddEdge, {{0, 1}, {1, 2}, {2, 3}, {3, 0}}, {{2, 0}}},
      {"order kept", opposite, kAddEdge, {{1, 2}, {2, 0}, {0, 3}, {3, 1}}, {{0, 1}}},
      {"hole filled by the last open record", opposite, kAddEdge22, {{2, 0}, {1, 2}, {0, 3}, {3, 1}}, {{0, 1}}},
      {"a third face reopens the edge", threeOnEdge, kAddEdge,
       {{1, 2}, {2, 0}, {0, 3}, {3, 1}, {0, 1}, {1, 4}, {4, 0}}, {{0, 1}}},
      {"a third face is ignored once paired", threeOnEdge, kAddEdgeD,
       {{1, 2}, {2, 0}, {0, 3}, {3, 1}, {1, 4}, {4, 0}}, {{0, 1}}},
      {"ignored once paired, hole filled", threeOnEdge, kAddEdgeD2,
       {{2, 0}, {1, 2}, {0, 3}, {3, 1}, {1, 4}, {4, 0}}, {{0, 1}}},
  };
  for (const PairingCase& c : cases) {
    SCOPED_TRACE(c.name);
    EdgeListD t;
    t.Init(16);
    AddTriangles(t, c.tris, c.kind);
    EXPECT_EQ(Records(t.Open, t.nOpen), c.open);
    EXPECT_EQ(Records(t.Inner, t.nInner), c.inner);
    if (c.kind == kAddEdge) {
      // The small-record table pairs the same way.
      _EdgeListD s;
      s.Init(16);
      AddTriangles(c.tris, [&](int a, int b) { s.AddEdge(a, b); });
      EXPECT_EQ(Records(s.Open, s.nOpen), c.open);
      EXPECT_EQ(Records(s.Inner, s.nInner), c.inner);
    }
  }
}

TEST(MeshEdges, ClosedBoxLeavesNoOutline) {
  // The 12 triangles of a consistently wound box (corners x + 2y + 4z).
  const std::vector<std::vector<int>> box = {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}, {0, 1, 5}, {0, 5, 4},
                                             {2, 6, 7}, {2, 7, 3}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
  EdgeListD t;
  t.Init(36);
  AddTriangles(t, box, kAddEdge);
  EXPECT_EQ(t.nOpen, 0);
  EXPECT_EQ(t.nInner, 18);
  EXPECT_EQ(t.nOpen + 2 * t.nInner, 36);
}

TEST(MeshEdges, DirectedSearchesAndCounts) {
  EdgeListD t;
  t.Init(8);
  t.AddEdge0(0, 1, 0);
  t.AddEdge0(1, 2, 0);
  t.AddEdge0(2, 1, 0);
  t.AddEdge0(5, 6, 0);
  t.Elimine(3);  // 5->6 goes inner
  t.AddEdge0(6, 5, 0);
  t.Elimine(3);  // 6->5 goes inner
  struct Row {
    const char* name;
    int got, expected;
  } rows[] = {
      {"QuelEdge finds the reverse", t.QuelEdge(1, 0), 0},
      {"QuelEdge without reverse", t.QuelEdge(0, 1), -1},
      {"QuelEdge0 exact", t.QuelEdge0(2, 1), 2},
      {"QuelEdge2 either way", t.QuelEdge2(2, 1), 1},
      {"WitchEdge either way", t.WitchEdge(1, 0), 0},
      {"QuelEdgeD either way", t.QuelEdgeD(5, 6), 0},
      {"QuelEdgeD2 exact", t.QuelEdgeD2(6, 5), 1},
      {"QuelEdgeD2 absent", t.QuelEdgeD2(6, 7), -1},
      {"nbEdge both directions", t.nbEdge(1, 2), 2},
      {"nbEdge none", t.nbEdge(0, 2), 0},
      {"nbEdgeD", t.nbEdgeD(6, 5), 2},
      {"Next by start vertex", t.Next(1), 1},
      {"Suivant is Next", t.Suivant(2), 2},
      {"Next without match", t.Next(7), -1},
  };
  for (const Row& r : rows) EXPECT_EQ(r.got, r.expected) << r.name;
  t.Open[1].mark = 1;
  EXPECT_EQ(t.Next(1), -1) << "a marked record is passed over";
  EdgeListD empty;
  EXPECT_EQ(empty.QuelEdge(0, 1), -1);
  EXPECT_EQ(empty.nbEdgeD(0, 1), 0);
  EXPECT_EQ(empty.Next2(0), -1);
}

TEST(MeshEdges, AddsThatDoNotPair) {
  EdgeListD t;
  t.Init(8);
  t.AddEdge2(0, 1);
  t.AddEdge2(1, 0);  // reverse present: refused
  t.AddEdge2(0, 1);  // same direction again: added
  t.AddEdge3(1, 0);  // present either way: refused
  t.AddEdge3(2, 3);
  t.AddEdge0(4, 5, 42);
  EXPECT_EQ(Records(t.Open, t.nOpen), (Pairs{{0, 1}, {0, 1}, {2, 3}, {4, 5}}));
  EXPECT_EQ(t.Open[3].mark, 42);
  EXPECT_EQ(t.nInner, 0);
}

TEST(MeshEdges, ElimineOrders) {
  EdgeListD t;
  t.Init(8);
  for (int v = 0; v < 4; ++v) t.AddEdge(v, (v + 1) % 4);
  t.Open[1].data[0] = 77;  // data moves with the record
  t.Elimine(1);
  EXPECT_EQ(Records(t.Open, t.nOpen), (Pairs{{0, 1}, {2, 3}, {3, 0}}));
  EXPECT_EQ(Records(t.Inner, t.nInner), (Pairs{{1, 2}}));
  EXPECT_EQ(t.Inner[0].data[0], 77);
  t.Elimine2(0);
  EXPECT_EQ(Records(t.Open, t.nOpen), (Pairs{{3, 0}, {2, 3}}));
  EXPECT_EQ(Records(t.Inner, t.nInner), (Pairs{{1, 2}, {0, 1}}));
  t.Elimine2(1);  // the last record: nothing to move into the hole
  EXPECT_EQ(Records(t.Open, t.nOpen), (Pairs{{3, 0}}));
  for (int bad : {-1, 1, 1000}) {
    t.Elimine(bad);
    t.Elimine2(bad);
  }
  EXPECT_EQ(t.nOpen, 1);
  EXPECT_EQ(t.nInner, 3);
  _EdgeListD s;
  s.Init(4);
  s.Elimine(0);  // empty open list
  for (int v = 0; v < 3; ++v) s.AddEdge(v, v + 1);
  s.Elimine(0);
  EXPECT_EQ(Records(s.Open, s.nOpen), (Pairs{{1, 2}, {2, 3}}));
  EXPECT_EQ(Records(s.Inner, s.nInner), (Pairs{{0, 1}}));
}

TEST(MeshEdges, Next2WalksTheOutline) {
  EdgeListD t;
  t.Init(8);
  for (int v = 0; v < 4; ++v) t.AddEdge(v, (v + 1) % 4);
  EXPECT_EQ(t.Next2(2), 1) << "1->2 comes first and matches by its end";
  EXPECT_EQ(t.Open[1].mark, 1);
  EXPECT_EQ(t.Next2(2), 3);
  EXPECT_EQ(t.Next2(2), -1);

  // A full walk: mark the first edge, then follow the far ends.
  _EdgeListD s;
  s.Init(8);
  for (int v = 0; v < 5; ++v) s.AddEdge(v, (v + 1) % 5);
  s.Open[0].mark = 1;
  std::vector<int> walk = {s.Open[0].a, s.Open[0].b};
  for (int v = s.Next2(walk.back()); v >= 0; v = s.Next2(walk.back())) walk.push_back(v);
  EXPECT_EQ(walk, (std::vector<int>{0, 1, 2, 3, 4, 0}));
}

TEST(MeshEdges, Next2ByClass) {
  // Vertex 4 sits where vertex 2 is: both are class 2.
  const int cls[5] = {0, 1, 2, 3, 2};
  EdgeListD t;
  t.Init(8);
  t.AddEdge0(7, 2, 0);  // an end outside the class table: passed over
  for (int v = 0; v < 4; ++v) t.AddEdge(v, (v + 1) % 4);
  EXPECT_EQ(t.Next2(4, cls, 5), 1);
  EXPECT_EQ(t.Next2(4, cls, 5), 3);
  EXPECT_EQ(t.Next2(4, cls, 5), -1);
  EXPECT_EQ(t.Open[0].mark, 0);
  EXPECT_EQ(t.Next2(5, cls, 5), -1) << "vertex outside the class table";
  EXPECT_EQ(t.Next2(-1, cls, 5), -1);
  EXPECT_EQ(t.Next2(0, nullptr, 5), -1);
  _EdgeListD s;
  s.Init(2);
  s.AddEdge(0, 4);
  EXPECT_EQ(s.Next2(2, cls, 5), 0);
}

TEST(MeshEdges, TablesGrowPastTheirInitialSize) {
  const int n = 1000;
  EdgeListD d;
  d.Init(2);
  for (int i = 0; i < n; ++i) d.AddEdge(2 * i, 2 * i + 1);
  ASSERT_EQ(d.nOpen, n);
  EXPECT_GE(d.nMax, n);
  for (int i = 0; i < n; ++i) ASSERT_EQ(d.Open[i].a, 2 * i);
  for (int i = 0; i < n; ++i) d.AddEdge(2 * i + 1, 2 * i);
  EXPECT_EQ(d.nOpen, 0);
  ASSERT_EQ(d.nInner, n);
  EXPECT_EQ(d.Inner[n - 1].b, 2 * n - 1);

  _EdgeListD s;  // never initialised
  for (int i = 0; i < n; ++i) s.AddEdge0(i, i + 1, i);
  ASSERT_EQ(s.nOpen, n);
  EXPECT_EQ(s.Open[n - 1].mark, n - 1);

  EdgeList l;
  l.Init(1);
  for (int i = 0; i < n; ++i) l.AddEdge(i, i + 1);
  ASSERT_EQ(l.nList, n);
  EXPECT_EQ(l.WitchEdge(n, n - 1), n - 1);
  EXPECT_EQ(l.AddEdgeR(0, 1), n);

  EdgeList2 k;
  k.Init(0);
  for (int i = 0; i < n; ++i) k.AddEdge(i, 100000 + i);
  ASSERT_EQ(k.nList, n);
  EXPECT_EQ(k.WitchEdge(100000 + n - 1, n - 1), n - 1);

  // Negative sizes make empty tables that still grow.
  EdgeListD neg;
  neg.Init(-5);
  EXPECT_EQ(neg.nMax, 0);
  neg.AddEdge(1, 2);
  EXPECT_EQ(neg.nOpen, 1);
}

TEST(MeshEdges, UndirectedList) {
  EdgeList l;
  l.Init(8);
  l.AddEdge(7, 5);
  l.AddEdge(5, 7);
  EXPECT_EQ(l.nList, 1);
  EXPECT_EQ(l.List[0].key, 12);
  EXPECT_EQ(l.List[0].mark, 0);
  EXPECT_EQ(l.iAddEdge(7, 5), -1);
  EXPECT_EQ(l.iAddEdge(5, 7), -1);
  EXPECT_EQ(l.iAddEdge(3, 9), 1) << "same key 12, other edge";
  l.AddEdge2(5, 7);  // appended without search
  l.AddEdge_(9, 3);
  EXPECT_EQ(l.List[1].mark, 1);
  l.AddEdge_(1, 2);
  EXPECT_EQ(l.nList, 4);
  EXPECT_EQ(l.List[3].mark, 0);
  struct Row {
    const char* name;
    int got, expected;
  } rows[] = {
      {"WitchEdge either order", l.WitchEdge(9, 3), 1},
      {"WitchEdge absent", l.WitchEdge(6, 6), -1},
      {"WitchEdge2 from a later start", l.WitchEdge2(1, 7, 5), 2},
      {"WitchEdge2 start past the end", l.WitchEdge2(4, 1, 2), -1},
      {"WitchEdge2 negative start", l.WitchEdge2(-1, 7, 5), -1},
      {"WitchEdgeStrict exact", l.WitchEdgeStrict(5, 7), 2},
      {"WitchEdgeStrict other order", l.WitchEdgeStrict(9, 3), -1},
      {"Next skips marked records", l.Next(3), -1},
      {"Next", l.Next(1), 3},
  };
  for (const Row& r : rows) EXPECT_EQ(r.got, r.expected) << r.name;
  l.Del(0);
  EXPECT_EQ(Records(l.List, l.nList), (Pairs{{3, 9}, {5, 7}, {1, 2}}));
  l.Del(-1);
  l.Del(3);
  EXPECT_EQ(l.nList, 3);
  // Sums that overflow stay well defined.
  l.AddEdge(2147483647, 1);
  EXPECT_EQ(l.WitchEdge(1, 2147483647), 3);
}

TEST(MeshEdges, DelDoubleEdgesRemovesTheFirstPair) {
  const struct {
    const char* name;
    Pairs in, out;
  } cases[] = {
      {"crossed pair", {{1, 2}, {3, 4}, {2, 1}, {4, 3}}, {{3, 4}, {4, 3}}},
      {"equal pair", {{1, 2}, {5, 6}, {1, 2}}, {{5, 6}}},
      {"no duplicates", {{1, 2}, {2, 3}}, {{1, 2}, {2, 3}}},
      {"empty", {}, {}},
  };
  for (const auto& c : cases) {
    EdgeList l;
    l.Init(4);
    for (const auto& e : c.in) l.AddEdge2(e.first, e.second);
    l.DelDoubleEdges();
    EXPECT_EQ(Records(l.List, l.nList), c.out) << c.name;
  }
}

TEST(MeshEdges, PackedKeyListComparesBothEnds) {
  EdgeList2 k;
  k.Init(4);
  k.AddEdge(1, 5);
  k.AddEdge(0, 65541);  // same packed key 65541: a distinct edge all the same
  ASSERT_EQ(k.nList, 2);
  EXPECT_EQ(k.List[0].key, 65541u);
  EXPECT_EQ(k.List[1].key, 65541u);
  EXPECT_EQ(k.WitchEdge(0, 65541), 1);
  EXPECT_EQ(k.WitchEdge(65541, 0), 1);
  EXPECT_EQ(k.WitchEdge(5, 1), 0);
  k.AddEdge(5, 1);
  k.AddEdge(65541, 0);
  EXPECT_EQ(k.nList, 2);
  EXPECT_EQ(k.WitchEdge(2, 3), -1);
  k.Free();
  EXPECT_EQ(k.List, nullptr);
  k.Free();  // twice is harmless
}

TEST(MeshEdges, RecordLayouts) {
  EXPECT_EQ(sizeof(EdgeL), 28u);
  EXPECT_EQ(offsetof(EdgeL, mark), 8u);
  EXPECT_EQ(offsetof(EdgeL, data), 12u);
  EXPECT_EQ(offsetof(EdgeL, key), 24u);
  EXPECT_EQ(sizeof(EdgeL2), 12u);
  EXPECT_EQ(offsetof(EdgeL2, key), 8u);
  EXPECT_EQ(sizeof(EdgeD), 28u);
  EXPECT_EQ(offsetof(EdgeD, data), 12u);
  EXPECT_EQ(sizeof(EdgeD3), 12u);
}

TEST(MeshEdges, FreeEmptiesEveryTable) {
  EdgeListD d;
  d.Init(4);
  d.AddEdge(0, 1);
  d.Free();
  EXPECT_EQ(d.Open, nullptr);
  EXPECT_EQ(d.Inner, nullptr);
  EXPECT_EQ(d.nOpen, 0);
  EXPECT_EQ(d.nInner, 0);
  d.Free();
  d.Init(2);  // usable again
  d.AddEdge(3, 4);
  EXPECT_EQ(d.QuelEdge0(3, 4), 0);
  EdgeList l;
  l.Free();
  EXPECT_EQ(l.List, nullptr);
}

TEST(MeshEdges, MemcopyCopiesWholeWords) {
  const struct {
    int n;
    int words;
  } cases[] = {{7, 1}, {3, 0}, {0, 0}, {-4, 0}, {8, 2}, {16, 4}};
  for (const auto& c : cases) {
    uint32_t src[4] = {0x11111111u, 0x22222222u, 0x33333333u, 0x44444444u};
    uint32_t dst[4] = {0, 0, 0, 0};
    memcopy(dst, src, c.n);
    for (int w = 0; w < 4; ++w) EXPECT_EQ(dst[w], w < c.words ? src[w] : 0u) << "n " << c.n << " word " << w;
  }
  // Moving towards the start of one array, front to back.
  int32_t a[5] = {1, 2, 3, 4, 5};
  memcopy(a, a + 1, 16);
  EXPECT_EQ(std::vector<int32_t>(a, a + 5), (std::vector<int32_t>{2, 3, 4, 5, 5}));
}

}  // namespace
