// The plane cut into two capped, closed pieces.
#include "modelling/cut/boolcut.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <thread>
#include <vector>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"

namespace boolcut_test {

// The cube [-1, 1]^3, its faces nT 3, ref 1, nT2 4, but the last face nT 7,
// ref 5, nT2 9; placed at (5, 1, 2), turned 90 degrees about y.
void MarkedCube(CObject3D& o) {
  BuildCubeOutward(o, -1, 1);
  o.CalculateNormals(-1);
  for (int i = 0; i < o.nFaces; ++i) {
    o.Faces[i].nT = 3;
    o.Faces[i].ref = 1;
    o.Faces[i].nT2 = 4;
  }
  CFace& last = o.Faces[o.nFaces - 1];
  last.nT = 7;
  last.ref = 5;
  last.nT2 = 9;
  o.Coo.Init(5, 1, 2);
  o.Rot.Init(0, 90, 0);
  strcpy(o.Name, "BLOCK");
  o.Env = 1;
  o.Status = 1;
  o.Status2 = 3;
}

double Area(const CObject3D& o, const CFace& f) { return 0.5 * Winding(o, f).Norme(); }

struct Pieces {
  CObject3D* first = nullptr;
  CObject3D* second = nullptr;
  ~Pieces() {
    DeleteObject(first);
    DeleteObject(second);
  }
};

TEST(CuttingPlane, CubeByYGivesTwoClosedBoxesCappedByTheLastFace) {
  // The normal is normalised: any length cuts the same.
  for (float len : {1.0f, 3.0f}) {
    SCOPED_TRACE(len);
    HeapObj cube;
    MarkedCube(*cube.o);
    Pieces p;
    CuttingPlane(cube.o, 0, len, 0, 0.5f, &p.first, &p.second);
    ASSERT_TRUE(p.first);
    ASSERT_TRUE(p.second);
    // First the side below the plane, its cap facing up; then the side above,
    // its cap turned over.
    const float capNormal[2] = {1, -1};
    const float worldY[2][2] = {{0, 1}, {1, 2}};
    int k = 0;
    for (CObject3D* piece : {p.first, p.second}) {
      SCOPED_TRACE(k);
      ExpectClosedByPosition(*piece);
      EXPECT_NEAR(Volume(*piece), 4, 1e-4);
      double capArea = 0;
      for (int i = 0; i < piece->nFaces; ++i) {
        const CFace& f = piece->Faces[i];
        EXPECT_EQ(f.nT2, 9);
        if (f.nT == 7) {
          EXPECT_EQ(f.ref, 5);
          const CVector n = WindingNormal(*piece, f);
          EXPECT_NEAR(n.y, capNormal[k], 1e-5);
          capArea += Area(*piece, f);
        } else {
          EXPECT_EQ(f.nT, 3);
          EXPECT_EQ(f.ref, 1);
        }
      }
      EXPECT_NEAR(capArea, 4, 1e-4);
      // Centred on the mean of its vertices, placed where the source was.
      const CVector mean = piece->Center();
      EXPECT_NEAR(mean.Norme(), 0, 1e-5);
      piece->Calculate();
      for (int i = 0; i < piece->nVertices; ++i) {
        const CVector& w = piece->Vertices[i].Calc;
        EXPECT_GE(w.y, worldY[k][0] - 1e-4);
        EXPECT_LE(w.y, worldY[k][1] + 1e-4);
        EXPECT_LE(fabsf(w.x - 5), 1 + 1e-4);
        EXPECT_LE(fabsf(w.z - 2), 1 + 1e-4);
      }
      EXPECT_EQ(piece->Rot.y, 90);
      EXPECT_STREQ(piece->Name, "BLOCK");
      EXPECT_EQ(piece->Env, 1);
      EXPECT_EQ(piece->Status, 1);
      EXPECT_EQ(piece->Status2, 3);
      ++k;
    }
    // The cube itself is only read.
    EXPECT_EQ(cube->nFaces, 12);
    EXPECT_EQ(cube->Coo.y, 1);
  }
}

TEST(CuttingPlane, NoPlaneToCutByGivesACopyAndNull) {
  struct Case {
    const char* what;
    float lo, hi;  // the cube's extent
    CVector n;
  } cases[] = {
      {"plane misses the object", 2, 4, {0, 1, 0}},
      {"zero normal", -1, 1, {0, 0, 0}},
      {"normal not a number", -1, 1, {NAN, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeapObj cube;
    BuildCubeOutward(*cube.o, c.lo, c.hi);
    cube->Coo.Init(1, 2, 3);
    Pieces p;
    CObject3D sentinel;
    p.second = &sentinel;
    CuttingPlane(cube.o, c.n.x, c.n.y, c.n.z, 0, &p.first, &p.second);
    EXPECT_EQ(p.second, nullptr);
    if (p.second == &sentinel) p.second = nullptr;
    ASSERT_TRUE(p.first);
    ASSERT_EQ(p.first->nFaces, 12);
    ASSERT_EQ(p.first->nVertices, 8);
    for (int i = 0; i < 8; ++i) {
      const CVector& s = cube->Vertices[i].Stok;
      ExpectEq(p.first->Vertices[i].Stok, {s.x, s.y, s.z}, "copy");
    }
    EXPECT_EQ(p.first->Coo.z, 3);
  }
}

TEST(CuttingPlane, APrismNeedsAPlateOfThreeVertices) {
  HeapObj plate;
  plate->EquiTriangle(INFINITY);  // no triangle of that size: left empty
  EXPECT_EQ(PrismUnder(plate.o, CVector{0, 1, 0}, 1), nullptr);
  EXPECT_EQ(PrismUnder(nullptr, CVector{0, 1, 0}, 1), nullptr);
  plate->EquiTriangle(1);
  CObject3D* prism = PrismUnder(plate.o, CVector{0, 1, 0}, 2);
  ASSERT_TRUE(prism);
  EXPECT_EQ(prism->nFaces, 8);
  ExpectClosedByPosition(*prism);
  DeleteObject(prism);
}

TEST(CuttingPlane, ObjectWithoutFacesComesBackAsACopy) {
  HeapObj o;
  o->Init(3, 0);
  o->Vertices[1].Stok.Init(1, 0, 0);
  o->Vertices[2].Stok.Init(0, 1, 0);
  Pieces p;
  CuttingPlane(o.o, 0, 1, 0, 0, &p.first, &p.second);
  ASSERT_TRUE(p.first);
  EXPECT_EQ(p.first->nFaces, 0);
  EXPECT_EQ(p.first->nVertices, 3);
  EXPECT_EQ(p.second, nullptr);
}

TEST(CuttingPlane, CornerOutsideTheVertexArrayStoresNothing) {
  HeapObj cube;
  BuildCubeOutward(*cube.o, -1, 1);
  cube->Faces[4].v1 = 8;
  Pieces p;
  CuttingPlane(cube.o, 0, 1, 0, 0, &p.first, &p.second);
  EXPECT_EQ(p.first, nullptr);
  EXPECT_EQ(p.second, nullptr);
  CuttingPlane(nullptr, 0, 1, 0, 0, &p.first, &p.second);
  EXPECT_EQ(p.first, nullptr);
}

// Round shapes cut at a slant: both pieces closed, outward, the volumes adding
// up to the source's; the caps are a group of their own after the source's.
TEST(CuttingPlane, RoundShapesGiveClosedPiecesThatAddUp) {
  struct Case {
    const char* what;
    int shape;
    CVector n;
  } cases[] = {
      {"sphere, slanted", 0, {0.3f, 0.8f, -0.5f}},
      {"sphere, by x", 0, {1, 0, 0}},
      {"torus, slanted", 1, {0.2f, 1, 0.4f}},
      {"torus, through its hole", 1, {1, 0, 0}},
      {"cylinder, slanted", 2, {0.7f, 0.2f, 0.1f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeapObj o;
    if (c.shape == 0) o->Sphere(1.5f, 16);
    if (c.shape == 1) {
      o->Tore(2, 0.6f, 16);
      o->InverseOrientation();  // wound outwards
    }
    if (c.shape == 2) o->Cylindre(3, 1, 12);
    o->CalculateNormals(-1);
    o->Rot.Init(10, 20, 30);
    const double volume = Volume(*o.o);
    ASSERT_GT(volume, 0);
    Pieces p;
    CuttingPlane(o.o, c.n.x, c.n.y, c.n.z, 0, &p.first, &p.second);
    ASSERT_TRUE(p.first);
    ASSERT_TRUE(p.second);
    double sum = 0;
    for (CObject3D* piece : {p.first, p.second}) {
      ExpectClosedByPosition(*piece);
      const double v = Volume(*piece);
      EXPECT_GT(v, 0.05 * volume);
      sum += v;
      int caps = 0;
      for (int i = 0; i < piece->nFaces; ++i) {
        const int g = piece->Faces[i].nL;
        EXPECT_TRUE(g == 1 || g == 2) << g;
        caps += g == 2;
        EXPECT_EQ(piece->Faces[i].tag, g);
      }
      EXPECT_GT(caps, 0);
    }
    EXPECT_NEAR(sum, volume, 1e-4 * volume);
  }
}

// Cuts on several threads at once, each on its own object, give what one cut
// alone gives.
TEST(CuttingPlane, ThreadsCutDistinctObjectsAsOneCutAlone) {
  auto cut = [](CObject3D* o, Pieces* p) { CuttingPlane(o, 0.3f, 0.8f, -0.5f, 0, &p->first, &p->second); };
  HeapObj model;
  model->Sphere(1.5f, 12);
  model->CalculateNormals(-1);
  Pieces alone;
  cut(model.o, &alone);
  ASSERT_TRUE(alone.first && alone.second);
  const int n = 4;
  std::vector<CObject3D*> objects;
  std::vector<Pieces> pieces(n);
  for (int i = 0; i < n; ++i) objects.push_back(model->Duplicate2());
  std::vector<std::thread> threads;
  for (int i = 0; i < n; ++i) threads.emplace_back(cut, objects[i], &pieces[i]);
  for (std::thread& t : threads) t.join();
  for (int i = 0; i < n; ++i) {
    for (int s = 0; s < 2; ++s) {
      const CObject3D* want = s ? alone.second : alone.first;
      const CObject3D* got = s ? pieces[i].second : pieces[i].first;
      ASSERT_TRUE(got);
      ASSERT_EQ(got->nVertices, want->nVertices);
      ASSERT_EQ(got->nFaces, want->nFaces);
      for (int v = 0; v < got->nVertices; ++v)
        EXPECT_EQ(memcmp(&got->Vertices[v].Stok, &want->Vertices[v].Stok, sizeof(CVector)), 0);
      for (int f = 0; f < got->nFaces; ++f)
        ExpectFace(got->Faces[f], want->Faces[f].v0, want->Faces[f].v1, want->Faces[f].v2);
    }
    DeleteObject(objects[i]);
  }
}

}  // namespace boolcut_test
