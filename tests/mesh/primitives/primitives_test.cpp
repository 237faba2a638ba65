// Box, grid, plane, prism, quad, cone, cylinder, tube, arrow, horn and torus
// generators, the face-writing routines, SetTag and the mapping mirrors.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "mesh/object/object3d.h"
#include "mesh/topology/edges.h"
#include "mesh_helpers.h"

namespace {

// The direction a face points to by the winding rule: (C - A) x (B - A).
CVector Winding(const CObject3D& o, int f) {
  const CFace& t = o.Faces[f];
  const CVector a = o.Vertices[t.v0].Stok, b = o.Vertices[t.v1].Stok, c = o.Vertices[t.v2].Stok;
  CVector n;
  n.cross(c - a, b - a);
  return n;
}

CVector Centre(const CObject3D& o, int f) {
  const CFace& t = o.Faces[f];
  return (o.Vertices[t.v0].Stok + o.Vertices[t.v1].Stok + o.Vertices[t.v2].Stok) * (1.0f / 3);
}

// Every face index in range, pointers set, tags as given, name and status.
void ExpectWellFormed(const CObject3D& o, int tag, bool pointers = true) {
  EXPECT_STREQ(o.Name, "OBJ");
  EXPECT_EQ(o.Status, 0);
  ExpectFacesWellFormed(o, tag, pointers);
  for (int i = 0; i < o.nVertices; ++i) EXPECT_EQ(o.Vertices[i].tag, tag) << "vertex " << i;
}

void ExpectAt(const CVector& p, float x, float y, float z, float tol = 1e-6f) {
  EXPECT_NEAR(p.x, x, tol);
  EXPECT_NEAR(p.y, y, tol);
  EXPECT_NEAR(p.z, z, tol);
}

void ExpectMap(const CVector2& m, float u, float v) {
  EXPECT_FLOAT_EQ(m.u, u);
  EXPECT_FLOAT_EQ(m.v, v);
}

// ---------------------------------------------------------------------------
// Counts of every generator over several segment counts.

struct CountCase {
  const char* name;
  std::function<void(CObject3D&)> build;
  int vertices, faces, tag;
};

TEST(Primitives, CountsAndShape) {
  const CVector a{0, 0, 0}, b{1, 0, 0}, c{1, 1, 0}, d{0, 1, 0};
  const std::vector<CountCase> cases = {
      {"Cube", [](CObject3D& o) { o.Cube(1, 2, 3); }, 8, 12, 0},
      {"CubeWorld", [](CObject3D& o) { o.CubeWorld(0, 0, 0, 1, 2, 3); }, 8, 12, 0},
      {"Cube2", [](CObject3D& o) { o.Cube2(1, 2, 3); }, 24, 12, 0},
      {"Cube2i", [](CObject3D& o) { o.Cube2i(1, 2, 3); }, 24, 12, 1},
      {"Grid 1", [](CObject3D& o) { o.Grid(1, 1, 1); }, 4, 2, 0},
      {"Grid 7", [](CObject3D& o) { o.Grid(1, 1, 7); }, 64, 98, 0},
      {"Plane", [](CObject3D& o) { o.Plane(1); }, 4, 2, 0},
      {"EquiTriangle", [](CObject3D& o) { o.EquiTriangle(1); }, 3, 1, 0},
      {"Prism", [](CObject3D& o) { o.Prism(1, 2); }, 12, 8, 0},
      {"Cylindre 3", [](CObject3D& o) { o.Cylindre(1, 1, 3); }, 18, 12, 0},
      {"Cylindre 17", [](CObject3D& o) { o.Cylindre(1, 1, 17); }, 74, 68, 0},
      {"Cone 3", [](CObject3D& o) { o.Cone(1, 1, 3); }, 8, 6, 0},
      {"Cone 9", [](CObject3D& o) { o.Cone(1, 1, 9); }, 20, 18, 0},
      {"Cylindre2 3", [](CObject3D& o) { o.Cylindre2(1, 1, 3); }, 18, 8, 0},
      {"Cylindre2 10", [](CObject3D& o) { o.Cylindre2(1, 1, 10); }, 60, 36, 0},
      {"Cylindre2pair 5", [](CObject3D& o) { o.Cylindre2pair(1, 1, 5); }, 32, 20, 1},
      {"Cylindre3 6", [](CObject3D& o) { o.Cylindre3(1, 1, 2, 6); }, 14, 12, 0},
      {"Arrow 3", [](CObject3D& o) { o.Arrow(1, 1, 3); }, 13, 22, 0},
      {"Arrow 8", [](CObject3D& o) { o.Arrow(1, 1, 8); }, 33, 62, 0},
      {"CorDeChasse 5", [](CObject3D& o) { o.CorDeChasse(1, 1, 2, 5); }, 24, 30, 0},
      {"Tore 4", [](CObject3D& o) { o.Tore(2, 1, 4); }, 24, 48, 0},
      {"Tore 5", [](CObject3D& o) { o.Tore(2, 1, 5); }, 35, 70, 0},
      {"Tore 8", [](CObject3D& o) { o.Tore(2, 1, 8); }, 96, 192, 0},
  };
  for (const CountCase& t : cases) {
    SCOPED_TRACE(t.name);
    Obj o;
    t.build(o);
    EXPECT_EQ(o.nVertices, t.vertices);
    EXPECT_EQ(o.nFaces, t.faces);
    ExpectWellFormed(o, t.tag);
  }
  // Quad keeps its own name.
  Obj q;
  q.Quad(a, b, c, d);
  EXPECT_STREQ(q.Name, "QUAD");
  EXPECT_EQ(q.nVertices, 4);
  EXPECT_EQ(q.nFaces, 2);
}

// The void forms write no pointers; everything else matches their full forms.
TEST(Primitives, VoidFormsMatchFullForms) {
  Obj full, bare;
  full.Cylindre3(2, 1, 0.5f, 7);
  bare.Cylindre3void(2, 1, 0.5f, 7);
  ASSERT_EQ(bare.nVertices, full.nVertices);
  ASSERT_EQ(bare.nFaces, full.nFaces);
  ExpectWellFormed(bare, 0, false);
  for (int f = 0; f < bare.nFaces; ++f) {
    ExpectFace(bare.Faces[f], full.Faces[f].v0, full.Faces[f].v1, full.Faces[f].v2);
    EXPECT_EQ(bare.Faces[f].v[0], nullptr);
  }
  for (int i = 0; i < bare.nVertices; ++i) {
    EXPECT_EQ(bare.Vertices[i].Stok.x, full.Vertices[i].Stok.x);
    EXPECT_EQ(bare.Vertices[i].Map.u, full.Vertices[i].Map.u);
  }
  Obj horn;
  horn.CorDeChassevoid(2, 1, 0.5f, 6);
  EXPECT_EQ(horn.nVertices, 28);
  EXPECT_EQ(horn.nFaces, 36);
  ExpectWellFormed(horn, 0, false);
}

// ---------------------------------------------------------------------------
// Boxes

TEST(Primitives, CubeKnownAnswer) {
  Obj o;
  o.Cube(2, 4, 6);
  ExpectAt(o.Vertices[0].Stok, -1, 2, 3);
  ExpectAt(o.Vertices[6].Stok, 1, -2, -3);
  ExpectMap(o.Vertices[6].Map, 1, 1);
  ExpectFace(o.Faces[2], 3, 2, 6);
  ExpectFace(o.Faces[11], 4, 6, 5);
  ExpectMap(o.Faces[1].mp1, 1, 1);
  ExpectMap(o.Faces[1].mp2, 0, 1);
  ExpectMap(o.Faces[4].mp1, 1, 0);
  for (int f = 0; f < o.nFaces; ++f) EXPECT_GT(Winding(o, f).dot(Centre(o, f)), 0) << f;
  EXPECT_NEAR(Volume(o), 48, 1e-4);

  Obj w;
  w.CubeWorld(1, 2, 3, 4, 6, 8);
  ExpectAt(w.Vertices[0].Stok, 1, 6, 8);
  ExpectAt(w.Vertices[6].Stok, 4, 2, 3);
  EXPECT_NEAR(Volume(w), 3 * 4 * 5, 1e-4);
}

TEST(Primitives, Cube2SidesAndInsideOut) {
  Obj o, i;
  o.Cube2(2, 4, 6);
  i.Cube2i(2, 4, 6);
  EXPECT_NEAR(Volume(o), 48, 1e-4);
  EXPECT_NEAR(Volume(i), -48, 1e-4);
  // Side 2 is +x: (+X, -Y, -Z), (+X, -Y, +Z), (+X, +Y, +Z), (+X, +Y, -Z).
  ExpectAt(o.Vertices[8].Stok, 1, -2, -3);
  ExpectAt(o.Vertices[10].Stok, 1, 2, 3);
  ExpectFace(o.Faces[4], 8, 9, 10);
  ExpectFace(i.Faces[0], 0, 2, 1);
  ExpectFace(i.Faces[5], 11, 9, 8);
  static const float kMap[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int v = 0; v < 24; ++v) {
    ExpectMap(o.Vertices[v].Map, kMap[v & 3][0], kMap[v & 3][1]);
    ExpectMap(i.Vertices[v].Map, 1 - kMap[v & 3][0], kMap[v & 3][1]);
  }
  // The corner mapping is stored as for Cube2, corner by corner.
  ExpectMap(i.Faces[4].mp1, 1, 0);
  ExpectMap(i.Faces[5].mp2, 0, 1);
}

TEST(Primitives, PrismPointsInwards) {
  Obj o;
  o.Prism(2, 3);
  ExpectAt(o.Vertices[1].Stok, -1.0000001f, -1.5f, 1.7320508f);
  ExpectAt(o.Vertices[11].Stok, -0.9999998f, 1.5f, -1.7320509f);
  ExpectMap(o.Vertices[7].Map, 0.33333334f, 1);
  ExpectMap(o.Faces[3].mp1, 1, 1);
  EXPECT_EQ(o.Faces[0].mp1.u, 0.0f);  // caps get no corner mapping
  const double area = 3 * std::sqrt(3.0) / 4 * 4;
  EXPECT_NEAR(Volume(o), -area * 3, 1e-4);
}

// ---------------------------------------------------------------------------
// Grid, plane, triangle, quad

TEST(Primitives, GridKnownAnswer) {
  Obj g;
  g.Grid(6, 12, 3);
  ASSERT_EQ(g.nVertices, 16);
  ASSERT_EQ(g.nFaces, 18);
  EXPECT_EQ(g.Vertices[5].Stok.x, -1.0f);
  EXPECT_EQ(g.Vertices[5].Stok.y, 0.0f);
  EXPECT_EQ(g.Vertices[5].Stok.z, -2.0f);
  ExpectMap(g.Vertices[5].Map, 1.0f / 3, 1.0f / 3);
  // Square of row 1, column 2: t = 6.
  ExpectFace(g.Faces[10], 6, 7, 11);
  ExpectFace(g.Faces[11], 6, 11, 10);
  ExpectMap(g.Faces[10].mp2, 1, 1);
  for (int f = 0; f < g.nFaces; ++f) EXPECT_GT(Winding(g, f).y, 0) << f;

  Obj one;
  one.Grid(2, 4, 1);
  ExpectAt(one.Vertices[0].Stok, -1, 0, -2);
  ExpectAt(one.Vertices[1].Stok, 1, 0, -2);
  ExpectAt(one.Vertices[2].Stok, -1, 0, 2);
  ExpectAt(one.Vertices[3].Stok, 1, 0, 2);
  ExpectFace(one.Faces[0], 0, 1, 3);
  ExpectFace(one.Faces[1], 0, 3, 2);
}

TEST(Primitives, PlaneAndEquiTriangle) {
  Obj p;
  p.Plane(2);
  ExpectAt(p.Vertices[1].Stok, 2, 0, -2);
  ExpectMap(p.Vertices[3].Map, -10, 10);
  ExpectFace(p.Faces[0], 3, 2, 1);
  ExpectFace(p.Faces[1], 3, 1, 0);
  for (int f = 0; f < 2; ++f) EXPECT_LT(Winding(p, f).y, 0);

  Obj t;
  t.EquiTriangle(2);
  ExpectAt(t.Vertices[0].Stok, -8.742278e-8f, 0, 2);
  ExpectAt(t.Vertices[1].Stok, -1.7320505f, 0, -1.0000004f);
  ExpectAt(t.Vertices[2].Stok, 1.7320508f, 0, -1);
  ExpectMap(t.Vertices[0].Map, 0.49999997f, 1);
  ExpectMap(t.Vertices[1].Map, 0.066987365f, 0.24999991f);
  ExpectMap(t.Vertices[2].Map, 0.9330127f, 0.25f);
  EXPECT_GT(Winding(t, 0).y, 0);
}

TEST(Primitives, QuadCentresOnItsPoints) {
  Obj q;
  q.Coo.Init(9, 9, 9);
  q.Rot.Init(1, 2, 3);
  q.Quad(CVector{1, 2, 3}, CVector{5, 2, 3}, CVector{5, 6, 3}, CVector{1, 6, 3});
  ExpectAt(q.Coo, 3, 4, 3);
  ExpectAt(q.Rot, 0, 0, 0);
  ExpectAt(q.Vertices[0].Stok, -2, -2, 0);
  ExpectAt(q.Vertices[0].Calc, 1, 2, 3);
  ExpectAt(q.Vertices[2].Stok, 2, 2, 0);
  EXPECT_EQ(q.Vertices[3].Diffuse.a, 1.0f);
  ExpectMap(q.Vertices[3].Map, 0, 1);
  for (int f = 0; f < 2; ++f) {
    const CVector n = Winding(q, f);
    EXPECT_LT(n.z, 0);
    EXPECT_EQ(n.x, 0);
    EXPECT_EQ(n.y, 0);
  }
}

// ---------------------------------------------------------------------------
// Face-writing routines

TEST(Primitives, FaceWritersAndTheirBounds) {
  Obj o;
  o.Init(6, 4);
  for (int f = 0; f < 4; ++f) o.Faces[f].tag = 9;
  o.Carre(0, 1, 2, 3, 4);
  ExpectFace(o.Faces[0], 1, 2, 3);
  ExpectFace(o.Faces[1], 1, 3, 4);
  EXPECT_EQ(o.Faces[0].tag, 0);
  ExpectMap(o.Faces[1].mp1, 1, 1);
  o.Carrei(2, 1, 2, 3, 4);
  ExpectFace(o.Faces[2], 4, 3, 2);
  ExpectFace(o.Faces[3], 4, 2, 1);
  ExpectMap(o.Faces[2].mp1, 1, 0);
  o.Carre2(1, 5, 4, 3, 2);
  ExpectFace(o.Faces[1], 5, 4, 3);
  ExpectFace(o.Faces[2], 5, 3, 2);
  ExpectMap(o.Vertices[5].Map, 0, 0);
  ExpectMap(o.Vertices[3].Map, 1, 1);
  ExpectMap(o.Vertices[2].Map, 0, 1);
  o.Triangle(3, 0, 5, 1);
  ExpectFace(o.Faces[3], 0, 5, 1);

  // A pair that would run past the face array, or a mapping outside the vertices,
  // writes nothing.
  struct {
    const char* name;
    std::function<void()> call;
  } refused[] = {
      {"Carre last face", [&] { o.Carre(3, 0, 0, 0, 0); }},
      {"Carre negative", [&] { o.Carre(-1, 0, 0, 0, 0); }},
      {"Carrei past end", [&] { o.Carrei(4, 0, 0, 0, 0); }},
      {"Carre2 past end", [&] { o.Carre2(INT_MAX, 0, 1, 2, 3); }},
      {"Carre2 bad vertex", [&] { o.Carre2(0, 0, 1, 2, 6); }},
      {"Carre2 negative vertex", [&] { o.Carre2(0, -1, 1, 2, 3); }},
      {"Triangle past end", [&] { o.Triangle(4, 0, 0, 0); }},
      {"Triangle negative", [&] { o.Triangle(INT_MIN, 0, 0, 0); }},
  };
  for (auto& r : refused) {
    SCOPED_TRACE(r.name);
    r.call();
    ExpectFace(o.Faces[0], 1, 2, 3);
    ExpectFace(o.Faces[3], 0, 5, 1);
    ExpectMap(o.Vertices[0].Map, 0, 0);
    ExpectMap(o.Vertices[3].Map, 1, 1);
  }
  Obj empty;
  empty.Carre(0, 0, 1, 2, 3);
  empty.Triangle(0, 0, 1, 2);
}

// ---------------------------------------------------------------------------
// SetTag and the mapping mirrors

TEST(Primitives, SetTagActions) {
  Obj o;
  o.Cube2(1, 1, 1);
  o.Faces[3].tag = 5;
  EXPECT_EQ(o.SetTag(0x00ABCDEFu), 0) << "value bits alone";
  EXPECT_EQ(o.Faces[3].tag, 5);
  EXPECT_EQ(o.Faces[3].ref, 0);

  EXPECT_EQ(o.SetTag(0x2000000u | 0x123456u), 0);
  for (int f = 0; f < o.nFaces; ++f) EXPECT_EQ(o.Faces[f].tag, 0x123456);
  EXPECT_EQ(o.SetTag(0x4000000u | 0x8000000u | 0x10000000u | 0x00F1F2F3u), 0);
  for (int f = 0; f < o.nFaces; ++f) {
    EXPECT_EQ(o.Faces[f].ref, 0xF3);
    EXPECT_EQ((unsigned short)o.Faces[f].tag2, 0xF2F3);
    EXPECT_EQ(o.Faces[f].tag, 0x123456);
  }
  for (int v = 0; v < o.nVertices; ++v) EXPECT_EQ(o.Vertices[v].tag, 0xF1F2F3);

  // Numbering gives every face a region; the result is the next region number.
  for (unsigned bit : {0x1000000u, 0x20000000u, 0x21000000u}) {
    const int next = o.SetTag(bit | 77u);
    EXPECT_GT(next, 1);
    EXPECT_LE(next, o.nFaces + 1);
    for (int f = 0; f < o.nFaces; ++f) {
      EXPECT_GE(o.Faces[f].tag, 1);
      EXPECT_LT(o.Faces[f].tag, next);
    }
    EXPECT_EQ(o.Faces[0].tag, 1);
  }
  Obj none;
  EXPECT_EQ(none.SetTag(0x1000000u), 1);
  EXPECT_EQ(none.SetTag(0x20000000u), 1);
}

TEST(Primitives, MappingMirrorsFollowTheSelection) {
  Obj o;
  o.Init(5, 2);
  for (int v = 0; v < 5; ++v) o.Vertices[v].Map.Init(0.25f, 0.75f);
  o.Faces[0].Init(0, 1, 2);
  o.Faces[1].Init(1, 2, 3);
  o.SetFaces();
  // No face selected: every used vertex is mirrored, vertex 4 is not.
  o.InvertXMap();
  for (int v = 0; v < 4; ++v) ExpectMap(o.Vertices[v].Map, 0.75f, 0.75f);
  ExpectMap(o.Vertices[4].Map, 0.25f, 0.75f);
  EXPECT_EQ(o.Faces[1].tag, 1);
  EXPECT_EQ(o.Vertices[4].tag, 0);
  // Face 0 selected: only its vertices.
  o.Faces[0].tag2 = 1;
  o.InvertYMap();
  for (int v = 0; v < 3; ++v) ExpectMap(o.Vertices[v].Map, 0.75f, 0.25f);
  ExpectMap(o.Vertices[3].Map, 0.75f, 0.75f);
  EXPECT_EQ(o.Faces[1].tag, 0);
  // A face with an index outside the vertices marks nothing there.
  o.Faces[1].Init(3, 7, -2);
  o.Faces[1].tag2 = 1;
  o.InvertXMap();
  ExpectMap(o.Vertices[3].Map, 0.25f, 0.75f);
}

// ---------------------------------------------------------------------------
// Cylinders and cone

TEST(Primitives, CylindreKnownAnswer) {
  Obj o;
  o.Cylindre(2, 1, 4);
  ExpectAt(o.Vertices[0].Stok, 0, 0, 1);
  ExpectAt(o.Vertices[2].Stok, 1, 0, 1);
  ExpectMap(o.Vertices[2].Map, 1, 0.5f);
  ExpectAt(o.Vertices[7].Stok, 1, 0, 1);
  ExpectMap(o.Vertices[7].Map, 0, 0);
  ExpectMap(o.Vertices[11].Map, 1, 0);  // the side ring's last vertex closes u
  ExpectAt(o.Vertices[11].Stok, 1, 0, 1);
  ExpectFace(o.Faces[8], 7, 8, 13);
  ExpectFace(o.Faces[3], 0, 2, 5);
  ExpectFace(o.Faces[7], 1, 20, 17);
  ExpectMap(o.Faces[9].mp2, 0, 1);
  // Closed and outward: an inscribed square of side sqrt(2) times the height.
  EXPECT_NEAR(Volume(o), 4, 1e-5);
}

TEST(Primitives, ConeKnownAnswer) {
  Obj o;
  o.Cone(2, 1, 5);
  const int expected[10][3] = {{0, 3, 2}, {0, 4, 3}, {0, 5, 4}, {0, 6, 5}, {0, 2, 6},
                               {1, 7, 8}, {1, 8, 9}, {1, 9, 10}, {1, 10, 11}, {1, 11, 7}};
  for (int f = 0; f < 10; ++f) ExpectFace(o.Faces[f], expected[f][0], expected[f][1], expected[f][2]);
  ExpectAt(o.Vertices[0].Stok, 0, -1, 0);
  ExpectAt(o.Vertices[7].Stok, 1, 1, 0);
  const double base = 5 * 0.5 * std::sin(2 * M_PI / 5);
  EXPECT_NEAR(Volume(o), base * 2 / 3, 1e-5);
}

TEST(Primitives, InwardCylinders) {
  Obj o, p;
  o.Cylindre2(2, 1, 6);
  p.Cylindre2pair(2, 1, 6);
  const double hexagon = 6 * 0.5 * std::sin(2 * M_PI / 6);
  EXPECT_NEAR(Volume(o), -hexagon * 2, 1e-5);
  EXPECT_NEAR(Volume(p), -hexagon * 2, 1e-5);
  // Cylindre2: each side quad mapped on its own; caps fanned from their first vertex.
  ExpectAt(o.Vertices[4].Stok, 0.5f, 1, 0.8660254f);
  ExpectMap(o.Vertices[6].Map, 1, 1);
  ExpectMap(o.Vertices[24].Map, 1, 0.5f);
  ExpectFace(o.Faces[12], 24, 26, 25);
  ExpectFace(o.Faces[16], 30, 31, 32);
  // Cylindre2pair: the caps interleave, every mapping mirrored both ways.
  ExpectFace(p.Faces[12], 0, 27, 26);
  ExpectFace(p.Faces[13], 1, 32, 33);
  ExpectMap(p.Vertices[2].Map, 1, 1);
  ExpectMap(p.Vertices[4].Map, 0, 0);
  ExpectMap(p.Vertices[0].Map, 1, 1);
  ExpectMap(p.Vertices[26].Map, 0, 0.5f);
}

TEST(Primitives, TaperedTubeFacesOutwards) {
  Obj o;
  o.Cylindre3(2, 1, 0.5f, 8);
  // The ring closers are copies: u stays 0.
  ExpectAt(o.Vertices[8].Stok, 1, 0, 1);
  ExpectMap(o.Vertices[8].Map, 0, 0);
  ExpectAt(o.Vertices[17].Stok, 0.5f, 0, -1);
  ExpectMap(o.Vertices[17].Map, 0, 1);
  ExpectMap(o.Vertices[12].Map, 0.375f, 1);
  ExpectFace(o.Faces[14], 7, 8, 17);
  for (int f = 0; f < o.nFaces; ++f) {
    const CVector c = Centre(o, f), n = Winding(o, f);
    EXPECT_GT(n.x * c.x + n.y * c.y, 0) << f;
  }
}

// ---------------------------------------------------------------------------
// Arrow, horn, torus

TEST(Primitives, ArrowShape) {
  Obj o;
  o.Arrow(10, 1, 6);
  ExpectAt(o.Vertices[0].Stok, 0, 0, 10);
  ExpectAt(o.Vertices[13].Stok, 1, 0, 8);
  ExpectAt(o.Vertices[19].Stok, 2, 0, 8);
  EXPECT_FLOAT_EQ(o.Vertices[19].Diffuse.r, 0.75f);
  EXPECT_FLOAT_EQ(o.Vertices[7].Diffuse.r, 1);
  ExpectMap(o.Vertices[19].Map, 1, 1);
  ExpectMap(o.Vertices[20].Map, 1, 0);
  ExpectMap(o.Vertices[7].Map, 0, 1);
  ExpectMap(o.Vertices[8].Map, 0, 0);
  ExpectFace(o.Faces[0], 19, 0, 20);
  ExpectFace(o.Faces[6 * 8 - 3], 1, 5, 6);
  // The band between the two coinciding base rings has no area.
  for (int f = 6; f < 18; ++f) {
    const CVector n = Winding(o, f);
    EXPECT_EQ(n.x * n.x + n.y * n.y + n.z * n.z, 0) << f;
  }
  // Closed and outward: shaft plus head.
  const double hexagon = 6 * 0.5 * std::sin(2 * M_PI / 6);
  EXPECT_NEAR(Volume(o), hexagon * 8 + hexagon * 4 * 2 / 3, 1e-3);
}

TEST(Primitives, HornRingsAndRandomFlare) {
  Obj o;
  srand(11);
  const int first = rand();
  srand(11);
  o.CorDeChasse(2, 1, 2, 4);
  EXPECT_EQ(rand(), first) << "four sides call rand not at all";
  const float z[4] = {1, -0.20000005f, -0.6f, -1};
  const float rho[4] = {1, 1.3f, 1.5f, 3};
  const float v[4] = {0, 0.6f, 0.8f, 1};
  for (int q = 0; q < 4; ++q) {
    ExpectAt(o.Vertices[5 * q].Stok, rho[q], 0, z[q], 1e-5f);
    ExpectAt(o.Vertices[5 * q + 4].Stok, rho[q], 0, z[q], 1e-5f);
    ExpectMap(o.Vertices[5 * q + 4].Map, 0, v[q]);
    ExpectMap(o.Vertices[5 * q + 1].Map, 0.25f, v[q]);
  }
  ExpectFace(o.Faces[8], 5, 6, 11);
  ExpectFace(o.Faces[17], 10, 16, 15);
  for (int f = 0; f < o.nFaces; ++f) {
    const CVector c = Centre(o, f), n = Winding(o, f);
    EXPECT_GT(n.x * c.x + n.y * c.y, 0) << f;
  }

  // Three sides: one rand call per flared vertex, radius r2 (1 + m / 30), m < 15.
  srand(5);
  int expectedNext = 0;
  for (int i = 0; i < 4; ++i) expectedNext = rand();
  srand(5);
  Obj t;
  t.CorDeChasse(2, 1, 2, 3);
  EXPECT_EQ(rand(), expectedNext);
  for (int i = 12; i < 15; ++i) {
    const CVector& p = t.Vertices[i].Stok;
    const float radius = std::sqrt(p.x * p.x + p.y * p.y);
    EXPECT_GE(radius, 2 - 1e-5f);
    EXPECT_LE(radius, 2 * (1 + 14 * 0.033333335f) + 1e-5f);
  }
  EXPECT_EQ(t.Vertices[15].Stok.x, t.Vertices[12].Stok.x);
}

TEST(Primitives, ToreRingsAndInwardTube) {
  Obj o;
  o.Tore(3, 1, 4);
  ExpectAt(o.Vertices[0].Stok, 4, 0, 0);
  ExpectAt(o.Vertices[1].Stok, 3, 1, 0);
  ExpectAt(o.Vertices[6].Stok, 1, 0, 1.7320508f);  // ring 1 at 60 degrees, inner side of the tube
  EXPECT_NEAR(o.Vertices[4].Stok.z, 4 * std::sin(M_PI / 3), 1e-6);
  ExpectMap(o.Vertices[7].Map, 1.0f / 6, 0.75f);
  EXPECT_EQ(o.Vertices[7].Diffuse.g, 1.0f);
  ExpectFace(o.Faces[46], 23, 20, 0);
  ExpectFace(o.Faces[47], 23, 0, 3);
  for (int f = 0; f < o.nFaces; ++f) {
    // Towards the tube's centre circle.
    const CVector c = Centre(o, f), n = Winding(o, f);
    const float len = std::sqrt(c.x * c.x + c.z * c.z);
    const CVector axis{c.x * 3 / len, 0, c.z * 3 / len};
    EXPECT_LT(n.dot(c - axis), 0) << f;
  }
}

// ---------------------------------------------------------------------------
// Counts from outside: too small is refused, too large clamped, sizes not finite refused.

TEST(Primitives, CountsOutOfRange) {
  struct Case {
    const char* name;
    int least;
    std::function<void(CObject3D&, int)> build;
  };
  const std::vector<Case> cases = {
      {"Cylindre", 3, [](CObject3D& o, int n) { o.Cylindre(1, 1, n); }},
      {"Cone", 3, [](CObject3D& o, int n) { o.Cone(1, 1, n); }},
      {"Cylindre2", 3, [](CObject3D& o, int n) { o.Cylindre2(1, 1, n); }},
      {"Cylindre2pair", 3, [](CObject3D& o, int n) { o.Cylindre2pair(1, 1, n); }},
      {"Cylindre3", 3, [](CObject3D& o, int n) { o.Cylindre3(1, 1, 1, n); }},
      {"Cylindre3void", 3, [](CObject3D& o, int n) { o.Cylindre3void(1, 1, 1, n); }},
      {"Arrow", 3, [](CObject3D& o, int n) { o.Arrow(1, 1, n); }},
      {"CorDeChasse", 3, [](CObject3D& o, int n) { o.CorDeChasse(1, 1, 1, n); }},
      {"CorDeChassevoid", 3, [](CObject3D& o, int n) { o.CorDeChassevoid(1, 1, 1, n); }},
      {"Tore", 3, [](CObject3D& o, int n) { o.Tore(1, 1, n); }},
      {"Grid", 1, [](CObject3D& o, int n) { o.Grid(1, 1, n); }},
  };
  for (const Case& c : cases) {
    for (int n : {c.least - 1, 0, -1, INT_MIN}) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(n));
      Obj o;
      c.build(o, 5);
      c.build(o, n);
      ExpectNoGeometry(o);
      EXPECT_EQ(o.Faces, nullptr);
    }
    Obj o;
    c.build(o, c.least);
    EXPECT_GT(o.nFaces, 0) << c.name;
  }
  // Clamped to 4096 segments (the torus to 1024).
  Obj cyl;
  cyl.Cylindre(1, 1, INT_MAX);
  EXPECT_EQ(cyl.nVertices, 4 * 4096 + 6);
  EXPECT_EQ(cyl.nFaces, 4 * 4096);
  Obj arrow;
  arrow.Arrow(1, 1, 1 << 30);
  EXPECT_EQ(arrow.nFaces, 8 * 4096 - 2);
  Obj grid;
  grid.Grid(1, 1, INT_MAX);
  EXPECT_EQ(grid.nVertices, 1025 * 1025);
  EXPECT_EQ(grid.nFaces, 2 * 1024 * 1024);
  EXPECT_EQ(grid.Faces[grid.nFaces - 1].v2, 1025 * 1025 - 2);
}

