// Replicas and the cylindrical bend: which faces each replacement takes, where a
// replica goes and how it is turned and sized, the random draws, the top search,
// the bend's closed ring and slice choice, and the objects left alone.
#include "modelling/groups/replicas.h"

#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "foundation/random.h"
#include "mesh_helpers.h"
#include "test_rng.h"

namespace replicas_test {

// A 2a x 2b rectangle of two triangles about c, turned by R (rows: the
// rectangle's x, normal and z directions), mapped v 0 at -b and 1 at +b.
void RpQuad(std::vector<CVector>& p, std::vector<Tri>& t, float a, float b, const CMatrix& R, CVector c) {
  const int base = (int)p.size();
  const CVector corner[4] = {{-a, 0, -b}, {a, 0, -b}, {a, 0, b}, {-a, 0, b}};
  for (const CVector& k : corner) p.push_back(k * R + c);
  t.push_back({base, base + 2, base + 1});
  t.push_back({base, base + 3, base + 2});
}

// The same rectangle as four triangles meeting at its middle (its corner scatter
// has the rectangle's own axes); the middle is the last of its five vertices.
void RpFlag(std::vector<CVector>& p, std::vector<Tri>& t, float a, float b, const CMatrix& R, CVector c) {
  const int base = (int)p.size();
  const CVector corner[4] = {{-a, 0, -b}, {a, 0, -b}, {a, 0, b}, {-a, 0, b}};
  for (const CVector& k : corner) p.push_back(k * R + c);
  p.push_back(c);
  for (int k = 0; k < 4; ++k) t.push_back({base + 4, base + (k + 1) % 4, base + k});
}

// Mapping of a rectangle's four corners (RpQuad order): v 0 on its -z side, 1 on
// its +z side.
void RpMapFromZ(CObject3D& o, int first) {
  for (int k = 0; k < 4; ++k) o.Vertices[first + k].Map.Init(k == 1 || k == 2 ? 1.0f : 0.0f, k >= 2 ? 1.0f : 0.0f);
}

CMatrix RpId() {
  CMatrix I;
  I.Id();
  return I;
}

// A replica: three points on its axes and the origin (a thin tetrahedron), v 0.
void RpAxes(CObject3D& r) {
  Build(r, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 1, 2}, {0, 2, 3}, {0, 3, 1}, {1, 3, 2}});
  for (int i = 0; i < 4; ++i) r.Vertices[i].Map.Init(0, 0);
}

float RpAngle(const CVector& a, const CVector& b) {
  return acosf(fmaxf(-1.0f, fminf(1.0f, a.dot(b) / (a.Norme() * b.Norme())))) * 57.29578f;
}

CVector RpCross(const CVector& a, const CVector& b) {
  CVector c;
  c.cross(a, b);
  return c;
}

// A snapshot of positions and counts.
struct RpShape {
  int nv, nf;
  std::vector<CVector> pos;
  explicit RpShape(const CObject3D& o) : nv(o.nVertices), nf(o.nFaces) {
    for (int i = 0; i < o.nVertices; ++i) pos.push_back(o.Vertices[i].Stok);
  }
  void ExpectSame(const CObject3D& o, const char* what) const {
    ASSERT_EQ(o.nVertices, nv) << what;
    ASSERT_EQ(o.nFaces, nf) << what;
    for (int i = 0; i < nv; ++i) {
      EXPECT_EQ(o.Vertices[i].Stok.x, pos[i].x) << what;
      EXPECT_EQ(o.Vertices[i].Stok.y, pos[i].y) << what;
      EXPECT_EQ(o.Vertices[i].Stok.z, pos[i].z) << what;
    }
  }
};

// Two separate flat rectangles, nothing selected.
void RpTwoQuads(CObject3D& o) {
  std::vector<CVector> p;
  std::vector<Tri> t;
  RpFlag(p, t, 2, 1, SeededRotation(3), {5, 1, 0});
  RpFlag(p, t, 1, 0.5f, SeededRotation(4), {-5, 2, 3});
  Build(o, p, t);
}

}  // namespace replicas_test

using namespace replicas_test;

