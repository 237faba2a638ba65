// Removing dangling, degenerate, folded and crossing faces.
#include "modelling/weld/artefacts.h"

#include <gtest/gtest.h>

#include <vector>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"

namespace artefacts_test {

// A strip of n triangles: point k at (k / 2, 0, k % 2), face k over k, k + 1, k + 2.
void Strip(CObject3D& o, int n) {
  std::vector<CVector> p;
  std::vector<Tri> t;
  for (int k = 0; k < n + 2; ++k) p.push_back({(float)(k / 2), 0, (float)(k % 2)});
  for (int k = 0; k < n; ++k) t.push_back(k % 2 ? Tri{k + 1, k, k + 2} : Tri{k, k + 1, k + 2});
  Build(o, p, t);
}

// The cube [lo, hi]^3 and, after its faces, the given triangles over their own
// points (three per triangle, numbered after the cube's 8).
void CubeAnd(CObject3D& o, float lo, float hi, const std::vector<CVector>& extra) {
  Obj c;
  BuildCubeOutward(c, lo, hi);
  std::vector<CVector> p;
  std::vector<Tri> t;
  for (int i = 0; i < c.nVertices; ++i) p.push_back(c.Vertices[i].Stok);
  for (int i = 0; i < c.nFaces; ++i) t.push_back({c.Faces[i].v0, c.Faces[i].v1, c.Faces[i].v2});
  for (size_t k = 0; k + 2 < extra.size(); k += 3) {
    const int b = (int)p.size();
    p.insert(p.end(), extra.begin() + k, extra.begin() + k + 3);
    t.push_back({b, b + 1, b + 2});
  }
  Build(o, p, t);
}

// A triangle split at its edge midpoints, in the plane y = 0, every face facing
// +y: face 0 the centre, faces 1 to 3 the corners (each sharing one edge with the
// centre and none with each other).
void MidpointSplit(CObject3D& o) {
  Build(o, {{0, 0, 0}, {2, 0, 0}, {0, 0, 2}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}},
        {{3, 4, 5}, {0, 3, 5}, {3, 1, 4}, {5, 4, 2}});
}

void Flip(CObject3D& o, int face) {
  ReverseCorners(o.Faces[face]);
  o.SetFaces();
  o.Faces[face].Norm = WindingNormal(o, o.Faces[face]);
}

// The kept faces, by the position of their first corner.
std::vector<std::vector<long>> Corners(const CObject3D& o) {
  std::vector<std::vector<long>> k;
  for (int i = 0; i < o.nFaces; ++i) {
    const PosKey p = Key(o.Vertices[o.Faces[i].v0].Stok);
    k.push_back({p.x, p.y, p.z});
  }
  return k;
}

TEST(DeleteDoubleEdgesVoid, ClosedMeshKeepsEveryFace) {
  Obj o;
  BuildCubeOutward(o, 0, 1);
  o.Modified = 0;
  DeleteDoubleEdgesVoid(&o);
  EXPECT_EQ(o.nFaces, 12);
  EXPECT_EQ(o.nVertices, 8);
  EXPECT_EQ(o.Modified, 1);
}

TEST(DeleteDoubleEdgesVoid, LoneTriangleBesideAMeshGoesWithItsVerticesAndKeys) {
  Obj o;
  CubeAnd(o, 0, 1, {{5, 0, 0}, {6, 0, 0}, {5, 0, 1}});
  o.nKeys = 1;
  o.Keys[0] = new CShortVertex[11]();
  for (int i = 0; i < 11; ++i) o.Keys[0][i].Stok.Init((float)i, 0, 0);
  DeleteDoubleEdgesVoid(&o);
  EXPECT_EQ(o.nFaces, 12);
  ASSERT_EQ(o.nVertices, 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(o.Keys[0][i].Stok.x, (float)i);
  ExpectFacesWellFormed(o, 0);
  DropKeys(&o);
}

TEST(DeleteDoubleEdgesVoid, ObjectOfOneTriangleKeepsIt) {
  Obj o;
  Build(o, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 2, 1}});
  CVertex* before = o.Vertices;
  DeleteDoubleEdgesVoid(&o);
  EXPECT_EQ(o.nFaces, 1);
  EXPECT_EQ(o.Vertices, before);
}

