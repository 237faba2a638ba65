// The marker probe: face boxes, a probe far from the mesh, the relaxation's
// stops, openings of a face met twice and past the table, agreement with the
// scanning form, and the flood over group marks.
#include "modelling/bones/marker.h"

#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <vector>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "marker_literal.h"
#include "modelling/weld/weld.h"
#include "test_rng.h"

namespace marker_test {

// The marker of the trunk commands: a welded unit sphere of 16 segments,
// turned 90 degrees about x, with its face adjacency.
CObject3D* MarkerSphere(int segments = 16) {
  CObject3D* s = new CObject3D;
  s->Sphere(1.0f, segments);
  s->Rotation(90, 0, 0);
  CObject3D* m = ConvertLinear(s, SMALLF, 1000, 1);
  DeleteObject(s);
  m->SetFaces();
  m->SetF012();
  return m;
}

struct MarkerHeld {
  CObject3D* o;
  explicit MarkerHeld(CObject3D* m) : o(m) {}
  ~MarkerHeld() { DeleteObject(o); }
  CObject3D* operator->() { return o; }
};

// A triangle spanning the box lo..hi, appended to points and tris.
void MarkerBoxTri(std::vector<CVector>& p, std::vector<Tri>& t, CVector lo, CVector hi) {
  const int n = (int)p.size();
  p.push_back({lo.x, lo.y, lo.z});
  p.push_back({hi.x, lo.y, hi.z});
  p.push_back({lo.x, hi.y, hi.z});
  t.push_back({n, n + 1, n + 2});
}

void MarkerMesh(CObject3D& o, const std::vector<CVector>& p, const std::vector<Tri>& t, MarkerMarks& marks) {
  Build(o, p, t);
  o.SetF012();
  marks.Prepare(&o);
}

bool MarkerSame(const CVector& a, const CVector& b) { return memcmp(&a, &b, sizeof a) == 0; }

}  // namespace marker_test

using namespace marker_test;

TEST(MarkerBoxes, PlacedAndLocalCornersFromTheStartValues) {
  const struct {
    V3 a, b, c, lo, hi;
  } cases[] = {
      {{1, 2, 3}, {-1, 5, 0}, {0, 0, 7}, {-1, 0, 0}, {1, 5, 7}},
      {{20000, 0, 0}, {30000, 1, 1}, {25000, 0, 1}, {10000, 0, 0}, {30000, 1, 1}},  // beyond 10000
      {{-20000, 0, 0}, {-30000, 1, 1}, {-25000, 0, 1}, {-30000, 0, 0}, {-10000, 1, 1}},
  };
  for (const auto& c : cases) {
    HeapObj o;
    Build(*o.o, {{c.a.x, c.a.y, c.a.z}, {c.b.x, c.b.y, c.b.z}, {c.c.x, c.c.y, c.c.z}}, {{0, 1, 2}});
    CVector mn, mx;
    MarkerBoxObj(&o->Faces[0], mn, mx);
    ExpectEq(mn, c.lo, "local min");
    ExpectEq(mx, c.hi, "local max");
    for (int i = 0; i < 3; ++i) o->Vertices[i].Calc = o->Vertices[i].Stok + CVector{1, 1, 1};
    MarkerBox(&o->Faces[0], mn, mx);
    const bool clipped = c.a.x > 10000 || c.a.x < -10000;
    if (!clipped) {
      ExpectEq(mn, {c.lo.x + 1, c.lo.y + 1, c.lo.z + 1}, "placed min");
      ExpectEq(mx, {c.hi.x + 1, c.hi.y + 1, c.hi.z + 1}, "placed max");
    }
  }
}

TEST(MarkerProbe, AFarPointMeetsNothingAndHasNoOpening) {
  MarkerHeld marker(MarkerSphere());
  HeapObj mesh;
  MarkerMarks marks;
  std::vector<CVector> p;
  std::vector<Tri> t;
  GridMesh(6, p, t);
  MarkerMesh(*mesh.o, p, t, marks);
  for (int i = 0; i < mesh->nFaces; ++i) mesh->Faces[i].tag = 5;
  const CVector far{100, 100, 100};
  const CVector got = IntersectMarkerFacesRelax(far, CVector{0, -1, 0}, 1.0f, marker.o, mesh.o, marks);
  EXPECT_TRUE(MarkerSame(got, far));
  CVector centres[MARKER_MAX_OPENINGS];
  float sizes[MARKER_MAX_OPENINGS];
  EXPECT_EQ(GetSelectedGroupNodes(marker.o, mesh.o, centres, sizes, marks), 0);
  for (int i = 0; i < mesh->nFaces; ++i) {
    EXPECT_EQ(mesh->Faces[i].tag, 0);
    EXPECT_EQ(marks.Hit[i], 0);
    EXPECT_EQ(marks.Band[i], 0);
  }
}

