// Surface thickness: the shell's blocks and selection, the offset from the
// shortest real edge, turning over by Status, the weld, closed shells and their
// volume, and refused input.
#include "modelling/thickness/thickness.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/vector.h"
#include "mesh/object/object3d.h"
#include "modelling/weld/weld.h"
#include "fixture.h"
#include "mesh_helpers.h"

namespace thickness_test {

void Quad(CObject3D& o) {
  Build(o, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}}, {{0, 2, 1}, {1, 2, 3}});
}

CObject3D* Grid(int side, float step) {
  std::vector<CVector> p;
  std::vector<Tri> t;
  GridMesh(side, p, t, step);
  CObject3D* o = new CObject3D;
  Build(*o, p, t);
  o->CalculateNormals(-1);
  return o;
}

struct Owned {
  CObject3D* o;
  explicit Owned(CObject3D* p) : o(p) {}
  ~Owned() {
    if (o) DeleteObject(o);
  }
};

}  // namespace thickness_test

using namespace thickness_test;

TEST(SurfaceThickness, OneQuadGivesSixteenVerticesTwelveFacesOuterSelected) {
  HeapObj src;
  Quad(*src.o);
  src->CalculateNormals(-1);
  strcpy(src->Name, "SHEET");
  src->Coo.Init(1, 2, 3);
  src->Status = 5;
  Owned r(MakeThickNessRaw(src.o, 1.0f));
  ASSERT_NE(r.o, nullptr);
  EXPECT_EQ(r.o->nVertices, 16);
  ASSERT_EQ(r.o->nFaces, 12);
  for (int k = 0; k < 12; ++k) {
    EXPECT_EQ(r.o->Faces[k].tag2, k == 2 || k == 3 ? 1 : 0) << k;
    EXPECT_EQ(r.o->Faces[k].tag, 0);
  }
  for (int v = 0; v < r.o->nVertices; ++v) EXPECT_EQ(r.o->Vertices[v].tag2, 0);
  EXPECT_STREQ(r.o->Name, "SHEET");
  EXPECT_EQ(r.o->Coo.y, 2.0f);
  EXPECT_EQ(r.o->Status, 5);
  ExpectFacesWellFormed(*r.o, 0);
  ExpectClosedByPosition(*r.o);
}

TEST(SurfaceThickness, OffsetIsFactorTimesShortestRealEdge) {
  // Grid of step 2 and a far triangle of 0.005 edges, which does not count.
  std::vector<CVector> p;
  std::vector<Tri> t;
  GridMesh(2, p, t, 2.0f);
  const int base = (int)p.size();
  p.push_back({10, 0, 10});
  p.push_back({10, 0, 10.005f});
  p.push_back({10.005f, 0, 10});
  t.push_back({base, base + 1, base + 2});
  HeapObj src;
  Build(*src.o, p, t);
  src->CalculateNormals(-1);
  Owned r(MakeThickNessRaw(src.o, 0.25f));
  ASSERT_NE(r.o, nullptr);
  float lo = 0, hi = 0;
  for (int v = 0; v < r.o->nVertices; ++v) {
    lo = fminf(lo, r.o->Vertices[v].Stok.y);
    hi = fmaxf(hi, r.o->Vertices[v].Stok.y);
  }
  EXPECT_NEAR(hi - lo, 0.5f, 1e-6f);
}

TEST(SurfaceThickness, StatusZeroIsTurnedFirst) {
  struct Case {
    int status;
    bool turned;
  } cases[] = {{0, true}, {1, false}, {2, false}};
  for (const Case& c : cases) {
    HeapObj src;
    Quad(*src.o);
    src->CalculateNormals(-1);
    src->Status = c.status;
    const CVector before = WindingNormal(*src.o, src->Faces[0]);
    Owned r(MakeThickNess(src.o, 1.0f));
    ASSERT_NE(r.o, nullptr);
    const float d = WindingNormal(*r.o, r.o->Faces[0]).dot(before);
    EXPECT_NEAR(d, c.turned ? -1.0f : 1.0f, 1e-5f) << c.status;
  }
}

