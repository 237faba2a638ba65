// Border loops uploaded into the junction record and the candidate tests.
#include "modelling/junction/loops.h"

#include <gtest/gtest.h>

#include <vector>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "junction_tubes.h"

namespace junction_loops_cases {

using junction_tubes::TagRing;
using junction_tubes::Tube;

int Upload(CObject3D& o, int side, float direction) {
  o.SetF012Near();
  if (side == 0) JUNK.edgeCount = 0;
  return JUNK.ARRupload(&o, side, direction);
}

// Whether some face of o has the directed edge p to q, in world positions.
bool FaceHasDirected(CObject3D& o, const CVector& p, const CVector& q) {
  for (int i = 0; i < o.nFaces; ++i) {
    const CFace& f = o.Faces[i];
    const int v[3] = {f.v0, f.v1, f.v2};
    for (int k = 0; k < 3; ++k)
      if (JunctionSame(o.Vertices[v[k]].Calc, p) && JunctionSame(o.Vertices[v[(k + 1) % 3]].Calc, q)) return true;
  }
  return false;
}

TEST(JunctionLoops, UploadCountsClosedLoops) {
  struct Case {
    const char* name;
    bool bottom, top;
    int want;
  } cases[] = {{"one ring", true, false, 1}, {"both rings", true, true, 2}, {"nothing tagged", false, false, 0}};
  for (const Case& c : cases) {
    Obj o;
    Tube(o, 8, 1, {0, 0, 0}, 0, 2);
    for (int i = 0; i < o.nVertices; ++i) o.Vertices[i].tag2 = 0;
    if (c.bottom) TagRing(o, 0, true);
    if (c.top) TagRing(o, 2, true);
    EXPECT_EQ(Upload(o, 0, 1), c.want) << c.name;
    if (c.want >= 1) {
      const int n = JUNK.loopCounts[0][0];
      EXPECT_EQ(n, 9) << c.name;  // eight points and the first again
      EXPECT_TRUE(JunctionSame(JUNK.loopPoints[0][0][0], JUNK.loopPoints[0][0][n - 1])) << c.name;
    }
    if (c.want == 2) {
      EXPECT_EQ(JUNK.loopCounts[0][1], 9);
      // Loop 0 starts at the first face's open edge: the bottom ring.
      EXPECT_NEAR(JUNK.loopPoints[0][0][0].y, 0, 1e-5);
      EXPECT_NEAR(JUNK.loopPoints[0][1][0].y, 2, 1e-5);
    }
  }
}

TEST(JunctionLoops, OpenChainGivesNothing) {
  // A flat grid whose tagged vertices run along one side only: the border
  // there is a chain that does not come back.
  Obj o;
  std::vector<CVector> p;
  std::vector<Tri> t;
  GridMesh(3, p, t);
  Build(o, p, t);
  for (int i = 0; i < o.nVertices; ++i) o.Vertices[i].tag2 = o.Vertices[i].Stok.z == 0 ? 1 : 0;
  EXPECT_EQ(Upload(o, 0, 1), 0);
}

TEST(JunctionLoops, DirectionFollowsOrReversesWinding) {
  for (float direction : {-1.0f, 1.0f}) {
    Obj o;
    Tube(o, 6, 1, {0, 0, 0}, 0, 1);
    TagRing(o, 0);
    ASSERT_EQ(Upload(o, 0, direction), 1);
    const CVector* pts = JUNK.loopPoints[0][0];
    for (int i = 0; i + 1 < JUNK.loopCounts[0][0]; ++i) {
      EXPECT_EQ(FaceHasDirected(o, pts[i], pts[i + 1]), direction < 0) << direction << " at " << i;
      EXPECT_EQ(FaceHasDirected(o, pts[i + 1], pts[i]), direction > 0) << direction << " at " << i;
    }
  }
}

TEST(JunctionLoops, CalcNormalsSignFollowsStatus) {
  for (int status : {0, 1}) {
    Obj o;
    Tube(o, 6, 1, {0, 0, 0}, 0, 1);
    o.Status = status;
    TagRing(o, 0);
    ASSERT_EQ(Upload(o, 0, 1), 1);
    JUNK.CalcNormals(&o, 0, 0);
    const CVector p = JUNK.loopPoints[0][0][2], n = JUNK.loopNormals[0][0][2];
    CVector radial{p.x, 0, p.z};
    radial.Normalise();
    EXPECT_NEAR(n.dot(radial), status == 0 ? 1 : -1, 1e-4) << status;
  }
}

TEST(JunctionLoops, CapacitiesRefuseTheUpload) {
  // 2,049 points a ring: both rings pass the 4,096 edge records.
  Obj big;
  Tube(big, 2049, 10, {0, 0, 0}, 0, 1);
  TagRing(big, 0);
  TagRing(big, 1, true);
  EXPECT_EQ(Upload(big, 0, 1), 0);
  EXPECT_EQ(JUNK.edgeCount, 0);
  // One ring of 4,095 points fits the records but not the loop.
  Obj ring;
  Tube(ring, 4095, 10, {0, 0, 0}, 0, 1);
  TagRing(ring, 0);
  EXPECT_EQ(Upload(ring, 0, 1), 0);
  // 4,000 points still upload.
  Obj fits;
  Tube(fits, 4000, 10, {0, 0, 0}, 0, 1);
  TagRing(fits, 0);
  EXPECT_EQ(Upload(fits, 0, 1), 1);
}

TEST(JunctionLoops, EdgeLookups) {
  Obj o;
  Tube(o, 6, 1, {0, 0, 0}, 0, 1);
  TagRing(o, 0);
  ASSERT_EQ(Upload(o, 0, 1), 1);
  CVector p = JUNK.edges[0].start, q = JUNK.edges[0].end, far{5, 5, 5};
  EXPECT_EQ(JUNK.getArr(p, q), 0);
  EXPECT_EQ(JUNK.getArr(q, p), 0);
  EXPECT_EQ(JUNK.getArr(p, far), -1);

  CVector a{0, 0, 0}, b{1, 0, 0}, c{0, 1, 0};
  JunctionTriangle t[1] = {{{a, b, c}}};
  EXPECT_TRUE(JUNK.edgeexistnext(t, 1, a, b));
  EXPECT_FALSE(JUNK.edgeexistnext(t, 1, b, a));
  EXPECT_TRUE(JUNK.edgeexistnext(t, 1, c, a));
  EXPECT_TRUE(JUNK.Tri2TriOR(a, b, c, b, c));
  EXPECT_FALSE(JUNK.Tri2TriOR(a, b, c, c, b));
  EXPECT_TRUE(JUNK.Tri2Tri(a, b, c, c, b));
  EXPECT_FALSE(JUNK.Tri2Tri(a, b, c, a, far));
}

TEST(JunctionLoops, CrossingTests) {
  CVector a{0, 0, 0}, b{2, 0, 0}, c{0, 2, 0};
  struct Case {
    const char* name;
    CVector p, q;
    bool want;
  } segments[] = {
      {"through the inside", {0.5f, 0.5f, -1}, {0.5f, 0.5f, 1}, true},
      {"ending on the plane", {0.5f, 0.5f, 0}, {0.5f, 0.5f, 1}, false},
      {"beside the triangle", {3, 3, -1}, {3, 3, 1}, false},
      {"on one side", {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 1}, false},
  };
  for (Case& s : segments) {
    EXPECT_EQ(JUNK.Intersect3(a, b, c, s.p, s.q), s.want) << s.name;
    EXPECT_EQ(JUNK.TriArr(a, b, c, s.p, s.q), s.want) << s.name;
  }
  // Sharing an edge, or the same triangle, or crossing.
  CVector d{2, 2, 0.5f}, e{0.5f, 0.5f, -1}, f{0.5f, 0.6f, 1}, g{3, 3, 3};
  EXPECT_FALSE(JUNK.TriTri(a, b, c, b, c, d));
  EXPECT_TRUE(JUNK.TriTri(a, b, c, c, a, b));
  EXPECT_TRUE(JUNK.TriTri(a, b, c, e, f, g));
}

TEST(JunctionLoops, TriexistRefusals) {
  Obj wall;  // a square at x = 1 across y and z
  Build(wall, {{1, -1, -1}, {1, 1, -1}, {1, -1, 1}, {1, 1, 1}}, {{0, 1, 2}, {1, 3, 2}});
  wall.Calculate();
  Obj none;
  JUNK.first = &wall;
  JUNK.second = &none;
  struct Case {
    const char* name;
    CVector a, b, c;
    bool want;
  } cases[] = {
      {"clear", {0, 0, 0}, {0, 0.5f, 0}, {0.5f, 0, 0}, false},
      {"corners 0.002 apart", {0, 0, 0}, {0.002f, 0, 0}, {0, 0.5f, 0}, true},
      {"through the wall", {0, 0, 0}, {2, 0, 0.1f}, {0, 0.5f, 0}, true},
      {"across the first triangle", {-0.8f, -0.5f, -1}, {-0.8f, -0.4f, 1}, {-3, 0, 0}, true},
  };
  for (Case& c : cases) {
    JunctionTriangle list[2] = {{{{-1, -1, 0}, {-1, 1, 0}, {-0.5f, 0, 0}}}, {{c.a, c.b, c.c}}};
    EXPECT_EQ(JUNK.triexist(list, 1), c.want) << c.name;
  }
  JUNK.first = JUNK.second = nullptr;
}

// The gap and continuation tests as the Part words them: pairs of triangles
// over the whole list.
bool GapByPairs(JunctionTriangle* t, int n, CVector& a, CVector& b, CVector& c) {
  CVector* side[3][2] = {{&a, &b}, {&b, &c}, {&c, &a}};
  CVector* other[3][4] = {{&a, &c, &b, &c}, {&a, &b, &a, &c}, {&c, &b, &a, &b}};
  auto has = [&](int i, CVector* p, CVector* q) { return JUNK.Tri2Tri(t[i].p[0], t[i].p[1], t[i].p[2], *p, *q); };
  for (int s = 0; s < 3; ++s) {
    if (JUNK.getArr(*side[s][0], *side[s][1]) < 0) continue;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        if (i != j && has(i, other[s][0], other[s][1]) && has(j, other[s][2], other[s][3])) return false;
  }
  return true;
}
bool ContinuationByPairs(JunctionTriangle* t, int n, CVector& a, CVector& b, CVector& c) {
  CVector* side[3][2] = {{&a, &b}, {&b, &c}, {&c, &a}};
  CVector* other[3][4] = {{&a, &c, &b, &c}, {&a, &b, &a, &c}, {&c, &b, &a, &b}};
  auto has = [&](int i, CVector* p, CVector* q) { return JUNK.Tri2Tri(t[i].p[0], t[i].p[1], t[i].p[2], *p, *q); };
  int c1 = 0, c2 = 0;
  for (int s = 0; s < 3; ++s) {
    if (JUNK.getArr(*side[s][0], *side[s][1]) < 0) continue;
    for (int i = 0; i < n; ++i) c1 += has(i, other[s][0], other[s][1]), c2 += has(i, other[s][2], other[s][3]);
    if (c1 > 1 || c2 > 1) {
      if (s == 2) return true;
      continue;
    }
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        if (i != j && (has(i, other[s][0], other[s][1]) || has(j, other[s][2], other[s][3]))) return false;
  }
  return true;
}

// The tests on the list a builder tracks, whose triangles are found through
// the cells of their corners, answer as the Part's pairs over a list of the
// same triangles: a fan over a ring of border points, the candidates every
// corner triple of the ring and its centre.
TEST(JunctionLoops, TheTrackedListAnswersAsThePairsOverTheList) {
  Obj o;
  Tube(o, 8, 1, {0, 0, 0}, 0, 1);
  TagRing(o, 0);
  ASSERT_EQ(Upload(o, 0, 1), 1);
  std::vector<CVector> ring;
  for (int i = 0; i < 8; ++i) ring.push_back(JUNK.loopPoints[0][0][i]);
  CVector centre{0, 0, 0};
  for (const CVector& p : ring) centre = centre + p * (1.0f / 8);
  ring.push_back(centre);
  std::vector<JunctionTriangle> tracked(JUNCTION_TRIANGLES), plain;
  int n = 0;
  for (int i = 0; i < 8; i += 2) tracked[n++] = JunctionTriangle{{ring[i], ring[(i + 1) % 8], centre}};
  tracked[n++] = JunctionTriangle{{ring[1], ring[2], centre}};
  plain.assign(tracked.begin(), tracked.begin() + n);
  JUNK.TrackTriangles(tracked.data());
  int cases = 0;
  for (CVector& a : ring)
    for (CVector& b : ring)
      for (CVector& c : ring) {
        if (&a == &b || &b == &c || &a == &c) continue;
        for (int count : {1, n}) {
          SCOPED_TRACE(testing::Message() << cases);
          EXPECT_EQ(JUNK.incorrect(tracked.data(), count, a, b, c), GapByPairs(plain.data(), count, a, b, c));
          EXPECT_EQ(JUNK.complet(tracked.data(), count, a, b, c), ContinuationByPairs(plain.data(), count, a, b, c));
          EXPECT_EQ(JUNK.edgeexistnext(tracked.data(), count, a, b), JUNK.edgeexistnext(plain.data(), count, a, b));
          EXPECT_EQ(JUNK.getOcc(tracked.data(), count, a, 0, 0), JUNK.getOcc(plain.data(), count, a, 0, 0));
          cases++;
        }
      }
  JUNK.TrackTriangles(nullptr);
  EXPECT_EQ(cases, 2 * 9 * 8 * 7);
}

}  // namespace junction_loops_cases