TEST(MarkerProbe, TheRelaxationStopsOnARepeatedCentreAndAfter64Probes) {
  MarkerHeld marker(MarkerSphere());
  // Face A about the origin, face B about (1.125, 0, 0): a marker of radius 1
  // at either centre reaches only the other.
  const CVector ca{0, 0, 0}, cb{1.125f, 0, 0};
  std::vector<CVector> p;
  std::vector<Tri> t;
  MarkerBoxTri(p, t, {-0.125f, -0.125f, -0.125f}, {0.125f, 0.125f, 0.125f});
  MarkerBoxTri(p, t, {1.0f, -0.125f, -0.125f}, {1.25f, 0.125f, 0.125f});
  HeapObj mesh;
  MarkerMarks marks;
  MarkerMesh(*mesh.o, p, t, marks);
  const CVector dir{0, 1, 0};
  ASSERT_TRUE(MarkerSame(IntersectMarkerFaces(ca, dir, 1.0f, marker.o, mesh.o, marks), cb));
  ASSERT_TRUE(MarkerSame(IntersectMarkerFaces(cb, dir, 1.0f, marker.o, mesh.o, marks), ca));
  // Two centres 1.125 apart: each step as long as the one before; the 64th
  // probe (an even one) lands on A again.
  EXPECT_TRUE(MarkerSame(IntersectMarkerFacesRelax(ca, dir, 1.0f, marker.o, mesh.o, marks), ca));
  // Only A, from the left: the first probe moves to A's centre, the second
  // gives the same centre (step 0).
  marks.Connected[1] = 0;
  const CVector left{-1.125f, 0, 0};
  ASSERT_TRUE(MarkerSame(IntersectMarkerFaces(left, dir, 1.0f, marker.o, mesh.o, marks), ca));
  EXPECT_TRUE(MarkerSame(IntersectMarkerFacesRelax(left, dir, 1.0f, marker.o, mesh.o, marks), ca));
  // The direction takes no part.
  EXPECT_TRUE(MarkerSame(IntersectMarkerFacesRelax(left, CVector{5, -2, 0}, 1.0f, marker.o, mesh.o, marks), ca));
}

TEST(MarkerOpenings, AFaceMetTwiceCarriesTheOpeningOfTheLaterMarkerFace) {
  MarkerHeld marker(MarkerSphere());
  // A rod through the marker along x meets it at both ends.
  std::vector<CVector> p;
  std::vector<Tri> t;
  MarkerBoxTri(p, t, {-2, -0.05f, -0.05f}, {2, 0.05f, 0.05f});
  HeapObj mesh;
  MarkerMarks marks;
  MarkerMesh(*mesh.o, p, t, marks);
  IntersectMarkerFaces(CVector{0, 0, 0}, CVector{0, 0, 1}, 1.0f, marker.o, mesh.o, marks);
  ASSERT_GT(marks.Hit[0], 0);
  const int later = marks.Hit[0] - 1;
  // Which opening holds the later marker face: the one of the lowest hit face or not.
  int lowest = -1;
  for (int i = 0; i < marker->nFaces && lowest < 0; ++i)
    if (marks.HitFlag[i]) lowest = i;
  for (int i = 0; i < marker->nFaces; ++i) marker->Faces[i].tag = 0;
  TagCloseToCloseFaces2(marker.o, lowest, 1, marks.HitFlag.data());
  const int want = marker->Faces[later].tag == 1 ? 1 : 2;
  CVector centres[MARKER_MAX_OPENINGS];
  float sizes[MARKER_MAX_OPENINGS];
  ASSERT_EQ(GetSelectedGroupNodes(marker.o, mesh.o, centres, sizes, marks), 2);
  EXPECT_EQ(mesh->Faces[0].tag, want);
  CVector rod = p[0] + p[1] + p[2];
  rod /= 3.0f;
  EXPECT_TRUE(MarkerSame(centres[want - 1], rod));
  EXPECT_TRUE(MarkerSame(centres[2 - want], CVector{0, 0, 0}));
  for (int k = 0; k < 2; ++k) {
    EXPECT_GT(sizes[k], 0);
    EXPECT_LE(sizes[k], 2 * sqrtf(3));
  }
  for (int i = 0; i < marker->nFaces; ++i) {
    EXPECT_EQ(marker->Faces[i].tag, 0);
    EXPECT_EQ(marks.GroupMark[i], 0);
  }
}

