// Ribbons from face strips: the walk over a closed hoop and an open strip, the
// smoothing pass, the rebuilt ribbon's size, width and mapping, the path
// points, and the refusals.
#include "modelling/generate/ribbon.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>

#include <algorithm>
#include <set>
#include <vector>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"

namespace ribbon_test {

const float kRoot3 = 1.7320508f;

// A strip of equilateral triangles of edge 2 in the x-y plane facing +z:
// point j at (j, 0 or root 3, 0), face j on points j, j + 1, j + 2.
void Strip(CObject3D& o, int faces) {
  std::vector<CVector> p;
  std::vector<Tri> t;
  for (int j = 0; j < faces + 2; ++j) p.push_back({(float)j, (j % 2) * kRoot3, 0});
  for (int j = 0; j < faces; ++j) t.push_back(j % 2 ? Tri{j + 1, j, j + 2} : Tri{j, j + 1, j + 2});
  Build(o, p, t);
  for (int i = 0; i < o.nVertices; ++i) o.Vertices[i].Norm.Init(0, 0, 1);
}

// The same strip bent into a closed hoop round the y axis: 16 points, the
// lower ones at y 0, the upper at y 1, 16 faces, normals outwards.
void Hoop(CObject3D& o) {
  std::vector<CVector> p;
  std::vector<Tri> t;
  for (int j = 0; j < 16; ++j) {
    const float a = j * 0.39269908f;
    p.push_back({3 * cosf(a), (float)(j % 2), 3 * sinf(a)});
  }
  for (int j = 0; j < 16; ++j)
    t.push_back(j % 2 ? Tri{(j + 1) % 16, j, (j + 2) % 16} : Tri{j, (j + 1) % 16, (j + 2) % 16});
  Build(o, p, t);
  for (int i = 0; i < o.nVertices; ++i) {
    CVector n = o.Vertices[i].Stok;
    n.y = 0;
    n.Normalise();
    o.Vertices[i].Norm = n;
  }
}

// How many faces use each vertex.
std::vector<int> FacesPerVertex(const CObject3D& o) {
  std::vector<int> use(o.nVertices, 0);
  for (int f = 0; f < o.nFaces; ++f) ++use[o.Faces[f].v0], ++use[o.Faces[f].v1], ++use[o.Faces[f].v2];
  return use;
}

bool TagsClear(const CObject3D& o) {
  for (int f = 0; f < o.nFaces; ++f)
    if (o.Faces[f].tag) return false;
  return true;
}

RibbonLine Walk(CObject3D& o, int start) {
  o.SetF012Near();
  RibbonLine line;
  line.Records.assign(2 * o.nFaces, RibbonRecord{});
  for (int f = 0; f < o.nFaces; ++f) o.Faces[f].tag = 0;
  ParseRecObj(&line, &o, start, start);
  return line;
}

}  // namespace ribbon_test

using namespace ribbon_test;

TEST(RibbonWalk, HoopIsWalkedWholeAndStaysClosed) {
  for (int start : {0, 5, 15}) {
    Obj o;
    Hoop(o);
    const RibbonLine line = Walk(o, start);
    EXPECT_EQ(line.nribbon, 15) << start;
    EXPECT_EQ(line.ribbonclosed, 1) << start;
    // Every record is an edge midpoint half-way up the hoop.
    for (int r = 0; r < line.nribbon; ++r) EXPECT_NEAR(line.Records[r].Pos.y, 0.5f, 1e-5f);
  }
}

TEST(RibbonWalk, OpenStripFromTheMiddleStopsAtAnEndAndIsOpen) {
  Obj o;
  Strip(o, 10);
  const RibbonLine line = Walk(o, 4);
  EXPECT_EQ(line.ribbonclosed, 0);
  EXPECT_GT(line.nribbon, 0);
  EXPECT_LT(line.nribbon, 9);
  // From an end the whole strip is walked.
  const RibbonLine whole = Walk(o, 9);
  EXPECT_EQ(whole.nribbon, 9);
  EXPECT_EQ(whole.ribbonclosed, 0);
  for (int r = 0; r < whole.nribbon; ++r) EXPECT_NEAR(whole.Records[r].Norm.z, 1.0f, 1e-6f);
}

