// Cuts by tagged faces and by a plane, coplanar region tags and border folds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "editor/tools/cut.h"
#include "mesh/object/object3d.h"

namespace cut_test {

// Cells of step s from (x0, z0) at height y, two faces a cell wound for +y:
// (p00, p10, p11) and (p00, p11, p01), cells row by row along x.
CObject3D* Grid(int nx, int nz, float x0, float z0, float sx, float sz, float y) {
  CObject3D* o = new CObject3D;
  o->Init((nx + 1) * (nz + 1), nx * nz * 2);
  for (int j = 0; j <= nz; ++j)
    for (int i = 0; i <= nx; ++i) o->Vertices[j * (nx + 1) + i].Stok = CVector{x0 + i * sx, y, z0 + j * sz};
  int f = 0;
  for (int j = 0; j < nz; ++j)
    for (int i = 0; i < nx; ++i) {
      const int p00 = j * (nx + 1) + i, p10 = p00 + 1, p01 = p00 + nx + 1, p11 = p01 + 1;
      o->Faces[f++].Init(p00, p10, p11);
      o->Faces[f++].Init(p00, p11, p01);
    }
  return o;
}

// Normals, world positions and adjacency after the positions changed.
CObject3D* Ready(CObject3D* o) {
  o->SetFaces();
  o->CalculateNormals(-1);
  o->Calculate();
  o->SetF012();
  return o;
}

struct Owned {
  CObject3D* p;
  explicit Owned(CObject3D* o) : p(o) {}
  ~Owned() { DeleteObject(p); }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  CObject3D* operator->() const { return p; }
};

float Area(const CObject3D* o) {
  float a = 0;
  for (int i = 0; i < o->nFaces; ++i) {
    const CFace& f = o->Faces[i];
    CVector n;
    n.cross(o->Vertices[f.v1].Calc - o->Vertices[f.v0].Calc, o->Vertices[f.v2].Calc - o->Vertices[f.v0].Calc);
    a += 0.5f * n.Norme();
  }
  return a;
}

int VerticesAt(const CObject3D* o, const CVector& p) {
  int n = 0;
  for (int i = 0; i < o->nVertices; ++i) n += (o->Vertices[i].Calc - p).Norme() < 1e-5f;
  return n;
}

// Vertices strictly inside the diagonal x = z of the unit cell at the origin.
int OnDiagonal(const CObject3D* o) {
  int n = 0;
  for (int i = 0; i < o->nVertices; ++i) {
    const CVector& p = o->Vertices[i].Calc;
    n += std::fabs(p.x - p.z) < 1e-4f && p.x > 0.01f && p.x < 0.99f;
  }
  return n;
}

TEST(CutByTaggedFaces, PrismsOverTheTaggedFaces) {
  // A sheet above the selector grid's [0,2] x [0,2] (eight faces); its corner
  // (-1, 1, -2) is in every fragment, so its count is the number of prisms.
  struct Case {
    const char* name;
    std::vector<int> tagged;
    bool bent, perFace;
    float area;
    int fragments;
    bool seam;
  } cases[] = {
      {"coplanar pair: one quad prism", {0, 1}, false, false, 1.0f, 1, false},
      {"pair per face", {0, 1}, false, true, 1.0f, 2, true},
      {"no shared edge", {0, 7}, false, false, 1.0f, 2, true},
      {"three faces", {0, 1, 2}, false, false, 1.5f, 3, true},
      {"bent pair", {0, 1}, true, false, -1.0f, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Owned sheet(Ready(Grid(1, 1, -1, -2, 3.7f, 4.5f, 1)));
    sheet->Faces[0].tag = 7;
    sheet->Faces[1].tag2 = 3;
    CObject3D* s = Grid(2, 2, 0, 0, 1, 1, 0);
    if (c.bent) s->Vertices[3].Stok.y = 0.05f;  // p01 of the first cell
    Owned sel(Ready(s));
    for (int i = 0; i < sel->nFaces; ++i) sel->Faces[i].tag3 = 5;
    for (int i : c.tagged) sel->Faces[i].tag = 1;
    Owned r(c.perFace ? CutByObjSelectedFacesQuad(sheet.p, sel.p) : CutByObjSelectedFaces(sheet.p, sel.p));
    ASSERT_NE(r.p, nullptr);
    EXPECT_EQ(VerticesAt(r.p, CVector{-1, 1, -2}), c.fragments);
    EXPECT_GE(r->nVertices, c.fragments * sheet->nVertices);
    if (c.area > 0) {
      EXPECT_NEAR(Area(r.p), c.area, 1e-4f);
    }
    EXPECT_EQ(OnDiagonal(r.p) > 0, c.seam);
    for (int i = 0; i < r->nFaces; ++i) {
      const CFace& f = r->Faces[i];
      EXPECT_EQ(f.tag, 0);
      EXPECT_EQ(f.tag2, 0);
      const CVector m = (r->Vertices[f.v0].Calc + r->Vertices[f.v1].Calc + r->Vertices[f.v2].Calc) * (1.0f / 3);
      EXPECT_TRUE(m.x > 0 && m.x < 2 && m.z > 0 && m.z < 2 && std::fabs(m.y - 1) < 1e-5f) << i;
    }
    // Pairing marks: cleared, then set on the faces the quad cut used.
    if (!c.perFace) {
      for (int i = 0; i < sel->nFaces; ++i) EXPECT_EQ(sel->Faces[i].tag3, sel->Faces[i].tag == 1 ? 1 : 0) << i;
    }
  }
}

TEST(CutByTaggedFaces, EmptyCasesAndRefusals) {
  struct Case {
    const char* name;
    int sheetFaces, selectorFaces, tag;
    float sheetX;
    bool null;
  } cases[] = {
      {"selector without faces", 2, 0, 1, 0, true},
      {"no face tagged 1", 2, 8, 2, 0, true},
      {"object without faces", 0, 8, 1, 0, true},
      {"object outside every prism", 2, 8, 1, 10, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int perFace = 0; perFace < 2; ++perFace) {
      Owned sheet(Ready(Grid(1, 1, c.sheetX, 0, 1, 1, 1)));
      if (c.sheetFaces == 0) sheet->nFaces = 0;
      Owned sel(Ready(Grid(2, 2, 0, 0, 1, 1, 0)));
      if (c.selectorFaces == 0) sel->nFaces = 0;
      for (int i = 0; i < sel->nFaces; ++i) sel->Faces[i].tag = c.tag;
      Owned r(perFace ? CutByObjSelectedFacesQuad(sheet.p, sel.p) : CutByObjSelectedFaces(sheet.p, sel.p));
      if (c.sheetFaces == 0) sheet->nFaces = 2;
      if (c.selectorFaces == 0) sel->nFaces = 8;
      EXPECT_EQ(r.p == nullptr, c.null) << perFace;
      if (!r.p) continue;
      EXPECT_EQ(r->nFaces, 0);
      EXPECT_EQ(r->nVertices % 4, 0);
      EXPECT_GE(r->nVertices, 4);
    }
  }
  EXPECT_EQ(CutByObjSelectedFaces(nullptr, nullptr), nullptr);
  EXPECT_EQ(CutByPlaneSelectedFaces(nullptr, 0, 1, 0, 0), nullptr);
}

TEST(CutByTaggedFaces, PerFaceMapsFollowTheObjectSize) {
  // 9,800 faces and 5,041 vertices: more than fixed maps of 8,192 would hold.
  Owned fine(Ready(Grid(70, 70, -0.2f, -0.2f, 0.02f, 0.02f, 1)));
  Owned sel(Ready(Grid(1, 1, 0, 0, 1, 1, 0)));
  sel->Faces[0].tag = 1;
  Owned r(CutByObjSelectedFacesQuad(fine.p, sel.p));
  ASSERT_NE(r.p, nullptr);
  EXPECT_GE(r->nVertices, fine->nVertices);
  EXPECT_NEAR(Area(r.p), 0.5f, 1e-3f);
}

TEST(CutByPlane, KeepsFacesWhoseCentreIsAbove) {
  // Three separate triangles: centroid y 1 (kept), one in the plane (dropped),
  // one below; a fourth straddles the plane and is split.
  CObject3D* o = new CObject3D;
  o->Init(12, 4);
  const float ys[4][3] = {{0.5f, 1, 1.5f}, {0, 0, 0}, {-1, -2, -1.5f}, {-1, -1, 2}};
  for (int t = 0; t < 4; ++t) {
    o->Vertices[t * 3 + 0].Stok = CVector{t * 3.0f, ys[t][0], 0};
    o->Vertices[t * 3 + 1].Stok = CVector{t * 3.0f + 1, ys[t][1], 0};
    o->Vertices[t * 3 + 2].Stok = CVector{t * 3.0f, ys[t][2], 1};
    o->Faces[t].Init(t * 3, t * 3 + 1, t * 3 + 2);
    o->Faces[t].tag = 4;
    o->Faces[t].tag2 = 2;
    o->Faces[t].nT = short(10 + t);
  }
  Owned obj(Ready(o));
  Owned r(CutByPlaneSelectedFaces(obj.p, 0, 1, 0, 0));
  ASSERT_NE(r.p, nullptr);
  EXPECT_GT(r->nVertices, 12);  // every vertex kept, and the split's new ones
  for (int i = 0; i < 12; ++i) EXPECT_EQ((r->Vertices[i].Calc - obj->Vertices[i].Calc).Norme(), 0.0f) << i;
  int first = 0, straddling = 0;
  for (int i = 0; i < r->nFaces; ++i) {
    const CFace& f = r->Faces[i];
    EXPECT_EQ(f.tag, 0);
    EXPECT_EQ(f.tag2, 0);
    const float cy = (r->Vertices[f.v0].Calc.y + r->Vertices[f.v1].Calc.y + r->Vertices[f.v2].Calc.y) / 3;
    EXPECT_GT(cy, 0.0f);
    first += f.nT == 10;
    straddling += f.nT == 13;
    EXPECT_TRUE(f.nT == 10 || f.nT == 13) << f.nT;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(r->Faces[i].v[k], &r->Vertices[(&f.v0)[k]]);
  }
  EXPECT_EQ(first, 1);
  EXPECT_GE(straddling, 1);
  // Nothing above: every vertex, no face.
  Owned none(CutByPlaneSelectedFaces(obj.p, 0, 1, 0, -10));
  ASSERT_NE(none.p, nullptr);
  EXPECT_EQ(none->nFaces, 0);
  EXPECT_EQ(none->nVertices, 12);
}

TEST(CoplanarRegion, TagsTheSameFacesAsTheRecursiveFill) {
  // A 4 x 4 grid whose half beyond x = 2 rises as a slope.
  auto folded = [] {
    CObject3D* o = Grid(4, 4, 0, 0, 1, 1, 0);
    for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].Stok.y = o->Vertices[i].Stok.x > 2 ? o->Vertices[i].Stok.x - 2 : 0;
    return Ready(o);
  };
  struct Case {
    int start, reference, preset, tagged;
  } cases[] = {{0, 0, -1, 16}, {5, 0, -1, 0}, {31, 31, -1, 16}, {12, 31, -1, 16}, {0, 0, 0, 0}, {0, 0, 9, 15}};
  for (const Case& c : cases) {
    Owned a(folded()), b(folded());
    if (c.preset >= 0) a->Faces[c.preset].tag = b->Faces[c.preset].tag = 3;
    recTagCoplanarFaces(a.p, c.start, c.reference, 2);
    b->TagCoplanarFacesSet(c.start, c.reference, 2);
    int tagged = 0;
    for (int i = 0; i < a->nFaces; ++i) {
      EXPECT_EQ(a->Faces[i].tag, b->Faces[i].tag) << c.start << " " << i;
      tagged += a->Faces[i].tag == 2;
    }
    EXPECT_EQ(tagged, c.tagged) << c.start;
  }
  Owned g(Ready(Grid(300, 300, 0, 0, 1, 1, 0)));  // deeper than a recursion could go
  recTagCoplanarFaces(g.p, 0, 0, 1);
  int tagged = 0;
  for (int i = 0; i < g->nFaces; ++i) tagged += g->Faces[i].tag == 1;
  EXPECT_EQ(tagged, g->nFaces);
  recTagCoplanarFaces(g.p, -1, 0, 1);
  recTagCoplanarFaces(g.p, 0, g->nFaces, 1);
}

TEST(Folds, DistanceToASegment) {
  struct Case {
    CVector P;
    float d;
  } cases[] = {
      {{3, 0, 0}, 1},               // beyond B: the distance to B
      {{3, 4, 0}, std::sqrt(17.0f)},
      {{-1, 1, 0}, std::sqrt(2.0f)},  // before A
      {{1, 2, 0}, 2},               // across the inside
      {{0, 0, 3}, 3},               // across A itself
      {{2, 0, 0.5f}, 0.5f},
  };
  for (const Case& c : cases) {
    CVector P = c.P, A{0, 0, 0}, B{2, 0, 0};
    EXPECT_NEAR(DistancePtoAB(P, A, B), c.d, 1e-5f) << c.P.x << " " << c.P.y << " " << c.P.z;
  }
  CVector P{1, 1, 0}, A{0, 0, 0}, B{0, 0, 0};
  EXPECT_NEAR(DistancePtoAB(P, A, B), std::sqrt(2.0f), 1e-6f);
}

// An object holding only the given world positions.
CObject3D* Points(const std::vector<CVector>& p) {
  CObject3D* o = new CObject3D;
  o->Init(int(p.size()), 0);
  for (size_t i = 0; i < p.size(); ++i) o->Vertices[i].Stok = o->Vertices[i].Calc = p[i];
  return o;
}

// The vertex moved by its folds, as the wrap commit does.
CVector Folded(const CVertex& v) {
  CVector r{0, 0, 0};
  for (int s = 0; s < 4; ++s) r += (v.Calc * EFQMs[size_t(FoldBone(v, s))]) * FoldWeight(v, s);
  return r;
}

TEST(Folds, WeightsAtTheBorder) {
  // Region: the unit square (two faces); its right edge is x = 1, its top z = 1.
  Owned region(Ready(Grid(1, 1, 0, 0, 1, 1, 0)));
  for (int i = 0; i < 2; ++i) region->Faces[i].tag = 1;
  struct Case {
    const char* name;
    CVector p;
    float reach;
    int count;
    float w[3];
  } cases[] = {
      {"inside", {0.5f, 0, 0.5f}, 0.5f, 1, {1, 0, 0}},
      {"on the side plane (u = 0)", {1, 0, 0.5f}, 0.5f, 1, {1, 0, 0}},
      {"beyond one edge", {1.25f, 0, 0.5f}, 0.5f, 2, {2 / 3.0f, 1 / 3.0f, 0}},
      {"beyond the reach", {3, 0, 0.5f}, 0.5f, 2, {0.5f, 0.5f, 0}},
      {"corner, both edges near", {1.3f, 0, 1.2f}, 0.5f, 3, {0.5f, 0.3f, 0.2f}},
      {"corner, second edge far", {1.3f, 0, 0.6f}, 0.5f, 2, {0.625f, 0.375f, 0}},
      {"zero reach", {1.25f, 0, 0.5f}, 0, 2, {0.5f, 0.5f, 0}},
      {"negative reach", {1.25f, 0, 0.5f}, -2, 2, {0.5f, 0.5f, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Owned obj(Points({c.p}));
    EFCBOSF = c.reach;
    EdgesForCutByObjSelectedFaces(obj.p, region.p);
    const CVertex& v = obj->Vertices[0];
    ASSERT_EQ(EFInfluences.size(), 1u);
    EXPECT_EQ(EFInfluences[0], c.count);
    EXPECT_EQ(FoldBone(v, 0), 0);
    // Slots after the first in decreasing weight.
    std::vector<float> w;
    for (int s = 1; s < 4; ++s) w.push_back(FoldWeight(v, s));
    std::sort(w.begin(), w.end(), [](float a, float b) { return a > b; });
    EXPECT_NEAR(FoldWeight(v, 0), c.w[0], 1e-5f);
    EXPECT_NEAR(w[0], c.w[1], 1e-5f);
    EXPECT_NEAR(w[1], c.w[2], 1e-5f);
    EXPECT_EQ(w[2], 0.0f);
    for (int s = 1; s < c.count; ++s) {
      EXPECT_GE(FoldBone(v, s), 1);
      EXPECT_LE(FoldBone(v, s), 4);
    }
  }
  EFCBOSF = 0;
}

TEST(Folds, NoTaggedFaceResetsEverything) {
  Owned region(Ready(Grid(1, 1, 0, 0, 1, 1, 0)));
  Owned obj(Points({{3, 0, 0}, {-2, 1, 0}}));
  for (int i = 0; i < 2; ++i) {
    obj->Vertices[i].Diffuse.Init(0.2f, 0.3f, 0.4f, 0.1f);
    memset(&obj->Vertices[i].Map2, 0x11, sizeof obj->Vertices[i].Map2);
  }
  EFQMs[3].m[0] = 5;
  EFCBOSF = 0.5f;
  EdgesForCutByObjSelectedFacesTag(obj.p, region.p, 1);
  for (int i = 0; i < 2; ++i) {
    const CVertex& v = obj->Vertices[i];
    EXPECT_EQ(EFInfluences[size_t(i)], 1);
    for (int s = 0; s < 4; ++s) {
      EXPECT_EQ(FoldBone(v, s), 0);
      EXPECT_EQ(FoldWeight(v, s), s == 0 ? 1.0f : 0.0f);
    }
  }
  ASSERT_GE(EFQMs.size(), 128u);
  CMatrix I;
  I.Id();
  for (const CMatrix& m : EFQMs) EXPECT_EQ(memcmp(m.m, I.m, sizeof I.m), 0);
  EFCBOSF = 0;
}

TEST(Folds, RegionsWithManyBorderEdgesGrowTheTable) {
  // A 100 x 1 strip: 202 border edges, past the 127 a table of 128 holds.
  Owned region(Ready(Grid(100, 1, 0, 0, 1, 1, 0)));
  for (int i = 0; i < region->nFaces; ++i) region->Faces[i].tag = 1;
  Owned obj(Points({{99.5f, 0, 1.2f}, {99.5f, 0, -0.2f}, {100.3f, 0, 0.5f}}));
  EFCBOSF = 0.4f;
  EdgesForCutByObjSelectedFaces(obj.p, region.p);
  ASSERT_EQ(EFQMs.size(), 203u);
  int high = 0;
  for (int i = 0; i < 3; ++i) {
    const CVertex& v = obj->Vertices[i];
    EXPECT_EQ(EFInfluences[size_t(i)], 2) << i;
    const int bone = FoldBone(v, 1);
    ASSERT_GE(bone, 1);
    ASSERT_LE(bone, 202);
    high += bone > 127;
    // The vertex turns down about its edge: below the region's plane.
    EXPECT_LT(Folded(v).y, -0.05f) << i;
  }
  EXPECT_GE(high, 1);
  EFCBOSF = 0;
}

TEST(Folds, MatchTheTranscribedRegion) {
  // tests/fixtures/replicate/cut_folds.py: the 2 x 2 grid on [0,2] x [0,2].
  FILE* f = fopen(VELMORA_FIXTURES "/replicate/cut_folds.txt", "r");
  ASSERT_NE(f, nullptr);
  float reach = 0;
  std::vector<std::vector<float>> mats;
  std::vector<CVector> pts;
  std::vector<std::vector<float>> expect;
  char line[512];
  while (fgets(line, sizeof line, f)) {
    std::vector<float> v;
    char* p = line + 1;
    char* end;
    for (float x = strtof(p, &end); end != p; x = strtof(p, &end)) v.push_back(x), p = end;
    if (line[0] == 'R') reach = v.at(0);
    if (line[0] == 'M') mats.emplace_back(v.begin() + 6, v.end());
    if (line[0] == 'V') pts.push_back(CVector{v.at(0), v.at(1), v.at(2)}), expect.emplace_back(v.begin() + 3, v.end());
  }
  fclose(f);
  ASSERT_EQ(mats.size(), 8u);
  ASSERT_EQ(pts.size(), expect.size());
  Owned region(Ready(Grid(2, 2, 0, 0, 1, 1, 0)));
  for (int i = 0; i < region->nFaces; ++i) region->Faces[i].tag = 1;
  Owned obj(Points(pts));
  EFCBOSF = reach;
  EdgesForCutByObjSelectedFaces(obj.p, region.p);
  for (size_t k = 0; k < mats.size(); ++k) {
    bool found = false;
    for (int e = 1; e <= 8 && !found; ++e) {
      bool same = true;
      for (int j = 0; j < 16; ++j) same = same && std::fabs(EFQMs[size_t(e)].m[j] - mats[k][size_t(j)]) < 1e-5f;
      found = same;
    }
    EXPECT_TRUE(found) << "fold " << k;
  }
  for (size_t i = 0; i < pts.size(); ++i) {
    const CVertex& v = obj->Vertices[i];
    const std::vector<float>& e = expect[i];
    EXPECT_EQ(EFInfluences[i], int(e[0])) << i;
    std::vector<float> w{FoldWeight(v, 1), FoldWeight(v, 2), FoldWeight(v, 3)};
    std::sort(w.begin(), w.end(), [](float a, float b) { return a > b; });
    EXPECT_NEAR(FoldWeight(v, 0), e[1], 1e-5f) << i;
    for (int s = 0; s < 3; ++s) EXPECT_NEAR(w[size_t(s)], e[size_t(2 + s)], 1e-5f) << i;
    const CVector q = Folded(v);
    EXPECT_NEAR(q.x, e[5], 1e-4f) << i;
    EXPECT_NEAR(q.y, e[6], 1e-4f) << i;
    EXPECT_NEAR(q.z, e[7], 1e-4f) << i;
  }
  EFCBOSF = 0;
}

TEST(Folds, TriangleAndQuadOutlines) {
  // The unit square's outline as a quad, and its first face as a triangle.
  struct Case {
    bool quad;
    CVector p;
    int count;
  } cases[] = {{true, {0.5f, 0, 0.5f}, 1}, {true, {1.2f, 0, 1.2f}, 3}, {true, {0.5f, 0, -0.1f}, 2},
               {false, {0.2f, 0, 0.8f}, 2}, {false, {0.8f, 0, 0.2f}, 1}};
  CVector n{0, 1, 0}, p0{0, 0, 0}, p1{1, 0, 0}, p2{1, 0, 1}, p3{0, 0, 1};
  for (const Case& c : cases) {
    Owned obj(Points({c.p}));
    EFCBOSF = 0.5f;
    if (c.quad) EdgesFromQuad(obj.p, nullptr, n, p0, p1, p2, p3);
    else EdgesFromTri(obj.p, nullptr, n, p0, p1, p2);
    EXPECT_EQ(EFInfluences[0], c.count) << c.p.x << " " << c.p.z;
    float sum = 0;
    for (int s = 0; s < 4; ++s) sum += FoldWeight(obj->Vertices[0], s);
    EXPECT_NEAR(sum, 1.0f, 1e-5f);
  }
  // The older form pairs the square's two faces into that same quad.
  {
    Owned region(Ready(Grid(1, 1, 0, 0, 1, 1, 0)));
    region->Faces[0].tag = region->Faces[1].tag = 1;
    Owned obj(Points({{0.5f, 0, 0.5f}, {1.2f, 0, 1.2f}, {0.5f, 0, -0.1f}, {0.2f, 0, 0.8f}}));
    oldEdgesForCutByObjSelectedFaces(obj.p, region.p);
    EXPECT_EQ(EFInfluences, (std::vector<int>{1, 3, 2, 1}));
    EXPECT_EQ(region->Faces[0].tag3, 1);
    EXPECT_EQ(region->Faces[1].tag3, 1);
  }
  // One plane: u = x - 1 gives bone 7 to the vertices beyond x = 1.
  Owned obj(Points({{0, 0, 0}, {1.5f, 0, 0}, {3, 0, 0}}));
  EFCBOSF = 1;
  CVector unused;
  EXPECT_EQ(NbVerticesObjectFarAway(obj.p, 1, 0, 0, -1, 7, unused, unused), 2);
  EXPECT_EQ(EFInfluences, (std::vector<int>{1, 2, 2}));
  EXPECT_EQ(FoldBone(obj->Vertices[1], 1), 7);
  EXPECT_NEAR(obj->Vertices[1].Diffuse.g, 0.5f, 1e-6f);
  EXPECT_NEAR(obj->Vertices[2].Diffuse.g, 1.0f, 1e-6f);
  VerticesObjectFarAway(obj.p, 5, 1, 0, 0, -1, 7);  // out of range: nothing
  EFCBOSF = 0;
}

}  // namespace cut_test

namespace cut_test {

// The bounded scan and the grid against the exact distance to every edge, at
// the origin and far from it (where the rounding bound is widest).
TEST(Folds, BoundedScanAndEdgeGridKeepTheFullScanResults) {
  for (float at : {0.0f, 4096.5f}) {
    SCOPED_TRACE(at);
    // A ring region (a 12 x 12 grid without its middle) has an outer and an inner
    // border; points all around, some on cell corners and equidistant from edges.
    CObject3D* g = Grid(12, 12, at - 3, at - 3, 0.5f, 0.5f, 0);
    for (int i = 0; i < g->nFaces; ++i) {
      const CVector c = (g->Vertices[g->Faces[i].v0].Stok + g->Vertices[g->Faces[i].v1].Stok) * 0.5f;
      g->Faces[i].tag = std::fabs(c.x - at) < 1.5f && std::fabs(c.z - at) < 1.5f ? 0 : 1;
    }
    Owned region(Ready(g));
    std::vector<CVector> pts;
    for (int j = 0; j < 41; ++j)
      for (int i = 0; i < 41; ++i)
        pts.push_back(CVector{at - 5 + i * 0.25f, (i + j) % 3 * 0.3f - 0.3f, at - 5 + j * 0.25f});
    pts.push_back(CVector{200, 50, -300});
    struct Mode {
      int gridFrom, bound;
    } modes[] = {{1 << 30, 0}, {1 << 30, 1}, {1, 1}};
    const int keepGrid = FOLD_GRID_MIN_EDGES, keepBound = FOLD_SCAN_BOUND;
    EFCBOSF = 0.3f;
    std::vector<CMatrix> folds;
    std::vector<int> counts;
    std::vector<CVertex> full;
    for (const Mode& m : modes) {
      SCOPED_TRACE(m.gridFrom + m.bound);
      Owned obj(Points(pts));
      FOLD_GRID_MIN_EDGES = m.gridFrom;
      FOLD_SCAN_BOUND = m.bound;
      EdgesForCutByObjSelectedFaces(obj.p, region.p);
      if (full.empty()) {
        folds = EFQMs;
        counts = EFInfluences;
        full.assign(obj->Vertices, obj->Vertices + obj->nVertices);
        continue;
      }
      ASSERT_EQ(EFQMs.size(), folds.size());
      EXPECT_EQ(memcmp(EFQMs.data(), folds.data(), folds.size() * sizeof(CMatrix)), 0);
      EXPECT_EQ(EFInfluences, counts);
      for (size_t i = 0; i < pts.size(); ++i) {
        EXPECT_EQ(memcmp(&obj->Vertices[i].Diffuse, &full[i].Diffuse, sizeof(CRGBA)), 0) << i;
        EXPECT_EQ(memcmp(&obj->Vertices[i].Map2, &full[i].Map2, sizeof(CVector2)), 0) << i;
      }
    }
    FOLD_GRID_MIN_EDGES = keepGrid;
    FOLD_SCAN_BOUND = keepBound;
    EFCBOSF = 0;
    EXPECT_GT(folds.size(), 60u);
    int folded = 0;
    for (size_t i = 0; i < pts.size(); ++i) folded += counts[i] > 1;
    EXPECT_GT(folded, 100);
  }
}

}  // namespace cut_test

namespace cut_test {

TEST(CutByTaggedFaces, FragmentsJoinAsAppendedOneByOne) {
  // Three tagged faces: the fragments of the faces cut alone, appended in face order.
  Owned sheet(Ready(Grid(3, 3, -1, -2, 1.3f, 1.5f, 1)));
  Owned sel(Ready(Grid(2, 2, 0, 0, 1, 1, 0)));
  const int tagged[3] = {0, 3, 6};
  CObject3D* expect = nullptr;
  for (int t : tagged) {
    for (int i = 0; i < sel->nFaces; ++i) sel->Faces[i].tag = i == t;
    CObject3D* fragment = CutByObjSelectedFacesQuad(sheet.p, sel.p);
    ASSERT_NE(fragment, nullptr);
    if (!expect) {
      expect = fragment;
    } else {
      expect->Add(fragment);
      DeleteObject(fragment);
    }
  }
  Owned want(expect);
  for (int i = 0; i < sel->nFaces; ++i) sel->Faces[i].tag = 0;
  for (int t : tagged) sel->Faces[t].tag = 1;
  Owned got(CutByObjSelectedFaces(sheet.p, sel.p));
  ASSERT_NE(got.p, nullptr);
  ASSERT_EQ(got->nVertices, want->nVertices);
  ASSERT_EQ(got->nFaces, want->nFaces);
  for (int i = 0; i < got->nVertices; ++i) {
    const CVertex &a = got->Vertices[i], &b = want->Vertices[i];
    EXPECT_EQ(memcmp(&a.Stok, &b.Stok, sizeof a.Stok), 0) << i;
    EXPECT_EQ(memcmp(&a.Calc, &b.Calc, sizeof a.Calc), 0) << i;
    EXPECT_EQ(memcmp(&a.Norm, &b.Norm, sizeof a.Norm), 0) << i;
    EXPECT_EQ(memcmp(&a.Map, &b.Map, sizeof a.Map), 0) << i;
  }
  for (int i = 0; i < got->nFaces; ++i) {
    const CFace &a = got->Faces[i], &b = want->Faces[i];
    EXPECT_TRUE(a.v0 == b.v0 && a.v1 == b.v1 && a.v2 == b.v2) << i;
    EXPECT_EQ(memcmp(&a.Norm, &b.Norm, sizeof a.Norm), 0) << i;
    EXPECT_EQ(a.v[0], &got->Vertices[a.v0]) << i;
  }
}

}  // namespace cut_test
