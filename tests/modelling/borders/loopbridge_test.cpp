// The band between two border loops: a sheet's rim around a smaller lifted
// sheet's rim, both directions, the texture and selection of the band, a
// sheet with a hole as well as its rim, and closed objects.
#include "modelling/borders/loopbridge.h"

#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"

namespace loopbridge_test {

// A flat grid of side x side quads of the given step at height y, moved by
// (x0, z0), without the quads listed (row, column).
void Sheet(CObject3D& o, int side, float step, float x0, float y, float z0,
           const std::vector<std::pair<int, int>>& holes = {}) {
  std::vector<CVector> p;
  std::vector<Tri> all, t;
  GridMesh(side, p, all, step);
  for (CVector& v : p) v.x += x0, v.y += y, v.z += z0;
  for (int z = 0; z < side; ++z)
    for (int x = 0; x < side; ++x) {
      bool cut = false;
      for (auto& h : holes) cut |= h.first == z && h.second == x;
      if (cut) continue;
      const int q = 2 * (z * side + x);
      t.push_back(all[(size_t)q]);
      t.push_back(all[(size_t)q + 1]);
    }
  Build(o, p, t);
  o.Calculate();
}

// Whether p lies at a vertex of o (by Calc).
bool AtVertexOf(const CObject3D& o, const CVector& p) {
  for (int i = 0; i < o.nVertices; ++i)
    if ((o.Vertices[i].Calc - p).Norme() < 1e-4f) return true;
  return false;
}

// The direction the sheets' rims (wound about -y) are bridged along.
const CVector Up{0, -1, 0};

struct Band {
  CObject3D* o;
  ~Band() { DeleteObject(o); }
};

TEST(CalulatejonctionReplace, BandBetweenTwoRims) {
  Obj a, b;
  Sheet(a, 3, 1.0f, 0, 0, 0);
  Sheet(b, 1, 1.0f, 1, 0.5f, 1);
  for (int i = 0; i < b.nFaces; ++i) b.Faces[i].nT = 3;
  b.Faces[0].nT = 7;
  Band band{CalulatejonctionReplace(&a, &b, Up)};
  ASSERT_NE(band.o, nullptr);
  const CObject3D& r = *band.o;
  // Twelve rim points round four: a ring of sixteen triangles.
  EXPECT_EQ(r.nFaces, 16);
  ExpectFacesWellFormed(r, 0);
  for (int i = 0; i < r.nFaces; ++i) {
    EXPECT_EQ(r.Faces[i].tag2, 1);
    EXPECT_EQ(r.Faces[i].nT, 7);
  }
  for (int i = 0; i < r.nVertices; ++i) {
    EXPECT_EQ(r.Vertices[i].tag2, 1);
    EXPECT_TRUE(AtVertexOf(a, r.Vertices[i].Stok) || AtVertexOf(b, r.Vertices[i].Stok)) << i;
  }
  // Vertices of their own: the inputs keep theirs.
  EXPECT_EQ(a.nVertices, 16);
  EXPECT_EQ(b.nVertices, 4);
  EXPECT_NE(r.Vertices, a.Vertices);
  EXPECT_NE(r.Vertices, b.Vertices);
}

// The triangulator looks along -direction: seen from the other side the
// band's triangles turn against its normal and the bridge is refused.
TEST(CalulatejonctionReplace, ReversedDirectionSeesTheOtherSide) {
  const struct {
    CVector direction;
    bool made;
  } cases[] = {{Up, true}, {Up * -1.0f, false}};
  for (const auto& c : cases) {
    Obj a, b;
    Sheet(a, 3, 1.0f, 0, 0, 0);
    Sheet(b, 1, 1.0f, 1, 0.5f, 1);
    Band band{CalulatejonctionReplace(&a, &b, c.direction)};
    EXPECT_EQ(band.o != nullptr, c.made) << c.direction.y;
    // Every triangle of a band made is wound about -direction.
    if (band.o) {
      for (int i = 0; i < band.o->nFaces; ++i) EXPECT_LT(Winding(*band.o, band.o->Faces[i]).dot(c.direction), 0.0f);
    }
  }
}

TEST(CalulatejonctionReplace, TwoLoopsBridgeTheFirst) {
  Obj a, b;
  // The rim comes first in face order; the hole at (1..2, 1..2) is left.
  Sheet(a, 3, 1.0f, 0, 0, 0, {{1, 1}});
  Sheet(b, 1, 0.5f, 1.25f, 0.5f, 1.25f);
  Band band{CalulatejonctionReplace(&a, &b, Up)};
  ASSERT_NE(band.o, nullptr);
  EXPECT_EQ(band.o->nFaces, 16);
  for (int i = 0; i < band.o->nVertices; ++i) {
    const CVector& p = band.o->Vertices[i].Stok;
    const bool rim = p.x < 1e-4f || p.x > 3 - 1e-4f || p.z < 1e-4f || p.z > 3 - 1e-4f;
    EXPECT_TRUE(rim || AtVertexOf(b, p)) << i;
  }
}

TEST(CalulatejonctionReplace, ClosedOrMissingObjectGivesNull) {
  Obj cube, sheet;
  BuildCube02(cube);
  cube.Calculate();
  Sheet(sheet, 3, 1.0f, -2, 1, -2);
  EXPECT_EQ(CalulatejonctionReplace(&cube, &sheet, CVector{0, 1, 0}), nullptr);
  EXPECT_EQ(CalulatejonctionReplace(&sheet, &cube, CVector{0, 1, 0}), nullptr);
  EXPECT_EQ(CalulatejonctionReplace(&sheet, nullptr, CVector{0, 1, 0}), nullptr);
  sheet.Faces[2].v2 = 99;
  EXPECT_EQ(CalulatejonctionReplace(&sheet, &sheet, CVector{0, 1, 0}), nullptr);
}

}  // namespace loopbridge_test
