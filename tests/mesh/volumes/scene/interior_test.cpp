// Inside tests of points against objects and the scene: the cube cases, the
// CGAL answers on seeded shapes, the first-written all-faces form, and bad
// object numbers.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "boolean_inputs.h"
#include "fixture.h"
#include "interior_literal.h"
#include "mesh/object/object3d.h"
#include "mesh/volumes/scene/interior.h"
#include "scene/qel.h"
#include "script/program.h"

namespace {

// Points a scene table at the given objects for one test, then empties it again.
struct InteriorSceneTables {
  InteriorSceneTables(std::vector<CObject3D*> world, std::vector<CObject3D*> added) {
    for (size_t i = 0; i < world.size(); i++) Scene.World[i] = world[i];
    for (size_t i = 0; i < added.size(); i++) Scene.Added[i] = added[i];
    Scene.nbWorld = int(world.size());
    Scene.nbAdded = int(added.size());
    InitSalesCommunautes();
  }
  ~InteriorSceneTables() {
    for (int i = 0; i < Scene.nbWorld; i++) Scene.World[i] = nullptr;
    for (int i = 0; i < Scene.nbAdded; i++) Scene.Added[i] = nullptr;
    Scene.nbWorld = Scene.nbAdded = 0;
    InteriorFreeGrids();
  }
};

// Turns every face's corners around: the inside test must not mind the winding.
void InteriorReverseWinding(CObject3D* o) {
  for (int i = 0; i < o->nFaces; i++) {
    const int t = o->Faces[i].v1;
    o->Faces[i].v1 = o->Faces[i].v2;
    o->Faces[i].v2 = t;
  }
}

// A 2 x 2 x 2 cube at c, wound as the primitives are or the other way.
void InteriorCube(CObject3D* o, CVector c, bool reversed = false) {
  o->Cube2(2, 2, 2);
  if (reversed) InteriorReverseWinding(o);
  o->Coo = c;
  o->Calculate();
}

float InteriorCall(float (*fn)(Variable*), float x, float y, float z, int n) {
  Variable v[4];
  v[0].fval = x, v[1].fval = y, v[2].fval = z, v[3].ival = n;
  return fn(v);
}

}  // namespace

TEST(Interior, CubeCasesOfThePart) {
 for (bool reversed : {false, true}) {
  SCOPED_TRACE(reversed ? "reversed winding" : "primitive winding");
  CObject3D cube;
  InteriorCube(&cube, CVector{0, 0, 0}, reversed);
  cube.Status = 1;
  struct Case {
    float x, y, z;
    int flag;
    bool inside;
  } cases[] = {
      {0, 0, 0, 0, true},       {0, 0, 0, 1, true},       {0.9f, -0.9f, 0.5f, 0, true},
      {1.5f, 0, 0, 0, false},   {-1.5f, 0.2f, 0.1f, 0, false}, {0, 0, 3, 0, false},
      // On a face: not inside along x (strict), but the y and z rays run in the
      // face's plane and meet the side faces at their shared edges.
      {1.0f, 0.2f, 0.3f, 0, true},
      {1.0f, 0.2f, 0.3f, 1, true},
      {0, 1.0f, 1.0f, 0, true},  // on an edge: the x ray grazes both faces there
      {0.5f, 0.5f, 0, 0, true},      // the z ray grazes no edge; x and y rays do
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Interior(&cube, c.x, c.y, c.z, c.flag), c.inside) << c.x << " " << c.y << " " << c.z;
    EXPECT_EQ(InteriorLiteral(&cube, c.x, c.y, c.z, c.flag), c.inside) << c.x << " " << c.y << " " << c.z;
  }
  cube.Free();
 }
  CObject3D empty;
  EXPECT_FALSE(Interior(&empty, 0, 0, 0, 0));
  EXPECT_FALSE(Interior(nullptr, 0, 0, 0, 0));
}

