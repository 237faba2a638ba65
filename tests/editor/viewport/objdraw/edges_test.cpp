// The edges of an object drawn by the modelling tools: three segments per
// face built once in the colour of the first call, drawn in the view's
// projection with its near plane 8 x SMALLF farther, with the renderer's
// matrices and bindings put back after.
#include <string.h>

#include "../view_fixture.h"
#include "editor/viewport/seleffects.h"
#include "editor/tools/tools.h"

namespace {

class Edges : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    InitShadersSelection();
    ASSERT_TRUE(Render.BEGIN());
    StartRecordingDraws();
  }
  void TearDown() override {
    Render.LoadWorldMatrixId();
    Render.END();
    KillShadersSelection();
    varInitShadersSelection = 0;
    ViewTest::TearDown();
  }
};

struct Freed {
  void operator()(CObject3D* o) const {
    o->Free();
    delete o;
  }
};

bool SameMatrix(const CMatrix& a, const CMatrix& b) { return memcmp(a.m, b.m, sizeof a.m) == 0; }

// Clip coordinates of a row vector through m.
CVector4 Through(const CVector& p, const CMatrix& m) {
  CVector4 v;
  v.Init(p);
  return v * m;
}

TEST_F(Edges, ThreeSegmentsPerFaceInTheColourOfTheFirstCall) {
  std::unique_ptr<CObject3D, Freed> o(PlacedBox({0, 0, 10}, 2));
  o->Radius = -1;
  for (int f = 0; f < o->nFaces; ++f) o->Faces[f].tag3 = 0;
  DrawEdgesObj(o.get(), 0.25f, 0.5f, 1, 7);
  CVertexBuffer* vb = o->EdgeLines;
  ASSERT_NE(vb, nullptr);
  ASSERT_EQ(vb->vertex_count, 6 * o->nFaces);
  EXPECT_EQ(o->Radius, o->CalculateRadius());
  for (int f = 0; f < o->nFaces; ++f) EXPECT_EQ(o->Faces[f].tag3, 1) << f;
  // Face 1's second segment runs from its second to its third corner.
  const CFace& face = o->Faces[1];
  EXPECT_EQ(vb->positions[3 * 8], o->Vertices[face.v1].Stok.x);
  EXPECT_EQ(vb->positions[3 * 9 + 2], o->Vertices[face.v2].Stok.z);

  DrawEdgesObj(o.get(), 1, 0, 0, 0);
  EXPECT_EQ(o->EdgeLines, vb);
  for (int k = 0; k < vb->vertex_count; ++k) {
    EXPECT_EQ(vb->colours[4 * k], 0.25f);
    EXPECT_EQ(vb->colours[4 * k + 1], 0.5f);
    EXPECT_EQ(vb->colours[4 * k + 2], 1.0f);
    EXPECT_EQ(vb->colours[4 * k + 3], 1.0f);
  }
  int draws = 0;
  for (const SeenDraw& d : SeenDraws()) {
    if (d.geometry != vb) continue;
    ++draws;
    EXPECT_EQ(d.effect, eff_edges);
  }
  EXPECT_EQ(draws, 2);
}

TEST_F(Edges, DrawnNearerAndTheRendererPutBack) {
  std::unique_ptr<CObject3D, Freed> o(PlacedBox({0, 0, 0}, 2));
  CMatrix world;
  world.Id();
  world.Translation(0.5f, 0.25f, 12);
  Render.LoadWorldMatrix(world);
  Render.SetParams(6, 1);
  CVertexBuffer* keptBuffer = Render.vertexBuffer;
  CVertexBuffer* keptEffect = Render.effect;
  const CMatrix proj = Render.proj, view = Render.view;

  DrawEdgesObj(o.get(), 0, 0, 0, 0);
  EXPECT_TRUE(SameMatrix(Render.proj, proj));
  EXPECT_TRUE(SameMatrix(Render.view, view));
  EXPECT_TRUE(SameMatrix(Render.world, world));
  EXPECT_EQ(Render.vertexBuffer, keptBuffer);
  EXPECT_EQ(Render.effect, keptEffect);
  EXPECT_EQ(Render.drawingLines, 0);
  EXPECT_FALSE(DuzodGetState()->blend_on);

  // The view's own projection, and the one with the near plane pushed.
  const float zNear = Render.zNear;
  Render.SetProjection(RENDERX, RENDERY);
  const CMatrix P = Render.proj;
  Render.zNear = zNear + 8 * SMALLF;
  Render.SetProjection(RENDERX, RENDERY);
  const CMatrix pushed = Render.proj;
  Render.zNear = zNear;
  Render.LoadProjMatrix(proj);
  Render.LoadWorldMatrix(world);
  const SeenDraw* edges = nullptr;
  const std::vector<SeenDraw> draws = SeenDraws();
  for (const SeenDraw& d : draws)
    if (d.geometry == o->EdgeLines) edges = &d;
  ASSERT_NE(edges, nullptr);
  float model[16];
  ASSERT_TRUE(DrawMatrix(*edges, "MODEL", model));
  CMatrix M;
  memcpy(M.m, model, sizeof model);
  for (const CVector& p : {CVector{0, 0, 0}, CVector{1, -1, 1}, CVector{-1, 1, -1}}) {
    const CVector4 a = Through(p * world * MVIEW, P);  // identity view
    const CVector4 n = Through(p * world * MVIEW, pushed);
    const CVector4 b = Through(p, M);
    EXPECT_NEAR(b.w, a.w, 1e-4);
    EXPECT_NEAR(b.x, a.x, 1e-4);
    EXPECT_NEAR(b.z / b.w, n.z / n.w, 1e-6);
    EXPECT_LT(b.z / b.w, a.z / a.w);  // nearer than the faces
  }
}

TEST_F(Edges, NothingForNoObjectOrNoFaces) {
  DrawEdgesObj(nullptr, 0, 0, 0, 0);
  std::unique_ptr<CObject3D, Freed> o(new CObject3D);
  o->Init(3, 0);
  DrawEdgesObj(o.get(), 0, 0, 0, 0);
  EXPECT_EQ(o->EdgeLines, nullptr);
  // Faces naming vertices the object lacks add no segment.
  std::unique_ptr<CObject3D, Freed> bad(new CObject3D);
  bad->Init(3, 2);
  bad->Faces[0].Init(0, 1, 2);
  bad->Faces[1].Init(0, 1, 9);
  DrawEdgesObj(bad.get(), 0, 0, 0, 0);
  ASSERT_NE(bad->EdgeLines, nullptr);
  EXPECT_EQ(bad->EdgeLines->vertex_count, 6);
}

}  // namespace
