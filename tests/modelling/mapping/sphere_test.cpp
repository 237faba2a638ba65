// Spherical and organic mapping: the latitude and longitude of each axis
// against numpy, the seam passes, the fit into 0..1, cleared tags, the origin
// and zero ranges, refused objects and the small mapping utilities.
#include "modelling/mapping/sphere.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>

#include <vector>

#include "mesh_helpers.h"

namespace sphere_test {

// One triangle whose corners carry the given u (v 0.5).
void SpU(Obj& o, float a, float b, float c) {
  Build(o, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
  const float u[3] = {a, b, c};
  for (int i = 0; i < 3; ++i) o.Vertices[i].Map.Init(u[i], 0.5f);
}

TEST(SphereMapping, MatchesNumpyOnSeededPointsForEachAxis) {
  FILE* f = fopen(VELMORA_FIXTURES "/mapping/sphere_uv.bin", "rb");
  ASSERT_NE(f, nullptr);
  std::vector<float> rec(9 * 1000);
  ASSERT_EQ(fread(rec.data(), sizeof(float), rec.size(), f), rec.size());
  fclose(f);
  Obj o;
  o.Init(1000, 0);
  for (int i = 0; i < 1000; ++i) o.Vertices[i].Stok.Init(rec[9 * i], rec[9 * i + 1], rec[9 * i + 2]);
  for (int axis = 0; axis < 3; ++axis) {
    MappingBdCyl(&o, axis);
    for (int i = 0; i < 1000; ++i) {
      EXPECT_NEAR(o.Vertices[i].Map.u, rec[9 * i + 3 + 2 * axis], 1e-6f) << axis << " " << i;
      EXPECT_NEAR(o.Vertices[i].Map.v, rec[9 * i + 4 + 2 * axis], 1e-6f) << axis << " " << i;
    }
  }
}

TEST(SphereMapping, AxisYTakesLatitudeFromZAndOriginIsGuarded) {
  struct Row {
    CVector p;
    float u, v;
  } rows[] = {
      {{0, 0, 1}, 1.0f, 0.75f},   // latitude pi / 2 from z; a = y = 0, b = x = 0: 3 pi / 2
      {{0, 1, 0}, 0.5f, 0.0f},    // a = y > 0, b = x = 0: longitude 0
      {{1, 0, 0}, 0.5f, 0.25f},   // a = 0, b = x > 0: pi / 2
      {{0, -1, 0}, 0.5f, 0.5f},   // a < 0: pi - atan(0)
      {{0, 0, 0}, 0.5f, 0.75f},   // the origin: latitude 0, a = b = 0 gives 3 pi / 2
  };
  Obj o;
  o.Init(5, 0);
  for (int i = 0; i < 5; ++i) o.Vertices[i].Stok = rows[i].p;
  MappingBdCyl(&o, 1);
  for (int i = 0; i < 5; ++i) {
    EXPECT_NEAR(o.Vertices[i].Map.u, rows[i].u, 1e-6f) << i;
    EXPECT_NEAR(o.Vertices[i].Map.v, rows[i].v, 1e-6f) << i;
  }
  MappingBdCyl(&o, 3);  // not an axis: unchanged
  EXPECT_NEAR(o.Vertices[4].Map.v, 0.75f, 1e-6f);
}

TEST(SphereMapping, SeamPassesCopyHighCornersOneAtATime) {
  struct Row {
    float u[3];
    std::vector<int> passes;  // what each pass reports, the last one 0
    float first;              // u of the first copy
  } rows[] = {
      {{0.9f, 0.1f, 0.1f}, {1, 0}, 0.9f - 1.0f},
      {{0.9f, 0.95f, 0.1f}, {1, 1, 0}, 0.9f - 1.0f},
      {{0.2f, 0.5f, 0.9f}, {0}, 0},  // no pair more than 0.75 apart
  };
  for (const Row& r : rows) {
    Obj o;
    SpU(o, r.u[0], r.u[1], r.u[2]);
    for (size_t p = 0; p < r.passes.size(); ++p) EXPECT_EQ(DoubleVerticesTagDegen(&o), r.passes[p]) << p;
    EXPECT_EQ(o.nVertices, 3 + (int)r.passes.size() - 1);
    if (o.nVertices > 3) {
      EXPECT_EQ(o.Faces[0].v0, 3);
      EXPECT_FLOAT_EQ(o.Vertices[3].Map.u, r.first);
      EXPECT_FLOAT_EQ(o.Vertices[0].Map.u, r.u[0]);  // the original keeps its mapping
      EXPECT_EQ(o.Faces[0].v[0], &o.Vertices[3]);
    }
  }
  // u and v seams on one corner make one copy lowered in both.
  Obj o;
  SpU(o, 0.9f, 0.1f, 0.1f);
  o.Vertices[0].Map.v = 0.8f, o.Vertices[1].Map.v = 0.0f;
  EXPECT_EQ(DoubleVerticesTagDegen(&o), 1);
  ASSERT_EQ(o.nVertices, 4);
  EXPECT_NEAR(o.Vertices[3].Map.u, -0.1f, 1e-6f);
  EXPECT_NEAR(o.Vertices[3].Map.v, -0.2f, 1e-6f);
}

// The sphere and organic forms, about each axis.
class SphereCommand : public ::testing::TestWithParam<int> {};

TEST_P(SphereCommand, FitsIntoUnitSquareWithoutSeamFacesAndClearsTags) {
  const int axis = GetParam() % 3, organic = GetParam() / 3;
  Obj o;
  o.Sphere(2.0f, 12);
  for (int i = 0; i < o.nFaces; ++i) o.Faces[i].tag = 7, o.Faces[i].tag2 = 1;
  for (int i = 0; i < o.nVertices; ++i) o.Vertices[i].tag2 = 3;
  ASSERT_TRUE(MapAplatir(&o, axis, organic));
  float lo[2] = {1, 1}, hi[2] = {0, 0};
  for (int i = 0; i < o.nVertices; ++i) {
    const float m[2] = {o.Vertices[i].Map.u, o.Vertices[i].Map.v};
    for (int k = 0; k < 2; ++k) lo[k] = fminf(lo[k], m[k]), hi[k] = fmaxf(hi[k], m[k]);
    EXPECT_EQ(o.Vertices[i].tag2, 0);
  }
  for (int k = 0; k < 2; ++k) {
    EXPECT_FLOAT_EQ(lo[k], 0);
    EXPECT_FLOAT_EQ(hi[k], 1);
  }
  for (int i = 0; i < o.nFaces; ++i) {
    const CFace& f = o.Faces[i];
    EXPECT_EQ(f.tag, 0);
    EXPECT_EQ(f.tag2, 0);
    if (organic) continue;
    // Away from the poles no face runs back across the longitude wrap.
    const CVertex* c[3] = {f.v[0], f.v[1], f.v[2]};
    bool middle = true;
    for (const CVertex* p : c) middle = middle && p->Map.u > 0.25f && p->Map.u < 0.75f;
    if (!middle) continue;
    const float v[3] = {c[0]->Map.v, c[1]->Map.v, c[2]->Map.v};
    EXPECT_LT(fmaxf(v[0], fmaxf(v[1], v[2])) - fminf(v[0], fminf(v[1], v[2])), 0.3f) << i;
  }
  EXPECT_EQ(o.Modified, 1);
}

INSTANTIATE_TEST_SUITE_P(AxesAndForms, SphereCommand, ::testing::Range(0, 6));

TEST(SphereMapping, ZeroRangesGiveLowEndAndBadCornersAreRefused) {
  Obj o;
  Build(o, {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}}, {{0, 1, 2}});
  ASSERT_TRUE(MapAplatir(&o, 0, 1));
  for (int i = 0; i < o.nVertices; ++i) {
    EXPECT_EQ(o.Vertices[i].Map.u, 0.0f);
    EXPECT_EQ(o.Vertices[i].Map.v, 0.0f);
  }
  MappingCooOfs(&o, 0.25f, 0.5f, 2.0f, 2.0f);
  EXPECT_EQ(o.Vertices[0].Map.u, 0.25f);
  EXPECT_EQ(o.Vertices[0].Map.v, 0.5f);
  MappingBd(&o, 0);
  EXPECT_EQ(o.Vertices[0].Map.u, 0.0f);

  Obj bad;
  SpU(bad, 0.9f, 0.1f, 0.1f);
  bad.Faces[0].v2 = 5;
  EXPECT_FALSE(MapAplatir(&bad, 0, 0));
  EXPECT_FALSE(MapAplatir(nullptr, 0, 0));
  EXPECT_EQ(DoubleVerticesTagDegen(&bad), 0);
  DoubleVerticesTag(&bad);
  EXPECT_EQ(bad.nVertices, 3);
  EXPECT_EQ(bad.Vertices[0].Map.u, 0.9f);
  EXPECT_EQ(lenFace(&bad, 0), 0.0f);
}

TEST(SphereMapping, Utilities) {
  Obj o;
  Build(o, {{0, 0, 0}, {2, 0, 0}, {0, 4, 1}}, {{0, 1, 2}, {1, 2, 0}});
  MappingBd(&o, 2);  // u from x, v from y
  EXPECT_FLOAT_EQ(o.Vertices[1].Map.u, 1.0f);
  EXPECT_FLOAT_EQ(o.Vertices[2].Map.v, 1.0f);
  MappingCooOfs(&o, 1.0f, 0.0f, 0.5f, 2.0f);
  EXPECT_FLOAT_EQ(o.Vertices[1].Map.u, 1.5f);
  EXPECT_FLOAT_EQ(o.Vertices[2].Map.v, 2.0f);
  EXPECT_FLOAT_EQ(lenFace(&o, 0), sqrtf(21.0f));
  EXPECT_EQ(lenFace(&o, 2), 0.0f);

  // Only the first face meeting a shared vertex gets a copy.
  o.Vertices[0].tag = 2, o.Vertices[1].tag = 0, o.Vertices[2].tag = 1;
  DoubleVerticesTag(&o);
  ASSERT_EQ(o.nVertices, 4);
  EXPECT_EQ(o.Faces[0].v0, 3);
  EXPECT_EQ(o.Faces[1].v2, 0);
  EXPECT_EQ(o.Vertices[0].tag, 1);

  const CVector2 top = MapSpherie(0, 1, 0);  // a = z = 0, b = x = 0
  EXPECT_NEAR(top.u, 0.75f, 1e-6f);
  EXPECT_NEAR(top.v, 1.0f, 1e-6f);
  const CVector2 side = MapSpherie(1, 0, 0);  // a = 0, b > 0
  EXPECT_NEAR(side.u, 0.25f, 1e-6f);
  EXPECT_NEAR(side.v, 0.5f, 1e-6f);
}

}  // namespace sphere_test
