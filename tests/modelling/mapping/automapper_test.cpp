// The automatic box-like mapper: the nearest sampled direction on a cube, the
// selected form, faces no direction takes, refusals, and the fast search
// against the literal sweep over every direction, bit for bit.
#include "modelling/mapping/automapper.h"

#include <gtest/gtest.h>
#include <string.h>

#include <random>
#include <vector>

#include "automapper_literal.h"
#include "foundation/matrix.h"
#include "mesh_helpers.h"

namespace automapper_test {

const float kUnmapped = 77.0f;

// The cube [-1, 1]^3 with four vertices of its own a side, wound outwards;
// sides +x, -x, +y, -y, +z, -z are faces 2s and 2s + 1. Every vertex is mapped
// at (77, 77) so that a mapped one shows.
void AmSplitCube(CObject3D& o) {
  std::vector<CVector> p;
  std::vector<Tri> t;
  for (int axis = 0; axis < 3; ++axis)
    for (int sign = 1; sign >= -1; sign -= 2) {
      const int u = (axis + 1) % 3, w = (axis + 2) % 3, b = (int)p.size();
      const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
      for (const auto& c : corners) {
        float q[3];
        q[axis] = (float)sign, q[u] = c[0], q[w] = c[1];
        p.push_back({q[0], q[1], q[2]});
      }
      // (u, w) is right-handed about +axis: counter-clockwise faces +axis.
      if (sign > 0)
        t.push_back({b, b + 1, b + 2}), t.push_back({b, b + 2, b + 3});
      else
        t.push_back({b, b + 2, b + 1}), t.push_back({b, b + 3, b + 2});
    }
  Build(o, p, t);
  // Exact axis normals: the ties between opposite directions then go to the
  // first one in direction order.
  for (int i = 0; i < o.nFaces; ++i) {
    float n[3] = {0, 0, 0};
    n[i / 4] = i / 2 % 2 ? -1.0f : 1.0f;
    o.Faces[i].Norm = CVector{n[0], n[1], n[2]};
  }
  for (int i = 0; i < o.nVertices; ++i) o.Vertices[i].Map.Init(kUnmapped, kUnmapped);
}

// What a side projected along V gives: half its position in view space.
void AmExpectSide(const CObject3D& o, int side, CVector V, const char* what) {
  CMatrix view;
  view.View(V, -V, 0.0f);
  view.m[12] = view.m[13] = view.m[14] = 0.0f;
  for (int i = 4 * side; i < 4 * side + 4; ++i) {
    const CVector q = o.Vertices[i].Stok * view;
    EXPECT_NEAR(o.Vertices[i].Map.u, 0.5f * q.x, 1e-5f) << what << " vertex " << i;
    EXPECT_NEAR(o.Vertices[i].Map.v, 0.5f * q.y, 1e-5f) << what << " vertex " << i;
  }
}

// A bumpy closed-ish surface with shared vertices: a grid wrapped on a noisy
// sphere, so that faces of one vertex choose different directions.
void AmBumpy(CObject3D& o, unsigned seed, int side) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> jitter(0.8f, 1.2f);
  std::vector<CVector> p;
  std::vector<Tri> t;
  GridMesh(side, p, t);
  for (CVector& q : p) {
    const float th = q.x / side * 3.1f, ph = q.z / side * 6.2f, r = jitter(rng);
    q = CVector{r * sinf(th) * cosf(ph), r * cosf(th), r * sinf(th) * sinf(ph)};
  }
  Build(o, p, t);
  for (int i = 0; i < o.nVertices; ++i) o.Vertices[i].Map.Init(kUnmapped, (float)i);
}

}  // namespace automapper_test

using namespace automapper_test;

