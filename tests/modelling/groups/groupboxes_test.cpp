// Group boxes and group mappings: single and one-pass fits agree, empty groups,
// the world axes of diagonal scatters, the mapping of one group into 0..1, the
// long axis on ties, partial selections, flat extents and refusals.
#include "modelling/groups/groupboxes.h"

#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "mesh/object/physicobject.h"
#include "mesh_helpers.h"
#include "test_rng.h"

namespace groupboxes_test {

// A box of half sizes a, b, c about p, every side split on the diagonal that
// joins even corners (a diagonal corner scatter), its points turned by R.
void GbBox(std::vector<CVector>& pts, std::vector<Tri>& tris, CVector h, const CMatrix& R, CVector p) {
  const int base = (int)pts.size();
  for (int i = 0; i < 8; ++i) {
    const CVector q{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z};
    pts.push_back(q * R + p);
  }
  const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  auto even = [](int v) { return (((v & 1) + (v >> 1 & 1) + (v >> 2 & 1)) & 1) == 0; };
  for (const auto& q : quads) {
    if (even(q[0])) {
      tris.push_back({base + q[0], base + q[2], base + q[1]});
      tris.push_back({base + q[0], base + q[3], base + q[2]});
    } else {
      tris.push_back({base + q[0], base + q[3], base + q[1]});
      tris.push_back({base + q[1], base + q[3], base + q[2]});
    }
  }
}

// A flat 2a x 2b rectangle in y = 0 about (cx, 0, 0), four quads whose diagonals
// all meet at the middle, normals up.
void GbFlag(std::vector<CVector>& pts, std::vector<Tri>& tris, float a, float b, float cx) {
  const int base = (int)pts.size();
  for (int j = -1; j <= 1; ++j)
    for (int i = -1; i <= 1; ++i) pts.push_back({cx + a * i, 0, b * j});
  auto at = [base](int i, int j) { return base + (j + 1) * 3 + (i + 1); };
  const int mid = at(0, 0);
  for (int j = -1; j <= 0; ++j)
    for (int i = -1; i <= 0; ++i) {
      const int q[4] = {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
      int k = 0;  // the corner at the middle
      while (q[k] != mid) ++k;
      const int c0 = q[k], c1 = q[(k + 1) % 4], c2 = q[(k + 2) % 4], c3 = q[(k + 3) % 4];
      tris.push_back({c0, c2, c1});
      tris.push_back({c0, c3, c2});
    }
}

CMatrix GbId() {
  CMatrix I;
  I.Id();
  return I;
}

void GbExpectWorldAxes(const CPOB& b, const char* what) {
  const float w[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(b.axis[k].x, w[k][0]) << what << " axis " << k;
    EXPECT_EQ(b.axis[k].y, w[k][1]) << what << " axis " << k;
    EXPECT_EQ(b.axis[k].z, w[k][2]) << what << " axis " << k;
  }
}

void GbExpectSameBox(const CPOB& a, const CPOB& b, const char* what) {
  EXPECT_EQ(a.kind, b.kind) << what;
  EXPECT_NEAR(a.centre.x, b.centre.x, 1e-5f) << what;
  EXPECT_NEAR(a.centre.y, b.centre.y, 1e-5f) << what;
  EXPECT_NEAR(a.centre.z, b.centre.z, 1e-5f) << what;
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(a.axis[k].dot(b.axis[k]), 1, 1e-5f) << what << " axis " << k;
    EXPECT_NEAR(a.extentMax[k], b.extentMax[k], 1e-5f) << what << " extent " << k;
    EXPECT_NEAR(a.extentMin[k], b.extentMin[k], 1e-5f) << what << " extent " << k;
  }
}

// Two turned boxes, faces tagged 1 and 2 (one per box), nothing selected.
void GbTwoBoxes(CObject3D& o) {
  std::vector<CVector> p;
  std::vector<Tri> t;
  GbBox(p, t, {3, 2, 1}, SeededRotation(5), {10, 0, 0});
  GbBox(p, t, {1, 0.5f, 2}, SeededRotation(6), {-4, 2, 1});
  Build(o, p, t);
  for (int f = 0; f < o.nFaces; ++f) o.Faces[f].tag = f < 12 ? 1 : 2;
}

}  // namespace groupboxes_test

using namespace groupboxes_test;

