// Shrink-wrapping a copy onto a target, the avoidance grid and the unwelded copy.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "editor/state/extra_modes.h"
#include "editor/tools/shrinkwrap.h"
#include "foundation/matrix.h"
#include "mesh/object/object3d.h"

namespace shrinkwrap_test {

struct Tri {
  CVector a, b, c;
};

// Separate up-facing triangles.
CObject3D* Target(const std::vector<Tri>& tris) {
  CObject3D* o = new CObject3D;
  o->Init(3 * (int)tris.size(), (int)tris.size());
  for (size_t i = 0; i < tris.size(); ++i) {
    const CVector* p[3] = {&tris[i].a, &tris[i].b, &tris[i].c};
    for (int k = 0; k < 3; ++k) {
      o->Vertices[3 * i + k].Stok = *p[k];
      o->Vertices[3 * i + k].Norm.Init(0, 1, 0);
    }
    o->Faces[i].Init(3 * i, 3 * i + 1, 3 * i + 2);
    o->Faces[i].InitNorm(0, 1, 0);
    o->Faces[i].f01 = o->Faces[i].f12 = o->Faces[i].f20 = -1;
  }
  o->SetFaces();
  return o;
}

// A horizontal square of two triangles at height y.
std::vector<Tri> Square(float x0, float z0, float x1, float z1, float y) {
  return {{{x0, y, z0}, {x1, y, z0}, {x1, y, z1}}, {{x0, y, z0}, {x1, y, z1}, {x0, y, z1}}};
}

CObject3D* Copy(const std::vector<CVector>& pts, const std::vector<int>& faces) {
  CObject3D* o = new CObject3D;
  o->Init((int)pts.size(), (int)faces.size() / 3);
  for (size_t i = 0; i < pts.size(); ++i) o->Vertices[i].Stok = pts[i];
  for (size_t i = 0; i < faces.size() / 3; ++i) o->Faces[i].Init(faces[3 * i], faces[3 * i + 1], faces[3 * i + 2]);
  o->SetFaces();
  return o;
}

CMatrix At(const CVector& p) {
  CMatrix M;
  M.Id();
  M.Translation(p);
  return M;
}

// Vertex 0 held at height y above a plane at 0, wrapped along b.
bool OneVertexHits(float len, float y, bool shift, float planeHalf) {
  CObject3D* t = Target(Square(-planeHalf, -0.9f * planeHalf, planeHalf, planeHalf, 0));
  CObject3D* c = Copy({{0, 0, 0}, {3, 0, 0}}, {});  // radius 3
  c->Coo.Init(0, y, 0);
  SpouzeWrap(c, t, CVector{0, len, 0}, At(c->Coo), shift, false, nullptr);
  const bool moved = c->Vertices[0].Stok.y != 0;
  if (moved) {
    EXPECT_NEAR(c->Vertices[0].Stok.y, -y, 0.01f);
  }
  DeleteObject(c);
  DeleteObject(t);
  return moved;
}

TEST(ShrinkWrap, SearchReachFollowsTheDirectionLength) {
  struct Row {
    float len, height;
    bool shift;
    float half;
    bool hit;
  } rows[] = {
      {0.5f, 99, true, 5, true},      {0.5f, 101, true, 5, false},   // unit direction: 100 each way
      {3, 299, true, 5, true},        {3, 301, true, 5, false},      // length 3: 300
      {200, 9990, true, 5, true},     {200, 10000, true, 5, false},  // 10,000 or farther is no hit
      {1, 2, false, 1, true},                                        // a corner near the copy
      {1, 2, false, 1000, false},     {1, 2, true, 1000, true},      // far faces need Shift
  };
  for (const Row& r : rows)
    EXPECT_EQ(OneVertexHits(r.len, r.height, r.shift, r.half), r.hit)
        << r.len << " " << r.height << " " << r.shift << " " << r.half;
}

TEST(ShrinkWrap, NearestFacingCrossingFirstInFaceOrder) {
  // Faces 0 and 1 coincide at y = 1, face 2 is nearer at y = 3 but faces away
  // once the target is turned over for the wrap.
  std::vector<Tri> tris = {{{-1, 1, -1}, {2, 1, -1}, {-1, 1, 2}}, {{-1, 1, -1}, {2, 1, -1}, {-1, 1, 2}},
                           {{-1, 3, -1}, {2, 3, -1}, {-1, 3, 2}}, {{-1, 0, -1}, {2, 0, -1}, {-1, 0, 2}}};
  CObject3D* t = Target(tris);
  t->Faces[2].InitNorm(0, -1, 0);
  t->InverseOrientation();
  t->Calculate();
  for (int i = 0; i < 4; ++i) t->Faces[i].tag3 = 1;
  CVector P{0, 4, 0}, hit{0, 0, 0};
  EXPECT_NEAR(SpouzeVertice(P, CVector{0, 1, 0}, t, &hit), 3.0f, 1e-4f);
  EXPECT_EQ(face_spouze_vertices, 0);
  EXPECT_NEAR(hit.y, 1.0f, 1e-4f);
  t->Faces[0].tag3 = 0;  // not a candidate
  SpouzeVertice(P, CVector{0, 1, 0}, t, &hit);
  EXPECT_EQ(face_spouze_vertices, 1);
  for (int i = 0; i < 4; ++i) t->Faces[i].tag3 = 0;
  face_spouze_vertices = 7;
  EXPECT_EQ(SpouzeVertice(P, CVector{0, 1, 0}, t, &hit), 1000000.0f);
  EXPECT_EQ(face_spouze_vertices, 7);
  t->InverseOrientation();

  // The wrap's box tree picks the same face.
  CObject3D* c = Copy({{0, 0, 0}, {0, 1, 0}}, {});
  c->Coo.Init(0, 4, 0);
  SpouzeWrap(c, t, CVector{0, 1, 0}, At(c->Coo), true, false, nullptr);
  EXPECT_EQ(face_spouze_vertices, 0);
  EXPECT_NEAR(c->Vertices[1].Stok.y, -3.0f, 1e-4f);  // the top lands on y = 1
  EXPECT_NEAR(c->Vertices[0].Stok.y, -2.0f, 1e-4f);  // one below it stands off by 1
  EXPECT_EQ(t->Faces[0].Norm.y, 1.0f);            // turned back
  DeleteObject(c);
  DeleteObject(t);
}

TEST(ShrinkWrap, FacesKeptByTheWrappedCorners) {
  // v0..v2 over a floor at 0, v3 over a step at -30 (outside the band of 12 H),
  // off both, or the whole copy beside the target.
  struct Row {
    CVector v3, place;
    int faces;
    float v2y;
  } rows[] = {
      {{-5, 0, 0}, {0, 2, 0}, 2, -2},   // every vertex hit: all faces stay
      {{-5, 0, 5}, {0, 2, 0}, 1, -2},   // v3 misses: its face goes
      {{0, 0, 1}, {100, 2, 0}, 2, 1},   // nothing hit: nothing moves, all faces stay
  };
  for (const Row& r : rows) {
    std::vector<Tri> tris = Square(-1, -1.5f, 2, 2, 0);
    for (const Tri& s : Square(-6, -1, -4, 1.5f, -30)) tris.push_back(s);
    CObject3D* t = Target(tris);
    CObject3D* c = Copy({{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, r.v3}, {0, 1, 2, 0, 2, 3});
    c->Coo = r.place;
    SpouzeWrap(c, t, CVector{0, 1, 0}, At(c->Coo), true, false, nullptr);
    EXPECT_EQ(c->nFaces, r.faces) << r.v3.x << " " << r.v3.z;
    EXPECT_NEAR(c->Vertices[2].Stok.y, r.v2y, 1e-4f);
    if (r.faces == 2 && r.place.x == 0) {
      EXPECT_NEAR(c->Vertices[3].Stok.y, -31.0f, 1e-4f);
    }
    DeleteObject(c);
    DeleteObject(t);
  }
}

TEST(ShrinkWrap, AvoidingDropsFacesAcrossUnrelatedTargetFaces) {
  // Face 0's corners hit three target faces, face 1's all hit face 0; the
  // last vertex misses so that the face pass runs.
  struct Row {
    bool linked, avoid;
    int faces;
  } rows[] = {{false, false, 2}, {true, true, 2}, {false, true, 1}};
  for (const Row& r : rows) {
    CObject3D* t = Target({{{-1, 0, -1}, {10, 0, -1}, {-1, 0, 10}},
                           {{19, 0, -1}, {22, 0, -1}, {19, 0, 2}},
                           {{-1, 0, 19}, {2, 0, 19}, {-1, 0, 22}}});
    if (r.linked) t->Faces[0].f01 = 1, t->Faces[0].f12 = 2;
    CObject3D* c = Copy({{0, 0, 0}, {20, 0, 0}, {0, 1, 20}, {1, 0, 1}, {2, 0, 1}, {1, 0, 2}, {50, 0, 50}},
                        {0, 1, 2, 3, 4, 5});
    c->Coo.Init(0, 2, 0);
    CObject3D* far = Target({{{1000, 1000, 1000}, {1001, 1000, 1000}, {1000, 1000, 1001}}});
    SpouzeWrap(c, t, CVector{0, 1, 0}, At(c->Coo), true, false, r.avoid ? far : nullptr);
    EXPECT_EQ(c->nFaces, r.faces) << r.linked << r.avoid;
    DeleteObject(far);
    DeleteObject(c);
    DeleteObject(t);
  }
}

TEST(ShrinkWrap, AvoidingLiftsVerticesInsideTheGatheredGeometry) {
  // A 21 x 3 strip, its middle row 2 higher than the others; the receiver holds
  // the plainly wrapped faces of its half at x >= 10. The last vertex misses.
  std::vector<CVector> pts;
  std::vector<int> faces;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 21; ++c) pts.push_back(CVector{(float)c, r == 1 ? 2.0f : 0.0f, (float)r});
  pts.push_back(CVector{500, 0, 500});
  std::vector<Tri> gathered;
  auto wrapped = [&](int i) { return CVector{pts[i].x, 2 - pts[i].y, pts[i].z}; };
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 20; ++c) {
      const int a = 21 * r + c, b = a + 1, d = a + 22, e = a + 21;
      faces.insert(faces.end(), {a, b, d, a, d, e});
      if (c < 10) continue;
      gathered.push_back({wrapped(a), wrapped(b), wrapped(d)});
      gathered.push_back({wrapped(a), wrapped(d), wrapped(e)});
    }
  CObject3D* receiver = Target(gathered);
  std::vector<float> plain, avoid;
  for (CObject3D* into : {(CObject3D*)nullptr, receiver}) {
    CObject3D* t = Target(Square(-5, -5.5f, 30, 8, 0));
    CObject3D* c = Copy(pts, faces);
    c->Coo.Init(0, 3, 0);
    SpouzeWrap(c, t, CVector{0, 1, 0}, At(c->Coo), true, false, into);
    ASSERT_EQ(c->nVertices, 63);  // the missing vertex goes with the face pass
    std::vector<float>& y = into ? avoid : plain;
    for (int j = 0; j < 63; ++j) y.push_back(c->Vertices[j].Stok.y + 3);  // world heights
    DeleteObject(c);
    DeleteObject(t);
  }
  DeleteObject(receiver);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c <= 5; ++c) EXPECT_FLOAT_EQ(avoid[21 * r + c], plain[21 * r + c]) << r << " " << c;
  // x = 12 of the middle row: the first free vertex in index order within
  // reach is (4, 2, 0), K = 69, so the sample is 62 and w 0.95: 2 - 0.05 x 2.
  EXPECT_NEAR(plain[33], 0.0f, 1e-4f);
  EXPECT_NEAR(avoid[33], 1.9f, 1e-4f);
}

