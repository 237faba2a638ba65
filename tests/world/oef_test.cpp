// The object epuration's welding reach by factor, the nearest object and its
// start distance, and the lower box.
#include <gtest/gtest.h>

#include "mesh/object/object3d.h"
#include "world/boundsdown.h"
#include "world/nearest.h"
#include "world/oef.h"

namespace {

// A unit square of two triangles whose shared corners are d apart.
CObject3D* OpenSquare(float d) {
  CObject3D* o = new CObject3D;
  o->Init(6, 2);
  const CVector p[6] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1 + d, 0, 0}, {1, 0, 1}, {d, 0, 1}};
  for (int i = 0; i < 6; ++i) o->Vertices[i].Stok = p[i];
  o->Faces[0].Init(0, 2, 1);
  o->Faces[1].Init(3, 5, 4);
  o->SetFaces();
  o->CalculateNormals(-1);
  snprintf(o->Name, sizeof o->Name, "square");
  return o;
}

// Factor 1 welds within the tolerances only (0.00001); factor 50 fifty times
// further. The object is left as it was.
TEST(OefTest, FactorScalesTheWeldingReach) {
  const struct {
    float d, factor;
    int vertices;
  } cases[] = {{0.000005f, 1, 4}, {0.0003f, 1, 6}, {0.0003f, 50, 4}, {0.003f, 50, 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.d << " x " << c.factor);
    CObject3D* o = OpenSquare(c.d);
    CObject3D* r = OEF_Function(o, c.factor);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->nVertices, c.vertices);
    EXPECT_STREQ(r->Name, "square");
    EXPECT_EQ(o->nVertices, 6);
    DeleteObject(r);
    DeleteObject(o);
  }
  CObject3D* o = OpenSquare(0);
  EXPECT_EQ(OEF_Function(o, 0), nullptr);
  EXPECT_EQ(OEF_Function(nullptr, 7), nullptr);
  DeleteObject(o);
}

TEST(NearestTest, NearestOtherObjectWithinTheStartDistance) {
  CObject3D a, b, c;
  a.Coo.Init(0, 0, 0);
  b.Coo.Init(3, 0, 0);
  c.Coo.Init(-3, 0, 0);
  CObject3D* table[3] = {&a, &b, &c};
  EXPECT_EQ(WorldObjectNearest(table, 3, 0, CVector{0, 0, 0}), 1);  // equals: the lower index
  EXPECT_EQ(WorldObjectNearest(table, 3, 1, CVector{3, 0, 0}), 0);  // never itself
  EXPECT_EQ(WorldObjectNearest(table, 0, -1, CVector{0, 0, 0}), -1);
  b.Coo.Init(20000000, 0, 0);
  c.Coo.Init(0, 10000000, 0);
  EXPECT_EQ(WorldObjectNearest(table, 3, 0, CVector{0, 0, 0}), -1);
  c.Coo.Init(0, 9999000, 0);
  EXPECT_EQ(WorldObjectNearest(table, 3, 0, CVector{0, 0, 0}), 2);
}

TEST(BoundsDownTest, BottomBandOfTheFacesOffTheTexture) {
  // A column 4 high (y from -4 to 0), wide 2 at its bottom 1.5 and 6 above.
  CObject3D o;
  o.Init(6, 2);
  const CVector p[6] = {{-1, 0, -1}, {1, 0, 1}, {0, -1, 0}, {-3, -4, -3}, {3, -4, 3}, {0, -3, 0}};
  for (int i = 0; i < 6; ++i) o.Vertices[i].Stok = p[i];
  o.Faces[0].Init(0, 1, 2);
  o.Faces[1].Init(3, 4, 5);
  o.SetFaces();
  BoundsDown(&o, 7);
  const float want[6] = {-1, 1, -4, 0, -1, 1};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(o.Bounds[k], want[k]) << k;
  o.Faces[0].nT = o.Faces[1].nT = 7;
  BoundsDown(&o, 7);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(o.Bounds[k], k % 2 ? -10000000.0f : 10000000.0f) << k;
  o.Free();
}

}  // namespace