// The single fits find a turned box's axes, half sizes and centre; the raw fit
// stops at the mean; the vertex flags mark the group's corners.
TEST(GroupBoxes, SingleGroupFits) {
  Obj o;
  GbTwoBoxes(o);
  const CMatrix R = SeededRotation(6);
  CPOB* b = POBFromBase(&o, 2);
  ASSERT_NE(b, nullptr);
  const float half[3] = {1, 0.5f, 2};
  for (int k = 0; k < 3; ++k) {
    int best = 0;
    for (int j = 1; j < 3; ++j)
      if (fabsf(b->axis[j].dot(R.row(k))) > fabsf(b->axis[best].dot(R.row(k)))) best = j;
    EXPECT_NEAR(fabsf(b->axis[best].dot(R.row(k))), 1, 1e-4f) << "axis " << k;
    EXPECT_NEAR(b->extentMax[best], half[k], 1e-4f) << "axis " << k;
    EXPECT_NEAR(b->extentMin[best], -half[k], 1e-4f) << "axis " << k;
  }
  EXPECT_NEAR(b->centre.x, -4, 1e-4f);
  EXPECT_NEAR(b->centre.y, 2, 1e-4f);
  EXPECT_NEAR(b->centre.z, 1, 1e-4f);
  EXPECT_EQ(b->kind, 2);
  EXPECT_EQ(b->first, nullptr);
  for (int i = 0; i < o.nVertices; ++i) EXPECT_EQ(o.Vertices[i].flags, i >= 8 ? 1 : 0) << "vertex " << i;

  CPOB* raw = POBFromBaseRaw(&o, 2);
  ASSERT_NE(raw, nullptr);
  EXPECT_NEAR(raw->centre.x, -4, 1e-4f);
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(raw->axis[k].dot(b->axis[k]), 1, 1e-6f);
    EXPECT_EQ(raw->extentMax[k], 0);
  }
  delete b;
  delete raw;
}

// One pass over all groups gives the single fits; record 0 is empty; a group
// number without faces gets the origin, the world axes and no extent.
TEST(GroupBoxes, OnePassMatchesSingleFits) {
  Obj o;
  GbTwoBoxes(o);
  CPOB* all = POBsFromBase(&o, 4);
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(all[0].kind, 0);
  EXPECT_EQ(all[0].first, nullptr);
  EXPECT_EQ(all[0].second, nullptr);
  EXPECT_EQ(all[0].extra, nullptr);
  for (int i = 0; i < o.nVertices; ++i) EXPECT_EQ(o.Vertices[i].tag, i < 8 ? 1 : 2);
  for (int g = 1; g <= 2; ++g) {
    CPOB* one = POBFromBase(&o, g);
    GbExpectSameBox(all[g], *one, g == 1 ? "group 1" : "group 2");
    delete one;
  }
  GbExpectWorldAxes(all[3], "group without faces");
  EXPECT_EQ(all[3].kind, 2);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(all[3].extentMax[k], 0);
  EXPECT_EQ(all[3].centre.Norme(), 0);
  delete[] all;
}

// A group without faces and a diagonal scatter: the world axes, no turn.
TEST(GroupBoxes, WorldAxesCases) {
  Obj o;
  std::vector<CVector> p;
  std::vector<Tri> t;
  GbBox(p, t, {3, 2, 1}, GbId(), {1, 1, 1});
  Build(o, p, t);
  for (int f = 0; f < o.nFaces; ++f) o.Faces[f].tag = 1;
  for (auto fit : {POBFromBase, POBFromBaseRaw}) {
    CPOB* empty = fit(&o, 7);
    ASSERT_NE(empty, nullptr);
    GbExpectWorldAxes(*empty, "no faces");
    EXPECT_EQ(empty->centre.Norme(), 0);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(empty->extentMax[k], 0);
    for (int i = 0; i < o.nVertices; ++i) EXPECT_EQ(o.Vertices[i].flags, 0);
    delete empty;
  }
  CPOB* b = POBFromBase(&o, 1);
  GbExpectWorldAxes(*b, "diagonal scatter");
  EXPECT_FLOAT_EQ(b->extentMax[0], 3);
  EXPECT_FLOAT_EQ(b->extentMax[1], 2);
  EXPECT_FLOAT_EQ(b->extentMax[2], 1);
  delete b;
}

// One flat group 4 x 2: v runs 0..1 along its long side, u across it; mode 0
// writes Map, the other modes Stok0 and leave Map alone; Calc is centred.
TEST(GroupBoxes, MappingOfOneGroup) {
  for (int mode : {0, 1, -1}) {
    Obj o;
    std::vector<CVector> p;
    std::vector<Tri> t;
    GbFlag(p, t, 2, 1, 5);
    Build(o, p, t);
    for (int i = 0; i < o.nVertices; ++i) o.Vertices[i].Map.Init(0.25f, 0.75f);
    EXPECT_EQ(MappingInsideGroups(&o, mode), 2) << "mode " << mode;
    EXPECT_EQ(o.Modified, 1);
    float usign = 0;
    for (int i = 0; i < o.nVertices; ++i) {
      const CVertex& v = o.Vertices[i];
      const CVector2 uv = mode == 0 ? v.Map : CVector2{{v.Stok0.x}, {v.Stok0.y}};
      if (mode != 0) {
        EXPECT_EQ(v.Stok0.z, 0);
        EXPECT_EQ(v.Map.x, 0.25f);
      }
      EXPECT_NEAR(uv.y, (v.Stok.x - 3) / 4, 1e-6f) << "mode " << mode << " vertex " << i;
      if (usign == 0 && v.Stok.z != 0) usign = (uv.x - 0.5f) / v.Stok.z > 0 ? 1.0f : -1.0f;
      EXPECT_NEAR(uv.x, 0.5f + usign * v.Stok.z / 2, 1e-6f) << "mode " << mode << " vertex " << i;
      EXPECT_NEAR(v.Calc.y, v.Stok.x - 5, 1e-5f);
      EXPECT_NEAR(v.Calc.z, 0, 1e-5f);
    }
  }
}

