// Open plane cuts (the pointer form beside the by-value one), both sides of a
// plane, and the vertical pivot moves.
#include "modelling/cut/planecuts.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <utility>
#include <vector>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"

namespace planecuts_cases {

// Takes over a record returned by value and releases it at the end of the test.
struct Taken : CObject3D {
  explicit Taken(CObject3D&& o) : CObject3D(std::move(o)) {}
  ~Taken() { Free(); }
};

// A flat strip in y = 0 of three cells along x (x at -1, -0.5, 0.5, 1), z from
// 0 to 1, u = (x + 1) / 2 and v = z; the middle cell (faces 2 and 3) crosses
// x = 0. Face i has texture 10 + i.
void Strip(CObject3D& o) {
  const float xs[4] = {-1, -0.5f, 0.5f, 1};
  std::vector<CVector> p;
  for (int j = 0; j < 2; ++j)
    for (float x : xs) p.push_back({x, 0, (float)j});
  std::vector<Tri> tris;
  for (int i = 0; i < 3; ++i) {
    const int a = i, b = i + 1, c = i + 5, d = i + 4;
    tris.push_back({a, b, c});
    tris.push_back({a, c, d});
  }
  Build(o, p, tris);
  for (int i = 0; i < o.nVertices; ++i) o.Vertices[i].Map = {(p[i].x + 1) / 2, p[i].z};
  for (int i = 0; i < o.nFaces; ++i) o.Faces[i].nT = (short)(10 + i);
  strcpy(o.Name, "STRIP");
  o.Coo.Init(1, 2, 3);
  o.Rot.Init(0, 90, 0);
  o.Env = 1;
}

double Area(const CObject3D& o) {
  double s = 0;
  for (int i = 0; i < o.nFaces; ++i) s += Winding(o, o.Faces[i]).Norme() * 0.5;
  return s;
}

TEST(CutPlanePointer, KeepsTheNonPositiveSideWithNewVerticesOnThePlanePerFace) {
  Obj o;
  Strip(o);
  CObject3D* r = CutPlane(&o, 1, 0, 0, 0);
  ASSERT_TRUE(r);
  // Four kept vertices, two new ones for each of the two cut faces; the left
  // cell whole, the middle one as 1 + 2 triangles.
  EXPECT_EQ(r->nVertices, 4 + 2 * 2);
  EXPECT_EQ(r->nFaces, 5);
  EXPECT_NEAR(Area(*r), 1.0, 1e-6);  // x from -1 to 0, z from 0 to 1
  ExpectFacesWellFormed(*r, 0);
  int onPlane = 0, atMiddle = 0;
  for (int i = 0; i < r->nVertices; ++i) {
    const CVertex& v = r->Vertices[i];
    EXPECT_LE(v.Stok.x, 0.0f) << i;
    EXPECT_NEAR(v.Map.x, (v.Stok.x + 1) / 2, 1e-6) << i;  // mapping follows the position
    EXPECT_NEAR(v.Map.y, v.Stok.z, 1e-6) << i;
    if (i < 4) continue;
    EXPECT_EQ(v.Stok.x, 0.0f) << i;
    ++onPlane;
    atMiddle += fabsf(v.Stok.z - 0.5f) < 1e-6f;
  }
  EXPECT_EQ(onPlane, 4);
  EXPECT_EQ(atMiddle, 2) << "the diagonal's crossing is made once per face";
  // Winding kept (every normal along the strip's), texture copied, nothing else.
  const CVector up = WindingNormal(o, o.Faces[0]);
  const short textures[5] = {10, 11, 12, 13, 13};
  for (int i = 0; i < r->nFaces; ++i) {
    EXPECT_GT(WindingNormal(*r, r->Faces[i]).dot(up), 0.99f) << i;
    EXPECT_EQ(r->Faces[i].nT, textures[i]) << i;
    EXPECT_EQ(r->Faces[i].mp0.x, 0.0f) << i;
  }
  EXPECT_STREQ(r->Name, "STRIP");
  ExpectEq(r->Coo, {1, 2, 3}, "Coo");
  ExpectEq(r->Rot, {0, 90, 0}, "Rot");
  EXPECT_EQ(r->Env, 1);
  // The source is unchanged.
  EXPECT_EQ(o.nFaces, 6);
  EXPECT_EQ(o.Vertices[2].Stok.x, 0.5f);
  DeleteObject(r);
}

TEST(CutPlanePointer, ByValueOverloadIsTheOtherCut) {
  // The record form: no name, object values left, face mapping interpolated.
  Obj o;
  Strip(o);
  for (int i = 0; i < o.nFaces; ++i) {
    CFace& f = o.Faces[i];
    f.mp0 = o.Vertices[f.v0].Map, f.mp1 = o.Vertices[f.v1].Map, f.mp2 = o.Vertices[f.v2].Map;
  }
  const CObject3D& source = o;
  Taken byValue(CutPlane(source, 1, 0, 0, 0));
  CObject3D* pointer = CutPlane(&o, 1, 0, 0, 0);
  ASSERT_TRUE(pointer);
  EXPECT_EQ(byValue.nFaces, pointer->nFaces);
  EXPECT_STREQ(byValue.Name, "");
  EXPECT_EQ(byValue.Coo.x, 0.0f);
  bool mapped = false;
  for (int i = 0; i < byValue.nFaces; ++i) mapped |= byValue.Faces[i].mp1.x != 0.0f;
  EXPECT_TRUE(mapped);
  DeleteObject(pointer);
}

TEST(CutPlanePointer, PlanesThatKeepAllOrNothing) {
  // One triangle in the plane x = 0, one with a corner touching it.
  struct Case {
    const char* name;
    std::vector<CVector> points;
    float plane[4];
    int faces;  // -1: null
  } cases[] = {
      {"face on the plane stays whole", {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {1, 0, 0, 0}, 1},
      {"corner touching the plane gives nothing", {{0, 0, 0}, {1, 0, 1}, {1, 1, 0}}, {1, 0, 0, 0}, -1},
      {"everything above", {{2, 0, 0}, {3, 0, 1}, {3, 1, 0}}, {1, 0, 0, 0}, -1},
      {"everything below", {{-2, 0, 0}, {-3, 0, 1}, {-3, 1, 0}}, {1, 0, 0, 0}, 1},
      {"zero plane keeps everything", {{2, 0, 0}, {3, 0, 1}, {3, 1, 0}}, {0, 0, 0, 0}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Obj o;
    Build(o, c.points, {{0, 1, 2}});
    CObject3D* r = CutPlane(&o, c.plane[0], c.plane[1], c.plane[2], c.plane[3]);
    if (c.faces < 0) {
      EXPECT_EQ(r, nullptr);
      continue;
    }
    ASSERT_TRUE(r);
    EXPECT_EQ(r->nFaces, c.faces);
    ASSERT_EQ(r->nVertices, 3);
    for (int i = 0; i < 3; ++i) ExpectEq(r->Vertices[i].Stok, {c.points[i].x, c.points[i].y, c.points[i].z}, "corner");
    ExpectFace(r->Faces[0], 0, 1, 2);
    DeleteObject(r);
  }
}

TEST(CutPlanePointer, RefusesBadObjects) {
  EXPECT_EQ(CutPlane(static_cast<CObject3D*>(nullptr), 1, 0, 0, 0), nullptr);
  Obj empty;
  EXPECT_EQ(CutPlane(&empty, 1, 0, 0, 0), nullptr);
  Obj o;
  Strip(o);
  o.Faces[3].v2 = 99;
  EXPECT_EQ(CutPlane(&o, 1, 0, 0, 0), nullptr);
  o.Faces[3].v2 = -1;
  EXPECT_EQ(CutPlane(&o, 1, 0, 0, 0), nullptr);
}

TEST(SplitObjectCUT, CubeThroughItsCentreGivesTwoOpenHalves) {
  Obj cube;
  BuildCubeOutward(cube, -1, 1);
  CObject3D *low = nullptr, *high = nullptr;
  CObject3D* ret = SplitObjectCUT(&cube, CVector{0, 0, 0}, CVector{0, 1, 0}, 1, &low, &high);
  ASSERT_TRUE(low);
  ASSERT_TRUE(high);
  EXPECT_EQ(ret, high);
  struct Half {
    CObject3D* o;
    float sign;  // +1: y >= 0
  } halves[] = {{low, -1}, {high, 1}};
  for (const Half& h : halves) {
    SCOPED_TRACE(h.sign);
    for (int i = 0; i < h.o->nVertices; ++i) EXPECT_GE(h.o->Vertices[i].Stok.y * h.sign, 0.0f);
    // One full face and half of the four sides, and no cap in y = 0.
    EXPECT_NEAR(Area(*h.o), 4 + 4 * 2, 1e-5);
    for (int i = 0; i < h.o->nFaces; ++i) {
      const CFace& f = h.o->Faces[i];
      const float ys = fabsf(h.o->Vertices[f.v0].Stok.y) + fabsf(h.o->Vertices[f.v1].Stok.y) +
                       fabsf(h.o->Vertices[f.v2].Stok.y);
      EXPECT_GT(ys, 0.0f) << "cap face " << i;
    }
  }
  DeleteObject(low);
  DeleteObject(high);

  // s = -1 swaps the sides; a null output drops its part.
  CObject3D* up = nullptr;
  EXPECT_EQ(SplitObjectCUT(&cube, CVector{0, 0, 0}, CVector{0, 1, 0}, -1, &up, nullptr), nullptr);
  ASSERT_TRUE(up);
  for (int i = 0; i < up->nVertices; ++i) EXPECT_GE(up->Vertices[i].Stok.y, 0.0f);
  DeleteObject(up);
  // A plane past the cube: everything on one side, null on the other.
  CObject3D *a = nullptr, *b = nullptr;
  EXPECT_EQ(SplitObjectCUT(&cube, CVector{0, 5, 0}, CVector{0, 1, 0}, 1, &a, &b), nullptr);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->nFaces, 12);
  DeleteObject(a);
}

TEST(PivotMoves, ExtremeYComesToZeroAndThePositionCompensates) {
  struct Case {
    bool ground;
    float lo, hi, cooY;
  } cases[] = {{true, -1, 0, 0.5f}, {false, 0, 1, -0.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ground ? "ground" : "top");
    HeapObj o;
    BuildCubeOutward(*o.o, -0.5f, 0.5f);
    o->Keys[0] = new CShortVertex[8]();
    for (int i = 0; i < 8; ++i) o->Keys[0][i].Stok = o->Vertices[i].Stok + CVector{0, 3, 0};
    o->nKeys = 1;
    o->Modified = 0;
    std::vector<float> world;
    for (int i = 0; i < 8; ++i) world.push_back(o->Vertices[i].Stok.y + o->Coo.y);
    c.ground ? ApplyToGround(o.o) : ApplyToTop(o.o);
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < 8; ++i) {
      lo = fminf(lo, o->Vertices[i].Stok.y), hi = fmaxf(hi, o->Vertices[i].Stok.y);
      EXPECT_EQ(o->Vertices[i].Stok.y + o->Coo.y, world[i]) << "drawn where it was";
      EXPECT_EQ(o->Keys[0][i].Stok.y, o->Vertices[i].Stok.y + 3) << "key follows";
    }
    EXPECT_EQ(lo, c.lo);
    EXPECT_EQ(hi, c.hi);
    EXPECT_EQ(o->Coo.y, c.cooY);
    EXPECT_EQ(o->Modified, 1);
  }
  // Without vertices the position stays; a null object is ignored.
  Obj empty;
  empty.Coo.Init(0, 4, 0);
  ApplyToGround(&empty);
  ApplyToTop(&empty);
  EXPECT_EQ(empty.Coo.y, 4.0f);
  ApplyToGround(nullptr);
}

}  // namespace planecuts_cases