TEST(RibbonWalk, TaggedStartOrStartOutsideWalksNothing) {
  Obj o;
  Strip(o, 4);
  o.SetF012Near();
  RibbonLine line;
  line.Records.assign(8, RibbonRecord{});
  for (int start : {-1, 4, 100}) {
    ParseRecObj(&line, &o, start, start);
    EXPECT_EQ(line.nribbon, 0) << start;
  }
  o.Faces[1].tag = 1;
  ParseRecObj(&line, &o, 1, 1);
  EXPECT_EQ(line.nribbon, 0);
  EXPECT_EQ(line.ribbonclosed, 1);
}

TEST(RibbonSmooth, PassesByParity) {
  struct Case {
    const char* name;
    int mode, count, moved;  // moved: the record expected to change (-1 none)
    float turn;              // the moved record's normal z (negative: turned away)
  } cases[] = {
      {"mode 0 moves the odd record", 0, 2, 1, 1.0f},
      {"mode 1 moves the even record", 1, 3, 2, 1.0f},
      {"a normal turned away is left", 0, 2, -1, -1.0f},
      {"other modes do nothing", 2, 3, -1, 1.0f},
      {"one record does nothing", 0, 1, -1, 1.0f},
  };
  for (const Case& c : cases) {
    RibbonLine line;
    line.Records.resize(5);
    for (int i = 0; i < 5; ++i) line.Records[i] = RibbonRecord{{(float)i, (float)(i % 2), 0}, {0, 0, 1}};
    const int target = c.moved >= 0 ? c.moved : 1;
    line.Records[target].Norm.z = c.turn;
    line.nribbon = c.count;
    const std::vector<RibbonRecord> before = line.Records;
    SmoothRibbon(&line, c.mode);
    for (int i = 0; i < 5; ++i) {
      const CVector p = line.Records[i].Pos;
      if (i == c.moved) {
        // 0.7 of itself and 0.15 of each neighbour.
        const CVector want = before[i].Pos * 0.7f + (before[i - 1].Pos + before[i + 1].Pos) * 0.15f;
        EXPECT_NEAR(p.x, want.x, 1e-6f) << c.name;
        EXPECT_NEAR(p.y, want.y, 1e-6f) << c.name;
      } else {
        EXPECT_EQ(p.x, before[i].Pos.x) << c.name << " " << i;
        EXPECT_EQ(p.y, before[i].Pos.y) << c.name << " " << i;
      }
    }
  }
}

TEST(MakeRibbon, ClosedHoopGivesSevenPointsJoinedBack) {
  Obj o;
  Hoop(o);
  for (int f = 0; f < o.nFaces; ++f) o.Faces[f].nL = 40 + f;
  srand(7);
  CObject3D* r = MakeRibbon(&o, 0.25f);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->nVertices, 14);
  EXPECT_EQ(r->nFaces, 14);
  ExpectFacesWellFormed(*r, r->Faces[0].tag);
  // Joined back: every vertex of the band is in three faces, none at an open end.
  for (int use : FacesPerVertex(*r)) EXPECT_EQ(use, 3);
  EXPECT_TRUE(TagsClear(o));
  for (int f = 0; f < o.nFaces; ++f) EXPECT_EQ(o.Faces[f].nL, 40 + f);  // light-map indices kept
  DeleteObject(r);
}

TEST(MakeRibbon, OpenStripIsWalkedAgainFromAnEnd) {
  // Whatever face the walk starts from, the ribbon is the one walked from the
  // end: 9 records, 4 points, 8 vertices and 6 faces.
  std::vector<float> first;
  for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    Obj o;
    Strip(o, 10);
    srand(seed);
    CObject3D* r = MakeRibbon(&o, 0.25f);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->nVertices, 8);
    EXPECT_EQ(r->nFaces, 6);
    std::vector<float> xs;
    for (int i = 0; i < r->nVertices; ++i) xs.push_back(r->Vertices[i].Stok.x);
    std::sort(xs.begin(), xs.end());
    if (first.empty()) first = xs;
    for (size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], first[i], 1e-5f) << seed;
    EXPECT_TRUE(TagsClear(o));
    DeleteObject(r);
  }
}