TEST(MarkerOpenings, OpeningsPast128AreDropped) {
  // 200 marker faces without neighbours, each hit and each the mark of one mesh face.
  const int n = 200;
  std::vector<CVector> p;
  std::vector<Tri> t;
  for (int i = 0; i < n; ++i) MarkerBoxTri(p, t, {(float)i, 0, 0}, {i + 0.5f, 0.5f, 0.5f});
  HeapObj marker, mesh;
  Build(*marker.o, p, t);
  for (int i = 0; i < n; ++i) marker->Faces[i].f01 = marker->Faces[i].f12 = marker->Faces[i].f20 = -1;
  MarkerMarks marks;
  Build(*mesh.o, p, t);
  marks.Prepare(mesh.o);
  marks.HitFlag.assign(n, 1);
  for (int i = 0; i < n; ++i) marks.Hit[i] = (unsigned short)(i + 1);
  CVector centres[MARKER_MAX_OPENINGS];
  float sizes[MARKER_MAX_OPENINGS];
  EXPECT_EQ(GetSelectedGroupNodes(marker.o, mesh.o, centres, sizes, marks), MARKER_MAX_OPENINGS);
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(mesh->Faces[i].tag, i < MARKER_MAX_OPENINGS ? i + 1 : 0) << i;
    EXPECT_EQ(marks.GroupMark[i], 0);
  }
  EXPECT_EQ(centres[127].x, (3 * 127 + 0.5f) / 3);
}

namespace marker_test {

// Two crossing tubes of radius 1.5 with noisy rings: a trunk along y and a
// branch along x.
void MarkerTubes(CObject3D& o, unsigned seed, MarkerMarks& marks) {
  Rng rng{seed};
  std::vector<CVector> p;
  std::vector<Tri> t;
  const int segs = 20, rings = 24;
  for (int tube = 0; tube < 2; ++tube) {
    const int first = (int)p.size();
    for (int r = 0; r <= rings; ++r)
      for (int s = 0; s < segs; ++s) {
        const float a = 6.2831853f * s / segs, along = -4 + 8.0f * r / rings;
        const float rad = 1.5f + 0.02f * (float)rng.Below(10);
        const float u = rad * cosf(a), v = rad * sinf(a);
        p.push_back(tube == 0 ? CVector{u, along, v} : CVector{along + 4, u + 1, v});
      }
    for (int r = 0; r < rings; ++r)
      for (int s = 0; s < segs; ++s) {
        const int a = first + r * segs + s, b = first + r * segs + (s + 1) % segs, c = a + segs, d = b + segs;
        t.push_back({a, c, b});
        t.push_back({b, c, d});
      }
  }
  MarkerMesh(o, p, t, marks);
  for (int i = 0; i < o.nFaces; ++i) marks.Connected[i] = rng.Below(8) != 0;
}

}  // namespace marker_test