TEST(ShrinkWrap, OccupancyAtSeventeenIsInside) {
  SpouzeGrid g;
  ASSERT_TRUE(g.Frame({{0, 0, 0}, {12, 6, 3}}));
  const std::vector<CVector> pts = {{1, 1, 1}, {5, 2, 1}, {9, 4, 2}, {9, 4, 2}, {50, 0, 0}};
  const int c0 = g.Cell(pts[0]), c1 = g.Cell(pts[1]), c2 = g.Cell(pts[2]);
  ASSERT_GE(c0, 0);
  EXPECT_EQ(g.Cell(pts[4]), -1);
  g.first[c0] = 16, g.first[c1] = 17, g.first[c2] = 40;
  std::vector<int> flag = {1, 1, 1, 0, 1};
  g.Mark(pts, flag);
  EXPECT_EQ(flag, (std::vector<int>{1, 2, 2, 0, 1}));
}

TEST(ShrinkWrap, OccupancyAndBlurMatchTheTranscription) {
  // tests/fixtures/replicate/wrap_make_grid.py: a box receiver among four points.
  std::ifstream in(std::string(VELMORA_FIXTURES) + "/replicate/wrap_grid.txt");
  ASSERT_TRUE(in.good());
  std::string word;
  int n = 0;
  in >> word >> n;
  std::vector<CVector> pts(n);
  for (CVector& p : pts) in >> p.x >> p.y >> p.z;
  in >> word >> n;
  std::vector<Tri> tris(n);
  for (Tri& t : tris) in >> t.a.x >> t.a.y >> t.a.z >> t.b.x >> t.b.y >> t.b.z >> t.c.x >> t.c.y >> t.c.z;
  int nx = 0, ny = 0, nz = 0;
  in >> word >> nx >> ny >> nz;
  SpouzeGrid g;
  ASSERT_TRUE(g.Frame(pts));
  ASSERT_EQ(g.n[0], nx);
  ASSERT_EQ(g.n[1], ny);
  ASSERT_EQ(g.n[2], nz);
  CObject3D* r = Target(tris);
  g.Fill(r);
  DeleteObject(r);
  // Non-zero cells and sum after the fill (second grid), then after each pass.
  for (int pass = 0; pass <= 5; ++pass) {
    int p = -1;
    long long count = -1, sum = -1, c = 0, s = 0;
    in >> word >> p >> count >> sum;
    SpouzeGrid one = g;
    one.Blur(pass);
    for (unsigned short v : pass % 2 ? one.first : one.second) c += v != 0, s += v;
    EXPECT_EQ(c, count) << pass;
    EXPECT_EQ(s, sum) << pass;
  }
  g.Blur();
  in >> word >> n;
  ASSERT_GT(n, 0);
  for (int i = 0; i < n; ++i) {
    int index = -1, value = -1;
    in >> index >> value;
    ASSERT_TRUE(index >= 0 && index < (int)g.first.size());
    EXPECT_EQ(g.first[index], value) << index;
  }
}

