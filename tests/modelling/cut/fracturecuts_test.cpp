// The fracture's piece tree: the faces it cuts across, its plane schedule,
// and pieces that do not depend on the number of workers.
#include "modelling/cut/fracturecuts.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <vector>

#include "boolean_inputs.h"
#include "closed_soup.h"
#include "mesh/booleans/workers.h"
#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "modelling/cut/planesplit.h"
#include "modelling/weld/compare.h"
#include "modelling/weld/postbool.h"
#include "thread_count.h"

namespace fracturecuts_test {

// The same geometry, vertex by vertex and face by face.
bool Same(CObject3D* a, CObject3D* b) {
  if (!a || !b) return a == b;
  return OBJ_Compare(a, b) && a->Coo.x == b->Coo.x && a->Coo.y == b->Coo.y && a->Coo.z == b->Coo.z;
}

struct Tree {
  std::vector<CObject3D*> slots = std::vector<CObject3D*>(FRACTURE_SLOTS, nullptr);
  ~Tree() {
    for (CObject3D* o : slots)
      if (o) DeleteObject(o);
  }
};

// A root in the fracture's normalised space: a box a little uneven, so that
// its faces differ.
CObject3D* Root() {
  CObject3D* o = new CObject3D;
  BuildCubeOutward(*o, -0.5f, 0.5f);
  o->Vertices[7].Stok = CVector{0.45f, 0.5f, 0.4f};
  o->CalculateNormals(-1);
  return o;
}

TEST(Fracture, NoFaceOfACubeQualifiesAsTheLargest) {
  HeapObj cube;
  BuildCubeOutward(*cube.o, -1, 1);
  EXPECT_EQ(GetLargerFace(cube.o, 0, 0, 0, 1), 0);
  HeapObj none;
  EXPECT_EQ(GetLargerFace(none.o, 0, 0, 0, 1), 0);
  // A flat quad seen along its plane: the face with the longest shortest edge.
  HeapObj quad;
  Build(*quad.o, {{1, -1, 0}, {1, 1, 0}, {1, 0, 3}, {1, 3, 3}}, {{0, 1, 2}, {1, 3, 2}});
  quad->Faces[0].Norm = quad->Faces[1].Norm = CVector{0, 0, 1};
  EXPECT_EQ(GetLargerFace(quad.o, 0, 0, 0, 1), 1);
}

TEST(Fracture, LevelsCutWithTheAngleSchedule) {
  // The tree of two levels, then each slot cut by hand with the angles the
  // schedule gives: level 0 (67, 25, 0), level 1 (25, 0, 67) and (0, 67, 25),
  // level 2 (67, 25, 45), (67, 45, 33), (67, 33, 14), (67, 14, 77), the last
  // level cleaned up.
  Tree t;
  t.slots[0] = Root();
  FractureLevels(t.slots.data(), 2, 2, false, 1);
  const float angles[7][3] = {{67, 25, 0},  {25, 0, 67},  {0, 67, 25},  {67, 25, 45},
                              {67, 45, 33}, {67, 33, 14}, {67, 14, 77}};
  for (int k = 0; k < 7; ++k) {
    SCOPED_TRACE(k);
    ASSERT_TRUE(t.slots[k]);
    const float* a = angles[k];
    CObject3D *first = nullptr, *second = nullptr;
    SplitObject(t.slots[k], GetLargerFace(t.slots[k], a[0], a[1], a[2], 1), 1, a[0], a[1], a[2], &first, &second);
    for (CObject3D** out : {&first, &second}) {
      if (k >= 3 && *out) {
        CObject3D* cleaned = PostBoolCP(*out);
        DeleteObject(*out);
        *out = cleaned;
      }
    }
    EXPECT_TRUE(Same(first, t.slots[2 * k + 1]));
    EXPECT_TRUE(Same(second, t.slots[2 * k + 2]));
    for (CObject3D* o : {first, second})
      if (o) DeleteObject(o);
  }
  for (int k = 7; k < 15; ++k) EXPECT_TRUE(t.slots[k]) << k;
  EXPECT_FALSE(t.slots[15]);
}

TEST(Fracture, ThreadsGiveTheSamePiecesWithAnyNumberOfWorkersAndEndWithTheRun) {
  Tree one;
  one.slots[0] = Root();
  FractureLevels(one.slots.data(), 3, 1, false, 1);
  // Counted after the first run with workers: a sanitizer's runtime starts a
  // thread of its own at the first thread a process makes.
  int before = -1;
  for (int workers : {2, 8}) {
    SCOPED_TRACE(workers);
    Tree t;
    t.slots[0] = Root();
    FractureLevels(t.slots.data(), 3, workers, false, 1);
    for (int k = 0; k < 31; ++k) EXPECT_TRUE(Same(one.slots[k], t.slots[k])) << k;
    if (before < 0) {
      before = SettledThreadCount();
      continue;
    }
    EXPECT_EQ(SettledThreadCount(), before);
  }
}

TEST(Fracture, ThreadsThatCannotStartLeaveTheirJobsToTheCaller) {
  Tree one;
  one.slots[0] = Root();
  FractureLevels(one.slots.data(), 2, 1, false, 1);
  WorkerPoolStartLimit = 0;
  Tree t;
  t.slots[0] = Root();
  FractureLevels(t.slots.data(), 2, 8, false, 1);
  WorkerPoolStartLimit = -1;
  for (int k = 0; k < 15; ++k) EXPECT_TRUE(Same(one.slots[k], t.slots[k])) << k;
}

// Every piece of the first two levels is cut, however many faces it has: a
// root of 19,800 faces (above the 16,383 the first levels were once bound to)
// gives four closed pieces of its volume from two levels.
TEST(Fracture, LargePiecesAreCut) {
  Tree t;
  CObject3D* o = new CObject3D;
  BooleanBumpySphere(o, 1.0f, 100, 0.08f, 0.0f, CVector{0, 0, 0});
  BakePlacement(o);
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].Stok = o->Vertices[i].Stok * (1.0f / 2.16f);
  ASSERT_GT(o->nFaces, 16383);
  const double volume = Volume(*o);
  t.slots[0] = o;
  FractureLevels(t.slots.data(), 1, 2, false, 1);
  double sum = 0;
  for (int k = 3; k < 7; ++k) {
    SCOPED_TRACE(k);
    ASSERT_TRUE(t.slots[k]);
    ClosedSoup soup;
    soup.Add(t.slots[k]);
    EXPECT_EQ(OpenSoupEdges(soup, SMALLF), 0);
    sum += soup.Volume();
  }
  EXPECT_NEAR(sum, volume, 1e-5);
}

TEST(Fracture, IterationCountsPastTheTreeRunAsTheDeepestLevel) {
  // A lone triangle has no volume: every cut misses and passes a copy down,
  // so each level holds one piece; the tree's last level is 11.
  Tree t;
  t.slots[0] = new CObject3D;
  Build(*t.slots[0], {{0, 0, 0}, {0.5f, 0, 0}, {0, 0, 0.5f}}, {{0, 2, 1}});
  FractureLevels(t.slots.data(), 14, 2, false, 1);
  EXPECT_TRUE(t.slots[(1 << 11) - 1]);
}

}  // namespace fracturecuts_test
