// The fur strand and the strands scattered over an object: layout, the running
// value carried across faces, the order of the random draws and the refusals.
#include "modelling/generate/fur.h"

#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "foundation/random.h"
#include "mesh/object/object3d.h"
#include "mesh_helpers.h"

namespace fur_cases {

// A base of n right triangles with legs `leg` along x and z in y = 0, one
// apart, placed as it is, normals (0, 1, 0).
CObject3D* Triangles(int n, float leg) {
  CObject3D* o = new CObject3D;
  std::vector<CVector> p;
  std::vector<Tri> t;
  for (int i = 0; i < n; ++i) {
    const float x = 2.0f * leg * i;
    p.push_back({x, 0, 0});
    p.push_back({x + leg, 0, 0});
    p.push_back({x, 0, leg});
    t.push_back({3 * i, 3 * i + 1, 3 * i + 2});
  }
  Build(*o, p, t);
  for (int i = 0; i < o->nVertices; ++i) {
    o->Vertices[i].Calc = o->Vertices[i].Stok;
    o->Vertices[i].NormCalc.Init(0, 1, 0);
  }
  return o;
}

// The random value k draws after the table's start.
int Draw(int k) { return FILE_RAND[k % FILE_RAND_SIZE]; }

TEST(Plume, TwoRibbonsOfSixteenVerticesMappedRootToTip) {
  HeapObj s;
  DeleteObject(s.o);
  s.o = Plume(0.5f, 2.0f);
  ASSERT_EQ(s->nVertices, 16);
  ASSERT_EQ(s->nFaces, 12);
  EXPECT_STREQ(s->Name, "OBJ");
  const float rows[4][2] = {{0, 0}, {2, 0.5f}, {2, 1.0f}, {2, 1.5f}};  // (y, z) of a row
  const float v[4] = {0, 0.333f, 0.666f, 1};
  for (int sheet = 0; sheet < 2; ++sheet)
    for (int r = 0; r < 4; ++r)
      for (int side = 0; side < 2; ++side) {
        const int i = 8 * sheet + 2 * r + side;
        SCOPED_TRACE(i);
        const CVertex& p = s->Vertices[i];
        ExpectEq(p.Stok, {side ? 0.5f : -0.5f, rows[r][0] + 0.01f * sheet, rows[r][1]}, "position");
        EXPECT_EQ(p.Map.u, (float)side);
        EXPECT_EQ(p.Map.v, v[r]);
      }
  // Lower sheet on faces 0 to 5, upper on 6 to 11, facing the other way.
  for (int f = 0; f < 12; ++f) {
    SCOPED_TRACE(f);
    const CFace& face = s->Faces[f];
    const bool upper = f >= 6;
    for (int c : {face.v0, face.v1, face.v2}) EXPECT_EQ(c >= 8, upper);
    EXPECT_EQ(face.tag, 0);
    const CVector a = WindingNormal(*s.o, s->Faces[f % 6]), b = WindingNormal(*s.o, s->Faces[f % 6 + 6]);
    EXPECT_NEAR(a.dot(b), -1.0f, 1e-5f);
  }
}

TEST(FurStrands, TheRunningValueIsCarriedAcrossFaces) {
  // Each face adds 100 x 0.0015 x 1 = 0.15: none alone reaches 1, eighteen
  // together give two strands; no density gives none and draws nothing.
  struct Case {
    int faces, density, strands;
  } cases[] = {{1, 100, 0}, {18, 100, 2}, {18, 0, 0}, {18, -100, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.faces * 1000 + c.density);
    HeapObj base, strand;
    DeleteObject(base.o);
    DeleteObject(strand.o);
    base.o = Triangles(c.faces, 1.0f);
    strand.o = Plume(0.1f, 1.0f);
    initrandom();
    CObject3D* fur = FurStrands(base.o, strand.o, CVector{0, 0, 1}, c.density, 7);
    ASSERT_TRUE(fur);
    EXPECT_STREQ(fur->Name, "FUR");
    EXPECT_EQ(fur->nVertices, 16 * c.strands);
    EXPECT_EQ(fur->nFaces, 12 * c.strands);
    EXPECT_EQ(pos_RAND, 6 * c.strands);
    for (int i = 0; i < fur->nFaces; ++i) EXPECT_EQ(fur->Faces[i].nT, 7);
    EXPECT_EQ(fur->Modified, 1);
    DeleteObject(fur);
  }
}

TEST(FurStrands, TwoDrawsPerSeedScatterThenFourPerSeedPlace) {
  // One face of s = 3.75: three seeds. Seed k sits at draws 2k and 2k + 1; its
  // turn about x comes from draw 6 + 4k + 3 (the three before it are dropped).
  HeapObj base, strand;
  DeleteObject(base.o);
  DeleteObject(strand.o);
  base.o = Triangles(1, 5.0f);  // |cross| = 25
  strand.o = Plume(0.1f, 1.0f);
  initrandom();
  CObject3D* fur = FurStrands(base.o, strand.o, CVector{0, 0, 2}, 100, 0);
  ASSERT_TRUE(fur);
  ASSERT_EQ(fur->nVertices, 48);
  EXPECT_EQ(fur->Rot.x, 0);
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const float a = (Draw(2 * k) % 10000) * 0.0001f, b = (1 - a) * (Draw(2 * k + 1) % 10000) * 0.0001f;
    const CVertex* V = fur->Vertices + 16 * k;
    // The root's midpoint, back in the base's space, is the seed.
    const CVector root = (V[0].Stok + V[1].Stok) * 0.5f + fur->Coo;
    EXPECT_NEAR(root.x, 5 * a, 1e-4f);
    EXPECT_NEAR(root.y, 0, 1e-4f);
    EXPECT_NEAR(root.z, 5 * b, 1e-4f);
    // Root to the first bend: (0, 1, 0.1) turned about x by the seed's angle;
    // up is the normal, z the direction, so it keeps its x and its length.
    const CVector rise = V[2].Stok - V[0].Stok;
    EXPECT_NEAR(rise.x, 0, 1e-5f);
    const float angle = (Draw(6 + 4 * k + 3) % 10000) * 3.1415926e-5f;
    const CVector straight{0, 1, 0.1f};
    EXPECT_NEAR(rise.dot(straight) / straight.Norme2(), cosf(angle), 1e-4f);
  }
  EXPECT_EQ(pos_RAND, 18);
  DeleteObject(fur);
}

