// Tests of the spherical and cylindrical mappings: wrap angles, latitude, the seam
// rule, the axis choice and the centred form, with hand-worked answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "mesh/volumes/volum.h"
#include "mesh_helpers.h"

namespace {

constexpr float kTol = 1e-5f;

void ExpectMap(const CObject3D& o, int i, float u, float v, const char* what) {
  EXPECT_NEAR(o.Vertices[i].Map.u, u, kTol) << what << ", vertex " << i;
  EXPECT_NEAR(o.Vertices[i].Map.v, v, kTol) << what << ", vertex " << i;
}

TEST(MappingRound, CylindricalWrapAngle) {
  // Three corners at one angle around y, at heights 0, 1 and 2.
  struct Row {
    float x, z, u;
    const char* name;
  } rows[] = {
      {0, 1, 0.0f, "on +z"},
      {1, 1, 0.125f, "between +x and +z"},
      {1, 0, 0.25f, "on +x: q = 0, p > 0"},
      {0, -1, 0.5f, "on -z"},
      {-1, 0, 0.75f, "on -x"},
      {0, 0, 0.75f, "on the axis itself"},
  };
  for (const Row& r : rows) {
    Obj o;
    Build(o, {{r.x, 0, r.z}, {r.x, 1, r.z}, {r.x, 2, r.z}}, {{0, 1, 2}});
    o.CylindricalMapping();
    ExpectMap(o, 0, r.u, 0.0f, r.name);
    ExpectMap(o, 1, r.u, 0.5f, r.name);
    ExpectMap(o, 2, r.u, 1.0f, r.name);
  }
}

TEST(MappingRound, SphericalLatitude) {
  struct Row {
    CVector p;
    float u, v;
    const char* name;
  } rows[] = {
      {{1, 0, 0}, 0.25f, 0.5f, "equator"},
      {{0, 2, 0}, 0.75f, 1.0f, "north pole"},
      {{0, -3, 0}, 0.75f, 0.0f, "south pole"},
      {{0, 1, 1}, 0.0f, 0.75f, "45 degrees up on +z"},
      {{0, 0, 0}, 0.75f, 0.5f, "origin: no direction, equator"},
  };
  for (const Row& r : rows) {
    Obj o;
    Build(o, {r.p, r.p, r.p}, {{0, 1, 2}});
    o.SphericalMapping();
    ExpectMap(o, 0, r.u, r.v, r.name);
  }
}

TEST(MappingRound, SeamRuleLiftsSmallValuesOfAStraddlingFace) {
  const float below = (std::atan(-0.3f) + 6.2831855f) * 0.15915494f;  // just under 1
  const float above = std::atan(0.3f) * 0.15915494f;                  // just over 0
  Obj o;
  Build(o, {{-0.3f, 0, 1}, {0.3f, 0, 1}, {-0.3f, 1, 1}, {1, 0, 1}, {1, 1, 0}, {1, 1, 1}},
        {{0, 1, 2}, {3, 4, 5}});
  o.CylindricalMapping();
  EXPECT_NEAR(o.Vertices[0].Map.u, below, kTol);
  EXPECT_NEAR(o.Vertices[1].Map.u, above + 1, kTol) << "carried past 1";
  EXPECT_NEAR(o.Vertices[3].Map.u, 0.125f, kTol) << "face inside 0.15 ... 0.85 unchanged";
  EXPECT_NEAR(o.Vertices[4].Map.u, 0.25f, kTol);
}

TEST(MappingRound, OrthoChoosesTheStrictlyLongestAxis) {
  // Probe at x 0.25, y 0.5, z 0.75 of the box: v names the axis.
  struct Row {
    CVector ext;
    float v;
    const char* name;
  } rows[] = {
      {{2, 2, 2}, 0.25f, "cube: x"},
      {{2, 4, 2}, 0.5f, "y longest"},
      {{2, 2, 4}, 0.75f, "z longest"},
      {{2, 4, 4}, 0.25f, "y = z tie: x"},
      {{0, 0, 0}, 0.0f, "no extent: 0"},
  };
  for (const Row& r : rows) {
    const CVector lo = r.ext * -0.5f;
    Obj o;
    Build(o, {lo, r.ext * 0.5f, lo + CVector{r.ext.x * 0.25f, r.ext.y * 0.5f, r.ext.z * 0.75f}}, {{0, 1, 2}});
    o.CylindricalMappingOrtho();
    EXPECT_NEAR(o.Vertices[2].Map.v, r.v, kTol) << r.name;
    EXPECT_TRUE(std::isfinite(o.Vertices[2].Map.u)) << r.name;
  }
}

TEST(MappingRound, FlatObjectGivesZeroHeight) {
  Obj o;
  Build(o, {{1, 3, 0}, {0, 3, 1}, {-1, 3, 0}}, {{0, 1, 2}});
  o.CylindricalMapping();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(o.Vertices[i].Map.v, 0.0f) << "vertex " << i;
}

TEST(MappingRound, SelectionLimitsTheFacesButNotTheHeight) {
  Obj o;
  Build(o, {{1, 0, 0}, {1, 1, 0}, {0, 1, 1}, {0, 10, 1}, {1, 10, 0}}, {{0, 1, 2}, {2, 3, 4}});
  for (int i = 0; i < 5; ++i) o.Vertices[i].Map.Init(-1, -1);
  o.Faces[0].tag2 = 1;
  o.CylindricalMapping();
  ExpectMap(o, 1, 0.25f, 0.1f, "selected, v over the whole height");
  ExpectMap(o, 3, -1, -1, "unselected");
  EXPECT_EQ(o.Faces[0].tag2, 1) << "selection kept";
  EXPECT_EQ(o.Faces[0].tag, 0);
}

TEST(MappingRound, CenteredFormWrapsAroundTheMeanAndMovesBack) {
  // A triangle around (10, 0, 5): corners on +x, +z and -x of that point.
  const std::vector<CVector> p{{11, 0, 5}, {10, 1, 6}, {9, 2, 5}};
  Obj o;
  Build(o, p, {{0, 1, 2}});
  o.nKeys = 1;
  o.Keys[0] = new CShortVertex[3];
  for (int i = 0; i < 3; ++i) o.Keys[0][i].Stok = p[(size_t)i];
  o.CylindricalMappingCenter();
  // Mean (10, 1, 5.333): relative positions (1, -1, -0.333), (0, 0, 0.667), (-1, 1, -0.333).
  const float a0 = (3.1415927f - std::atan(1 / 0.33333334f)) * 0.15915494f;
  EXPECT_NEAR(o.Vertices[0].Map.u, a0, kTol);
  EXPECT_NEAR(o.Vertices[1].Map.u, 0.0f, kTol);
  ExpectMap(o, 2, 1 - a0, 1.0f, "mirror of corner 0");
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(o.Vertices[i].Stok.x, p[(size_t)i].x, 1e-5f);
    EXPECT_NEAR(o.Vertices[i].Stok.z, p[(size_t)i].z, 1e-5f);
    EXPECT_NEAR(o.Keys[0][i].Stok.y, p[(size_t)i].y, 1e-5f);
  }
}