TEST(AutomaticMapper, CubeSidesTakeTheNearestDirection) {
  // Either side counts: +z and -z take V = (0, 0, 1), +x and -x (1, 0, 0),
  // +y and -y straight down, the first of each tie in direction order.
  Obj o;
  AmSplitCube(o);
  ASSERT_TRUE(AutomaticMapping(&o, 0.5f, AUTOMAP_BOTH_SIDES));
  const CVector views[6] = {{1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, 1}};
  const char* names[6] = {"+x", "-x", "+y", "-y", "+z", "-z"};
  for (int s = 0; s < 6; ++s) AmExpectSide(o, s, views[s], names[s]);
  for (int i = 0; i < o.nFaces; ++i) {
    EXPECT_NEAR(o.Faces[i].coef, 1, 1e-6f) << i;
    EXPECT_EQ(o.Faces[i].tag, 0);
  }
  EXPECT_EQ(o.Modified, 1);
  EXPECT_EQ(up.y, -1);

  // Facing only: every side but +y (no direction straight up) looks along
  // its own outward normal.
  Obj f;
  AmSplitCube(f);
  ASSERT_TRUE(AutomaticMapping(&f, 0.5f, AUTOMAP_SELECTED));
  const CVector facing[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (int s = 0; s < 6; ++s)
    if (s != 2) AmExpectSide(f, s, facing[s], names[s]);
  EXPECT_NE(f.Vertices[8].Map.u, kUnmapped) << "+y is still within reach";
  for (int i = 0; i < f.nFaces; ++i) EXPECT_EQ(f.Faces[i].tag2, 1) << "none selected: all become selected";
}

TEST(AutomaticMapper, SelectedFormMapsOnlyTheSelectedFaces) {
  Obj o;
  AmSplitCube(o);
  o.Faces[8].tag2 = 1;  // +z
  o.Faces[9].tag2 = 1;
  ASSERT_TRUE(AutomaticMapping(&o, 0.5f, AUTOMAP_SELECTED));
  AmExpectSide(o, 4, CVector{0, 0, 1}, "+z");
  for (int i = 0; i < o.nVertices; ++i)
    if (i < 16 || i >= 20) EXPECT_EQ(o.Vertices[i].Map.u, kUnmapped) << i;
  for (int i = 0; i < o.nFaces; ++i) {
    EXPECT_EQ(o.Faces[i].tag2, i == 8 || i == 9 ? 1 : 0) << "the selection stays";
    EXPECT_EQ(o.Faces[i].coef, i == 8 || i == 9 ? o.Faces[i].coef : 0) << i;
  }
}

TEST(AutomaticMapper, FacesNoDirectionTakesKeepTheirMapping) {
  Obj o;
  AmSplitCube(o);
  for (int i = 0; i < 2; ++i) o.Faces[i].Norm = CVector{0, 0, 0};
  o.Faces[2].Norm = CVector{NAN, 0, 1};
  o.Faces[3].Norm = CVector{NAN, 0, 1};
  ASSERT_TRUE(AutomaticMapping(&o, 0.5f, AUTOMAP_BOTH_SIDES));
  for (int i = 0; i < 8; ++i) EXPECT_EQ(o.Vertices[i].Map.u, kUnmapped) << i;
  EXPECT_EQ(o.Faces[0].coef, 0);
  AmExpectSide(o, 2, CVector{0, -1, 0}, "+y");
}

TEST(AutomaticMapper, RefusesBrokenObjects) {
  EXPECT_FALSE(AutomaticMapping(nullptr, 0.5f, AUTOMAP_BOTH_SIDES));
  Obj o;
  AmSplitCube(o);
  o.Faces[5].v2 = o.nVertices;
  o.Modified = 0;
  EXPECT_FALSE(AutomaticMapping(&o, 0.5f, AUTOMAP_SELECTED));
  EXPECT_EQ(o.Modified, 0);
  EXPECT_EQ(o.Faces[0].tag2, 0);
  for (int i = 0; i < o.nVertices; ++i) EXPECT_EQ(o.Vertices[i].Map.u, kUnmapped);
  Obj empty;
  EXPECT_TRUE(AutomaticMapping(&empty, 0.5f, AUTOMAP_BOTH_SIDES));
}

TEST(AutomaticMapper, SameMappingAsTheLiteralSweep) {
  const struct {
    unsigned seed;
    int mode;
    CVector rot;
    int selectEvery;  // 0: no face selected
  } rows[] = {
      {1, AUTOMAP_BOTH_SIDES, {0, 0, 0}, 0},
      {2, AUTOMAP_BOTH_SIDES, {30, -75, 140}, 0},
      {3, AUTOMAP_SELECTED, {10, 200, -33}, 3},
      {4, AUTOMAP_SELECTED, {-90, 45, 12.5f}, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.seed);
    Obj fast, slow;
    AmBumpy(fast, r.seed, 12);
    AmBumpy(slow, r.seed, 12);
    for (CObject3D* o : {(CObject3D*)&fast, (CObject3D*)&slow}) {
      o->Rot = r.rot;
      o->Faces[7].Norm = CVector{0, 0, 0};
      o->Faces[9].Norm = CVector{INFINITY, 0, 1};
      o->Faces[11].Norm = CVector{0, NAN, 1};
      if (r.selectEvery)
        for (int i = 0; i < o->nFaces; i += r.selectEvery) o->Faces[i].tag2 = 1;
    }
    ASSERT_TRUE(AutomaticMapping(&fast, 0.5f, r.mode));
    // The literal sweep after the same preparation.
    if (r.mode == AUTOMAP_SELECTED && !r.selectEvery)
      for (int i = 0; i < slow.nFaces; ++i) slow.Faces[i].tag2 = 1;
    for (int i = 0; i < slow.nFaces; ++i) slow.Faces[i].tag = 0, slow.Faces[i].coef = 0;
    CObject3D* list[1] = {&slow};
    AutoMapLiteral(list, 1, 0.5f, r.mode);
    int mapped = 0;
    for (int i = 0; i < fast.nVertices; ++i) {
      const CVertex &a = fast.Vertices[i], &b = slow.Vertices[i];
      ASSERT_EQ(memcmp(&a.Map, &b.Map, sizeof a.Map), 0) << "vertex " << i;
      ASSERT_EQ(memcmp(&a.Calc, &b.Calc, sizeof a.Calc), 0) << "vertex " << i;
      mapped += a.Map.u != kUnmapped;
    }
    for (int i = 0; i < fast.nFaces; ++i) {
      const CFace &a = fast.Faces[i], &b = slow.Faces[i];
      ASSERT_EQ(memcmp(&a.coef, &b.coef, sizeof a.coef), 0) << "face " << i;
      ASSERT_EQ(memcmp(&a.NormCalc, &b.NormCalc, sizeof a.NormCalc), 0) << "face " << i;
      ASSERT_EQ(a.tag2, b.tag2);
    }
    EXPECT_GT(mapped, fast.nVertices / 3);
  }
}
