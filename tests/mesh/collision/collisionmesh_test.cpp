// Collision meshes: placement, imposed matrices, key blends, extent and radius,
// face centres and half-sizes, and the refusals.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <vector>

#include "mesh/collision/collisionmesh.h"
#include "mesh/object/object3d.h"

namespace {

void ExpectVec(const CVector& v, float x, float y, float z) {
  EXPECT_NEAR(v.x, x, 1e-5f);
  EXPECT_NEAR(v.y, y, 1e-5f);
  EXPECT_NEAR(v.z, z, 1e-5f);
}

// One triangle with the given corners (the object's arrays replaced).
void Triangle(CObject3D* o, CVector a, CVector b, CVector c) {
  o->Free();
  o->Init(3, 1);
  o->Vertices[0].Stok = a;
  o->Vertices[1].Stok = b;
  o->Vertices[2].Stok = c;
  o->Faces[0].Init(0, 1, 2);
  o->CalculateNormals(-1);
}

}  // namespace

TEST(CollisionMesh, PlacementExtentAndFaceBoxes) {
  CObject3D o;
  Triangle(&o, {1, -2, 0.5f}, {0, 0, 0}, {0, 0, 0});
  o.Coo = CVector{5, 0, 0};
  CCollisionMesh c;
  c.Init(&o, 0.5f, 0.25f, 6);
  EXPECT_EQ(c.Response, 0.5f);
  EXPECT_EQ(c.Friction, 0.25f);
  c.Actualise(0);
  EXPECT_EQ(c.Ready, 1);
  ExpectVec(o.Vertices[0].Calc, 6, -2, 0.5f);
  ExpectVec(c.Extent, 1, 2, 0.5f);
  EXPECT_NEAR(c.Radius, sqrtf(5.25f), 1e-5f);
  ExpectVec(c.Mini, 5, -2, 0);
  ExpectVec(c.Maxi, 6, 0, 0.5f);

  // Flat in y = 0: the extent is clamped, the radius is not.
  Triangle(&o, {0, 0, 0}, {3, 0, 0}, {0, 0, 3});
  o.Coo = CVector{0, 0, 0};
  c.Init(&o, 0, 0, 6);
  c.Actualise(0);
  EXPECT_EQ(c.Extent.y, SMALLF2);
  EXPECT_NEAR(c.Radius, sqrtf(18.0f), 1e-5f);

  Triangle(&o, {0, 0, 0}, {3, 0, 0}, {0, 3, 0});
  c.Init(&o, 0, 0, 6);
  c.Actualise(0);
  ExpectVec(CollisionCentre(o.Faces[0]), 1, 1, 0);
  ExpectVec(CollisionHalfSize(o.Faces[0]), 2, 2, 0);
  o.Free();

  // No vertices: the initial extent's length, and every axis clamped.
  CObject3D empty;
  c.Init(&empty, 0, 0, 6);
  c.Actualise(0);
  EXPECT_NEAR(c.Radius, 1.7320508e7f, 10.0f);
  ExpectVec(c.Extent, SMALLF2, SMALLF2, SMALLF2);
}