TEST(DeleteDoubleEdgesVoid, StripLosesBothEndsEachPassUntilOneOrTwoRemain) {
  struct Case {
    int faces;
    std::vector<int> afterEachPass;
  };
  const Case cases[] = {{6, {4, 2, 2}}, {5, {3, 1, 1}}, {7, {5, 3, 1, 1}}};
  for (const Case& c : cases) {
    Obj o;
    Strip(o, c.faces);
    for (size_t pass = 0; pass < c.afterEachPass.size(); ++pass) {
      DeleteDoubleEdgesVoid(&o);
      EXPECT_EQ(o.nFaces, c.afterEachPass[pass]) << c.faces << " faces, pass " << pass;
    }
  }
}

TEST(DeleteDoubleEdgesVoid, CoincidentVerticesCountAsOne) {
  // Two triangles sharing an edge through distinct, coincident vertices: each
  // has two open edges, so both would go and the object keeps them.
  Obj o;
  Build(o, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}}, {{0, 2, 1}, {3, 4, 5}});
  DeleteDoubleEdgesVoid(&o);
  EXPECT_EQ(o.nFaces, 2);
  // A third triangle on the same seam makes an interior face of neither: the
  // strip of three loses its two ends.
  Obj s;
  Build(s, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}, {2, 0, 0}},
        {{0, 2, 1}, {3, 4, 5}, {3, 5, 6}});
  DeleteDoubleEdgesVoid(&s);
  ASSERT_EQ(s.nFaces, 1);
  EXPECT_EQ(s.nVertices, 3);
}

TEST(DeleteDoubleEdgesVoid, BadInputChangesNothing) {
  Obj o;
  Strip(o, 4);
  o.Faces[1].v2 = 99;
  o.Modified = 0;
  DeleteDoubleEdgesVoid(&o);
  EXPECT_EQ(o.nFaces, 4);
  EXPECT_EQ(o.Modified, 0);
  DeleteDoubleEdgesVoid(nullptr);
}

TEST(StrangeFace, NeedlesAndSliversAreStrange) {
  struct Case {
    const char* name;
    std::vector<CVector> p;
    bool strange;
  };
  const Case cases[] = {
      {"regular", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, false},
      {"edge of 5e-6", {{0, 0, 0}, {5e-6f, 0, 0}, {0.5f, 0, 1}}, true},
      {"corners almost in a line", {{10, 0, 0}, {11, 0, 0}, {12, 0, 0.0005f}}, true},
      {"thin but not parallel", {{0, 0, 0}, {1, 0, 0}, {0.5f, 0, 0.1f}}, false},
  };
  for (const Case& c : cases) {
    Obj o;
    Build(o, c.p, {{0, 1, 2}});
    EXPECT_EQ(StrangeFace(&o, 0), c.strange) << c.name;
  }
  Obj o;
  Build(o, cases[1].p, {{0, 1, 2}});
  EXPECT_FALSE(StrangeFace(&o, 1));
  EXPECT_FALSE(StrangeFace(&o, -1));
  EXPECT_FALSE(StrangeFace(nullptr, 0));
}

TEST(NormNeightboor, UnitSumOfTheFaceAndItsNeighbours) {
  Obj o;
  MidpointSplit(o);
  Flip(o, 1);
  o.SetF012();
  ExpectEq(NormNeightboor(&o, 0), {0, 1, 0}, "centre: up + down + up + up");
  ExpectEq(NormNeightboor(&o, 1), {0, 0, 0}, "corner: down + up");
  ExpectEq(NormNeightboor(&o, 4), {0, 0, 0}, "outside");
}