// Without a selection every group is replaced; the replacements that need a rest
// leave the object as it is, and so does a full selection.
TEST(Replicas, EmptyAndFullSelections) {
  Obj rep;
  RpAxes(rep);
  {
    Obj o;
    RpTwoQuads(o);
    ReplaceInsideReplicate(&o, &rep, 0, 1, 0);
    EXPECT_EQ(o.nVertices, 8);
    EXPECT_EQ(o.nFaces, 8);
    EXPECT_EQ(o.Modified, 1);
    ExpectFacesWellFormed(o, 0);
    for (int f = 0; f < o.nFaces; ++f) EXPECT_EQ(o.Faces[f].tag2, 0);
    for (int i = 0; i < o.nVertices; ++i) EXPECT_EQ(o.Vertices[i].tag2, 0);
  }
  for (bool all : {false, true}) {
    Obj o;
    RpTwoQuads(o);
    for (int f = 0; f < o.nFaces; ++f) o.Faces[f].tag2 = all ? 1 : 0;
    const RpShape before(o);
    ReplaceLeavesByReplicate(&o, &rep, 0);
    before.ExpectSame(o, "leaves, mode 0");
    ReplaceLeavesByReplicate(&o, &rep, 1);
    before.ExpectSame(o, "leaves, mode 1");
    ReplaceGroupByReplicate(&o, &rep);
    before.ExpectSame(o, "group");
  }
  {  // a full selection counts as the whole object for the inside replicas
    Obj o;
    RpTwoQuads(o);
    for (int f = 0; f < o.nFaces; ++f) o.Faces[f].tag2 = 1;
    ReplaceInsideReplicate(&o, &rep, 0, 0, 0);
    EXPECT_EQ(o.nVertices, 8);
  }
}

// A selected group among unselected faces: the unselected quad stays as it was,
// the selected one becomes one replica at its centroid with its y along the
// quad's normal; with upright the replica's z is horizontal.
TEST(Replicas, FlatGroupAndUpright) {
  Obj rep;
  RpAxes(rep);
  for (int upright : {0, 1}) {
    Obj o;
    std::vector<CVector> p;
    std::vector<Tri> t;
    const CMatrix R = SeededRotation(9);
    const CVector c{1, 2, 3};
    RpQuad(p, t, 2, 1, RpId(), {-6, 0, 0});
    RpFlag(p, t, 2, 1, R, c);
    Build(o, p, t);
    for (int f = 2; f < 6; ++f) o.Faces[f].tag2 = 1;
    ReplaceInsideReplicate(&o, &rep, 0, 0, upright);
    ASSERT_EQ(o.nVertices, 8);
    ASSERT_EQ(o.nFaces, 6);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR((o.Vertices[i].Stok - p[i]).Norme(), 0, 1e-6f) << "rest vertex " << i;
    const CVector origin = o.Vertices[4].Stok;
    EXPECT_NEAR((origin - c).Norme(), 0, 1e-4f) << "at the centroid";
    const CVector y = o.Vertices[6].Stok - origin, z = o.Vertices[7].Stok - origin, x = o.Vertices[5].Stok - origin;
    EXPECT_NEAR(RpCross(y, R.row(1)).Norme() / y.Norme(), 0, 1e-4f) << "y along the normal, upright " << upright;
    // The replica's box diagonal sqrt(3) becomes twice the half diagonal sqrt(5)
    // of the rectangle's box.
    const float scale = 2 * sqrtf(5.0f) / sqrtf(3.0f);
    EXPECT_NEAR(x.Norme(), scale, 1e-3f);
    EXPECT_NEAR(RpAngle(x, z), 90, 1e-2f);
    if (upright)
      EXPECT_NEAR(z.y / z.Norme(), 0, 1e-5f) << "z horizontal";
    else
      EXPECT_GT(fabsf(z.y / z.Norme()), 0.05f) << "the box axis, not horizontal for this turn";
  }
}

// With randomScale each group draws once (after its box): the sizes follow the
// draws in order and the cursor moves by the number of groups.
TEST(Replicas, RandomScaleDrawsOnceAGroup) {
  Obj rep;
  RpAxes(rep);
  initrandom();
  const int r1 = staticrandom(), r2 = staticrandom(), r3 = staticrandom();
  Obj o;
  RpTwoQuads(o);
  initrandom();
  ReplaceInsideReplicate(&o, &rep, 1, 0, 0);
  EXPECT_EQ(staticrandom(), r3);
  ASSERT_EQ(o.nVertices, 8);
  const float half[2] = {sqrtf(5.0f), sqrtf(1.25f)};
  const int draw[2] = {r1, r2};
  for (int g = 0; g < 2; ++g) {
    const float e = (draw[g] % 1000) * 0.0005f + 0.5f;
    const float size = (o.Vertices[4 * g + 1].Stok - o.Vertices[4 * g].Stok).Norme();
    EXPECT_NEAR(size, e * 2 * half[g] / sqrtf(3.0f), 1e-3f) << "group " << g + 1;
  }
}

