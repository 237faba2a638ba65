// Curved-patch subdivision: the push of the midpoints (size, direction, which
// edges), the selection, a zero radius, the face search and the front end that
// welds and splits the mapping.
#include <gtest/gtest.h>

#include <math.h>

#include "mesh/object/object3d.h"
#include "mesh/tessellate/patch.h"
#include "mesh_helpers.h"

namespace {

void ExpectNear(const CVector& p, float x, float y, float z, float eps = 1e-4f) {
  EXPECT_NEAR(p.x, x, eps);
  EXPECT_NEAR(p.y, y, eps);
  EXPECT_NEAR(p.z, z, eps);
}

// The closed octahedron on the unit points of the axes, faces pointing outwards,
// each vertex's normal its position. With soup set, every face has vertices of
// its own (mapping by position, so the copies agree).
void Octahedron(Obj& o, bool soup = false) {
  const CVector p[6] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}, {0, -1, 0}, {0, 0, -1}};
  std::vector<CVector> points(p, p + 6);
  std::vector<Tri> tris;
  for (int sx = 0; sx < 2; ++sx)
    for (int sy = 0; sy < 2; ++sy)
      for (int sz = 0; sz < 2; ++sz) {
        Tri t{sx * 3, 1 + sy * 3, 2 + sz * 3};
        CVector n;
        n.cross(p[t.c] - p[t.a], p[t.b] - p[t.a]);
        if (n.dot(p[t.a] + p[t.b] + p[t.c]) < 0) std::swap(t.b, t.c);
        tris.push_back(t);
      }
  if (soup) {
    std::vector<CVector> own;
    for (Tri& t : tris) {
      const int base = (int)own.size();
      own.push_back(p[t.a]), own.push_back(p[t.b]), own.push_back(p[t.c]);
      t = Tri{base, base + 1, base + 2};
    }
    points = own;
  }
  Build(o, points, tris);
  for (int i = 0; i < o.nVertices; ++i) {
    o.Vertices[i].Norm = o.Vertices[i].Stok;
    o.Vertices[i].Map.Init(o.Vertices[i].Stok.x, o.Vertices[i].Stok.y + 2 * o.Vertices[i].Stok.z);
  }
}

TEST(RTPatch, OctahedronMidpointsMoveOutAlongTheirNormals) {
  Obj o;
  Octahedron(o);
  ASSERT_GT(Volume(o), 0);
  CObject3D* r = o.RTPatchSelected2Basic(-1, -1.0f);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->nVertices, 18);
  ASSERT_EQ(r->nFaces, 32);
  // R = 1 and D . Norm(A) = -1 on every edge: each midpoint moves by 1 along its normal.
  int found = 0;
  for (int i = 6; i < 18; ++i) {
    const CVector& m = r->Vertices[i].Stok;
    EXPECT_NEAR(m.Norme(), 0.70710678f + 1.0f, 1e-4f) << i;
    if (m.x > 0.5f && m.y > 0.5f) {
      ExpectNear(m, 1.2071068f, 1.2071068f, 0);
      ++found;
    }
    EXPECT_FLOAT_EQ(r->Vertices[i].Diffuse.r, 0.8f);
  }
  EXPECT_EQ(found, 1);
  ExpectFacesWellFormed(*r, 0);
  ExpectClosedByPosition(*r);
  DeleteObject(r);
}

TEST(RTPatch, OnlyEdgesRunFromLargerToSmallerIndexArePushed) {
  // Edges 0-1 and 1-2 run upwards in the winding; only 2 -> 0 runs downwards.
  const struct {
    float f;
    CVector m20;
  } cases[] = {{0.0f, {0.5f, 0, 0.5f}}, {-1.0f, {1.2071068f, 0, 1.2071068f}}, {1.0f, {-0.2071068f, 0, -0.2071068f}}};
  for (const auto& c : cases) {
    Obj o;
    Build(o, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 1, 2}});
    for (int i = 0; i < 3; ++i) o.Vertices[i].Norm = o.Vertices[i].Stok;
    CObject3D* r = o.RTPatchSelected2Basic(-1, c.f);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->nVertices, 6);
    ExpectNear(r->Vertices[3].Stok, 0.5f, 0.5f, 0);
    ExpectNear(r->Vertices[4].Stok, 0, 0.5f, 0.5f);
    ExpectNear(r->Vertices[5].Stok, c.m20.x, c.m20.y, c.m20.z);
    DeleteObject(r);
  }
}