// The edge tolerance follows the triangle's size: a small face is crossed only
// near itself, and a large one only inside it (up to rounding).
TEST(Interior, TheEdgeToleranceFollowsTheFaceSize) {
  struct Case {
    float size;   // edge of the right triangle in the x = 0 plane
    float y, z;   // where the x ray crosses that plane
    bool hit;
  } cases[] = {
      {0.05f, 0.01f, 0.01f, true},  {0.05f, 0.5f, 0.5f, false}, {0.05f, -0.3f, 0.02f, false},
      {100.0f, 10.0f, 10.0f, true}, {100.0f, 60.0f, 60.0f, false}, {100.0f, -0.01f, 50.0f, false},
      {100.0f, 0.0f, 50.0f, true},  // on the edge
  };
  for (const Case& c : cases)
    for (bool reversed : {false, true}) {
      CObject3D t;
      t.Init(3, 1);
      t.Vertices[0].Stok.Init(0, 0, 0);
      t.Vertices[1].Stok.Init(0, c.size, 0);
      t.Vertices[2].Stok.Init(0, 0, c.size);
      t.Faces[0].Init(0, 1, 2);
      if (reversed) InteriorReverseWinding(&t);
      t.Coo.Init(0, 0, 0);
      t.Rot.Init(0, 0, 0);
      t.SetFaces();
      t.CalculateNormals(-1);
      t.Calculate();
      float h[1];
      int s[1];
      EXPECT_EQ(RaycastHorizontalx(&t, 0, CVector{-1e6f, c.y, c.z}, CVector{1e6f, c.y, c.z}, h, s, 0, 0), c.hit ? 1 : 0)
          << c.size << " " << c.y << " " << c.z << (reversed ? " reversed" : "");
      t.Free();
    }
}

TEST(Interior, RaycastAppendsSignsByNormalAndFlag) {
  CObject3D cube;
  InteriorCube(&cube, CVector{0, 0, 0});
  const CVector a{-1e6f, 0.1f, 0.2f}, b{1e6f, 0.1f, 0.2f};
  for (int flag = 0; flag < 2; flag++) {
    std::vector<float> hits(cube.nFaces + 1);
    std::vector<int> signs(cube.nFaces + 1);
    int n = 0;
    for (int i = 0; i < cube.nFaces; i++) n = RaycastHorizontalx(&cube, i, a, b, hits.data(), signs.data(), n, flag);
    ASSERT_GE(n, 2);
    for (int i = 0; i < n; i++) {
      EXPECT_NEAR(fabsf(hits[i]), 1.0f, 1e-5f);
      const int s = hits[i] > 0 ? -1 : 1;  // outward normals: +x at x = 1
      EXPECT_EQ(signs[i], flag ? -s : s) << i;
    }
    EXPECT_EQ(cube.HitNormal.x != 0, true);
  }
  // No crossing on another axis number; faces and corners out of range.
  float h[2];
  int s[2];
  int hit_face = -1;
  for (int i = 0; i < cube.nFaces && hit_face < 0; i++)
    if (RaycastHorizontal(&cube, i, a, b, h, s, 0, 0, 0) == 1) hit_face = i;
  ASSERT_GE(hit_face, 0);
  EXPECT_EQ(RaycastHorizontal(&cube, hit_face, a, b, h, s, 0, 0, 3), 0);
  EXPECT_EQ(RaycastHorizontal(&cube, -1, a, b, h, s, 0, 0, 0), 0);
  EXPECT_EQ(RaycastHorizontal(&cube, cube.nFaces, a, b, h, s, 0, 0, 0), 0);
  cube.Faces[hit_face].v1 = cube.nVertices;
  EXPECT_EQ(RaycastHorizontal(&cube, hit_face, a, b, h, s, 0, 0, 0), 0);
  cube.Free();
}

