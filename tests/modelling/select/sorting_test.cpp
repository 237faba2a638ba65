// Face sorting from the selection: the descending sort and the three orders.
#include "modelling/select/sorting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "mesh/object/object3d.h"
#include "small_stack.h"
#include "tests/support/mesh_helpers.h"

namespace sorting_test {

// A grid of side x side quads at y = 0; with apart, a second grid of the same
// size 100 units away in x (its vertices after the first's).
void Grids(CObject3D& o, int side, bool apart) {
  std::vector<CVector> p;
  std::vector<Tri> t;
  GridMesh(side, p, t, 1.0f);
  if (apart) {
    const size_t first = p.size();
    GridMesh(side, p, t, 1.0f);
    for (size_t i = first; i < p.size(); ++i) p[i].x += 100;
  }
  Build(o, p, t);
}

struct Corners {
  int a, b, c;
  bool operator==(const Corners& o) const { return a == o.a && b == o.b && c == o.c; }
};

std::vector<Corners> Order(const CObject3D& o) {
  std::vector<Corners> r;
  for (int i = 0; i < o.nFaces; ++i) r.push_back({o.Faces[i].v0, o.Faces[i].v1, o.Faces[i].v2});
  return r;
}

typedef void (*Sort)(CObject3D*);

// Ascending keys sorted on a thread with a small stack: the partition peels
// two records per level, so a recursion into either part as it comes would
// go n / 2 levels deep and overflow it.
void* SortAscending(void* arg) {
  std::vector<sort_value_hi>& r = *static_cast<std::vector<sort_value_hi>*>(arg);
  QuickSort(r.data(), 0, (int)r.size() - 1);
  return nullptr;
}

}  // namespace sorting_test

using namespace sorting_test;