// The top search: a replica with no vertex above v 0.9 passes every turn, so the
// last, 315 degrees, is used; a marked top turns the replica so it stays up.
TEST(Replicas, TopSearch) {
  Obj rep;
  RpAxes(rep);
  Obj plain, searched;
  RpTwoQuads(plain);
  RpTwoQuads(searched);
  ReplaceInsideReplicate(&plain, &rep, 0, 0, 0);
  ReplaceInsideReplicate(&searched, &rep, 0, 1, 0);
  for (int g = 0; g < 2; ++g) {
    const CVector a = plain.Vertices[4 * g + 1].Stok - plain.Vertices[4 * g].Stok;
    const CVector b = searched.Vertices[4 * g + 1].Stok - searched.Vertices[4 * g].Stok;
    const CVector ya = plain.Vertices[4 * g + 2].Stok - plain.Vertices[4 * g].Stok;
    const CVector yb = searched.Vertices[4 * g + 2].Stok - searched.Vertices[4 * g].Stok;
    EXPECT_NEAR(RpAngle(a, b), 45, 1e-2f) << "group " << g + 1;
    EXPECT_NEAR(RpAngle(ya, yb), 0, 1e-2f) << "turned about y";
  }
  // The replica's x end marked as its top: the chosen turn keeps it at or above
  // the replica's origin in every group.
  rep.Vertices[1].Map.y = 1;
  Obj o;
  RpTwoQuads(o);
  ReplaceInsideReplicate(&o, &rep, 0, 1, 0);
  ASSERT_EQ(o.nVertices, 8);
  for (int g = 0; g < 2; ++g)
    EXPECT_GE(o.Vertices[4 * g + 1].Stok.y - o.Vertices[4 * g].Stok.y, -1e-5f) << "group " << g + 1;
}

// A standing 4 x 2 rectangle (thin along z) sends the replica's x up the world y
// axis and its z along world x. A top at z = +1 or -1 turns down for half the
// turns: one sign passes 0, 45, 90 and 135 only (135 chosen), the other 0 and 180
// to 315 (315 chosen, as with no top).
TEST(Replicas, TopSearchChoosesTheLastPassingTurn) {
  std::vector<float> angles;
  for (float zTop : {1.0f, -1.0f}) {
    Obj rep;
    Build(rep, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, zTop}}, {{0, 1, 2}, {0, 2, 3}, {0, 3, 1}, {1, 3, 2}});
    for (int i = 0; i < 4; ++i) rep.Vertices[i].Map.Init(0, i == 3 ? 1.0f : 0.0f);
    CMatrix stand;  // (x, 0, z) to (x, z, 0)
    stand.Id();
    stand.m[5] = 0, stand.m[6] = 1, stand.m[9] = 1, stand.m[10] = 0;
    Obj plain, searched;
    for (Obj* o : {&plain, &searched}) {
      std::vector<CVector> p;
      std::vector<Tri> t;
      RpFlag(p, t, 2, 1, stand, {0, 0, 5});
      Build(*o, p, t);
    }
    ReplaceInsideReplicate(&plain, &rep, 0, 0, 0);
    ReplaceInsideReplicate(&searched, &rep, 0, 1, 0);
    ASSERT_EQ(searched.nVertices, 4);
    const CVector x0 = plain.Vertices[1].Stok - plain.Vertices[0].Stok;
    const CVector x1 = searched.Vertices[1].Stok - searched.Vertices[0].Stok;
    EXPECT_NEAR(fabsf(x0.y) / x0.Norme(), 1, 1e-5f) << "replica x along world y";
    angles.push_back(RpAngle(x0, x1));
    EXPECT_GE(searched.Vertices[3].Stok.y - searched.Vertices[0].Stok.y, -1e-4f) << "top kept up";
  }
  ASSERT_EQ(angles.size(), 2u);
  EXPECT_NEAR(fminf(angles[0], angles[1]), 45, 1e-2f);
  EXPECT_NEAR(fmaxf(angles[0], angles[1]), 135, 1e-2f);
}

// The unit quad as replica: four vertices and two faces a group.
TEST(Replicas, InsideQuads) {
  Obj o;
  RpTwoQuads(o);
  ReplaceInsideQuads(&o, 0, 1);
  EXPECT_EQ(o.nVertices, 8);
  EXPECT_EQ(o.nFaces, 4);
  ExpectFacesWellFormed(o, 0);
}

