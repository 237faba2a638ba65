// Rebuild, attribute copy, marks from another object, the v rescale of one
// texture and the mirror selections.
#include "modelling/weld/smallops.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <vector>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"

namespace smallops_test {

// Two triangles over vertices 0-2 and 4-6; vertex 3 is used by no face.
void TwoTrianglesAndAStray(CObject3D& o) {
  Build(o, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {7, 7, 7}, {5, 0, 0}, {6, 0, 0}, {5, 0, 1}}, {{0, 2, 1}, {4, 6, 5}});
}

TEST(SmallOpsRebuild, DropsUnusedVerticesAndClearsFaceTags) {
  Obj o;
  TwoTrianglesAndAStray(o);
  o.Faces[0].tag = 5;
  o.Faces[1].tag = 1;
  CObject3D* r = Rebuild(&o);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->nFaces, 2);
  EXPECT_EQ(r->nVertices, 6);
  for (int i = 0; i < r->nVertices; ++i) EXPECT_NE(r->Vertices[i].Stok.x, 7.0f) << i;
  ExpectFacesWellFormed(*r, 0, false);
  EXPECT_EQ(o.nVertices, 7);
  EXPECT_EQ(o.Faces[0].tag, 0);
  EXPECT_EQ(o.Faces[1].tag, 0);
  DeleteObject(r);
}

TEST(SmallOpsRebuild, WithoutFacesDuplicatesAndRefusesBadInput) {
  Obj o;
  Build(o, {{0, 0, 0}, {1, 0, 0}}, {});
  CObject3D* r = Rebuild(&o);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->nVertices, 2);
  EXPECT_EQ(r->nFaces, 0);
  DeleteObject(r);

  Obj bad;
  TwoTrianglesAndAStray(bad);
  bad.Faces[1].v2 = 7;
  EXPECT_EQ(Rebuild(&bad), nullptr);
  EXPECT_EQ(Rebuild(nullptr), nullptr);
}

TEST(SmallOpsAttribs, CopiesNamePlacementAndAttributesButNotGeometry) {
  Obj src, dst;
  TwoTrianglesAndAStray(src);
  Build(dst, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 2, 1}});
  strcpy(src.Name, "SOURCE");
  src.Coo = {1, 2, 3};
  src.Rot = {10, 20, 30};
  src.Status = 2, src.Status2 = 16, src.Status3 = 7, src.Status4 = 9;
  src.Env = 4, src.Layer = 3, src.nPlanes = 2, src.NurbsLevel = 5;
  for (int i = 0; i < 24; ++i) src.Params[i] = (float)i;
  for (int i = 0; i < 16; ++i) src.Properties[i] = 100 + i;
  Attribs(&dst, &src);
  EXPECT_STREQ(dst.Name, "SOURCE");
  EXPECT_EQ(dst.Coo.y, 2.0f);
  EXPECT_EQ(dst.Rot.z, 30.0f);
  EXPECT_EQ(dst.Status, 2);
  EXPECT_EQ(dst.Status2, 16);
  EXPECT_EQ(dst.Status3, 7);
  EXPECT_EQ(dst.Status4, 9);
  EXPECT_EQ(dst.Env, 4);
  EXPECT_EQ(dst.Layer, 3);
  EXPECT_EQ(dst.nPlanes, 2);
  EXPECT_EQ(dst.NurbsLevel, 5);
  EXPECT_EQ(dst.Params[23], 23.0f);
  EXPECT_EQ(dst.Properties[15], 115);
  EXPECT_EQ(dst.nVertices, 3);
  EXPECT_EQ(dst.nFaces, 1);
}