TEST(SurfaceThickness, CloseVerticesMergeWhateverTheirMapping) {
  // Two triangles whose diagonal corners are 1e-6 apart with other mapping.
  HeapObj src;
  Build(*src.o, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 0.000001f}, {0.000001f, 0, 1}, {1, 0, 1}},
        {{0, 2, 1}, {3, 4, 5}});
  src->Vertices[3].Map = {0.7f, 0.2f};
  src->Vertices[4].Map = {0.1f, 0.9f};
  src->CalculateNormals(-1);
  Owned r(MakeThickNessRaw(src.o, 1.0f));
  ASSERT_NE(r.o, nullptr);
  EXPECT_EQ(r.o->nFaces, 12);  // four open edges, not six
}

// The shell's surface block is the weld of the source: an unwelded, jittered
// grid soup with face attributes, with and without mapping seams (the seams
// give corners vertices of their own). The source is left as the weld leaves it.
TEST(SurfaceThickness, SurfaceIsTheWeldOfTheSource) {
  for (const bool seams : {false, true}) {
    Owned grid(Grid(12, 0.5f));
    HeapObj src;
    src->Init(grid.o->nFaces * 3, grid.o->nFaces);
    for (int i = 0; i < grid.o->nFaces; ++i) {
      const CFace& g = grid.o->Faces[i];
      const int c[3] = {g.v0, g.v1, g.v2};
      for (int k = 0; k < 3; ++k) {
        CVertex& v = src->Vertices[i * 3 + k];
        v.Stok = grid.o->Vertices[c[k]].Stok;
        v.Stok.y += 0.02f * sinf((float)c[k]) + (float)((i + k) % 3) * 1e-7f;
        v.Map = CVector2{seams ? (float)(i % 4) : 0.25f, 0.5f};
        v.Diffuse.Init(0.25f, (float)(c[k] % 5) * 0.1f, 1, 1);
      }
      CFace& f = src->Faces[i];
      f.Init(i * 3, i * 3 + 1, i * 3 + 2);
      f.nT = (short)(i % 3), f.nT2 = (short)(i % 2), f.ref = (unsigned char)(i % 4);
      f.nL = i, f.nLV = 2 * i, f.coef = 0.5f * (float)i, f.flags = 3, f.tag3 = 5;
    }
    src->SetFaces();
    src->CalculateNormals(-1);
    src->SetMappingFacesFromVertices();
    CObject3D copy = src->Duplicate();
    Owned weld(ConvertLinear(&copy, SMALLF, 100.0f, 1));
    ASSERT_NE(weld.o, nullptr);
    Owned r(MakeThickNessRaw(src.o, 1.0f));
    ASSERT_NE(r.o, nullptr);
    const int n = weld.o->nVertices, f = weld.o->nFaces;
    ASSERT_GE(r.o->nVertices, 4 * n);
    ASSERT_GT(r.o->nFaces, 2 * f);
    const bool split = r.o->nVertices > 4 * n;
    EXPECT_EQ(split, seams);
    for (int k = 0; k < f; ++k) {
      const CFace &a = r.o->Faces[k], &b = weld.o->Faces[k];
      const int ra[3] = {a.v0, a.v1, a.v2}, rb[3] = {b.v0, b.v1, b.v2};
      for (int c = 0; c < 3; ++c)
        EXPECT_EQ(memcmp(&r.o->Vertices[ra[c]].Stok, &weld.o->Vertices[rb[c]].Stok, sizeof(CVector)), 0) << k;
      EXPECT_EQ(memcmp(&a.Norm, &b.Norm, sizeof(CVector)), 0) << k;
      EXPECT_EQ(memcmp(&a.mp0, &b.mp0, 3 * sizeof(CVector2)), 0) << k;
      EXPECT_EQ(a.nT, b.nT);
      EXPECT_EQ(a.nT2, b.nT2);
      EXPECT_EQ(a.ref, b.ref);
      EXPECT_EQ(a.nL, b.nL);
      EXPECT_EQ(a.nLV, b.nLV);
      EXPECT_EQ(a.coef, b.coef);
      EXPECT_EQ(a.flags, 0);
      EXPECT_EQ(a.tag3, 0);
    }
    for (int j = 0; j < n; ++j) {
      const CVertex &a = r.o->Vertices[j], &b = weld.o->Vertices[j];
      EXPECT_EQ(memcmp(&a.Stok, &b.Stok, sizeof(CVector)), 0) << j;
      EXPECT_EQ(memcmp(&a.Diffuse, &b.Diffuse, sizeof a.Diffuse), 0) << j;
      if (!seams) EXPECT_EQ(memcmp(&a.Norm, &b.Norm, sizeof(CVector)), 0) << j;
    }
    // The source's marks: the welded index in tag2 and the merge link in coef.
    ASSERT_EQ(src->nVertices, copy.nVertices);
    for (int i = 0; i < src->nVertices; ++i) {
      EXPECT_EQ(src->Vertices[i].tag2, copy.Vertices[i].tag2) << i;
      EXPECT_EQ(memcmp(&src->Vertices[i].coef, &copy.Vertices[i].coef, 4), 0) << i;
      EXPECT_EQ(memcmp(&src->Vertices[i].Stok, &copy.Vertices[i].Stok, sizeof(CVector)), 0) << i;
    }
    copy.Free();
  }
}