TEST(FurStrands, ANonZeroStatusGrowsAgainstTheNormals) {
  for (int status : {0, 1}) {
    SCOPED_TRACE(status);
    HeapObj base, strand;
    DeleteObject(base.o);
    DeleteObject(strand.o);
    base.o = Triangles(1, 5.0f);
    base->Status = status;
    strand.o = Plume(0.1f, 1.0f);
    initrandom();
    CObject3D* fur = FurStrands(base.o, strand.o, CVector{0, 0, 1}, 100, 0);
    ASSERT_TRUE(fur);
    for (int k = 0; k < fur->nVertices / 16; ++k) {
      const CVector rise = fur->Vertices[16 * k + 2].Stok - fur->Vertices[16 * k].Stok;
      EXPECT_EQ(rise.y > 0, status == 0) << k;
    }
    DeleteObject(fur);
  }
}

TEST(FurStrands, RefusesWhatCannotBeBuiltWithoutDrawing) {
  HeapObj base, strand, huge, broken, big;
  DeleteObject(base.o);
  DeleteObject(strand.o);
  base.o = Triangles(1, 5.0f);
  strand.o = Plume(0.1f, 1.0f);
  // A strand of 200,000 vertices: more than 10,737 strands pass the int range.
  huge->Init(200000, 1);
  huge->Faces[0].Init(0, 1, 2);
  DeleteObject(big.o);
  big.o = Triangles(1, 100.0f);  // density x 0.0015 x 10,000 strands
  Build(*broken.o, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 1, 2}});
  broken->Faces[0].v2 = 5;
  struct Case {
    const char* what;
    CObject3D *base, *strand;
    int density;
  } cases[] = {
      {"null base", nullptr, strand.o, 100},
      {"null strand", base.o, nullptr, 100},
      {"corner outside the base", broken.o, strand.o, 100},
      {"corner outside the strand", base.o, broken.o, 100},
      {"builder past the int range", big.o, huge.o, 1000},
      {"one face past any builder", big.o, strand.o, 2000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    initrandom();
    EXPECT_EQ(FurStrands(c.base, c.strand, CVector{0, 0, 1}, c.density, 0), nullptr);
    EXPECT_EQ(pos_RAND, 0);
  }
}

}  // namespace fur_cases