TEST(CollisionMesh, ImposedMatrixAndKeyBlends) {
  CObject3D o;
  Triangle(&o, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
  o.Coo = CVector{100, 0, 0};
  o.Rot = CVector{0, 90, 0};
  for (int i = 0; i < 3; ++i) o.Vertices[i].Norm = CVector{0, 0, 1};
  CCollisionMesh c;
  c.Init(&o, 0, 0, 4);
  CMatrix t;
  t.Id();
  t.Translation(0, 7, 0);
  c.OwnerMatrix(t);
  c.Actualise(0);
  ExpectVec(o.Vertices[0].Calc, 1, 7, 0);         // placed by T alone
  ExpectVec(o.Vertices[0].NormCalc, 0, 0, 1);     // normals not rotated

  // Keys 0 and 1 blended halfway: (0,0,0) and (2,0,0) give (1,0,0) before placement.
  o.nKeys = 2;
  for (int k = 0; k < 2; ++k) {
    o.Keys[k] = new CShortVertex[3]();
    for (int i = 0; i < 3; ++i) o.Keys[k][i].Norm = CVector{0, 1, 0};
  }
  o.Keys[1][0].Stok = CVector{2, 0, 0};
  o.Key1 = 0, o.Key2 = 1, o.KeyRatio = 0.5f;
  c.Actualise(0);
  ExpectVec(o.Vertices[0].Calc, 1, 7, 0);
  ExpectVec(o.Faces[0].NormCalc, 0, 1, 0);
  // A key outside the array reads the rest positions.
  o.Key2 = 5;
  c.Actualise(0);
  ExpectVec(o.Vertices[0].Calc, 1, 7, 0);
  ExpectVec(o.Vertices[1].Calc, 0, 8, 0);
  o.Free();

  // A null object: empty tree, nothing to actualise.
  CCollisionMesh none;
  none.Init(nullptr, 0, 0, 4);
  none.Actualise(0);
  EXPECT_EQ(none.Ready, 0);
  EXPECT_EQ(none.Tree.Root, nullptr);
}

// The world data is the object's own Calculate, bit for bit, placed by its
// rotation and position or by an imposed matrix; a face with a corner outside
// the vertex array gets its world normal but no centre and no part in the box.
TEST(CollisionMesh, WorldDataIsCalculateBitForBit) {
  CObject3D o;
  o.Init(5, 3);
  const CVector p[5] = {{0.3f, -1.7f, 2.2f}, {4.1f, 0.9f, -0.6f}, {-2.5f, 3.3f, 1.1f}, {1.9f, 2.8f, -3.4f}, {9, 9, 9}};
  for (int i = 0; i < 5; ++i) o.Vertices[i].Stok = p[i];
  o.Faces[0].Init(0, 1, 2);
  o.Faces[1].Init(1, 3, 2);
  o.Faces[2].Init(2, 3, 4);
  o.CalculateNormals(-1);
  o.Faces[2].Norm = CVector{0.6f, 0.8f, 0};
  o.Coo = CVector{3.5f, -1.25f, 0.75f};
  o.Rot = CVector{17, -33, 71};
  CMatrix imposed;
  imposed.Id();
  imposed.RotationDegre(-12.0f, 48.0f, 5.0f);
  imposed.Translation(CVector{-2, 6, 1.5f});
  for (bool owner : {false, true}) {
    CCollisionMesh c;
    o.Faces[2].v2 = 4;
    c.Init(&o, 0, 0, 4);
    o.Faces[2].v2 = 7;  // outside the vertex array
    if (owner) c.OwnerMatrix(imposed);
    CMatrix R = c.M;
    if (owner) {
      R.m[12] = R.m[13] = R.m[14] = 0.0f;
      o.Calculate(&c.M, &R);
    } else {
      o.Calculate();
    }
    std::vector<CVector> calc, norm, faceNorm;
    for (int i = 0; i < 5; ++i) calc.push_back(o.Vertices[i].Calc), norm.push_back(o.Vertices[i].NormCalc);
    for (int f = 0; f < 3; ++f) faceNorm.push_back(o.Faces[f].NormCalc);
    o.Faces[2].mp0 = CVector2{{-7}, {-7}};
    for (int i = 0; i < 5; ++i) o.Vertices[i].Calc = o.Vertices[i].NormCalc = CVector{0, 0, 0};
    for (int f = 0; f < 3; ++f) o.Faces[f].NormCalc = CVector{0, 0, 0};
    c.Actualise(0);
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(memcmp(&o.Vertices[i].Calc, &calc[size_t(i)], sizeof(CVector)), 0) << owner << " vertex " << i;
      EXPECT_EQ(memcmp(&o.Vertices[i].NormCalc, &norm[size_t(i)], sizeof(CVector)), 0) << owner << " vertex " << i;
    }
    for (int f = 0; f < 3; ++f)
      EXPECT_EQ(memcmp(&o.Faces[f].NormCalc, &faceNorm[size_t(f)], sizeof(CVector)), 0) << owner << " face " << f;
    EXPECT_EQ(o.Faces[2].mp0.x, -7.0f);
    CVector lo = calc[0], hi = calc[0];
    for (int i = 1; i < 4; ++i) {
      lo = CVector{fminf(lo.x, calc[size_t(i)].x), fminf(lo.y, calc[size_t(i)].y), fminf(lo.z, calc[size_t(i)].z)};
      hi = CVector{fmaxf(hi.x, calc[size_t(i)].x), fmaxf(hi.y, calc[size_t(i)].y), fmaxf(hi.z, calc[size_t(i)].z)};
    }
    ExpectVec(c.Mini, lo.x, lo.y, lo.z);
    ExpectVec(c.Maxi, hi.x, hi.y, hi.z);
    const CVector centre = (calc[1] + calc[3] + calc[2]) * 0.33333334f;
    ExpectVec(CollisionCentre(o.Faces[1]), centre.x, centre.y, centre.z);
  }
  o.Free();
}