TEST(MakeRibbon, WidthFromTheMeanEdgeAndMapping) {
  Obj o;
  Strip(o, 10);
  o.Coo.Init(1, 2, 3);
  o.Rot.Init(0, 90, 0);
  srand(3);
  CObject3D* r = MakeRibbon(&o, 0.25f);
  ASSERT_NE(r, nullptr);
  // Factor 0.25 on edges of 2: half-width 0.5 across the centre line at
  // y = root 3 / 2, the band vertical (normals along z); u 0 on the -y side.
  const int N = r->nVertices / 2;
  std::set<float> along;
  for (int i = 0; i < r->nVertices; ++i) {
    const CVertex& v = r->Vertices[i];
    const float side = v.Stok.y - kRoot3 / 2;
    EXPECT_NEAR(f_abs(side), 0.5f, 1e-5f) << i;
    EXPECT_EQ(v.Map.x, side < 0 ? 0.0f : 1.0f) << i;
    EXPECT_NEAR(v.Stok.z, 0.0f, 1e-6f);
    along.insert(v.Map.y);
  }
  ASSERT_EQ((int)along.size(), N);
  EXPECT_EQ(*along.begin(), 0.0f);
  EXPECT_NEAR(*along.rbegin(), (N - 1) / (float)N, 1e-6f);
  EXPECT_EQ(r->Coo.x, 1.0f);
  EXPECT_EQ(r->Rot.y, 90.0f);
  DeleteObject(r);
}

TEST(MakeRibbon, RefusalsGiveNull) {
  struct Case {
    const char* name;
    int faces;  // strip faces; 0 an object without faces, -1 a bad corner
  } cases[] = {
      {"no faces", 0}, {"a corner outside", -1}, {"one face", 1}, {"two faces, one record", 2},
      {"four faces, three records: one point", 4},
  };
  for (const Case& c : cases) {
    Obj o;
    if (c.faces > 0) {
      Strip(o, c.faces);
    } else {
      Strip(o, 3);
      if (c.faces == 0) o.nFaces = 0;
      else o.Faces[1].v2 = 99;
    }
    srand(1);
    EXPECT_EQ(MakeRibbon(&o, 0.5f), nullptr) << c.name;
    int count = -1;
    if (c.faces <= 0) {
      EXPECT_EQ(MakeRibbonShape(&o, &count), nullptr) << c.name;
      EXPECT_EQ(count, 0) << c.name;
    }
  }
  EXPECT_EQ(MakeRibbon(nullptr, 1.0f), nullptr);
  // Five faces give four records and the first pair of faces.
  Obj five;
  Strip(five, 5);
  CObject3D* r = MakeRibbon(&five, 0.5f);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->nFaces, 2);
  DeleteObject(r);
}

TEST(MakeRibbonShape, HoopRepeatsItsFirstPoint) {
  Obj o;
  Hoop(o);
  srand(11);
  int count = 0;
  CVector* p = MakeRibbonShape(&o, &count);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(count, 8);
  EXPECT_EQ(p[7].x, p[0].x);
  EXPECT_EQ(p[7].z, p[0].z);
  for (int i = 0; i < count; ++i) EXPECT_NEAR(p[i].y, 0.5f, 1e-5f);
  EXPECT_TRUE(TagsClear(o));
  delete[] p;
}

TEST(MakeRibbonShape, OpenStripOfTooFewRecordsGivesNothing) {
  for (int faces : {1, 2}) {
    Obj o;
    Strip(o, faces);
    int count = -1;
    srand(1);
    EXPECT_EQ(MakeRibbonShape(&o, &count), nullptr) << faces;
    EXPECT_EQ(count, 0) << faces;
  }
  // From an end of ten faces: nine records, four points, no repeat.
  Obj o;
  Strip(o, 10);
  int count = 0;
  srand(1);
  CVector* p = MakeRibbonShape(&o, &count);
  delete[] p;
  EXPECT_EQ(count, 4);
}

// Whatever face the walk starts from (the seeds draw each of the ten), the line
// is the one walked from the strip's last end face: the same four points.
TEST(MakeRibbonShape, OpenStripIsWalkedAgainFromAnEnd) {
  std::vector<CVector> first;
  std::set<int> starts;
  for (unsigned seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE(seed);
    Obj o;
    Strip(o, 10);
    srand(seed);
    starts.insert(rand() % o.nFaces);
    srand(seed);
    int count = 0;
    CVector* p = MakeRibbonShape(&o, &count);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(count, 4);
    if (first.empty()) first.assign(p, p + count);
    for (int i = 0; i < count; ++i) {
      EXPECT_NEAR(p[i].x, first[i].x, 1e-5f) << i;
      EXPECT_NEAR(p[i].y, first[i].y, 1e-5f) << i;
      EXPECT_NEAR(p[i].z, first[i].z, 1e-5f) << i;
    }
    EXPECT_TRUE(TagsClear(o));
    delete[] p;
  }
  EXPECT_EQ(starts.size(), 10u);
}
