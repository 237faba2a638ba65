// Metaball polygonisation: the sweep against the step-by-step reference, closed
// surfaces, the sphere's known sizes, the flags, the drawable copy and the
// refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "closed_soup.h"
#include "closed_surface.h"
#include "isosurface_literal.h"
#include "test_rng.h"
#include "mesh/volumes/isosurface.h"
#include "mesh/volumes/metaballs.h"

namespace {

CVector IsoV(float x, float y, float z) { return CVector{x, y, z}; }

// A set filled by a case of the tables.
struct IsoCase {
  const char* name;
  std::function<void(CMetaballs&)> fill;
  int components;  // -1: not checked
  int euler;       // per component; 99: not checked
  bool manifold = true;  // false: watertight, but clusters of vertices near a grid
                         // point the weld joins may leave edges of four faces
};

void IsoBall(CMetaballs& m, CVector c, float r, float k, float cs) {
  m.AddMetaball(c, r);
  m.SetEquipotentielle(k, 0.0001f);
  m.CellSize = cs;
}

std::vector<IsoCase> IsoCases() {
  return {
      {"one ball", [](CMetaballs& m) { IsoBall(m, IsoV(0.3f, -0.2f, 0.1f), 1, 1, 0.4f); }, 1, 2},
      {"two apart",
       [](CMetaballs& m) {
         IsoBall(m, IsoV(-3, 0, 0), 1, 1, 0.4f);
         m.AddMetaball(IsoV(3, 0.1f, 0), 1);
       },
       2, 2},
      {"two merging",
       [](CMetaballs& m) {
         IsoBall(m, IsoV(-0.6f, 0, 0), 1, 1, 0.3f);
         m.AddMetaball(IsoV(0.6f, 0.05f, 0), 1);
       },
       1, 2},
      {"chain of 8 tubes",
       [](CMetaballs& m) {
         for (int i = 0; i < 8; ++i)
           m.AddMetaballTube(IsoV(i + 0.03f, 0.3f * (i & 1) + 0.05f, 0.07f),
                             IsoV(i + 1.03f, 0.3f * ((i + 1) & 1) + 0.05f, 0.07f), 0.3f, 0.3f);
         m.SetEquipotentielle(1, 0.0001f);
         m.CellSize = 0.2f;
       },
       1, 2},
      {"ball clipped at its block", [](CMetaballs& m) { IsoBall(m, IsoV(0.13f, 0.27f, 0.31f), 10, 1, 0.5f); }, 1, 2},
      {"ball on a grid point", [](CMetaballs& m) { IsoBall(m, IsoV(1, 1, 1), 1, 1, 0.5f); }, 1, 2},
      {"surface through grid points", [](CMetaballs& m) { IsoBall(m, IsoV(0, 0, 0), 1, 1, 0.5f); }, 1, 2},
      {"200 balls and 20 tubes, buffer on",
       [](CMetaballs& m) {
         IsoSeededSet(m, 200, 20, 76, 0.2f);
         m.VertexBuffer = 1;
       },
       -1, 99, false},
      {"200 balls and 20 tubes, buffer off",
       [](CMetaballs& m) {
         IsoSeededSet(m, 200, 20, 76, 0.2f);
         m.VertexBuffer = 0;
       },
       -1, 99, false},
  };
}

void IsoExpectLiteral(const IsoCase& c) {
  SCOPED_TRACE(c.name);
  auto m = std::make_unique<CMetaballs>();
  c.fill(*m);
  m->Centring = 0;
  auto ref = std::make_unique<CMetaballs>();
  c.fill(*ref);
  const IsoLiteralResult lit = IsoLiteralSweep(*ref).Run();
  ASSERT_GT(lit.cells, 0);
  EXPECT_EQ(m->Calculate(), lit.cells);
  ASSERT_EQ(m->Result.nVertices, (int)lit.vertices.size());
  ASSERT_EQ(m->Result.nFaces * 3, (int)lit.faces.size());
  EXPECT_GT(m->Result.nFaces, 0);
  for (int i = 0; i < m->Result.nVertices; ++i)
    ASSERT_EQ(std::memcmp(&m->Result.Vertices[i].Stok, &lit.vertices[i], sizeof(CVector)), 0) << i;
  for (int f = 0; f < m->Result.nFaces; ++f) {
    ASSERT_EQ(m->Result.Faces[f].v0, lit.faces[3 * f]) << f;
    ASSERT_EQ(m->Result.Faces[f].v1, lit.faces[3 * f + 1]) << f;
    ASSERT_EQ(m->Result.Faces[f].v2, lit.faces[3 * f + 2]) << f;
  }
  m->Free();
}

TEST(IsoSurface, TheSweepGivesTheBytesOfTheStepByStepReference) {
  for (const IsoCase& c : IsoCases()) IsoExpectLiteral(c);
}

void IsoCornerBlocks(CMetaballs& m, uint32_t seed) {
  Rng rng{seed};
  auto r = [&rng]() { return (float)rng.Below(1000) / 1000.0f; };
  const float x = r(), y = r(), z = r(), s = 3 + 5 * r();
  IsoBall(m, IsoV(x, y, z), s, 1, 0.2f);
  const int n = 1 + (int)rng.Below(3);
  for (int i = 0; i < n; ++i) {
    const float bx = 1.4f + 0.4f * r() + (float)i * 1.6f;
    const float by = 1.4f + 0.4f * r() + (float)i * 1.6f * (float)rng.Below(2);
    const float bz = 3 * r(), bs = 3 + 5 * r();
    m.AddMetaball(IsoV(bx, by, bz), bs);
  }
}

// Sources far apart leave whole columns and rows of blocks empty, which the
// sweep skips. With a sharing distance above the cell size a vertex may be
// shared from two columns back, so the search starts must stay those of the
// full sweep.
TEST(IsoSurface, SkippedColumnsKeepTheSearchStartsOfTheFullSweep) {
  const std::vector<IsoCase> sparse = {
      {"diagonal pair", [](CMetaballs& m) {
         IsoBall(m, IsoV(0.11f, 0.13f, 0.07f), 0.4f, 1, 0.2f);
         m.AddMetaball(IsoV(12.1f, 9.3f, 0.07f), 0.4f);
       }},
      {"three along a row and a column", [](CMetaballs& m) {
         IsoBall(m, IsoV(0.11f, 0.13f, 0.07f), 0.3f, 1, 0.2f);
         m.AddMetaball(IsoV(10.05f, 0.13f, 5.0f), 0.3f);
         m.AddMetaball(IsoV(0.11f, 8.15f, 0.07f), 0.5f);
       }},
      // Strong balls clipped at blocks that meet at corners: columns skipped
      // between columns that are not, near vertices.
      {"clipped blocks meeting at corners", [](CMetaballs& m) { IsoCornerBlocks(m, 27); }},
  };
  const float smallf = SMALLF;
  for (float share : {smallf, 0.09f}) {
    SMALLF = share;
    for (const IsoCase& c : sparse) IsoExpectLiteral(c);
  }
  SMALLF = smallf;
}

TEST(IsoSurface, EveryCaseIsClosed) {
  for (const IsoCase& c : IsoCases()) {
    SCOPED_TRACE(c.name);
    auto m = std::make_unique<CMetaballs>();
    c.fill(*m);
    ASSERT_GT(m->Calculate(), 0);
    for (int i = 0; i < m->Result.nVertices; ++i) {
      const CVector& p = m->Result.Vertices[i].Stok;
      ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << i;
    }
    const IsoClosedCheck k = IsoCheckClosed(m->Result);
    EXPECT_TRUE(k.balanced);
    if (c.manifold) {
      EXPECT_TRUE(k.closed);
    }
    EXPECT_GT(k.faces, 0);
    if (c.components >= 0) {
      EXPECT_EQ((int)k.euler.size(), c.components);
    }
    if (c.euler != 99) {
      for (int e : k.euler) EXPECT_EQ(e, c.euler);
    }
    // Triangles wind towards the side above the level: inside.
    EXPECT_LT(IsoSignedVolume(m->Result), 0);
    m->Free();
  }
}

TEST(IsoSurface, OneBallHasTheSphereSizesAndPlace) {
  const float r = 2, k = 0.5f, R = std::sqrt(r / k);
  // The centre near its cell's low corner, so that the sphere lies inside the
  // active block on every side.
  const CVector c = IsoV(1.1f * R / 2.5f, -2.9f * R / 2.5f, 4.15f * R / 2.5f);
  auto m = std::make_unique<CMetaballs>();
  IsoBall(*m, c, r, k, R / 2.5f);
  m->VertexBuffer = 0;  // four refinement steps
  ASSERT_GT(m->Calculate(), 0);
  ASSERT_GT(m->Result.nVertices, 0);
  const CVector at = m->Result.Coo;
  // The position is the mean of the vertices (copies on column edges
  // included, so not quite the centre); the box of the mesh is centred on the
  // ball.
  CVector mean = {0, 0, 0}, lo = m->Result.Vertices[0].Stok, hi = lo;
  for (int i = 0; i < m->Result.nVertices; ++i) {
    const CVector& p = m->Result.Vertices[i].Stok;
    mean = mean + p;
    lo.Init(std::fmin(lo.x, p.x), std::fmin(lo.y, p.y), std::fmin(lo.z, p.z));
    hi.Init(std::fmax(hi.x, p.x), std::fmax(hi.y, p.y), std::fmax(hi.z, p.z));
  }
  EXPECT_LT(std::sqrt(mean.dot(mean)) / m->Result.nVertices, 1e-5f * R);
  EXPECT_LT(std::sqrt(dist(at, c)), 0.1f * R);
  const CVector middle = at + 0.5f * (lo + hi);
  EXPECT_LT(std::sqrt(dist(middle, c)), 0.02f * R);
  for (int i = 0; i < m->Result.nVertices; ++i) {
    const float d = std::sqrt(dist(m->Result.Vertices[i].Stok + at, c));
    ASSERT_NEAR(d, R, 0.01f * R) << i;
  }
  const double v = IsoSignedVolume(m->Result), full = 4.0 / 3.0 * M_PI * std::pow(r / k, 1.5);
  EXPECT_LT(v, 0);
  EXPECT_GE(-v, 0.8 * full);
  EXPECT_LE(-v, full);
  // The normals point out of the ball.
  for (int i = 0; i < m->Result.nVertices; ++i) {
    const CVertex& p = m->Result.Vertices[i];
    const CVector out = p.Stok + at - c;
    ASSERT_GT(out.dot(p.Norm), 0.99f * std::sqrt(out.dot(out))) << i;
  }
  // Without centring it stays in world coordinates at the origin.
  auto w = std::make_unique<CMetaballs>();
  IsoBall(*w, c, r, k, R / 2.5f);
  w->VertexBuffer = 0;
  w->Centring = 0;
  w->Calculate();
  EXPECT_EQ(w->Result.Coo.x, 0.0f);
  EXPECT_EQ(w->Centre.y, 0.0f);
  ASSERT_EQ(w->Result.nVertices, m->Result.nVertices);
  EXPECT_NEAR(w->Result.Vertices[0].Stok.x, m->Result.Vertices[0].Stok.x + at.x, 1e-4);
  EXPECT_STREQ(m->Result.Name, "Metaballs");
  m->Free();
  w->Free();
}

TEST(IsoSurface, OneCornerAboveGivesOneTriangleACell) {
  // Only the grid point at the origin lies above the level: in each of its
  // eight cells it is corner 0, in one tetrahedron.
  auto m = std::make_unique<CMetaballs>();
  IsoBall(*m, IsoV(0.01f, 0.01f, 0.01f), 1, 100, 1);
  m->Centring = 0;
  ASSERT_GT(m->Calculate(), 0);
  EXPECT_EQ(m->Result.nFaces, 8);
  // Six after welding the copies made across columns (x - 1, y - 1).
  const IsoClosedCheck k = IsoCheckClosed(m->Result);
  EXPECT_TRUE(k.closed);
  ASSERT_EQ(k.euler.size(), 1u);
  EXPECT_EQ(k.euler[0], 2);
  m->Free();
}

// The buffer hook as a recorder.
struct IsoHookCall {
  int normals, release, vertices, faces;
};
std::vector<IsoHookCall> iso_hook_calls;
CVertexBuffer* const kIsoFakeBuffer = reinterpret_cast<CVertexBuffer*>(0x10);

void IsoRecordingHook(CVertexBuffer** vb, const CObject3D* mesh, int normals, int release) {
  iso_hook_calls.push_back({normals, release, mesh ? mesh->nVertices : -1, mesh ? mesh->nFaces : -1});
  *vb = release ? nullptr : kIsoFakeBuffer;
}

TEST(IsoSurface, TheNormalsFlagChangesOnlyTheCoordinatesAndTheBuffer) {
  IsoSurfaceBufferHook = IsoRecordingHook;
  iso_hook_calls.clear();
  auto a = std::make_unique<CMetaballs>(), b = std::make_unique<CMetaballs>();
  IsoBall(*a, IsoV(0, 0, 0), 1, 1, 0.3f);
  IsoBall(*b, IsoV(0, 0, 0), 1, 1, 0.3f);
  b->Normals = 0;
  a->Calculate();
  b->Calculate();
  ASSERT_EQ(iso_hook_calls.size(), 2u);
  EXPECT_EQ(iso_hook_calls[0].normals, 1);
  EXPECT_EQ(iso_hook_calls[1].normals, 0);
  EXPECT_EQ(iso_hook_calls[0].release, 0);
  EXPECT_EQ(iso_hook_calls[0].vertices, a->Result.nVertices);
  EXPECT_EQ(iso_hook_calls[0].faces, a->Result.nFaces);
  EXPECT_EQ(a->VB, kIsoFakeBuffer);
  ASSERT_EQ(a->Result.nVertices, b->Result.nVertices);
  ASSERT_EQ(a->Result.nFaces, b->Result.nFaces);
  for (int i = 0; i < a->Result.nVertices; ++i) {
    const CVertex &p = a->Result.Vertices[i], &q = b->Result.Vertices[i];
    ASSERT_EQ(std::memcmp(&p.Stok, &q.Stok, sizeof p.Stok), 0);
    ASSERT_EQ(std::memcmp(&p.Norm, &q.Norm, sizeof p.Norm), 0);
    ASSERT_FLOAT_EQ(p.Map.u, p.Norm.x / 2 + 0.5f);
    ASSERT_FLOAT_EQ(p.Map.v, p.Norm.y / 2);
    ASSERT_FLOAT_EQ(q.Map.u, (q.Norm.x + q.Norm.z) / 4 + 0.5f);
    ASSERT_FLOAT_EQ(q.Map.v, q.Norm.y / 2 + 0.5f);
  }
  for (int f = 0; f < a->Result.nFaces; ++f) ASSERT_EQ(a->Result.Faces[f].v1, b->Result.Faces[f].v1);
  // The top of the ball: normal (0, 1, 0) gives v 0.5 with normals, 1 without.
  int top = 0;
  for (int i = 1; i < a->Result.nVertices; ++i)
    if (a->Result.Vertices[i].Stok.y > a->Result.Vertices[top].Stok.y) top = i;
  EXPECT_NEAR(a->Result.Vertices[top].Map.v, 0.5f, 1e-2);
  EXPECT_NEAR(b->Result.Vertices[top].Map.v, 1.0f, 1e-2);
  a->Free();
  b->Free();
  ASSERT_EQ(iso_hook_calls.size(), 4u);
  EXPECT_EQ(iso_hook_calls[2].release, 1);
  EXPECT_EQ(a->VB, nullptr);
  // Without the buffer flag the hook is not called.
  a->VertexBuffer = 0;
  a->Calculate();
  EXPECT_EQ(iso_hook_calls.size(), 4u);
  a->Free();
  IsoSurfaceBufferHook = nullptr;
}

TEST(IsoSurface, CalculatingTwiceGivesTheSameMesh) {
  auto m = std::make_unique<CMetaballs>();
  IsoSeededSet(*m, 30, 4, 9, 0.15f);
  m->Calculate();
  const int nv = m->Result.nVertices, nf = m->Result.nFaces;
  std::vector<CVertex> first(m->Result.Vertices, m->Result.Vertices + nv);
  m->Calculate();
  ASSERT_EQ(m->Result.nVertices, nv);
  ASSERT_EQ(m->Result.nFaces, nf);
  for (int i = 0; i < nv; ++i) ASSERT_EQ(std::memcmp(&first[i].Stok, &m->Result.Vertices[i].Stok, sizeof(CVector)), 0);
  m->Free();
  EXPECT_EQ(m->Result.Vertices, nullptr);
  EXPECT_EQ(m->Built, 0);
}

// Sources without finite y and z leave those axes without cells, however long
// the x axis is: an empty mesh, and nothing set up along x.
// One ball at cell sizes of a fifth to a sixteenth of its radius: closed edge
// for edge once its corners within SMALLF are welded (the crossings of two
// edges near one point, shared within SMALLF in some cells and not in others,
// once left cracks there).
TEST(IsoSurface, OneBallIsClosedAtSmallf) {
  for (float cells : {5.0f, 6.0f, 16.0f}) {
    SCOPED_TRACE(cells);
    auto m = std::make_unique<CMetaballs>();
    IsoBall(*m, IsoV(0.3f, -0.2f, 0.1f), 1, 1, 1 / cells);
    ASSERT_GT(m->Calculate(), 0);
    ClosedSoup s;
    s.Add(&m->Result);
    EXPECT_GT(s.Faces(), 0);
    EXPECT_EQ(OpenWeldedEdges(s, SMALLF), 0);
    m->Free();
  }
}

// Two balls 1,000 apart at cell size 0.2: a grid of about 1.9e10 cells, more
// than an int counts, of which only the blocks around the sources are held.
// Both balls' surfaces come out, closed, each as large as one ball's alone.
TEST(IsoSurface, SourcesFarApartGiveBothSurfaces) {
  auto one = std::make_unique<CMetaballs>();
  IsoBall(*one, IsoV(0, 0, 0), 1, 1, 0.2f);
  one->Centring = 0;
  ASSERT_GT(one->Calculate(), 0);
  const double alone = IsoSignedVolume(one->Result);
  one->Free();
  auto m = std::make_unique<CMetaballs>();
  IsoBall(*m, IsoV(0, 0, 0), 1, 1, 0.2f);
  m->AddMetaball(IsoV(1000, 500, 300), 1);
  m->Centring = 0;
  EXPECT_GT(m->Calculate(), int64_t(INT32_MAX));
  ClosedSoup s;
  s.Add(&m->Result);
  EXPECT_EQ(OpenWeldedEdges(s, SMALLF), 0);
  EXPECT_NEAR(IsoSignedVolume(m->Result), 2 * alone, 0.02 * fabs(alone));
  const IsoClosedCheck k = IsoCheckClosed(m->Result);
  EXPECT_EQ(k.euler.size(), 2u);
  m->Free();
}

TEST(IsoSurface, AGridWithoutCellsIsEmpty) {
  auto m = std::make_unique<CMetaballs>();
  m->AddMetaball(IsoV(-1e7f, NAN, NAN), 1);
  m->AddMetaball(IsoV(1e7f, NAN, NAN), 1);
  m->SetEquipotentielle(1, 0.0001f);
  m->CellSize = 0.01f;
  EXPECT_EQ(m->Calculate(), 0);
  EXPECT_EQ(m->Result.nVertices, 0);
  EXPECT_EQ(m->Result.nFaces, 0);
  m->Free();
}

TEST(IsoSurface, RefusalsGiveAnEmptyMesh) {
  struct Row {
    const char* name;
    float level, cs;
    CVector far;
    int want;
  } rows[] = {
      {"level 0", 0, 0.5f, IsoV(0, 0, 0), 0},
      {"negative level", -1, 0.5f, IsoV(0, 0, 0), 0},
      {"cell size 0", 1, 0, IsoV(0, 0, 0), 0},
      {"negative cell size", 1, -0.5f, IsoV(0, 0, 0), 0},
      {"NaN cell size", 1, NAN, IsoV(0, 0, 0), 0},
      {"grid past the cap", 1, 0.001f, IsoV(90000, 90000, 90000), 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    auto m = std::make_unique<CMetaballs>();
    // A mesh from before goes.
    IsoBall(*m, IsoV(0, 0, 0), 1, 1, 0.5f);
    ASSERT_GT(m->Calculate(), 0);
    ASSERT_GT(m->Result.nFaces, 0);
    if (r.far.x != 0) m->AddMetaball(r.far, 1);
    const float level = r.level, cs = r.cs;
    m->SetEquipotentielle(level, 0.0001f);
    m->CellSize = cs;
    EXPECT_EQ(m->Calculate(), r.want);
    EXPECT_EQ(m->Result.nVertices, 0);
    EXPECT_EQ(m->Result.nFaces, 0);
    EXPECT_EQ(m->Result.Coo.x, 0.0f);
    m->Free();
  }
  // No sources: -1 and empty counts.
  auto e = std::make_unique<CMetaballs>();
  e->SetEquipotentielle(1, 0.0001f);
  e->CellSize = 0.5f;
  EXPECT_EQ(e->Calculate(), -1);
  EXPECT_EQ(e->Result.nVertices, 0);
  EXPECT_EQ(e->Result.nFaces, 0);
  // A surface between the grid points: no triangle, centre at the origin.
  IsoBall(*e, IsoV(0.5f, 0.5f, 0.5f), 1e-6f, 1, 1);
  EXPECT_GT(e->Calculate(), 0);
  EXPECT_EQ(e->Result.nFaces, 0);
  EXPECT_EQ(e->Result.Coo.x, 0.0f);
  EXPECT_EQ(e->Result.Coo.y, 0.0f);
  e->Free();
}

TEST(IsoSurface, AGridPointOnTheLevelMakesNoDegenerateTriangle) {
  auto m = std::make_unique<CMetaballs>();
  IsoBall(*m, IsoV(0, 0, 0), 1, 1, 0.5f);  // passes (1, 0, 0) and its five mirrors
  ASSERT_GT(m->Calculate(), 0);
  for (int f = 0; f < m->Result.nFaces; ++f) {
    const CFace& t = m->Result.Faces[f];
    ASSERT_TRUE(t.v0 != t.v1 && t.v1 != t.v2 && t.v2 != t.v0) << f;
  }
  m->Free();
}

TEST(IsoSurface, TheClampOfNonFiniteValues) {
  EXPECT_EQ(IsoClampValue(INFINITY), FLT_MAX);
  EXPECT_EQ(IsoClampValue(-INFINITY), -FLT_MAX);
  EXPECT_EQ(IsoClampValue(NAN), -FLT_MAX);
  EXPECT_EQ(IsoClampValue(2.5f), 2.5f);
}

}  // namespace