namespace {

// The world data Actualise leaves in the object and the mesh, as bytes.
std::vector<unsigned char> WorldBytes(const CObject3D& o, const CCollisionMesh& c) {
  std::vector<unsigned char> out;
  const auto put = [&out](const void* p, size_t n) {
    const unsigned char* b = static_cast<const unsigned char*>(p);
    out.insert(out.end(), b, b + n);
  };
  for (int i = 0; i < o.nVertices; ++i)
    put(&o.Vertices[i].Calc, sizeof(CVector)), put(&o.Vertices[i].NormCalc, sizeof(CVector));
  for (int f = 0; f < o.nFaces; ++f) {
    const CFace& face = o.Faces[f];
    put(&face.NormCalc, sizeof(CVector)), put(&face.mp0, sizeof face.mp0), put(&face.mp1, sizeof face.mp1);
    put(&face.mp2, sizeof face.mp2);
  }
  put(&c.Mini, sizeof c.Mini), put(&c.Maxi, sizeof c.Maxi);
  put(&c.Extent, sizeof c.Extent), put(&c.Radius, sizeof c.Radius);
  put(&c.M, sizeof c.M);
  if (const CCollisionMesh::FacePlane* planes = c.FacePlanes()) put(planes, sizeof *planes * size_t(o.nFaces));
  return out;
}

}  // namespace

// Ranges of any size, run in stages, give Actualise's bytes: with a face
// without its corners first, corners that are not numbers in the first face
// or in a later range's first face, keys, and an imposed matrix.
TEST(CollisionMesh, StagesOverAnyCutGiveActualiseBytes) {
  struct Case {
    const char* name;
    int nanVertex;  // -1: none
    bool keyed, owner;
  };
  const Case cases[] = {{"plain", -1, false, false}, {"first corner not a number", 3, false, false},
                        {"later corner not a number", 20, false, true}, {"keys", 11, true, false}};
  for (const Case& k : cases) {
    CObject3D o;
    const int nv = 42, nf = 61;
    o.Init(nv, nf);
    for (int i = 0; i < nv; ++i)
      o.Vertices[i].Stok = CVector{float((i * 7) % 11) - 5.5f, float((i * 5) % 13) * 0.5f - 3, float(i % 6) - 2.5f};
    o.Faces[0].Init(0, 1, nv + 3);  // a corner outside the vertex array
    for (int f = 1; f < nf; ++f) o.Faces[f].Init((f * 3 + 3) % 40, (f * 7 + 1) % 40, (f * 11 + 2) % 40);
    o.Faces[1].Init(3, 4, 5);
    // The box's far corners only in a face whose first corner is vertex 20.
    o.Faces[19].Init(20, 40, 41);
    o.Vertices[40].Stok = CVector{-50, 40, -30};
    o.Vertices[41].Stok = CVector{60, -45, 35};
    o.CalculateNormals(-1);
    if (k.nanVertex >= 0) o.Vertices[k.nanVertex].Stok.y = NAN;
    std::vector<CShortVertex> a(nv), b(nv);
    if (k.keyed) {
      for (int i = 0; i < nv; ++i) {
        a[size_t(i)].Stok = o.Vertices[i].Stok, a[size_t(i)].Norm = o.Vertices[i].Norm;
        b[size_t(i)].Stok = o.Vertices[i].Stok * 1.5f, b[size_t(i)].Norm = o.Vertices[i].Norm;
      }
      o.Keys[0] = a.data(), o.Keys[1] = b.data();
      o.nKeys = 2, o.Key1 = 0, o.Key2 = 1, o.KeyRatio = 0.3f;
    }
    o.Coo = CVector{1.5f, -2.25f, 0.5f};
    o.Rot = CVector{21, -40, 63};
    CCollisionMesh c;
    c.Init(&o, 0, 0, 4);
    if (k.owner) {
      CMatrix m;
      m.Id();
      m.RotationDegre(-12.0f, 48.0f, 5.0f);
      m.Translation(CVector{-2, 6, 1.5f});
      c.OwnerMatrix(m);
    }
    c.Actualise(0);
    const std::vector<unsigned char> whole = WorldBytes(o, c);
    for (int size : {1, 2, 3, 7, 16, 64}) {
      CCollisionMesh& s = c;
      s.Mini = s.Maxi = s.Extent = CVector{0, 0, 0};
      s.Radius = 0;
      for (int i = 0; i < nv; ++i) o.Vertices[i].Calc = o.Vertices[i].NormCalc = CVector{0, 0, 0};
      for (int f = 0; f < nf; ++f) o.Faces[f].NormCalc = CVector{0, 0, 0};
      s.ActualiseStart();
      const int ranges = (std::max(nv, nf) + size - 1) / size;
      std::vector<CCollisionMesh::ActualisePart> parts(static_cast<size_t>(ranges));
      // The ranges out of order, as threads may run them.
      for (int r = ranges - 1; r >= 0; --r) s.ActualiseVertices(r * size, (r + 1) * size, parts[size_t(r)]);
      for (int r = 0; r < ranges; ++r) s.ActualiseFaces(r * size, (r + 1) * size, parts[size_t(r)]);
      s.ActualiseEnd(parts.data(), ranges);
      EXPECT_EQ(WorldBytes(o, s), whole) << k.name << ", ranges of " << size;
    }
    o.Keys[0] = o.Keys[1] = nullptr;
    o.nKeys = 0;
    o.Free();
  }
}
