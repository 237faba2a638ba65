// The per-vertex edge table: numbering in order of first entry, either order of
// the ends, the shared flag and the arrays filled from the lists.
#include "mesh/topology/quickedges.h"

#include <gtest/gtest.h>

TEST(QuickEdges, NumbersEdgesInOrderOfFirstEntryAndMarksSharedOnes) {
  QuickEdges q;
  q.Init(4);
  // Triangles (0, 1, 2) and (2, 1, 3) share the edge 1-2.
  const int faces[2][3] = {{0, 1, 2}, {2, 1, 3}};
  for (const auto& f : faces) {
    q.Add(f[0], f[1]);
    q.Add(f[1], f[2]);
    q.Add(f[2], f[0]);
  }
  ASSERT_EQ(q.nEdges, 5);
  q.Fill();
  const int a[5] = {0, 1, 0, 1, 2}, b[5] = {1, 2, 2, 3, 3}, shared[5] = {0, 1, 0, 0, 0};
  for (int e = 0; e < 5; ++e) {
    EXPECT_EQ(q.EdgeA[e], a[e]) << e;
    EXPECT_EQ(q.EdgeB[e], b[e]) << e;
    EXPECT_EQ(q.EdgeShared[e], shared[e]) << e;
  }
  EXPECT_EQ(q.Find(2, 1), 1);
  EXPECT_EQ(q.Find(3, 0), -1);
  q.Free();
  EXPECT_EQ(q.Lists, nullptr);
  EXPECT_EQ(q.nEdges, 0);
  EXPECT_EQ(q.EdgeA, nullptr);
}

TEST(QuickEdges, DegenerateEdgesCountAndOutOfRangeIndicesAreIgnored) {
  QuickEdges q;
  q.Init(3);
  q.Add(1, 1);
  q.Add(-1, 2);
  q.Add(0, 3);
  EXPECT_EQ(q.nEdges, 1);
  EXPECT_EQ(q.Find(1, 1), 0);
  EXPECT_EQ(q.Find(0, 7), -1);
  q.Fill();
  EXPECT_EQ(q.EdgeA[0], 1);
  EXPECT_EQ(q.EdgeB[0], 1);
  q.Free();
}