TEST(IntersectMerge, CrossingAwayFromTheCorners) {
  Obj o;
  Build(o, {{0, 0, 0}, {2, 0, 0}, {0, 0, 2}}, {{0, 2, 1}});
  for (int i = 0; i < 3; ++i) o.Vertices[i].Calc = o.Vertices[i].Stok;
  struct Case {
    const char* name;
    CVector a, b;
    bool hit;
  };
  const Case cases[] = {
      {"through the inside", {0.5f, -1, 0.5f}, {0.5f, 1, 0.5f}, true},
      {"beside the face", {3, -1, 3}, {3, 1, 3}, false},
      {"ending on a corner", {2, 1, 0}, {2, 0, 0}, false},
      {"starting 5e-6 from a corner", {0, 5e-6f, 0}, {1, -1, 1}, false},
      {"in the face's plane", {-1, 0, 0.5f}, {3, 0, 0.5f}, false},
  };
  for (const Case& c : cases) {
    CVector a = c.a, b = c.b;
    EXPECT_EQ(IntersectMerge(&o, a, b, &o.Faces[0]), c.hit) << c.name;
  }
  CVector a = cases[0].a, b = cases[0].b;
  EXPECT_FALSE(IntersectMerge(&o, a, b, nullptr));
}

TEST(DeleteDegenNormals, ClosedMeshKeepsEveryFace) {
  Obj o;
  BuildCubeOutward(o, -1, 1);
  CVertex* before = o.Vertices;
  DeleteDegenNormals(&o);
  EXPECT_EQ(o.nFaces, 12);
  EXPECT_EQ(o.nVertices, 8);
  EXPECT_NE(o.Vertices, before);  // the kept faces replace the arrays
  ExpectClosedByPosition(o);
}

TEST(DeleteDegenNormals, FoldGoesToTheFaceThatAgreesWithItsNeighbours) {
  struct Case {
    const char* name;
    int flipped;
    int removed;
  };
  // The centre is face 0. Flipped centre: it disagrees with the mean of its
  // neighbours and goes; flipped corner: the centre agrees, the corner goes.
  const Case cases[] = {{"flipped centre", 0, 0}, {"flipped corner", 2, 2}};
  for (const Case& c : cases) {
    Obj o;
    MidpointSplit(o);
    Flip(o, c.flipped);
    std::vector<std::vector<long>> want = Corners(o);
    want.erase(want.begin() + c.removed);
    DeleteDegenNormals(&o);
    EXPECT_EQ(Corners(o), want) << c.name;
    EXPECT_EQ(o.nFaces, 3) << c.name;
  }
}

TEST(DeleteDegenNormals, ShortEdgeGoesSliverStays) {
  Obj o;
  CubeAnd(o, 0, 1, {{5, 0, 0}, {5 + 5e-6f, 0, 0}, {5.5f, 0, 1}, {10, 0, 0}, {11, 0, 0}, {12, 0, 0.0005f}});
  o.Faces[13].Norm = {0, 1, 0};
  DeleteDegenNormals(&o);
  ASSERT_EQ(o.nFaces, 13);
  ExpectEq(o.Vertices[o.Faces[12].v0].Stok, {10, 0, 0}, "the sliver is kept");
}

