// Outline objects: silhouette edges of a cube seen from the daylight or a
// light, open edges, the selection, the quads' shape and the refusals.
#include "modelling/generate/highlight.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"

namespace highlight_test {

CObject3D* Outline(CObject3D& o, int choice, CVector day, const std::vector<CVector>& lights = {}, float width = 0.5f) {
  return GenHighlightObj(&o, choice, width, day, lights.data(), (int)lights.size());
}

// One triangle in y = 0; its winding normal points down.
void Triangle(CObject3D& o) { Build(o, {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, 1, 2}}); }

// The result's positions, rounded, as a set.
std::vector<PosKey> Positions(const CObject3D& o) {
  std::vector<PosKey> keys;
  for (int v = 0; v < o.nVertices; ++v) keys.push_back(Key(o.Vertices[v].Stok));
  std::sort(keys.begin(), keys.end());
  auto same = [](const PosKey& a, const PosKey& b) { return !(a < b) && !(b < a); };
  keys.erase(std::unique(keys.begin(), keys.end(), same), keys.end());
  return keys;
}

TEST(GenHighlightObj, CubeGivesSixQuadsOffAxisAndNoneAlongAnAxis) {
  struct Case {
    const char* name;
    CVector day;
    int faces;  // 0: null
  } cases[] = {
      {"off-axis: six silhouette edges, twelve triangles", {1, 2, 3}, 12},
      {"another octant", {-0.3f, 1, -2}, 12},
      {"along y: the sides are edge-on", {0, -1, 0}, 0},
      {"along x", {1, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Obj cube;
    BuildCubeOutward(cube, -1, 1);
    CObject3D* h = Outline(cube, HIGHLIGHT_DAYLIGHT, c.day);
    for (int f = 0; f < cube.nFaces; ++f) EXPECT_EQ(cube.Faces[f].tag2, 0) << "selection cleared";
    if (c.faces == 0) {
      EXPECT_EQ(h, nullptr);
      continue;
    }
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->nFaces, c.faces);
    EXPECT_EQ(Positions(*h).size(), 12u) << "six corners of the silhouette and their six tops";
    EXPECT_STREQ(h->Name, "HIGHLIGHT");
    EXPECT_EQ(h->Status, 0);
    EXPECT_EQ(h->Status2, 2);
    EXPECT_EQ(h->Modified, 1);
    EXPECT_EQ(h->AnimString, nullptr);
    for (int f = 0; f < h->nFaces; ++f) {
      EXPECT_EQ(h->Faces[f].nT, 0);
      EXPECT_EQ(h->Faces[f].ref, 1);
    }
    DeleteObject(h);
  }
}

TEST(GenHighlightObj, QuadsStandOnTheEdgeAlongTheDirectionInWorldSpace) {
  Obj t;
  Triangle(t);
  t.Coo = CVector{10, 0, 0};
  const CVector day{0, -2, 0};  // not normalised: the width is scaled by its length
  CObject3D* h = Outline(t, HIGHLIGHT_DAYLIGHT, day, {}, 0.5f);
  ASSERT_NE(h, nullptr);
  // Three open edges, each a quad; the corners weld into three bottoms and three tops.
  EXPECT_EQ(h->nFaces, 6);
  std::vector<PosKey> want;
  const CVector corners[] = {{10, 0, 0}, {10, 0, 1}, {11, 0, 0}, {10, -1, 0}, {10, -1, 1}, {11, -1, 0}};
  for (const CVector& p : corners) want.push_back(Key(p));
  std::sort(want.begin(), want.end());
  EXPECT_EQ(Positions(*h).size(), want.size());
  for (const PosKey& k : Positions(*h))
    EXPECT_TRUE(std::binary_search(want.begin(), want.end(), k)) << k.x << " " << k.y << " " << k.z;
  ExpectEq(h->Coo, {0, 0, 0}, "Coo");
  ExpectEq(h->Rot, {0, 0, 0}, "Rot");
  DeleteObject(h);
}

TEST(GenHighlightObj, AnOpenEdgeCountsUnlessSeenEdgeOn) {
  struct Case {
    const char* name;
    CVector day;
    bool made;
  } cases[] = {{"from above", {0, -1, 0}, true}, {"from below", {0, 1, 0}, true}, {"edge-on", {1, 0, 1}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Obj t;
    Triangle(t);
    CObject3D* h = Outline(t, HIGHLIGHT_DAYLIGHT, c.day);
    EXPECT_EQ(h != nullptr, c.made);
    DeleteObject(h);
  }
}

TEST(GenHighlightObj, QuadsFaceAwayFromTheSilhouetteFromEitherSide) {
  for (float dy : {-1.0f, 1.0f}) {
    SCOPED_TRACE(dy);
    Obj t;
    Triangle(t);
    CObject3D* h = Outline(t, HIGHLIGHT_DAYLIGHT, CVector{0, dy, 0});
    ASSERT_NE(h, nullptr);
    const CVector centre{1.0f / 3, 0, 1.0f / 3};
    for (int f = 0; f < h->nFaces; ++f) {
      const CFace& q = h->Faces[f];
      const CVector mid = (h->Vertices[q.v0].Stok + h->Vertices[q.v1].Stok + h->Vertices[q.v2].Stok) * (1.0f / 3);
      CVector out = mid - centre;
      out.y = 0;
      EXPECT_GT(Winding(*h, q).dot(out), 0) << "face " << f;
    }
    DeleteObject(h);
  }
}

TEST(GenHighlightObj, OnlySelectedFacesGiveEdges) {
  Obj cube;
  BuildCubeOutward(cube, -1, 1);
  cube.Faces[0].tag2 = 1;  // one triangle of a side: its three edges are open
  // Straight at that side: the triangle faces the light, no edge is edge-on.
  const CVector n = cube.Faces[0].Norm;
  CObject3D* h = Outline(cube, HIGHLIGHT_DAYLIGHT, CVector{-n.x + 0.1f, -n.y + 0.2f, -n.z + 0.3f});
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->nFaces, 6);
  for (int f = 0; f < cube.nFaces; ++f) EXPECT_EQ(cube.Faces[f].tag2, 0);
  DeleteObject(h);
}

TEST(GenHighlightObj, LightChoicesAndTheirRefusals) {
  struct Case {
    const char* name;
    int choice;
    int first, second;  // Properties 0 and 1
    std::vector<CVector> lights;
    bool made;
  } cases[] = {
      {"first light", 0, 0, 0, {{5, 7, 9}}, true},
      {"second light with two", 1, 0, 1, {{5, 7, 9}, {-6, 8, 3}}, true},
      {"second light with one", 1, 0, 0, {{5, 7, 9}}, false},
      {"no light", 0, 0, 0, {}, false},
      {"no light within reach", 0, 0, 0, {{2e7f, 0, 0}}, false},
      {"light index past the table", 0, 3, 0, {{5, 7, 9}}, false},
      {"negative light index", 1, 0, -1, {{5, 7, 9}, {-6, 8, 3}}, false},
      {"unknown choice", 2, 0, 0, {{5, 7, 9}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Obj cube;
    BuildCubeOutward(cube, -1, 1);
    cube.Properties[0] = c.first;
    cube.Properties[1] = c.second;
    CObject3D* h = Outline(cube, c.choice, CVector{1, 2, 3}, c.lights);
    EXPECT_EQ(h != nullptr, c.made);
    if (h) {
      // A point light sees a cube corner-on from (5, 7, 9): the same six edges.
      EXPECT_EQ(h->nFaces, 12);
    }
    DeleteObject(h);
  }
}

TEST(GenHighlightObj, BadObjectsGiveNull) {
  EXPECT_EQ(GenHighlightObj(nullptr, HIGHLIGHT_DAYLIGHT, 1, CVector{1, 2, 3}, nullptr, 0), nullptr);
  Obj t;
  Triangle(t);
  t.Faces[0].v2 = 7;
  EXPECT_EQ(Outline(t, HIGHLIGHT_DAYLIGHT, CVector{0, -1, 0}), nullptr);
}

TEST(NearestLight, FirstStrictlyNearerAndTheSkippedIndex) {
  const std::vector<CVector> lights = {{3, 0, 0}, {0, 2, 0}, {0, -2, 0}, {1e8f, 0, 0}};
  struct Case {
    int n, skip, want;
  } cases[] = {{4, -1, 1}, {4, 1, 2}, {2, 1, 0}, {1, 0, -1}, {0, -1, -1}, {4, 3, 1}};
  for (const Case& c : cases)
    EXPECT_EQ(NearestLight(lights.data(), c.n, CVector{0, 0, 0}, c.skip), c.want) << c.n << " " << c.skip;
  EXPECT_EQ(NearestLight(lights.data() + 3, 1, CVector{0, 0, 0}, -1), -1) << "beyond 10,000,000";
}

}  // namespace highlight_test
