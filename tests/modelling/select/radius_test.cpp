// Radius-completion vertex selection: thin walls, cells, the thread split.
#include "modelling/select/radius.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "mesh/booleans/workers.h"
#include "mesh/object/object3d.h"
#include "tests/support/mesh_helpers.h"
#include "thread_count.h"

namespace radius_test {

struct Point {
  CVector p, n;
};

void Points(CObject3D& o, const std::vector<Point>& pts) {
  o.Init((int)pts.size(), 0);
  for (size_t i = 0; i < pts.size(); ++i) {
    o.Vertices[i].Stok = pts[i].p;
    o.Vertices[i].Norm = pts[i].n;
    o.Vertices[i].tag2 = 7;  // a stale selection the search must clear
  }
}

// A closed thin box over [-1, 1] in x and z: a top wall at y 0.6 (normal +y)
// and a bottom one at 0.5 (normal -y), side walls of one row at y 0.55; side
// steps of the grid. Walls that high keep both in one cell row.
std::vector<Point> ThinBox(int side) {
  std::vector<Point> pts;
  const float step = 2.0f / side;
  for (int z = 0; z <= side; ++z)
    for (int x = 0; x <= side; ++x) {
      const float px = -1 + x * step, pz = -1 + z * step;
      pts.push_back({{px, 0.6f, pz}, {0, 1, 0}});
      pts.push_back({{px, 0.5f, pz}, {0, -1, 0}});
    }
  for (int k = 0; k <= side; ++k) {
    const float t = -1 + k * step;
    pts.push_back({{1, 0.55f, t}, {1, 0, 0}});
    pts.push_back({{-1, 0.55f, t}, {-1, 0, 0}});
    pts.push_back({{t, 0.55f, 1}, {0, 0, 1}});
    pts.push_back({{t, 0.55f, -1}, {0, 0, -1}});
  }
  return pts;
}

std::vector<int> Selection(const CObject3D& o) {
  std::vector<int> s;
  for (int i = 0; i < o.nVertices; ++i) s.push_back(o.Vertices[i].tag2);
  return s;
}

// Runs the search with this many processors counted.
void Search(CObject3D* o, float radius, bool full, int processors) {
  static int count;
  count = processors;
  SVCProcessorCount = [] { return count; };
  SVCCalcFull = full ? 1 : 0;
  SelectVerticesFromRadiusCLoseAndCompletion(o, radius);
  SVCProcessorCount = [] {
    const long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? (int)n : 1;
  };
  SVCCalcFull = 0;
}

}  // namespace radius_test

using namespace radius_test;

TEST(RadiusSelect, AFlatSheetSelectsNothing) {
  for (bool full : {false, true}) {
    std::vector<CVector> p;
    std::vector<Tri> t;
    GridMesh(20, p, t, 0.05f);
    Obj o;
    Build(o, p, t);
    for (int i = 0; i < o.nVertices; ++i) o.Vertices[i].Norm = CVector{0, 1, 0}, o.Vertices[i].tag2 = 1;
    Search(&o, 0.2f, full, 1);
    for (int i = 0; i < o.nVertices; ++i) EXPECT_EQ(o.Vertices[i].tag2, 0) << i;
    EXPECT_EQ(o.Modified, 1);
    EXPECT_EQ(SVCCalcROW, 2 * 21);  // one column of 21 vertices per slice along x
  }
}

TEST(RadiusSelect, AThinBoxSelectsBothWallsAndTheFullSearchOnlyNearTheSides) {
  Obj plain;
  Points(plain, ThinBox(20));
  Search(&plain, 0.2f, false, 1);
  Obj full;
  Points(full, ThinBox(20));
  Search(&full, 0.2f, true, 1);
  int walls = 0, kept = 0;
  for (const CObject3D* o : {(const CObject3D*)&plain, (const CObject3D*)&full})
    for (int i = 0; i < o->nVertices; ++i) {
      const CVertex& v = o->Vertices[i];
      const bool wall = v.Norm.y != 0;
      if (o == &plain) {
        EXPECT_EQ(v.tag2, wall ? 1 : 0) << i;
        walls += wall;
        continue;
      }
      if (!wall) {
        EXPECT_EQ(v.tag2, 0) << i;
        continue;
      }
      // Kept only within reach of a side (and in a side's cell).
      const bool nearSide = fabsf(v.Stok.x) > 0.8f || fabsf(v.Stok.z) > 0.8f;
      if (!nearSide) {
        EXPECT_EQ(v.tag2, 0) << i;
      }
      if (v.tag2) {
        EXPECT_EQ(v.flags, 1) << i;
        kept++;
      }
      // Both walls at the middle of a side and a step in from it are kept.
      const bool middle = fabsf(v.Stok.z) < 1e-4f;
      const float fromSide = 1.0f - fabsf(v.Stok.x);
      if (middle && (fabsf(fromSide) < 1e-4f || fabsf(fromSide - 0.1f) < 1e-4f)) {
        EXPECT_EQ(v.tag2, 1) << i;
      }
    }
  EXPECT_EQ(walls, 2 * 21 * 21);
  EXPECT_GT(kept, 0);
  EXPECT_LT(kept, walls / 2);
}