TEST(Interior, AgreesWithCgalOnSeededShapes) {
  struct Case {
    const char* file;
    void (*make)(CObject3D*);
    uint32_t seed;
    int flag;  // the torus' normals point into the tube
  } cases[] = {{"booleans/torus_side.txt", BooleanTorus, 101, 0},
               {"booleans/noisy_sphere_side.txt", BooleanNoisySphere, 202, 1}};
  for (const Case& c : cases) {
    SideTable side;
    ASSERT_TRUE(ReadSideTable(c.file, &side)) << c.file;
    const std::string& answers = side.answers;
    const unsigned checksum = side.checksum;
    const size_t count = answers.size();
    CObject3D o;
    c.make(&o);
    const std::vector<CVector> points =
        BooleanPoints(c.seed, int(count), CVector{-1.6f, -1.6f, -1.6f}, CVector{1.6f, 1.6f, 1.6f});
    ASSERT_EQ(BooleanChecksum(&o, points), checksum) << c.file;
    InteriorSceneTables tables({&o}, {});  // positions and face grids
    int compared = 0, wrong = 0, literal = 0;
    for (size_t i = 0; i < count; i++) {
      const CVector& p = points[i];
      const bool in = Interior(&o, p.x, p.y, p.z, c.flag);
      if (i % 10 == 0) {
        const CVector hit = o.HitPoint, normal = o.HitNormal;
        if (in != InteriorLiteral(&o, p.x, p.y, p.z, c.flag) || memcmp(&hit, &o.HitPoint, sizeof hit) ||
            memcmp(&normal, &o.HitNormal, sizeof normal))
          literal++;
      }
      if (answers[i] == 'b') continue;
      compared++;
      if (in != (answers[i] == 'i')) wrong++;
    }
    EXPECT_EQ(wrong, 0) << c.file;
    EXPECT_EQ(literal, 0) << c.file;
    EXPECT_GT(compared, 9900);
    o.Free();
  }
}