TEST(MappingRound, FacesWithCornersOutsideTheArrayAreLeftOut) {
  void (CObject3D::*ops[])() = {&CObject3D::SphericalMapping, &CObject3D::CylindricalMapping,
                                &CObject3D::CylindricalMappingOrtho, &CObject3D::CylindricalMappingCenter};
  for (auto op : ops) {
    Obj o;
    Build(o, {{1, 0, 0}, {0, 1, 1}, {-1, 2, 0}}, {{0, 1, 2}});
    o.Faces[0].v2 = -7;
    o.Vertices[2].Map.Init(0.5f, 0.5f);
    (o.*op)();
    EXPECT_EQ(o.Vertices[2].Map.u, 0.5f);
  }
}

// Every corner of every face worked out on its own (atan2 and asin in double),
// the seam rule per face, the last face reaching a vertex giving its mapping.
std::vector<CVector2> ReferenceSpherical(const CObject3D& o) {
  std::vector<CVector2> out((size_t)o.nVertices);
  for (int i = 0; i < o.nFaces; ++i) {
    const int c[3] = {o.Faces[i].v0, o.Faces[i].v1, o.Faces[i].v2};
    double u[3], v[3];
    bool high = false;
    for (int j = 0; j < 3; ++j) {
      const CVector& p = o.Vertices[c[j]].Stok;
      double a = std::atan2((double)p.x, (double)p.z);
      if (a < 0) a += 2 * M_PI;
      const double r = std::sqrt((double)p.x * p.x + (double)p.y * p.y + (double)p.z * p.z);
      u[j] = a / (2 * M_PI);
      v[j] = r > 0 ? std::asin(std::max(-1.0, std::min(1.0, p.y / r))) / M_PI + 0.5 : 0.5;
      if (u[j] > 0.85) high = true;
    }
    for (int j = 0; j < 3; ++j) {
      if (high && u[j] < 0.15) u[j] += 1.0;
      out[(size_t)c[j]].Init((float)u[j], (float)v[j]);
    }
  }
  return out;
}

TEST(MappingRound, SphericalMappingOfAPolygonisedVolumeMatchesCornerByCorner) {
  // A lumpy ball in a 24^3 grid, polygonised and centred as the volume morph does.
  const int n = 24;
  std::vector<unsigned char> grid((size_t)n * n * n);
  for (int z = 0; z < n; ++z)
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        const float dx = x - 11.3f, dy = y - 12.1f, dz = z - 10.7f;
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz) + 1.5f * std::sin(0.9f * x + 0.4f * z);
        grid[(size_t)x + n * ((size_t)y + n * z)] = d < 8 ? 255 : d < 10 ? (unsigned char)(255 * (10 - d) / 2) : 0;
      }
  CVolum v;
  v.SetVolum(grid.data(), n);
  v.SetEquipotentielle(15.1f, 0.0001f);
  v.CellSize = 1.0f;
  v.Init();
  v.Calculate();
  CObject3D& m = v.mesh;
  ASSERT_GT(m.nFaces, 200);
  m.Centered();
  const std::vector<CVector2> want = ReferenceSpherical(m);
  m.SphericalMapping();
  int lifted = 0;
  for (int i = 0; i < m.nVertices; ++i) {
    EXPECT_NEAR(m.Vertices[i].Map.u, want[(size_t)i].u, kTol) << "vertex " << i;
    EXPECT_NEAR(m.Vertices[i].Map.v, want[(size_t)i].v, kTol) << "vertex " << i;
    lifted += want[(size_t)i].u > 1.0f;
  }
  EXPECT_GT(lifted, 0);  // the seam crosses the ball
}

}  // namespace