TEST(ShrinkWrap, GridSizeFromTheLargestExtentEvenOnTies) {
  struct Row {
    CVector hi;
    int n[3];
  } rows[] = {{{300, 300, 300}, {128, 128, 128}}, {{400, 400, 4}, {128, 128, 1}}, {{0, 6, 0}, {1, 128, 1}},
              {{12, 6, 3}, {128, 64, 32}}};
  for (const Row& r : rows) {
    SpouzeGrid g;
    ASSERT_TRUE(g.Frame({{0, 0, 0}, r.hi}));
    for (int k = 0; k < 3; ++k) {
      EXPECT_LE(g.n[k], r.n[k]) << r.hi.x << " " << k;
      EXPECT_GE(g.n[k], r.n[k] == 1 ? 1 : r.n[k] - 1) << r.hi.x << " " << k;
    }
  }
  SpouzeGrid g;
  EXPECT_FALSE(g.Frame({{1, 2, 3}, {1, 2, 3}}));
  EXPECT_FALSE(g.Frame({}));
}

TEST(ShrinkWrap, FacesVerticesUnweldsEveryFace) {
  CObject3D* o = Copy({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {0, 1, 2, 0, 2, 3, 0, 9, 1});
  o->Vertices[2].Map.x = 0.75f;
  o->Faces[1].nT = 4;
  o->Faces[1].tag = o->Faces[1].tag2 = 1;
  o->Coo.Init(1, 2, 3);
  o->Rot.Init(0, 90, 0);
  o->M.Id();
  o->M.Translation(1, 2, 3);
  o->Status = 2;
  CObject3D* u = FacesVertices(o);
  ASSERT_NE(u, nullptr);
  ASSERT_EQ(u->nFaces, 2);  // the face with a corner outside is left out
  ASSERT_EQ(u->nVertices, 6);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(u->Faces[i].v0, 3 * i);
    EXPECT_EQ(u->Faces[i].v2, 3 * i + 2);
    EXPECT_EQ(u->Faces[i].tag, 0);
    EXPECT_EQ(u->Faces[i].tag2, 0);
  }
  EXPECT_EQ(u->Faces[1].nT, 4);
  EXPECT_FLOAT_EQ(u->Vertices[2].Map.x, 0.75f);
  EXPECT_FLOAT_EQ(u->Vertices[4].Map.x, 0.75f);
  EXPECT_FLOAT_EQ(u->Vertices[5].Stok.z, 1.0f);
  EXPECT_FLOAT_EQ(u->Coo.z, 3.0f);
  EXPECT_FLOAT_EQ(u->Rot.y, 90.0f);
  EXPECT_FLOAT_EQ(u->M.m[13], 2.0f);
  EXPECT_EQ(u->Status, 2);
  DeleteObject(u);
  DeleteObject(o);
}

TEST(ShrinkWrap, FreeingTheCacheClearsIt) {
  SPOUZE_OBJECT_REWORKED = Copy({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2});
  FreeSpouzeCache();
  EXPECT_EQ(SPOUZE_OBJECT_REWORKED, nullptr);
  FreeSpouzeCache();
}

}  // namespace shrinkwrap_test