// Equal half sizes: the long axis is Axis2 (z) for a cube group; its last face
// (x) gives the across direction, y.
TEST(GroupBoxes, EqualHalfSizesTakeAxis2) {
  Obj o;
  std::vector<CVector> p;
  std::vector<Tri> t;
  GbBox(p, t, {1, 1, 1}, GbId(), {0, 0, 0});
  Build(o, p, t);
  EXPECT_EQ(MappingInsideGroups(&o, 0), 2);
  for (int i = 0; i < o.nVertices; ++i) {
    EXPECT_NEAR(o.Vertices[i].Map.y, (o.Vertices[i].Stok.z + 1) / 2, 1e-6f) << "vertex " << i;
    EXPECT_NEAR(fabsf(o.Vertices[i].Map.x - 0.5f), 0.5f, 1e-6f) << "vertex " << i;
  }
}

// With part of the faces selected only the vertices of the selected group are
// mapped; by nearness two coincident copies are one group.
TEST(GroupBoxes, SelectionAndNearness) {
  Obj o;
  std::vector<CVector> p;
  std::vector<Tri> t;
  GbFlag(p, t, 2, 1, 0);
  GbFlag(p, t, 1, 1, 10);
  Build(o, p, t);
  for (int i = 0; i < o.nVertices; ++i) o.Vertices[i].Map.Init(0.3f, 0.7f);
  for (int f = 0; f < 8; ++f) o.Faces[f].tag2 = 1;
  EXPECT_EQ(MappingInsideGroups(&o, 0), 2);
  float vmin = 1, vmax = 0;
  for (int i = 0; i < 9; ++i) vmin = fminf(vmin, o.Vertices[i].Map.y), vmax = fmaxf(vmax, o.Vertices[i].Map.y);
  EXPECT_EQ(vmin, 0);
  EXPECT_EQ(vmax, 1);
  for (int i = 9; i < 18; ++i) {
    EXPECT_EQ(o.Vertices[i].Map.x, 0.3f) << "vertex " << i;
    EXPECT_EQ(o.Vertices[i].Map.y, 0.7f) << "vertex " << i;
  }
  for (int f = 0; f < o.nFaces; ++f) o.Faces[f].tag2 = 0;

  // The second flag moved onto the first, vertices apart.
  for (int i = 9; i < 18; ++i) o.Vertices[i].Stok = o.Vertices[i - 9].Stok;
  EXPECT_EQ(MappingInsideGroups(&o, 1), 3);
  EXPECT_EQ(MappingInsideGroups(&o, -1), 2);
}

// Corners on one line: no extent across it, so u is 0 (not a division by zero);
// the zero normal of the collapsed face leaves a usable frame.
TEST(GroupBoxes, FlatExtentMapsToZero) {
  Obj o;
  Build(o, {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}}, {{0, 1, 2}});
  EXPECT_EQ(MappingInsideGroups(&o, 0), 2);
  const float want[3] = {0, 1.0f / 3, 1};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(o.Vertices[i].Map.x, 0) << "vertex " << i;
    EXPECT_NEAR(o.Vertices[i].Map.y, want[i], 1e-6f) << "vertex " << i;
  }
}

// Refusals: null, a corner outside the vertex array (nothing changes), counts out
// of range.
TEST(GroupBoxes, BadInput) {
  EXPECT_EQ(POBFromBase(nullptr, 1), nullptr);
  EXPECT_EQ(POBFromBaseRaw(nullptr, 1), nullptr);
  EXPECT_EQ(POBsFromBase(nullptr, 2), nullptr);
  EXPECT_EQ(MappingInsideGroups(nullptr, 0), 0);
  Obj o;
  BuildCube02(o);
  EXPECT_EQ(POBsFromBase(&o, 0), nullptr);
  EXPECT_EQ(POBsFromBase(&o, o.nFaces + 2), nullptr);
  for (int i = 0; i < o.nVertices; ++i) o.Vertices[i].Map.Init(0.5f, 0.5f);
  for (int f = 0; f < o.nFaces; ++f) o.Faces[f].tag = 4;
  o.Faces[2].v2 = -1;
  EXPECT_EQ(POBFromBase(&o, 4), nullptr);
  EXPECT_EQ(POBsFromBase(&o, 2), nullptr);
  EXPECT_EQ(MappingInsideGroups(&o, 0), 0);
  for (int f = 0; f < o.nFaces; ++f) EXPECT_EQ(o.Faces[f].tag, 4);
  for (int i = 0; i < o.nVertices; ++i) EXPECT_EQ(o.Vertices[i].Map.x, 0.5f);
}