TEST(FaceSorting, QuickSortOrdersByDescendingKeyAndFinishesOnAscendingKeys) {
  struct Case {
    const char* name;
    int n;
    float (*key)(int);
  };
  const Case cases[] = {
      {"descending", 1000, [](int i) { return (float)-i; }},
      {"equal", 100000, [](int) { return 1.0f; }},
      {"mixed", 5000, [](int i) { return (float)((i * 7919) % 5003); }},
      {"one", 1, [](int) { return 3.0f; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<sort_value_hi> r(c.n);
    for (int i = 0; i < c.n; ++i) r[i] = {c.key(i), i};
    QuickSort(r.data(), 0, c.n - 1);
    std::vector<int> seen(c.n, 0);
    for (int i = 0; i < c.n; ++i) {
      ASSERT_EQ(r[i].key, c.key(r[i].index));
      seen[r[i].index]++;
      if (i) {
        ASSERT_GE(r[i - 1].key, r[i].key) << i;
      }
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), c.n);
  }
}

TEST(FaceSorting, AscendingKeysFinishWithinASmallStack) {
  const int n = 30000;
  std::vector<sort_value_hi> r(n);
  for (int i = 0; i < n; ++i) r[i] = {(float)i, i};
  ASSERT_TRUE(RunOnSmallStack(SortAscending, &r, 256 * 1024));
  for (int i = 0; i < n; ++i) ASSERT_EQ(r[i].index, n - 1 - i);
}

TEST(FaceSorting, OneSelectedFaceComesFirst) {
  Obj o;
  Grids(o, 6, false);
  const int chosen = 17;
  o.Faces[chosen].tag2 = 1;
  const Corners c = Order(o)[chosen];
  const std::vector<Corners> before = Order(o);
  SortByDepth(&o);
  ASSERT_EQ(o.nFaces, 72);
  EXPECT_TRUE(Order(o)[0] == c);
  EXPECT_EQ(o.Faces[0].tag2, 1);
  EXPECT_EQ(o.Modified, 1);
  // Only the order changes; every centre is its corners' mean.
  std::vector<Corners> after = Order(o);
  auto less = [](const Corners& x, const Corners& y) { return x.a != y.a ? x.a < y.a : x.b != y.b ? x.b < y.b : x.c < y.c; };
  std::vector<Corners> a = before, b = after;
  std::sort(a.begin(), a.end(), less);
  std::sort(b.begin(), b.end(), less);
  EXPECT_TRUE(a == b);
  for (int i = 0; i < o.nFaces; ++i) {
    const CFace& f = o.Faces[i];
    const CVector m = (o.Vertices[f.v0].Stok + o.Vertices[f.v1].Stok + o.Vertices[f.v2].Stok) / 3.0f;
    EXPECT_FLOAT_EQ(f.Center.x, m.x);
    EXPECT_FLOAT_EQ(f.Center.z, m.z);
  }
}

TEST(FaceSorting, ASeparatePieceComesLastAndTheSelectionAfterTheFarthest) {
  Obj o;
  Grids(o, 5, true);
  const int half = o.nFaces / 2, firstOther = o.nVertices / 2;
  o.Faces[3].tag2 = 1;
  SortByCloseClose(&o);
  for (int i = 0; i < o.nFaces; ++i) {
    const bool other = o.Faces[i].v0 >= firstOther;
    EXPECT_EQ(other, i >= half) << i;
    if (other) {
      EXPECT_EQ(o.Faces[i].tag, 0) << i;
    }
  }
  // Levels from the farthest down to the selected face, the last of its piece.
  for (int i = 1; i < half; ++i) EXPECT_GE(o.Faces[i - 1].tag, o.Faces[i].tag) << i;
  EXPECT_EQ(o.Faces[half - 1].tag, 1);
  EXPECT_EQ(o.Faces[half - 1].tag2, 1);
  EXPECT_GT(o.Faces[0].tag, 2);
}

TEST(FaceSorting, ARepeatGivesTheSameOrder) {
  const Sort sorts[] = {SortByDepth, SortByDepthAlea, SortByCloseClose};
  for (Sort sort : sorts) {
    Obj a, b;
    Grids(a, 8, true);
    Grids(b, 8, true);
    a.Faces[40].tag2 = b.Faces[40].tag2 = 1;
    sort(&a);
    sort(&b);
    EXPECT_TRUE(Order(a) == Order(b));
  }
}

TEST(FaceSorting, AnObjectFlatInXOrZSortsWithoutTheBands) {
  for (bool flatInZ : {true, false}) {
    SCOPED_TRACE(flatInZ);
    std::vector<CVector> p;
    std::vector<Tri> t;
    GridMesh(6, p, t, 1.0f);
    // Turned into the x-y plane (flat in z) or the y-z plane (flat in x).
    for (CVector& q : p) q = flatInZ ? CVector{q.x, q.z, 0} : CVector{0, q.x, q.z};
    Obj alea, plain;
    Build(alea, p, t);
    Build(plain, p, t);
    alea.Faces[10].tag2 = plain.Faces[10].tag2 = 1;
    SortByDepthAlea(&alea);
    SortByDepth(&plain);
    EXPECT_TRUE(Order(alea) == Order(plain));
    EXPECT_EQ(alea.Modified, 1);
  }
}

TEST(FaceSorting, NoSelectionOrBadCornersChangeNothing) {
  const Sort sorts[] = {SortByDepth, SortByDepthAlea, SortByCloseClose};
  for (Sort sort : sorts) {
    sort(nullptr);
    Obj none;
    Grids(none, 3, false);
    none.Modified = 0;
    CFace* faces = none.Faces;
    const std::vector<Corners> before = Order(none);
    sort(&none);
    EXPECT_EQ(none.Faces, faces);
    EXPECT_TRUE(Order(none) == before);
    EXPECT_EQ(none.Modified, 0);
    Obj bad;
    Grids(bad, 3, false);
    bad.Modified = 0;
    bad.Faces[2].tag2 = 1;
    bad.Faces[5].v1 = bad.nVertices;
    faces = bad.Faces;
    sort(&bad);
    EXPECT_EQ(bad.Faces, faces);
    EXPECT_EQ(bad.Modified, 0);
    Obj empty;
    sort(&empty);
  }
}
