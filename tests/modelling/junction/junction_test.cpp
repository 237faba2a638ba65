// The edge junction between two objects' tagged borders.
#include "modelling/junction/edgejunction.h"
#include "modelling/junction/commands.h"

#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "closed_soup.h"
#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "junction_tubes.h"

namespace junction_build_cases {

using junction_tubes::TagRing;
using junction_tubes::Tube;

struct Result {
  CObject3D* o = nullptr;
  ~Result() { DeleteObject(o); }
};

void ExpectNoDegenerate(const CObject3D& o) {
  for (int i = 0; i < o.nFaces; ++i) {
    const CFace& f = o.Faces[i];
    const CVector a = o.Vertices[f.v0].Stok, b = o.Vertices[f.v1].Stok, c = o.Vertices[f.v2].Stok;
    EXPECT_FALSE(JunctionSame(a, b) || JunctionSame(b, c) || JunctionSame(c, a)) << "face " << i;
  }
}

// Two tubes along y with a gap, their facing rings tagged.
void FacingTubes(CObject3D& a, int na, float ra, CObject3D& b, int nb, float rb) {
  Tube(a, na, ra, {0, 0, 0}, 0, 1);
  TagRing(a, 1);
  Tube(b, nb, rb, {0, 0, 0}, 1.5f, 2.5f);
  TagRing(b, 1.5f);
}

TEST(JunctionDo, TubesEndToEnd) {
  Obj a, b;
  FacingTubes(a, 12, 1, b, 12, 1);
  for (int i = 0; i < a.nFaces; ++i) a.Faces[i].nT = 7;
  Result r;
  r.o = JUNK.Do(&a, &b, 3);
  ASSERT_NE(r.o, nullptr);
  EXPECT_STREQ(r.o->Name, "JUNCTION");
  EXPECT_GE(r.o->nFaces, 22);
  EXPECT_LE(r.o->nFaces, 26);
  EXPECT_EQ(r.o->nVertices, 3 * r.o->nFaces);
  EXPECT_EQ(r.o->Status, 2);
  EXPECT_EQ(r.o->Status2, 2);
  EXPECT_EQ(r.o->Layer, 3);
  for (int i = 0; i < r.o->nFaces; ++i) {
    const CFace& f = r.o->Faces[i];
    EXPECT_EQ(f.nT, 7);
    // Fields the junction does not set stay zero.
    EXPECT_EQ(f.tag2, 0);
    EXPECT_EQ(f.ref, 0);
    EXPECT_EQ(f.mp0.x + f.mp1.y + f.mp2.x, 0.0f);
  }
  for (int i = 0; i < r.o->nVertices; ++i) {
    EXPECT_EQ(r.o->Vertices[i].Map.x + r.o->Vertices[i].Map.y, 0.0f);
    EXPECT_EQ(r.o->Vertices[i].tag2, 0);
  }
  ExpectNoDegenerate(*r.o);
  // The two tubes and the strip are closed but for the far rings.
  ClosedSoup soup;
  soup.Add(&a);
  soup.Add(&b);
  soup.Add(r.o);
  EXPECT_EQ(OpenSoupEdges(soup, 1e-4f), 24);
}

TEST(JunctionDo, SmallRingAgainstLargeRing) {
  Obj a, b;
  FacingTubes(a, 6, 1, b, 40, 1.2f);
  Result r;
  r.o = JUNK.Do(&a, &b);
  ASSERT_NE(r.o, nullptr);
  EXPECT_GE(r.o->nFaces, 40);
  ExpectNoDegenerate(*r.o);
  ClosedSoup soup;
  soup.Add(&a);
  soup.Add(&b);
  soup.Add(r.o);
  EXPECT_EQ(OpenSoupEdges(soup, 1e-4f), 46);
}

TEST(JunctionDo, RingsOutOfRangeGiveAnEmptyStrip) {
  // No target point within the squared distance of 1e6: every point is skipped.
  Obj a, b;
  Tube(a, 8, 1, {0, 0, 0}, 0, 1);
  TagRing(a, 1);
  Tube(b, 8, 1, {0, 0, 0}, 1500, 1501);
  TagRing(b, 1500);
  Result r;
  r.o = JUNK.Do(&a, &b);
  ASSERT_NE(r.o, nullptr);
  EXPECT_EQ(r.o->nFaces, 0);
}

TEST(JunctionDo, PairingRefusesLoopsPastItsCopies) {
  // Two loops each; one of the first object's rings has 1,100 points.
  Obj a, b;
  Tube(a, 1100, 1, {0, 0, 0}, 0, 1);
  Obj a2;
  Tube(a2, 10, 1, {5, 0, 0}, 0, 1);
  a.Add(&a2);
  TagRing(a, 1);
  Tube(b, 10, 1, {0, 0, 0}, 1.5f, 2.5f);
  Obj b2;
  Tube(b2, 10, 1, {5, 0, 0}, 1.5f, 2.5f);
  b.Add(&b2);
  TagRing(b, 1.5f);
  EXPECT_EQ(JUNK.Do(&a, &b), nullptr);
}

TEST(JunctionDo, RefusedCases) {
  // The second object's loop lies behind the first's although its box is beyond.
  Obj a, b;
  Tube(a, 8, 1, {0, 0, 0}, 0, 1);
  TagRing(a, 1);
  Tube(b, 8, 2, {0, 0, 0}, 0.5f, 3);
  TagRing(b, 0.5f);
  EXPECT_EQ(JUNK.Do(&a, &b), nullptr);
  EXPECT_EQ(JUNK.Do(nullptr, &b), nullptr);
  // Nothing tagged on the second: no loop.
  for (int i = 0; i < b.nVertices; ++i) b.Vertices[i].tag2 = 0;
  EXPECT_EQ(JUNK.Do(&a, &b), nullptr);
}

// A flat ring at height y between radii r0 and r1, both borders tagged.
void Annulus(CObject3D& o, int n, float r0, float r1, float y) {
  std::vector<CVector> p;
  std::vector<Tri> t;
  for (int k = 0; k < 2; ++k)
    for (int i = 0; i < n; ++i) {
      const float a = 6.2831853f * i / n, r = k ? r1 : r0;
      p.push_back({r * cosf(a), y, r * sinf(a)});
    }
  for (int i = 0; i < n; ++i) {
    const int a = i, b = (i + 1) % n;
    t.push_back({a, b, a + n});
    t.push_back({b, b + n, a + n});
  }
  Build(o, p, t);
  for (int i = 0; i < o.nVertices; ++i) o.Vertices[i].tag2 = 1;
  o.Status = 1;
}

TEST(JunctionDo, ConcentricRingsGiveNull) {
  Obj a, b;
  Annulus(a, 12, 1, 2, 1);
  Tube(b, 12, 1, {0, 0, 0}, 2, 3);
  TagRing(b, 2);
  TagRing(b, 3, true);
  EXPECT_EQ(JUNK.Do(&a, &b), nullptr);
}

TEST(JunctionDo, TwoPairsSideBySide) {
  Obj a, b;
  Tube(a, 10, 1, {0, 0, 0}, 0, 1);
  Obj a2;
  Tube(a2, 10, 1, {5, 0, 0}, 0, 1);
  a.Add(&a2);
  TagRing(a, 1);
  Tube(b, 10, 1, {0, 0, 0}, 1.5f, 2.5f);
  Obj b2;
  Tube(b2, 10, 1, {5, 0, 0}, 1.5f, 2.5f);
  b.Add(&b2);
  TagRing(b, 1.5f);
  Result r;
  r.o = JUNK.Do(&a, &b);
  ASSERT_NE(r.o, nullptr);
  EXPECT_GE(r.o->nFaces, 36);
  ExpectNoDegenerate(*r.o);
  // Strips near both tubes.
  int left = 0, right = 0;
  for (int i = 0; i < r.o->nVertices; ++i) (r.o->Vertices[i].Stok.x > 2.5f ? right : left)++;
  EXPECT_GT(left, 0);
  EXPECT_GT(right, 0);
  // The tags left on the inputs mark the second pair only.
  for (CObject3D* o : {(CObject3D*)&a, (CObject3D*)&b})
    for (int i = 0; i < o->nVertices; ++i)
      if (o->Vertices[i].tag2) {
        EXPECT_GT(o->Vertices[i].Stok.x, 2.5f);
      }
  ClosedSoup soup;
  soup.Add(&a);
  soup.Add(&b);
  soup.Add(r.o);
  EXPECT_EQ(OpenSoupEdges(soup, 1e-4f), 40);
}

// Three tubes like a Y: one above, two of n points below, their facing rings
// tagged; the lower two are one object.
void YTubes(CObject3D& upper, CObject3D& lower, int n, bool wall, int status = 0) {
  Tube(upper, 16, 1.2f, {0, 0, 0}, 2, 3);
  TagRing(upper, 2);
  Tube(lower, n, 0.45f, {-0.55f, 0, 0}, 0, 1);
  Obj right;
  Tube(right, n, 0.45f, {0.55f, 0, 0}, 0, 1);
  lower.Add(&right);
  if (wall) {
    // An untagged square across the gap between the lower tubes.
    Obj w;
    Build(w, {{0, 0.5f, -0.6f}, {0, 1.5f, -0.6f}, {0, 0.5f, 0.4f}, {0, 1.5f, 0.4f}}, {{0, 1, 2}, {1, 3, 2}});
    lower.Add(&w);
  }
  lower.Status = status;
  TagRing(lower, 1);
}

TEST(JunctionBranching, YOfThreeTubes) {
  // Status 1 turns the lower loops so that no point may bridge: the upper
  // loop is joined to both directly.
  struct Case {
    int n, status;
  } cases[] = {{12, 0}, {4, 0}, {12, 1}};
  for (const Case& c : cases) {
    const int n = c.n;
    Obj upper, lower;
    YTubes(upper, lower, n, false, c.status);
    Result r;
    r.o = JUNK.Do(&upper, &lower);
    ASSERT_NE(r.o, nullptr) << n;
    EXPECT_STREQ(r.o->Name, "JUNCTION");
    EXPECT_GE(r.o->nFaces, 16) << n;
    EXPECT_EQ(r.o->Status, 2);
    ExpectNoDegenerate(*r.o);
    // The strip reaches both lower rings.
    int left = 0, right = 0;
    for (int i = 0; i < r.o->nVertices; ++i) {
      const CVector& p = r.o->Vertices[i].Stok;
      if (fabsf(p.y - 1) < 1e-4f) (p.x < 0 ? left : right)++;
    }
    EXPECT_GT(left, 0) << n;
    EXPECT_GT(right, 0) << n;
  }
}

TEST(JunctionBranching, BridgeThroughAnObjectGivesNull) {
  Obj upper, lower;
  YTubes(upper, lower, 12, true);
  EXPECT_EQ(JUNK.Do(&upper, &lower), nullptr);
}

TEST(JunctionWholeObjects, TwoCylindersJoinTheirNearestEnds) {
  Obj a, b;
  Tube(a, 12, 1, {0, 0, 0}, 0, 1);
  Tube(b, 12, 1, {0, 0, 0}, 1.5f, 2.5f);
  Result r;
  r.o = JunctionEdgesClose2(&a, &b);
  ASSERT_NE(r.o, nullptr);
  EXPECT_GE(r.o->nFaces, 22);
  for (int i = 0; i < r.o->nVertices; ++i) {
    EXPECT_GE(r.o->Vertices[i].Stok.y, 1 - 1e-4f);
    EXPECT_LE(r.o->Vertices[i].Stok.y, 1.5f + 1e-4f);
  }
  // An object without open border gives nothing.
  Obj cube;
  BuildCubeOutward(cube, 0, 1);
  EXPECT_EQ(JunctionEdgesClose2(&a, &cube), nullptr);
  EXPECT_EQ(JunctionEdgesClose2(&a, nullptr), nullptr);
}

TEST(JunctionWholeObjects, ThreeTubesBranch) {
  Obj upper, left, right;
  Tube(upper, 16, 1.2f, {0, 0, 0}, 2, 3);
  Tube(left, 12, 0.45f, {-0.55f, 0, 0}, 0, 1);
  Tube(right, 12, 0.45f, {0.55f, 0, 0}, 0, 1);
  Result r;
  r.o = JunctionEdgesClose3(&left, &right, &upper);
  ASSERT_NE(r.o, nullptr);
  int low[2] = {0, 0}, high = 0;
  for (int i = 0; i < r.o->nVertices; ++i) {
    const CVector& p = r.o->Vertices[i].Stok;
    EXPECT_GE(p.y, 1 - 1e-4f);
    EXPECT_LE(p.y, 2 + 1e-4f);
    if (fabsf(p.y - 1) < 1e-4f) low[p.x < 0 ? 0 : 1]++;
    if (fabsf(p.y - 2) < 1e-4f) high++;
  }
  EXPECT_GT(low[0], 0);
  EXPECT_GT(low[1], 0);
  EXPECT_GT(high, 0);
  EXPECT_EQ(JunctionEdgesClose3(&left, &right, nullptr), nullptr);
}

TEST(JunctionWholeObjects, VertexHelpers) {
  Obj o;
  Tube(o, 8, 1, {0, 0, 0}, 0, 2);
  o.Calculate();
  CVector up{0, 1, 0};
  EXPECT_FLOAT_EQ(distminiU(&o, up), 0);
  EXPECT_FLOAT_EQ(distmaxiU(&o, up), 2);
  Obj empty;
  EXPECT_FLOAT_EQ(distminiU(&empty, up), 1000000.0f);
  EXPECT_FLOAT_EQ(distmaxiU(&empty, up), -1000000.0f);
  TagRing(o, 0);
  CVector p = o.Vertices[3].Calc;
  UnSelect(&o, p);
  EXPECT_EQ(o.Vertices[3].tag2, 0);
  EXPECT_EQ(o.Vertices[2].tag2, 1);
}

}  // namespace junction_build_cases