// Flat sheets against the volume of CGAL's extrude_mesh by the same offset
// (tests/fixtures/meshops/thickness.txt, made by velmora_meshops_fixtures).
TEST(SurfaceThickness, FlatSheetsGiveClosedShellsOfTheExtrudedVolume) {
  const std::vector<unsigned char> bytes = ReadFixture("meshops/thickness.txt");
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  std::string line;
  int rows = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream row(line);
    int side = 0;
    float step = 0, factor = 0;
    double want = 0;
    ASSERT_TRUE(row >> side >> step >> factor >> want) << line;
    Owned src(Grid(side, step));
    Owned r(MakeThickNessRaw(src.o, factor));
    ASSERT_NE(r.o, nullptr) << line;
    ExpectClosedByPosition(*r.o);
    EXPECT_NEAR(fabs(Volume(*r.o)), want, 1e-5 * std::min(1.0, want)) << line;
    ++rows;
  }
  EXPECT_EQ(rows, 4);
}

TEST(SurfaceThickness, ClosedObjectGivesTwoNestedSheets) {
  HeapObj src;
  BuildCubeOutward(*src.o, 0, 2);
  src->CalculateNormals(-1);
  Owned r(MakeThickNessRaw(src.o, 0.25f));
  ASSERT_NE(r.o, nullptr);
  EXPECT_EQ(r.o->nFaces, 24);
  ExpectClosedByPosition(*r.o);
}

TEST(SurfaceThickness, RefusedInputGivesNull) {
  EXPECT_EQ(MakeThickNessRaw(nullptr, 1.0f), nullptr);
  EXPECT_EQ(MakeThickNess(nullptr, 1.0f), nullptr);
  {
    HeapObj src;
    Quad(*src.o);
    src->Faces[1].v2 = 9;
    EXPECT_EQ(MakeThickNess(src.o, 1.0f), nullptr);
    EXPECT_EQ(src->nFaces, 2);
  }
  {
    // Every face collapses in the weld: null, the caller keeps its object.
    HeapObj src;
    Build(*src.o, {{0, 0, 0}, {0.000001f, 0, 0}, {0, 0, 0.000001f}}, {{0, 2, 1}});
    EXPECT_EQ(MakeThickNessRaw(src.o, 1.0f), nullptr);
    EXPECT_EQ(src->nFaces, 1);
    EXPECT_EQ(src->nVertices, 3);
  }
}