// Vertices of a at x = 0, 1, 2, 3 (a placed at the origin); b's vertices sit
// in its own space at x - 10 and b is placed at x = 10, so world positions meet.
TEST(SmallOpsCloseTagTagged, MarksVerticesOnTheOtherObjectsMarkedOnes) {
  struct Case {
    const char* name;
    std::vector<int> bMarks;   // marked vertices of b
    float offset;              // b's vertices moved along y
    std::vector<int> aMarked;  // expected marks of a
  };
  const Case cases[] = {
      {"marked vertices meet", {0, 2}, 0.0f, {1, 0, 1, 0}},
      {"within the squared tolerance", {1}, 0.002f, {0, 1, 0, 0}},
      {"beyond it", {1}, 0.004f, {0, 0, 0, 0}},
      {"no marks in b", {}, 0.0f, {0, 0, 0, 0}},
      {"two marks on one vertex keep it", {3, 4}, 0.0f, {0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    Obj a, b;
    Build(a, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {});
    Build(b, {{-10, c.offset, 0}, {-9, c.offset, 0}, {-8, c.offset, 0}, {-7, c.offset, 0}, {-7, c.offset, 0}}, {});
    b.Coo = {10, 0, 0};
    for (int i = 0; i < a.nVertices; ++i) a.Vertices[i].tag2 = 1;
    for (int k : c.bMarks) b.Vertices[k].tag2 = 1;
    CloseTagTagged(&a, &b);
    for (int i = 0; i < a.nVertices; ++i) EXPECT_EQ(a.Vertices[i].tag2, c.aMarked[i]) << c.name << " vertex " << i;
  }
}

TEST(SmallOpsScaleObjectMappingY, RescalesTheCornersOfOneTexture) {
  Obj o;
  TwoTrianglesAndAStray(o);
  o.Faces[0].nT = 3;
  o.Faces[1].nT = 4;
  for (int i = 0; i < o.nVertices; ++i) o.Vertices[i].Map = {{0.5f}, {0.75f}};
  o.Vertices[1].Map.y = 0.05f;   // fmod leaves 0.025, raised to low
  o.Vertices[2].Map.y = -0.75f;  // fmod keeps the sign: -0.375, raised to low
  o.Modified = 0;
  ASSERT_TRUE(ScaleObjectMappingY(&o, 3, 0.1f, 0.5f));
  EXPECT_NEAR(o.Vertices[0].Map.y, (0.375f - 0.1f) / 0.4f, 1e-6);
  EXPECT_NEAR(o.Vertices[1].Map.y, 0.0f, 1e-6);
  EXPECT_NEAR(o.Vertices[2].Map.y, 0.0f, 1e-6);
  EXPECT_EQ(o.Vertices[0].Map.x, 0.5f);
  for (int i = 3; i < o.nVertices; ++i) EXPECT_EQ(o.Vertices[i].Map.y, 0.75f) << i;
  EXPECT_EQ(o.Vertices[0].tag, 1);
  EXPECT_EQ(o.Vertices[4].tag, 0);
  EXPECT_EQ(o.Modified, 1);
}

TEST(SmallOpsScaleObjectMappingY, DegenerateRangesChangeNothing) {
  struct Case {
    const char* name;
    float low, high;
  };
  const Case cases[] = {{"high equals low", 0.5f, 0.5f}, {"high 0", 0.1f, 0.0f}, {"high not a number", 0.1f, NAN}};
  for (const Case& c : cases) {
    Obj o;
    TwoTrianglesAndAStray(o);
    for (int i = 0; i < o.nVertices; ++i) o.Vertices[i].Map = {{0.5f}, {0.75f}};
    o.Modified = 0;
    EXPECT_FALSE(ScaleObjectMappingY(&o, 0, c.low, c.high)) << c.name;
    for (int i = 0; i < o.nVertices; ++i) EXPECT_EQ(o.Vertices[i].Map.y, 0.75f) << c.name;
    EXPECT_EQ(o.Modified, 0) << c.name;
  }
}

// The selection after the mirror pass, by position (the pass may reorder).
std::vector<CVector> Selected(const CObject3D& o) {
  std::vector<CVector> s;
  for (int i = 0; i < o.nVertices; ++i)
    if (o.Vertices[i].tag2) s.push_back(o.Vertices[i].Stok);
  return s;
}

TEST(SmallOpsSymetric, SelectsTheMirrorPartnersOfTheSelection) {
  struct Case {
    const char* name;
    bool z;
    std::vector<CVector> points;
    std::vector<int> selected;
    std::vector<CVector> expected;
  };
  // Radius 1 gives a tolerance of 0.0025.
  const Case cases[] = {
      {"x partner", false, {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}}, {0}, {{-1, 0, 0}}},
      {"x partner within tolerance", false, {{1, 0, 0}, {-1, 0.002f, 0}, {0, 1, 0}}, {0}, {{-1, 0.002f, 0}}},
      {"x partner beyond tolerance", false, {{1, 0, 0}, {-1, 0.003f, 0}, {0, 1, 0}}, {0}, {}},
      {"on the plane: its copies, not itself", false, {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {1, 0, 0}}, {0},
       {{0, 1, 0}, {0, 1, 0}}},
      {"selected partners stay unselected", false, {{1, 0, 0}, {-1, 0, 0}}, {0, 1}, {}},
      {"z partner", true, {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}}, {0}, {{0, 0, -1}}},
      {"z ignores the x mirror", true, {{1, 0, 0}, {-1, 0, 0}}, {0}, {}},
  };
  for (const Case& c : cases) {
    Obj o;
    Build(o, c.points, {});
    for (int k : c.selected) o.Vertices[k].tag2 = 1;
    if (c.z)
      SymetricZ(&o);
    else
      SymetricX(&o);
    const std::vector<CVector> s = Selected(o);
    ASSERT_EQ(s.size(), c.expected.size()) << c.name;
    for (size_t i = 0; i < s.size(); ++i) {
      EXPECT_EQ(s[i].x, c.expected[i].x) << c.name;
      EXPECT_EQ(s[i].y, c.expected[i].y) << c.name;
      EXPECT_EQ(s[i].z, c.expected[i].z) << c.name;
    }
    for (int i = 0; i < o.nVertices; ++i) EXPECT_EQ(o.Vertices[i].tag, o.Vertices[i].tag2) << c.name;
  }
}

}  // namespace smallops_test