TEST(MarkerProbe, SameMarksOpeningsAndCentresAsTheScanningForm) {
  for (int segments : {10, 16, 24}) {
    MarkerHeld marker(MarkerSphere(segments));
    MarkerHeld marker2(MarkerSphere(segments));
    HeapObj fast, slow;
    MarkerMarks mf, ms;
    MarkerTubes(*fast.o, 7 + segments, mf);
    MarkerTubes(*slow.o, 7 + segments, ms);
    Rng rng{(unsigned)segments};
    int several = 0;  // probes with more than one opening
    for (int probe = 0; probe < 12; ++probe) {
      // Points in the trunk, every third one by the branch's joint.
      const CVector at = probe % 3 == 2 ? CVector{1.0f + (float)rng.Below(100) / 100, 1, 0}
                                        : CVector{(float)rng.Below(200) / 100 - 1, (float)rng.Below(600) / 100 - 3,
                                                  (float)rng.Below(200) / 100 - 1};
      const float r = 1.0f + (float)rng.Below(140) / 100;
      const CVector a = IntersectMarkerFacesRelax(at, CVector{0, 1, 0}, r, marker.o, fast.o, mf);
      const CVector b = marker_literal::Relax(at, r, marker2.o, slow.o, ms);
      ASSERT_TRUE(MarkerSame(a, b)) << segments << " " << probe;
      ASSERT_EQ(mf.Hit, ms.Hit);
      ASSERT_EQ(mf.HitFlag, ms.HitFlag);
      ASSERT_EQ(mf.Band, ms.Band);
      for (int i = 0; i < fast->nFaces; ++i) ASSERT_EQ(fast->Faces[i].tag, slow->Faces[i].tag) << i;
      CVector ca[MARKER_MAX_OPENINGS], cb[MARKER_MAX_OPENINGS];
      float sa[MARKER_MAX_OPENINGS], sb[MARKER_MAX_OPENINGS];
      const int na = GetSelectedGroupNodes(marker.o, fast.o, ca, sa, mf);
      const int nb = marker_literal::Openings(marker2.o, slow.o, cb, sb, ms);
      ASSERT_EQ(na, nb);
      several += na > 1;
      for (int k = 0; k < na; ++k) {
        EXPECT_TRUE(MarkerSame(ca[k], cb[k])) << k;
        EXPECT_EQ(sa[k], sb[k]) << k;
      }
      for (int i = 0; i < fast->nFaces; ++i) ASSERT_EQ(fast->Faces[i].tag, slow->Faces[i].tag) << i;
      for (int i = 0; i < marker->nFaces; ++i) ASSERT_EQ(marker->Faces[i].tag, marker2->Faces[i].tag);
    }
    EXPECT_GT(several, 0);
  }
}

TEST(MarkerProbe, MarksThatDoNotFitChangeNothing) {
  MarkerHeld marker(MarkerSphere());
  HeapObj mesh;
  MarkerMarks marks;
  std::vector<CVector> p;
  std::vector<Tri> t;
  GridMesh(4, p, t);
  MarkerMesh(*mesh.o, p, t, marks);
  marks.Connected.pop_back();
  for (int i = 0; i < mesh->nFaces; ++i) mesh->Faces[i].tag = 3;
  const CVector at{2, 0, 2};
  EXPECT_TRUE(MarkerSame(IntersectMarkerFacesRelax(at, at, 1.0f, marker.o, mesh.o, marks), at));
  CVector centres[MARKER_MAX_OPENINGS];
  float sizes[MARKER_MAX_OPENINGS];
  EXPECT_EQ(GetSelectedGroupNodes(marker.o, mesh.o, centres, sizes, marks), 0);
  for (int i = 0; i < mesh->nFaces; ++i) EXPECT_EQ(mesh->Faces[i].tag, 3);
  marks.Prepare(mesh.o);
  mesh->Faces[2].v1 = 1000;
  EXPECT_TRUE(MarkerSame(IntersectMarkerFaces(at, at, 1.0f, marker.o, mesh.o, marks), at));
  EXPECT_EQ(mesh->Faces[0].tag, 3);
}

TEST(MarkerFlood, FollowsFacesWithAGroupMarkOnly) {
  HeapObj o;
  std::vector<CVector> p;
  std::vector<Tri> t;
  GridMesh(3, p, t);  // 18 faces, 2 per quad, quads x + 3 z
  Build(*o.o, p, t);
  o->SetF012();
  // Marks on the quads of the first column and the first row.
  std::vector<unsigned short> mark(18, 0);
  for (int q : {0, 1, 2, 3, 6}) mark[2 * q] = mark[2 * q + 1] = 1;
  const struct {
    int face, tag, start;
    int count;  // faces with the tag afterwards
  } cases[] = {{0, 4, 0, 10}, {8, 4, 0, 0}, {0, 0, 0, 0}, {0, 4, 2, 0}, {-1, 4, 0, 0}, {30, 4, 0, 0}};
  for (const auto& c : cases) {
    for (int i = 0; i < 18; ++i) o->Faces[i].tag = 0;
    o->Faces[0].tag = c.start;
    TagCloseToCloseFaces2(o.o, c.face, c.tag, mark.data());
    int count = 0;
    for (int i = 0; i < 18; ++i) {
      count += c.tag && o->Faces[i].tag == c.tag;
      if (!mark[i]) {
        EXPECT_EQ(o->Faces[i].tag, 0) << i;
      }
    }
    EXPECT_EQ(count, c.count) << c.face << " " << c.tag;
  }
  TagCloseToCloseFaces2(o.o, 0, 1, nullptr);
}