TEST(RadiusSelect, OppositeNormalsInDifferentCellsNeverPair) {
  // (2, 0, 0) sets cells of side 0.5: x 0.499 and 0.501 fall either side of
  // a boundary, 0.3 and 0.31 within one cell.
  Obj o;
  Points(o, {{{2, 0, 0}, {1, 0, 0}},
             {{0.499f, 0, 0}, {0, 1, 0}},
             {{0.501f, 0, 0}, {0, -1, 0}},
             {{0.3f, 0, 0}, {0, 1, 0}},
             {{0.31f, 0, 0}, {0, -1, 0}}});
  Search(&o, 0.1f, false, 1);
  EXPECT_EQ(Selection(o), (std::vector<int>{0, 0, 0, 1, 1}));
  EXPECT_EQ(o.Vertices[1].tag, 4 + 8 * 4 + 64 * 4);
  EXPECT_EQ(o.Vertices[2].tag, 5 + 8 * 4 + 64 * 4);
}

TEST(RadiusSelect, AnObjectAtTheOriginIsOneCell) {
  Obj o;
  Points(o, {{{0, 0, 0}, {0, 1, 0}}, {{0, 0, 0}, {0, -1, 0}}, {{0, 0, 0}, {0, 1, 0}}});
  Search(&o, 0.1f, false, 1);
  EXPECT_EQ(Selection(o), (std::vector<int>{1, 1, 1}));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(o.Vertices[i].tag, o.Vertices[0].tag);
  // A radius of 0 pairs nothing (the distance must be below it).
  Search(&o, 0, false, 1);
  EXPECT_EQ(Selection(o), (std::vector<int>{0, 0, 0}));
}

TEST(RadiusSelect, BadInputChangesNothingOrPairsNothing) {
  SelectVerticesFromRadiusCLoseAndCompletion(nullptr, 1);
  Obj empty;
  SelectVerticesFromRadiusCLoseAndCompletion(&empty, 1);
  EXPECT_EQ(empty.nVertices, 0);
  // Non-finite positions meet nothing; the others still pair.
  const float inf = INFINITY, nan = NAN;
  Obj o;
  Points(o, {{{2, 0, 0}, {1, 0, 0}},
             {{nan, 0, 0}, {0, 1, 0}},
             {{nan, 0, 0}, {0, -1, 0}},
             {{inf, 0, 0}, {0, 1, 0}},
             {{0.3f, 0, 0}, {0, 1, 0}},
             {{0.31f, 0, 0}, {0, -1, 0}}});
  Search(&o, 0.1f, false, 1);
  EXPECT_EQ(Selection(o), (std::vector<int>{0, 0, 0, 0, 1, 1}));
}