// Leaves: mode 1 stands the replica on the group's foot towards its top; mode 0
// puts it in the group's box frame at the box centre; the new part comes out
// selected and the rest keeps its faces; a group without a top changes nothing.
TEST(Replicas, LeavesByReplicate) {
  Obj rep;
  RpAxes(rep);
  auto build = [](Obj& o) {
    std::vector<CVector> p;
    std::vector<Tri> t;
    RpQuad(p, t, 1, 1, RpId(), {-6, 0, 0});
    CMatrix stand;  // the quad stood up: its z becomes y
    stand.Id();
    stand.RotationDegre(-90, 0, 0);
    RpQuad(p, t, 0.5f, 2, stand, {3, 2, 0});
    Build(o, p, t);
    RpMapFromZ(o, 4);
    o.Faces[2].tag2 = o.Faces[3].tag2 = 1;
  };
  for (int mode : {1, 0}) {
    Obj o;
    build(o);
    const CVector foot{3, o.Vertices[4].Stok.y < 2 ? 0.0f : 4.0f, 0};
    ReplaceLeavesByReplicate(&o, &rep, mode);
    ASSERT_EQ(o.nVertices, 8) << "mode " << mode;
    ASSERT_EQ(o.nFaces, 6);
    for (int f = 0; f < 6; ++f) EXPECT_EQ(o.Faces[f].tag2, f >= 2 ? 1 : 0) << "face " << f;
    for (int i = 4; i < 8; ++i) EXPECT_EQ(o.Vertices[i].tag2, 1);
    for (int f = 0; f < 6; ++f) EXPECT_EQ(o.Faces[f].tag, 0);
    EXPECT_EQ(o.Modified, 1);
    if (mode == 1) {
      EXPECT_NEAR((o.Vertices[4].Stok - foot).Norme(), 0, 1e-4f) << "on the foot";
      const CVector y = o.Vertices[6].Stok - o.Vertices[4].Stok;
      EXPECT_NEAR(y.Norme(), 1, 1e-5f);
      EXPECT_NEAR(fabsf(y.y), 1, 1e-4f) << "towards the top";
      EXPECT_GT(y.y * (2 - foot.y), 0);
    } else {
      EXPECT_NEAR((o.Vertices[4].Stok - CVector{3, 2, 0}).Norme(), 0, 1e-4f) << "at the box centre";
      EXPECT_NEAR((o.Vertices[5].Stok - o.Vertices[4].Stok).Norme(), 1, 1e-5f) << "unscaled";
    }
  }
  Obj o;
  build(o);
  for (int i = 4; i < 8; ++i) o.Vertices[i].Map.y = 0.5f;
  const RpShape before(o);
  ReplaceLeavesByReplicate(&o, &rep, 1);
  before.ExpectSame(o, "no foot or top");
}

// The whole selection by one copy: a replica tall in y goes along the box's long
// side, pointing back towards the origin; a replica flat in y along the normal.
TEST(Replicas, GroupByReplicate) {
  struct Case {
    const char* name;
    float height;  // the replica's y extent (x and z: 1)
    bool longSide;
  } cases[] = {{"tall replica", 3, true}, {"flat replica", 0.1f, false}};
  for (const Case& c : cases) {
    Obj rep;
    Build(rep, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, c.height, 0}}, {{0, 1, 2}, {0, 2, 3}, {0, 3, 1}, {1, 3, 2}});
    Obj o;
    std::vector<CVector> p;
    std::vector<Tri> t;
    RpQuad(p, t, 1, 1, RpId(), {-6, 0, 0});
    RpFlag(p, t, 3, 1, RpId(), {10, 4, 0});  // long along x, normal y
    Build(o, p, t);
    for (int f = 2; f < 6; ++f) o.Faces[f].tag2 = 1;
    ReplaceGroupByReplicate(&o, &rep);
    ASSERT_EQ(o.nVertices, 8) << c.name;
    ASSERT_EQ(o.nFaces, 6) << c.name;
    for (int f = 0; f < 6; ++f) EXPECT_EQ(o.Faces[f].tag2, f >= 2 ? 1 : 0) << c.name;
    for (int i = 0; i < 8; ++i) EXPECT_EQ(o.Vertices[i].tag2, i >= 4 ? 1 : 0) << c.name;
    // The replica's origin sits at the box centre; its y runs along Y'.
    const CVector centre{10, 4, 0};
    const CVector y = o.Vertices[7].Stok - o.Vertices[4].Stok;
    const CVector want = c.longSide ? CVector{-1, 0, 0} : CVector{0, -1, 0};
    EXPECT_NEAR(RpAngle(y, want), 0, 1e-2f) << c.name;
    EXPECT_NEAR(y.Norme(), c.height, 1e-5f) << c.name << ": unscaled";
    EXPECT_NEAR((o.Vertices[4].Stok - centre).Norme(), 0, 1e-4f) << c.name;
  }
}