TEST(Interior, MoreThan8192CrossingsOnOneRay) {
  // 9,001 thin squares across the x axis, normals alternating -x and +x.
  const int planes = 9001;
  CObject3D o;
  o.Init(planes * 4, planes * 2);
  for (int i = 0; i < planes; i++) {
    const float x = float(i) * 0.01f;
    const float s = (i % 2) ? 1.0f : -1.0f;
    CVertex* v = &o.Vertices[4 * i];
    v[0].Stok.Init(x, -1, -1), v[1].Stok.Init(x, 1, -1), v[2].Stok.Init(x, 1, 1), v[3].Stok.Init(x, -1, 1);
    for (int k = 0; k < 2; k++) {
      CFace& f = o.Faces[2 * i + k];
      f.v0 = 4 * i, f.v1 = 4 * i + 1 + k, f.v2 = 4 * i + 2 + k;
      if (s < 0) std::swap(f.v1, f.v2);
      f.Norm.Init(s, 0, 0);
    }
  }
  o.Calculate();
  for (int i = 0; i < o.nFaces; i++) o.Faces[i].NormCalc = o.Faces[i].Norm;
  struct Case {
    float x;
    bool inside;
  } cases[] = {{0.005f, true}, {0.015f, false}, {89.975f, false}, {89.985f, true}, {90.5f, false}, {-0.5f, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(Interior(&o, c.x, 0.3f, 0.2f, 0), c.inside) << c.x;
    EXPECT_EQ(InteriorLiteral(&o, c.x, 0.3f, 0.2f, 0), c.inside) << c.x;
  }
  o.Free();
}

TEST(Interior, SceneBuiltinsOverTheTables) {
  CObject3D a, b, c;
  InteriorCube(&a, CVector{0, 0, 0});
  InteriorCube(&b, CVector{5, 0, 0});
  InteriorCube(&c, CVector{0, 5, 0});
  {
    InteriorSceneTables none({}, {});
    EXPECT_EQ(InteriorCall(InteriorWorld, 0, 0, 0, -1), 0.0f);
    EXPECT_EQ(InteriorCall(InteriorAdded, 0, 0, 0, -1), 0.0f);
    EXPECT_EQ(InteriorCall(InteriorScene, 0, 0, 0, 0), 0.0f);
  }
  InteriorSceneTables tables({&a, &b}, {&c});
  struct Case {
    float (*fn)(Variable*);
    float x, y, z;
    int n;
    float expected;
  } cases[] = {
      {InteriorWorld, 0, 0, 0, -1, 1},   {InteriorWorld, 5, 0, 0, -1, 1},  {InteriorWorld, 0, 5, 0, -1, 0},
      {InteriorWorld, 5, 0, 0, 0, 0},    {InteriorWorld, 5, 0, 0, 1, 1},   {InteriorWorld, 0, 0, 0, 2, 0},
      {InteriorWorld, 0, 0, 0, -2, 0},   {InteriorWorld, 0, 0, 0, 8192, 0}, {InteriorWorld, 0, 0, 0, 1 << 30, 0},
      {InteriorAdded, 0, 5, 0, -1, 1},   {InteriorAdded, 0, 5, 0, 0, 1},   {InteriorAdded, 0, 0, 0, -1, 0},
      {InteriorAdded, 0, 5, 0, 1, 0},    {InteriorAdded, 0, 5, 0, -7, 0},  {InteriorScene, 0, 5, 0, 0, 1},
      {InteriorScene, 5, 0, 0, 0, 1},    {InteriorScene, 2.5f, 0, 0, 0, 0},
  };
  for (const Case& k : cases) EXPECT_EQ(InteriorCall(k.fn, k.x, k.y, k.z, k.n), k.expected) << k.x << " " << k.y << " " << k.n;
  a.Free();
  b.Free();
  c.Free();
}

TEST(Interior, FaceGridsGiveTheAllFacesAnswers) {
  // A seeded soup: small and large triangles, slivers, repeated corners,
  // normals off their planes and one corner out of range.
  CObject3D soup;
  const int nf = 600;
  soup.Init(nf * 3, nf);
  Rng rng{7613};
  auto unit = [&rng] { return float(rng.Below(1u << 20)) / float(1u << 20); };
  for (int i = 0; i < nf; i++) {
    const CVector c{unit() * 8 - 4, unit() * 8 - 4, unit() * 8 - 4};
    const float s = (i % 7 == 0) ? 3.0f : (i % 5 == 0 ? 0.001f : 0.5f);
    for (int k = 0; k < 3; k++) {
      CVector& v = soup.Vertices[3 * i + k].Stok;
      v = c + CVector{(unit() - 0.5f) * s, (unit() - 0.5f) * s, (unit() - 0.5f) * s};
      if (i % 11 == 0 && k == 2) v = soup.Vertices[3 * i].Stok;
    }
    CFace& f = soup.Faces[i];
    f.v0 = 3 * i, f.v1 = 3 * i + 1, f.v2 = 3 * i + 2;
    CVector n;
    n.cross(soup.Vertices[f.v1].Stok - soup.Vertices[f.v0].Stok, soup.Vertices[f.v2].Stok - soup.Vertices[f.v0].Stok);
    if (i % 13 == 0) n = CVector{unit() - 0.5f, unit() - 0.5f, unit() - 0.5f};
    n.Normalise();
    f.Norm = n;
  }
  soup.Faces[17].v2 = soup.nVertices + 4;
  CObject3D torus;
  BooleanTorus(&torus);
  CObject3D planes;  // axis-parallel faces: rays that run in their planes
  planes.Cube2(4, 4, 4);
  InteriorSceneTables tables({&soup, &torus}, {&planes});
  CObject3D* objects[3] = {&soup, &torus, &planes};
  const std::vector<CVector> points = BooleanPoints(99, 1200, CVector{-4.5f, -4.5f, -4.5f}, CVector{4.5f, 4.5f, 4.5f});
  int differ = 0, inside = 0;
  for (size_t i = 0; i < points.size(); i++) {
    CVector p = points[i];
    if (i % 10 == 0) p = CVector{float(int(p.x)), float(int(p.y)), 0.5f * float(int(p.z))};  // on grid lines
    for (CObject3D* o : objects)
      for (int flag = 0; flag < 2; flag++) {
        const bool fast = Interior(o, p.x, p.y, p.z, flag);
        const CVector hit = o->HitPoint, normal = o->HitNormal;
        const bool all = InteriorLiteral(o, p.x, p.y, p.z, flag);
        if (fast != all || memcmp(&hit, &o->HitPoint, sizeof hit) || memcmp(&normal, &o->HitNormal, sizeof normal))
          differ++;
        inside += fast;
      }
  }
  EXPECT_EQ(differ, 0);
  EXPECT_GT(inside, 40);
  // Freed grids: every face again.
  InteriorFreeGrids();
  EXPECT_EQ(Interior(&planes, 0, 0, 0, 0), InteriorLiteral(&planes, 0, 0, 0, 0));
  soup.Free();
  torus.Free();
  planes.Free();
}