TEST(RadiusSelect, EveryPairWithinTheRadiusAndTheCellCounts) {
  // A seeded cloud without faces (the window is then the whole array) in a
  // few directions, against every pair checked by the rules: parts of the
  // window skipped as out of reach must hold no pair.
  srand(7);
  const CVector dirs[] = {{0, 1, 0}, {0, -1, 0}, {1, 0, 0}, {0, 0.6f, 0.8f}};
  std::vector<Point> pts;
  for (int i = 0; i < 1500; ++i) {
    const CVector p{(rand() % 1000) * 0.001f, (rand() % 1000) * 0.001f, (rand() % 1000) * 0.001f};
    pts.push_back({p, dirs[rand() % 4]});
  }
  // In x order, as a reordering leaves them: blocks of the window lie apart.
  std::sort(pts.begin(), pts.end(), [](const Point& a, const Point& b) { return a.p.x < b.p.x; });
  for (bool full : {false, true}) {
    SCOPED_TRACE(full);
    Obj o;
    Points(o, pts);
    Search(&o, 0.06f, full, 1);
    int selected = 0;
    for (int i = 0; i < o.nVertices; ++i) {
      bool opposite = false, perpendicular = false;
      const CVertex& a = o.Vertices[i];
      for (int j = 0; j < o.nVertices; ++j) {
        const CVertex& b = o.Vertices[j];
        if (j == i || a.tag != b.tag) continue;
        const CVector d = b.Stok - a.Stok;
        if (!(d.x * d.x + d.y * d.y + d.z * d.z < 0.06f * 0.06f)) continue;
        const float dot = a.Norm.dot(b.Norm);
        opposite |= dot < -0.9f;
        perpendicular |= fabsf(dot) < 0.1f;
      }
      EXPECT_EQ(a.tag2, opposite && (!full || perpendicular) ? 1 : 0) << i;
      selected += a.tag2;
    }
    EXPECT_GT(selected, 0);
  }
}

TEST(RadiusSelect, ARepeatGivesTheSameSelection) {
  for (bool full : {false, true}) {
    Obj o;
    Points(o, ThinBox(20));
    Search(&o, 0.2f, full, 1);
    const std::vector<int> first = Selection(o);
    Search(&o, 0.2f, full, 1);
    EXPECT_EQ(Selection(o), first);
  }
}

TEST(RadiusSelectThreads, From8193VerticesTheWorkersTakeEqualShares) {
  struct Case {
    int vertices, processors, workers;
  };
  for (const Case& c : {Case{8192, 4, 0}, Case{8193, 4, 4}, Case{8193, 40, 32}, Case{8193, 1, 1}}) {
    SCOPED_TRACE(c.vertices);
    SCOPED_TRACE(c.processors);
    std::vector<Point> pts;
    for (int i = 0; i < c.vertices; ++i) pts.push_back({{(float)(i % 97), 0.5f, (float)(i / 97)}, {0, 1, 0}});
    Obj o;
    Points(o, pts);
    Search(&o, 0.5f, false, c.processors);
    EXPECT_EQ(threadSVC_nb, c.workers);
    if (c.workers > 1) {
      const int h = c.vertices / c.workers;
      EXPECT_EQ(SVCTH[c.workers - 1].first, (c.workers - 1) * h);
      EXPECT_EQ(SVCTH[c.workers - 1].end, c.vertices);
      EXPECT_EQ(SVCTH[0].end, h);
    }
  }
}

TEST(RadiusSelectThreads, AnyNumberOfWorkersGivesTheSameSelectionAndEndsWithTheCall) {
  // 70 steps: 2 x 71 x 71 wall vertices and the sides, past the thread start.
  for (bool full : {false, true}) {
    SCOPED_TRACE(full);
    Obj one;
    Points(one, ThinBox(70));
    ASSERT_GT(one.nVertices, SVC_THREAD_FROM);
    Search(&one, 0.2f, full, 1);
    const std::vector<int> expected = Selection(one);
    // Counted after the first run with workers: a sanitizer's runtime starts a
    // thread of its own at the first thread a process makes.
    int before = -1;
    for (int workers : {2, 32, 2}) {
      SCOPED_TRACE(workers);
      Obj o;
      Points(o, ThinBox(70));
      Search(&o, 0.2f, full, workers);
      EXPECT_EQ(Selection(o), expected);
      if (before < 0) {
        before = SettledThreadCount();
        continue;
      }
      EXPECT_EQ(SettledThreadCount(), before);
    }
  }
}

TEST(RadiusSelectThreads, WorkersThatCannotStartLeaveTheirJobsToTheCaller) {
  Obj one;
  Points(one, ThinBox(70));
  Search(&one, 0.2f, true, 1);
  for (int limit : {0, 3}) {
    SCOPED_TRACE(limit);
    WorkerPoolStartLimit = limit;
    Obj o;
    Points(o, ThinBox(70));
    Search(&o, 0.2f, true, 8);
    WorkerPoolStartLimit = -1;
    EXPECT_EQ(threadSVC_nb, 8);
    EXPECT_EQ(Selection(o), Selection(one));
  }
}
