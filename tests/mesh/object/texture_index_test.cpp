// Texture slots, reference fields and the blend weights in the vertex colour:
// ramps across an object and the two-matrix blend.
#include <gtest/gtest.h>

#include <vector>

#include "mesh/object/object3d.h"

namespace {

// An object with one vertex per position, every colour (9, 9, 9, 9), no faces.
void BuildPoints(CObject3D& o, const std::vector<CVector>& points) {
  o.Init((int)points.size(), 0);
  for (size_t i = 0; i < points.size(); ++i) {
    o.Vertices[i].Stok = points[i];
    o.Vertices[i].SetDiffuse(9, 9, 9, 9);
  }
}

float Component(const CRGBA& c, int slot) {
  const float all[4] = {c.r, c.g, c.b, c.a};
  return all[slot];
}

TEST(MeshTexture, SetBlendRamps) {
  const struct {
    const char* name;
    std::vector<CVector> points;
    int slot;
    char axis;
    std::vector<float> expected;  // weight per vertex; 9 = left unchanged
  } rows[] = {
      {"Y from -1 to 3", {{0, -1, 0}, {5, 0, 0}, {0, 3, 0}, {0, 1, 7}}, 0, 'Y', {0, 0.25f, 1, 0.5f}},
      {"X", {{2, 0, 0}, {4, 9, 9}, {3, -5, 0}}, 1, 'X', {0, 1, 0.5f}},
      {"Z", {{0, 0, -2}, {0, 0, 2}, {0, 0, 1}}, 2, 'Z', {0, 1, 0.75f}},
      {"R by distance from the origin", {{1, 0, 0}, {0, -3, 0}, {0, 0, 2}}, 3, 'R', {0, 1, 0.5f}},
      {"lower case leaves everything", {{0, -1, 0}, {0, 3, 0}}, 0, 'y', {9, 9}},
      {"other character", {{0, -1, 0}, {0, 3, 0}}, 0, '?', {9, 9}},
      {"slot past the colour is refused", {{0, -1, 0}, {0, 3, 0}}, 4, 'Y', {9, 9}},
      {"negative slot is refused", {{0, -1, 0}, {0, 3, 0}}, -1, 'Y', {9, 9}},
      {"no extent gives 0", {{1, 2, 3}, {5, 2, 7}}, 0, 'Y', {0, 0}},
      {"a single vertex gives 0", {{1, 2, 3}}, 0, 'R', {0}},
  };
  for (const auto& r : rows) {
    CObject3D o;
    BuildPoints(o, r.points);
    o.SetBlend(r.slot, r.axis);
    for (int i = 0; i < o.nVertices; ++i) {
      for (int s = 0; s < 4; ++s) {
        const float want = s == r.slot ? r.expected[i] : 9.0f;
        EXPECT_FLOAT_EQ(Component(o.Vertices[i].Diffuse, s), want) << r.name << ", vertex " << i << ", slot " << s;
      }
    }
    o.Free();
  }
  CObject3D empty;
  empty.Init(0, 0);
  empty.SetBlend(0, 'X');
  empty.Free();
}

TEST(MeshTexture, ApplyBlendingMixesTwoPlacements) {
  CMatrix shift, identity;
  shift.Id();
  shift.Translation(10, 0, 0);
  // The fourth column takes no part.
  shift.m[3] = 5;
  shift.m[7] = 6;
  shift.m[15] = 7;
  identity.Id();
  CObject3D o;
  BuildPoints(o, {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {-4, 0, 8}});
  const float weights[4] = {1, 0, 0.25f, 0.5f};
  for (int i = 0; i < 4; ++i) {
    o.Vertices[i].Diffuse.r = weights[i];
    o.Vertices[i].Norm = CVector{0, 0, 1};
  }
  o.ApplyBlending(99, shift, identity);
  const CVector expected[4] = {{11, 2, 3}, {1, 2, 3}, {3.5f, 2, 3}, {1, 0, 8}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(o.Vertices[i].Stok.x, expected[i].x) << i;
    EXPECT_FLOAT_EQ(o.Vertices[i].Stok.y, expected[i].y) << i;
    EXPECT_FLOAT_EQ(o.Vertices[i].Stok.z, expected[i].z) << i;
    EXPECT_EQ(o.Vertices[i].Norm.z, 1.0f) << "normals are left alone";
  }

  // Two identical matrices move every vertex by that matrix, whatever its weight.
  CMatrix turn;
  turn.Id();
  turn.RotationDegre(0, 0, 90);
  turn.Translation(1, 2, 3);
  o.Free();
  BuildPoints(o, {{1, 0, 0}, {0, 2, 0}, {3, 4, 5}});
  const float odd[3] = {0.3f, -2, 7};
  for (int i = 0; i < 3; ++i) o.Vertices[i].Diffuse.r = odd[i];
  std::vector<CVector> moved;
  for (int i = 0; i < 3; ++i) moved.push_back(o.Vertices[i].Stok * turn);
  o.ApplyBlending(0, turn, turn);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(o.Vertices[i].Stok.x, moved[i].x, 1e-4f) << i;
    EXPECT_NEAR(o.Vertices[i].Stok.y, moved[i].y, 1e-4f) << i;
    EXPECT_NEAR(o.Vertices[i].Stok.z, moved[i].z, 1e-4f) << i;
  }
  o.Free();
}