// The bend: at 360 degrees the two ends of a strip meet (the far end on slice 32
// alone); c picks the axis; the bounding-box shift goes to Coo; a strip without
// length is left alone.
TEST(Replicas, ApplyCylindrical) {
  auto strip = [](Obj& o, float lx, float lz) {
    std::vector<CVector> p;
    std::vector<Tri> t;
    const int cols = 33;
    for (int i = 0; i < cols; ++i)
      for (int j = 0; j < 2; ++j) p.push_back({lx * i / 32.0f + 7, 1.0f * j + 2, lz * j});
    for (int i = 0; i + 1 < cols; ++i) {
      const int a = 2 * i;
      t.push_back({a, a + 2, a + 1});
      t.push_back({a + 1, a + 2, a + 3});
    }
    Build(o, p, t);
  };
  {
    Obj o;
    strip(o, 32, 1);
    o.Coo.Init(0, 0, 0);
    ApplyCylindrical(&o, 360, 1);
    EXPECT_NEAR(o.Coo.x, 23, 1e-5f);
    EXPECT_NEAR(o.Coo.y, 2.5f, 1e-5f);
    for (int j = 0; j < 2; ++j)
      EXPECT_NEAR((o.Vertices[j].Stok - o.Vertices[64 + j].Stok).Norme(), 0, 1e-3f) << "the ring closes, row " << j;
    // The bottom row, one column a slice, lies on one circle about the z axis.
    const float r0 = sqrtf(o.Vertices[0].Stok.x * o.Vertices[0].Stok.x + o.Vertices[0].Stok.y * o.Vertices[0].Stok.y);
    EXPECT_NEAR(r0, 32.0f / 3, 0.5f);
    for (int i = 0; i < 33; ++i) {
      const CVector q = o.Vertices[2 * i].Stok;
      EXPECT_NEAR(sqrtf(q.x * q.x + q.y * q.y), r0, 1e-3f) << "column " << i;
    }
    EXPECT_EQ(o.Modified, 1);
  }
  {  // c = -1 bends along the shorter side (z): x stays put
    Obj o;
    strip(o, 32, 4);
    std::vector<float> xs;
    for (int i = 0; i < o.nVertices; ++i) xs.push_back(o.Vertices[i].Stok.x - 23);
    ApplyCylindrical(&o, 90, -1);
    for (int i = 0; i < o.nVertices; ++i) EXPECT_NEAR(o.Vertices[i].Stok.x, xs[i], 1e-5f);
  }
  {  // no length along z (c = 0): unchanged
    Obj o;
    strip(o, 32, 0);
    const RpShape before(o);
    ApplyCylindrical(&o, 180, 0);
    before.ExpectSame(o, "flat in z");
  }
}

// Refusals: null objects, corners outside the vertex arrays.
TEST(Replicas, BadInput) {
  Obj rep;
  RpAxes(rep);
  ReplaceInsideReplicate(nullptr, &rep, 0, 0, 0);
  ReplaceLeavesByReplicate(nullptr, &rep, 0);
  ReplaceGroupByReplicate(nullptr, &rep);
  ReplaceInsideQuads(nullptr, 0, 0);
  ApplyCylindrical(nullptr, 90, 1);
  Obj o;
  RpTwoQuads(o);
  o.Faces[1].tag2 = 1;
  ReplaceInsideReplicate(&o, nullptr, 0, 0, 0);
  o.Faces[0].v2 = 99;
  const RpShape before(o);
  ReplaceInsideReplicate(&o, &rep, 0, 0, 0);
  ReplaceLeavesByReplicate(&o, &rep, 0);
  ReplaceGroupByReplicate(&o, &rep);
  ApplyCylindrical(&o, 90, 1);
  before.ExpectSame(o, "bad corner");
  o.Faces[0].v2 = 1;
  rep.Faces[0].v1 = -3;
  ReplaceInsideReplicate(&o, &rep, 0, 0, 0);
  before.ExpectSame(o, "bad replica");
}