TEST(RTPatch, ZeroRadiusLeavesMidpointsUnpushed) {
  Obj o;
  Octahedron(o);
  for (int i = 0; i < o.nVertices; ++i) o.Vertices[i].Stok.Init(0, 0, 0);
  CObject3D* r = o.RTPatchSelected2Basic(-1, -1.0f);
  ASSERT_NE(r, nullptr);
  for (int i = 0; i < r->nVertices; ++i) ExpectNear(r->Vertices[i].Stok, 0, 0, 0);
  DeleteObject(r);
}

TEST(RTPatch, SelectionSplitsTaggedFacesAndCopiesTheOthers) {
  Obj o;
  Octahedron(o);
  for (int i = 0; i < o.nFaces; ++i) o.Faces[i].tag = i < 2 ? 1 : 0, o.Faces[i].nT = (short)i;
  CObject3D* none = o.RTPatchSelected2Basic(9, -1.0f);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->nVertices, 6);
  EXPECT_EQ(none->nFaces, 8);
  ExpectFacesWellFormed(*none, 0);
  DeleteObject(none);

  CObject3D* r = o.RTPatchSelected2Basic(1, -1.0f);
  ASSERT_NE(r, nullptr);
  // Two faces sharing one edge: five edges, 2 x 4 + 6 faces.
  EXPECT_EQ(r->nVertices, 11);
  ASSERT_EQ(r->nFaces, 14);
  EXPECT_EQ(r->Faces[3].nT, 0);
  EXPECT_EQ(r->Faces[4].nT, 1);
  EXPECT_EQ(r->Faces[8].nT, 2);
  ExpectFace(r->Faces[8], o.Faces[2].v0, o.Faces[2].v1, o.Faces[2].v2);
  ExpectFacesWellFormed(*r, 0);
  DeleteObject(r);
}

TEST(RTPatch, EdgeSearchFindsTheFaceRunningBackwards) {
  Obj o;
  Build(o, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {2, 1, 3}});
  const struct {
    int a, b, face;
  } cases[] = {{1, 0, 0}, {0, 1, -1}, {2, 1, 0}, {1, 2, 1}, {3, 1, 1}, {1, 3, -1}, {0, 3, -1}};
  for (const auto& c : cases) EXPECT_EQ(EDGEN(&o, c.a, c.b), c.face) << c.a << " " << c.b;
  Obj empty;
  EXPECT_EQ(EDGEN(&empty, 0, 1), -1);
}

TEST(RTPatch, FrontEndWeldsSoThatEveryEdgeIsPushed) {
  Obj o;
  Octahedron(o, true);
  CObject3D* r = o.RTPatch2(-1.0f);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->nVertices, 18);
  ASSERT_EQ(r->nFaces, 32);
  int far = 0;
  for (int i = 0; i < r->nVertices; ++i)
    if (fabsf(r->Vertices[i].Stok.Norme() - 1.7071068f) < 1e-3f) ++far;
  EXPECT_EQ(far, 12);
  // Vertex mapping now matches every corner.
  for (int i = 0; i < r->nFaces; ++i) {
    const CFace& f = r->Faces[i];
    EXPECT_NEAR(r->Vertices[f.v1].Map.x, f.mp1.x, 1e-5f);
    EXPECT_NEAR(r->Vertices[f.v2].Map.y, f.mp2.y, 1e-5f);
  }
  ExpectClosedByPosition(*r);
  CObject3D v = o.RTPatch(-1.0f);
  EXPECT_EQ(v.nFaces, 32);
  v.Free();
  DeleteObject(r);
}

TEST(RTPatch, CornersOutsideTheVertexArrayAreRefused) {
  Obj o;
  Octahedron(o);
  o.Faces[3].v1 = 6;
  EXPECT_EQ(o.RTPatchSelected2Basic(-1, -1.0f), nullptr);
  EXPECT_EQ(o.RTPatch2(-1.0f), nullptr);
  CObject3D v = o.RTPatchSelected(0, -1.0f);
  EXPECT_EQ(v.nFaces, 0);
}

}  // namespace