TEST(MeshTexture, RampThenBlendBendsAnObject) {
  // A column from y = 0 to 4: the top follows the shift entirely, the middle half way.
  CObject3D o;
  BuildPoints(o, {{0, 0, 0}, {0, 2, 0}, {0, 4, 0}});
  o.SetBlend(0, 'Y');
  CMatrix shift, identity;
  shift.Id();
  shift.Translation(4, 0, 0);
  identity.Id();
  o.ApplyBlending(0, shift, identity);
  EXPECT_FLOAT_EQ(o.Vertices[0].Stok.x, 0);
  EXPECT_FLOAT_EQ(o.Vertices[1].Stok.x, 2);
  EXPECT_FLOAT_EQ(o.Vertices[2].Stok.x, 4);
  o.Free();
}

TEST(MeshTexture, TextureSlotsAndReferenceFields) {
  CObject3D o;
  o.Init(3, 2);
  for (int i = 0; i < 3; ++i) o.Vertices[i].tag = 5;
  for (int i = 0; i < 2; ++i) {
    CFace& f = o.Faces[i];
    f.ref = 2;
    f.tag = 3;
    f.tag2 = 4;
    f.nT = 5;
    f.nT2 = 6;
    f.nL = 7;
    f.nLV = 8;
    f.tag3 = 9;
    f.shadow2 = 10;
  }
  o.SetRefTexture();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(o.Vertices[i].tag, 0);
  for (int i = 0; i < 2; ++i) {
    const CFace& f = o.Faces[i];
    EXPECT_EQ(f.ref + f.tag + f.tag2 + f.nT + f.nT2 + f.nL + f.nLV, 0) << i;
    EXPECT_EQ(f.tag3, 9) << "not a reference field";
    EXPECT_EQ(f.shadow2, 10);
  }
  const struct {
    int value;
    short stored;
  } slots[] = {{12, 12}, {70000, 4464}, {-1, -1}, {32768, -32768}};
  for (const auto& s : slots) {
    o.SetTexture(s.value);
    o.SetTexture2(s.value + 1);
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(o.Faces[i].nT, s.stored) << s.value;
      EXPECT_EQ(o.Faces[i].nT2, (short)(s.stored + 1)) << s.value;
    }
  }
  o.Free();
  // Without faces the vertex tags are still cleared.
  CObject3D v;
  v.Init(2, 0);
  v.Vertices[1].tag = 4;
  v.SetRefTexture();
  EXPECT_EQ(v.Vertices[1].tag, 0);
  v.Free();
}

}  // namespace
