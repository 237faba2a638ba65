// Tests of the connected face groups (by shared vertices and by coincident
// positions), the vertex masses and the mass-weighted centring.
#include <gtest/gtest.h>

#include <vector>

#include "mesh_helpers.h"

namespace {

struct GroupCase {
  std::vector<CVector> points;
  std::vector<Tri> faces;
  std::vector<int> selected;  // faces with tag2 set
  int result;
  std::vector<int> tags;
  const char* name;
  int bad = -1;  // face whose last corner is then moved outside the vertex array
};

void RunGroups(const GroupCase& c, bool near) {
  Obj o;
  Build(o, c.points, c.faces);
  if (c.bad >= 0) o.Faces[c.bad].v2 = o.nVertices + 70;
  for (int f : c.selected) o.Faces[f].tag2 = 1;
  const int got = near ? o.TagSelectingFacesCloseNear() : o.TagSelectingFacesClose();
  EXPECT_EQ(got, c.result) << c.name;
  for (int f = 0; f < o.nFaces; ++f) EXPECT_EQ(o.Faces[f].tag, c.tags[(size_t)f]) << c.name << ", face " << f;
}

const std::vector<CVector> kSix{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 0, 0}, {6, 0, 0}, {5, 1, 0}};
const std::vector<CVector> kStrip{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}};
// Two triangles over one edge, each with vertices of its own.
const std::vector<CVector> kApart{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}, {1, 1, 0}, {0, 1, 0}};

TEST(FaceGroups, GroupsBySharedVertices) {
  const GroupCase cases[] = {
      {kSix, {{0, 1, 2}, {3, 4, 5}}, {}, 3, {1, 2}, "two separate triangles"},
      {kStrip, {{0, 1, 2}, {0, 2, 3}}, {}, 2, {1, 1}, "two triangles over one edge"},
      {kApart, {{0, 1, 2}, {3, 4, 5}}, {}, 3, {1, 2}, "coincident but not shared vertices"},
      {kStrip, {{0, 1, 2}, {0, 2, 3}, {1, 4, 5}, {1, 5, 2}}, {2}, 2, {0, 0, 1, 0}, "one face selected"},
      {kStrip, {{0, 1, 2}, {0, 2, 3}, {1, 4, 5}, {1, 5, 2}}, {0, 2}, 3, {1, 0, 2, 0}, "two selected faces meeting at a vertex only"},
      {{}, {}, {}, 1, {}, "no faces"},
      {kStrip, {{0, 1, 2}, {1, 4, 5}, {0, 2, 3}}, {}, 2, {1, 0, 1}, "face with a corner outside the array", 1},
  };
  for (const GroupCase& c : cases) RunGroups(c, false);
}

TEST(FaceGroups, NearCountsCoincidentPositionsAsShared) {
  const GroupCase cases[] = {
      {kApart, {{0, 1, 2}, {3, 4, 5}}, {}, 2, {1, 1}, "coincident vertices join"},
      {kSix, {{0, 1, 2}, {3, 4, 5}}, {}, 3, {1, 2}, "separate triangles stay apart"},
      {kApart, {{0, 1, 2}, {3, 4, 5}}, {}, 2, {1, 0}, "face with a corner outside the array", 1},
  };
  for (const GroupCase& c : cases) RunGroups(c, true);
}

TEST(FaceGroups, MassesAreTheEdgesMeetingAtEachVertex) {
  // |v1 - v0| = 3, |v2 - v1| = 4, |v0 - v2| = 5.
  Obj o;
  Build(o, {{0, 0, 0}, {3, 0, 0}, {3, 4, 0}, {9, 9, 9}}, {{0, 1, 2}});
  o.Vertices[3].coef = 42;
  o.CalculateVertexMasses();
  EXPECT_FLOAT_EQ(o.Vertices[0].coef, 8);
  EXPECT_FLOAT_EQ(o.Vertices[1].coef, 7);
  EXPECT_FLOAT_EQ(o.Vertices[2].coef, 9);
  EXPECT_FLOAT_EQ(o.Vertices[3].coef, 0) << "used by no face";
  // Centre (8 (0,0,0) + 7 (3,0,0) + 9 (3,4,0)) / 24 = (2, 1.5, 0).
  o.GravityCenter();
  EXPECT_FLOAT_EQ(o.Vertices[0].Stok.x, -2);
  EXPECT_FLOAT_EQ(o.Vertices[0].Stok.y, -1.5f);
  EXPECT_FLOAT_EQ(o.Vertices[3].Stok.z, 9);
}

TEST(FaceGroups, MassesSkipFacesWhosePointersLeaveTheArray) {
  Obj o;
  Build(o, {{0, 0, 0}, {3, 0, 0}, {3, 4, 0}}, {{0, 1, 2}, {0, 1, 2}});
  o.Faces[1].v[2] = o.Vertices + 3;  // one past the end
  o.CalculateVertexMasses();
  EXPECT_FLOAT_EQ(o.Vertices[0].coef, 8);
}

TEST(FaceGroups, GravityCenterWithoutMassLeavesTheObject) {
  struct Row {
    bool masses;
    const char* name;
  } rows[] = {{false, "masses never computed"}, {true, "no faces"}};
  for (const Row& r : rows) {
    Obj o;
    Build(o, {{1, 2, 3}, {4, 5, 6}}, {});
    if (r.masses) o.CalculateVertexMasses();
    o.GravityCenter();
    EXPECT_EQ(o.Vertices[0].Stok.x, 1) << r.name;
    EXPECT_EQ(o.Vertices[1].Stok.z, 6) << r.name;
  }
}

}  // namespace