TEST(Primitives, SizesThatAreNotFiniteAreRefused) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<std::pair<const char*, std::function<void(CObject3D&)>>> cases = {
      {"Cube", [&](CObject3D& o) { o.Cube(1, nan, 1); }},
      {"CubeWorld", [&](CObject3D& o) { o.CubeWorld(0, 0, 0, 1, 1, inf); }},
      {"Cube2", [&](CObject3D& o) { o.Cube2(nan, 1, 1); }},
      {"Cube2i", [&](CObject3D& o) { o.Cube2i(1, 1, -inf); }},
      {"Grid", [&](CObject3D& o) { o.Grid(nan, 1, 4); }},
      {"Grid overflow", [&](CObject3D& o) { o.Grid(3e38f, 1, 4); }},
      {"Plane", [&](CObject3D& o) { o.Plane(nan); }},
      {"EquiTriangle", [&](CObject3D& o) { o.EquiTriangle(inf); }},
      {"Prism", [&](CObject3D& o) { o.Prism(1, nan); }},
      {"Quad", [&](CObject3D& o) { o.Quad(CVector{nan, 0, 0}, CVector{1, 0, 0}, CVector{1, 1, 0}, CVector{0, 1, 0}); }},
      {"Cylindre", [&](CObject3D& o) { o.Cylindre(nan, 1, 8); }},
      {"Cone", [&](CObject3D& o) { o.Cone(1, nan, 8); }},
      {"Cylindre2", [&](CObject3D& o) { o.Cylindre2(inf, 1, 8); }},
      {"Cylindre2pair", [&](CObject3D& o) { o.Cylindre2pair(1, nan, 8); }},
      {"Cylindre3", [&](CObject3D& o) { o.Cylindre3(1, 1, nan, 8); }},
      {"Arrow", [&](CObject3D& o) { o.Arrow(nan, 1, 8); }},
      {"CorDeChasse", [&](CObject3D& o) { o.CorDeChasse(1, nan, 1, 8); }},
      {"Tore", [&](CObject3D& o) { o.Tore(nan, 1, 8); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    Obj o;
    c.second(o);
    EXPECT_EQ(o.nVertices, 0);
    EXPECT_EQ(o.nFaces, 0);
  }
}

// A generator replaces the geometry and what describes it (key frames with their
// names, cloth arrays, edge and shared-position tables, the neighbour mark);
// the children, the property text and the object's values stay.
TEST(Primitives, GeneratorKeepsWhatItDoesNotReplace) {
  for (bool keys : {false, true}) {
    SCOPED_TRACE(keys ? "with key frames" : "with a property text");
    Obj o;
    o.Cube(1, 1, 1);
    CObject3D* child = new CObject3D;
    CObject3D* low = new CObject3D;
    o.child1 = child;
    o.child = low;
    o.AnimString = static_cast<char*>(calloc(9, 1));
    memcpy(o.AnimString, keys ? "walk\0run" : "INIT\nLOD", 8);
    if (keys) {
      o.nKeys = 2;
      o.Keys[0] = new CShortVertex[8]();
      o.Keys[1] = new CShortVertex[8]();
    }
    o.Cloth1 = new CVector[8]();
    o.CreateMCV();
    o.EdgesD = new EdgeListD;
    o.EdgesD->Init(4);
    o.F012 = 1;
    o.Coo.Init(1, 2, 3);
    o.Layer = 4;

    o.Cylindre(1, 1, 6);
    EXPECT_EQ(o.nVertices, 30);
    EXPECT_EQ(o.nKeys, 0);
    EXPECT_EQ(o.Keys[0], nullptr);
    EXPECT_EQ(o.Keys[1], nullptr);
    EXPECT_EQ(o.Cloth1, nullptr);
    EXPECT_EQ(o.MCV, nullptr);
    EXPECT_EQ(o.EdgesD, nullptr);
    EXPECT_EQ(o.F012, 0);
    EXPECT_EQ(o.child1, child);
    EXPECT_EQ(o.child, low);
    EXPECT_EQ(o.Coo.y, 2.0f);
    EXPECT_EQ(o.Layer, 4);
    if (keys) {
      EXPECT_EQ(o.AnimString, nullptr);
    } else {
      EXPECT_STREQ(o.AnimString, "INIT\nLOD");
    }
  }
}

// On a sleeping object the generator works on the woken object: what it keeps
// comes back, and a later awake does not put the old geometry back.
TEST(Primitives, GeneratorOnASleepingObject) {
  Obj o;
  o.Cube(1, 1, 1);
  o.child1 = new CObject3D;
  o.AnimString = static_cast<char*>(calloc(5, 1));
  memcpy(o.AnimString, "INIT", 4);
  ASSERT_GT(o.pack(), 0);
  o.Cube(2, 4, 6);
  EXPECT_EQ(o.Packed, nullptr);
  EXPECT_EQ(o.Asleep, 0);
  EXPECT_NE(o.child1, nullptr);
  EXPECT_STREQ(o.AnimString, "INIT");
  o.awake();
  ASSERT_EQ(o.nVertices, 8);
  EXPECT_EQ(o.Vertices[0].Stok.z, 3.0f);
}

// A generator called on an object that already holds geometry and key frames
// releases them first (the test build's leak check sees the rest).
TEST(Primitives, GeneratorReplacesHeldGeometry) {
  Obj o;
  o.Cube(1, 1, 1);
  o.nKeys = 2;
  o.Keys[0] = new CShortVertex[8]();
  o.Keys[1] = new CShortVertex[8]();
  o.CreateMCV();
  ASSERT_NE(o.MCV, nullptr);
  o.Cylindre(1, 1, 6);
  EXPECT_EQ(o.nKeys, 0);
  EXPECT_EQ(o.Keys[0], nullptr);
  EXPECT_EQ(o.MCV, nullptr);
  EXPECT_EQ(o.nVertices, 30);
}

}  // namespace