TEST(DeleteDegenNormals, OpenFacesCrossingEachOtherGoOnLocalPositions) {
  // Two open triangles through each other beside a cube, on an object that is
  // placed elsewhere and whose Calc positions are stale (all at one point, where
  // no face could be hit).
  const std::vector<CVector> crossing = {{4, 0, 0}, {6, 0, 0}, {5, 0, 2}, {5, -1, 0.5f}, {5, 1, 0.5f}, {5, 0, 1.5f}};
  Obj o;
  CubeAnd(o, 0, 1, crossing);
  o.Coo = {100, 0, 0};
  for (int i = 0; i < o.nVertices; ++i) o.Vertices[i].Calc = {1000, 1000, 1000};
  DeleteDegenNormals(&o);
  EXPECT_EQ(o.nFaces, 12);
  ASSERT_EQ(o.nVertices, 8);

  // Moved apart so that no edge passes through the other face, both stay.
  std::vector<CVector> apart = crossing;
  for (int k = 3; k < 6; ++k) apart[k].z += 1.6f;
  Obj q;
  CubeAnd(q, 0, 1, apart);
  DeleteDegenNormals(&q);
  EXPECT_EQ(q.nFaces, 14);
}

TEST(DeleteDegenNormals, OpenFacesCrossingAtASharedCornerGo) {
  // Face 12 lies in y = 0; face 13 shares its first corner and passes through it.
  Obj o;
  CubeAnd(o, 10, 11, {});
  std::vector<CVector> p;
  std::vector<Tri> t;
  for (int i = 0; i < o.nVertices; ++i) p.push_back(o.Vertices[i].Stok);
  for (int i = 0; i < o.nFaces; ++i) t.push_back({o.Faces[i].v0, o.Faces[i].v1, o.Faces[i].v2});
  p.insert(p.end(), {{0, 0, 0}, {2, 0, 0}, {0, 0, 2}, {1, 1, 0.3f}, {1, -1, 0.7f}});
  t.push_back({8, 10, 9});
  t.push_back({8, 11, 12});
  Obj s;
  Build(s, p, t);
  if (s.Faces[12].Norm.dot(s.Faces[13].Norm) >= 0) Flip(s, 13);
  ASSERT_LT(s.Faces[12].Norm.dot(s.Faces[13].Norm), 0.0f);
  DeleteDegenNormals(&s);
  EXPECT_EQ(s.nFaces, 12);
}

TEST(StrangeIntersect, EitherFacesEdgesAgainstTheOther) {
  Obj o;
  Build(o, {{4, 0, 0}, {6, 0, 0}, {5, 0, 2}, {5, -1, 0.5f}, {5, 1, 0.5f}, {5, 0, 1.5f}, {5, -1, 5}, {5, 1, 5}, {5, 0, 6}},
        {{0, 2, 1}, {3, 4, 5}, {6, 7, 8}});
  for (int i = 0; i < o.nVertices; ++i) o.Vertices[i].Calc = o.Vertices[i].Stok;
  EXPECT_TRUE(StrangeIntersect(&o, 0, 1));
  EXPECT_TRUE(StrangeIntersect(&o, 1, 0));
  EXPECT_FALSE(StrangeIntersect(&o, 0, 2));
  EXPECT_FALSE(StrangeIntersect(&o, 0, 3));
  EXPECT_FALSE(StrangeIntersect(nullptr, 0, 1));
}

TEST(DeleteDegenNormals, KeyFramesFollowAndBadInputChangesNothing) {
  Obj o;
  CubeAnd(o, 0, 1, {{5, 0, 0}, {5 + 5e-6f, 0, 0}, {5.5f, 0, 1}});
  o.nKeys = 1;
  o.Keys[0] = new CShortVertex[11]();
  for (int i = 0; i < 11; ++i) o.Keys[0][i].Stok.Init((float)i, 0, 0);
  DeleteDegenNormals(&o);
  ASSERT_EQ(o.nVertices, 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(o.Keys[0][i].Stok.x, (float)i);
  DropKeys(&o);

  Obj b;
  Strip(b, 3);
  b.Faces[0].v0 = -2;
  CVertex* before = b.Vertices;
  b.Modified = 0;
  DeleteDegenNormals(&b);
  EXPECT_EQ(b.Vertices, before);
  EXPECT_EQ(b.Modified, 0);
  DeleteDegenNormals(nullptr);
}

}  // namespace artefacts_test
