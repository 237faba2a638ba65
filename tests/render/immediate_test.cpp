// Immediate triangles and quads: what each form writes into the one-quad buffers
// and draws with which effect and parameters, the batched 2D quads (clipping,
// empty sides, the full batch, the rotated corners, the second batch), the drawing
// switch, and the grey relighting of the current buffer.
#include <gtest/gtest.h>
#include <string.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "interface_fixture.h"
#include "mesh/object/object3d.h"

namespace {


void ExpectVertex(const Vertex& v, const CVector& p, float r, float g, float b, float a) {
  EXPECT_NEAR(v.x, p.x, 1e-3f);
  EXPECT_NEAR(v.y, p.y, 1e-3f);
  EXPECT_FLOAT_EQ(v.z, p.z);
  EXPECT_FLOAT_EQ(v.r, r);
  EXPECT_FLOAT_EQ(v.g, g);
  EXPECT_FLOAT_EQ(v.b, b);
  EXPECT_FLOAT_EQ(v.a, a);
}

// The value of a named parameter of a built-in effect, null when it has none.
const Env* Param(const CVertexBuffer* fx, const char* name) {
  if (!fx || !fx->effect) return nullptr;
  for (CElement<Env>* e = fx->effect->parameters.First; e; e = e->next)
    if (strcmp(e->data.name, name) == 0) return &e->data;
  return nullptr;
}

void ExpectMatrix(const Env* e, const CMatrix& m) {
  ASSERT_NE(e, nullptr);
  for (int k = 0; k < 16; ++k) EXPECT_FLOAT_EQ(e->value_matrix[k], m.m[k]) << k;
}

// The last draw of triangles, null when there was none.
const DuzodCall* LastDraw() {
  const int n = DuzodCountCalls("MTLDrawPrimitives");
  return n ? DuzodFindCall("MTLDrawPrimitives", n - 1) : nullptr;
}

// A video-ready interface (800 x 600, viewport centre (400, 300)) and a mesh of
// one face whose vertices differ in every field the forms read.
class Immediate : public InterfaceTest {
 protected:
  CObject3D* mesh = nullptr;
  CFace* face = nullptr;

  void SetUp() override {
    MakeWithVideo();
    mesh = new CObject3D;
    mesh->Init(4, 1);
    for (int i = 0; i < 4; ++i) {
      CVertex& v = mesh->Vertices[i];
      v.Stok.Init((float)i, 10.0f + i, 20.0f + i);
      v.Calc.Init(100.0f + i, 110.0f + i, 120.0f + i);
      v.Diffuse.Init(0.1f * (i + 1), 0.2f, 0.3f, 0.4f + 0.1f * i);
      v.Map.Init(0.25f * i, 0.5f);
      v.Norm.Init(0, 0, 1);
      v.NormCalc.Init(0, 0, 0);
    }
    face = &mesh->Faces[0];
    face->Init(0, 1, 2);
    face->mp0.Init(0.9f, 0.1f);
    face->mp1.Init(0.8f, 0.2f);
    face->mp2.Init(0.7f, 0.3f);
    mesh->SetFaces();
  }
  void TearDown() override {
    DeleteObject(mesh);
    Drop();
  }
  const CVertex& V(int i) const { return mesh->Vertices[i]; }
  float Right() const { return (float)api->clipRect[2]; }
};

// ---------------------------------------------------------------------------
// Immediate forms.

// Each face form: its buffer and effect, positions (stored, transformed, or
// transformed with y negated), colour (vertex or face; faces hold none, so white;
// alpha kept or 1) and coordinates (face corners or vertex mappings).
TEST_F(Immediate, FaceFormsWriteTheirCornersAndDrawOneTriangle) {
  enum { STOK, CALC, CALC_NEG };
  enum { FACE, FACE1, VERT, VERT1 };
  enum { NONE, CORNERS, MAPS };
  struct Row {
    const char* name;
    std::function<void(C3DAPI*, const CFace*)> form;
    bool textured;
    int position, colour, mapping;
  } rows[] = {
      {"Tri_GouraudMapping", &C3DAPI::Tri_GouraudMapping, true, CALC_NEG, VERT1, CORNERS},
      {"Tri_Mapping", &C3DAPI::Tri_Mapping, true, CALC, FACE1, CORNERS},
      {"Tri_MappingStokF", &C3DAPI::Tri_MappingStokF, true, STOK, VERT1, CORNERS},
      {"Tri_MappingStok", &C3DAPI::Tri_MappingStok, true, STOK, FACE, MAPS},
      {"Triv_Mapping", &C3DAPI::Triv_Mapping, true, CALC, FACE, MAPS},
      {"Triv_GouraudMapping", &C3DAPI::Triv_GouraudMapping, true, CALC, VERT, MAPS},
      {"Triv_GouraudMappingStok", &C3DAPI::Triv_GouraudMappingStok, true, STOK, VERT, MAPS},
      {"Tri_Gouraud", &C3DAPI::Tri_Gouraud, false, CALC, VERT, NONE},
      {"Tri_GouraudStok", &C3DAPI::Tri_GouraudStok, false, STOK, VERT, NONE},
      {"Tri_Flat", [](C3DAPI* a, const CFace* f) { a->Tri_Flat(f); }, false, CALC, FACE, NONE},
  };
  std::unique_ptr<CVertexBuffer> holder(new CVertexBuffer);
  CVertexBuffer* other = holder.get();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    DuzodClearLog();
    api->vertexBuffer = other;
    api->effect = nullptr;
    row.form(api, face);

    CVertexBuffer& buffer = row.textured ? api->immediateQuad : api->immediateQuadColour;
    CVertexBuffer* fx = row.textured ? &effect_hll_diffuse_model : &effect_hll_diffuse_nomap;
    const DuzodCall* draw = LastDraw();
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(DuzodCountCalls("MTLDrawPrimitives"), 1);
    EXPECT_EQ(draw->pointers[0], &buffer);
    EXPECT_EQ(draw->pointers[1], fx);
    EXPECT_EQ(draw->ints[0], 3);
    // The interface's own buffer and effect come back; the textured count is 6 again.
    EXPECT_EQ(api->vertexBuffer, other);
    EXPECT_EQ(api->effect, nullptr);
    EXPECT_EQ(api->drawingBatch, 0);
    EXPECT_EQ(api->immediateQuad.index_count, 6);

    const CVector2 corners[3] = {face->mp0, face->mp1, face->mp2};
    for (int k = 0; k < 3; ++k) {
      SCOPED_TRACE(k);
      const CVertex& v = V(k);
      CVector p = row.position == STOK ? v.Stok : v.Calc;
      if (row.position == CALC_NEG) p.y = -p.y;
      const bool vertex = row.colour == VERT || row.colour == VERT1;
      const bool opaque = row.colour == FACE1 || row.colour == VERT1;
      const float r = vertex ? v.Diffuse.r : 1, g = vertex ? v.Diffuse.g : 1, b = vertex ? v.Diffuse.b : 1;
      const float a = opaque ? 1 : vertex ? v.Diffuse.a : 1;
      const Vertex got = At(buffer, k);
      ExpectVertex(got, p, r, g, b, a);
      if (row.mapping != NONE) {
        const CVector2 uv = row.mapping == CORNERS ? corners[k] : v.Map;
        EXPECT_FLOAT_EQ(got.u, uv.x);
        EXPECT_FLOAT_EQ(got.v, uv.y);
      }
    }
  }
  api->vertexBuffer = nullptr;
}

TEST_F(Immediate, MODELIsWorldViewProjectionAndTexTheStageZeroTexture) {
  CMatrix world, view, proj;
  world.Id();
  world.m[12] = 1, world.m[13] = 2, world.m[14] = 3;
  view.Id();
  view.m[0] = 2, view.m[5] = 3;
  proj.Id();
  proj.m[11] = 1, proj.m[15] = 0;
  api->world = world, api->view = view, api->proj = proj;
  // The view reaches the effects turned over in y (its second column negated).
  CMatrix turned = view;
  turned.m[5] = -turned.m[5];
  api->Tri_Mapping(face);
  ExpectMatrix(Param(&effect_hll_diffuse_model, "MODEL"), world * turned * proj);
  api->Tri_Flat(CVector{0, 0, 0}, CVector{1, 0, 0}, CVector{0, 1, 0}, 1, 1, 1, 0.5f);
  ExpectMatrix(Param(&effect_hll_diffuse_nomap, "MODEL"), world * turned * proj);
}

// The point forms: three or four given corners in one colour.
TEST_F(Immediate, PointFormsDrawTheirCornersInOneColour) {
  const CVector p[4] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}};
  api->Tri_Flat(p[0], p[1], p[2], 0.1f, 0.2f, 0.3f);
  EXPECT_EQ(LastDraw()->ints[0], 3);
  for (int k = 0; k < 3; ++k) ExpectVertex(At(api->immediateQuadColour, k), p[k], 0.1f, 0.2f, 0.3f, 1);
  api->Tri_Flat(p[1], p[2], p[3], 0.1f, 0.2f, 0.3f, 0.4f);
  for (int k = 0; k < 3; ++k) ExpectVertex(At(api->immediateQuadColour, k), p[k + 1], 0.1f, 0.2f, 0.3f, 0.4f);

  DuzodClearLog();
  api->Quad_Flat(p[0], p[1], p[2], p[3], 0.5f, 0.6f, 0.7f);
  ASSERT_EQ(DuzodCountCalls("MTLDrawPrimitives"), 1);
  EXPECT_EQ(LastDraw()->pointers[0], &api->immediateQuadColour);
  EXPECT_EQ(LastDraw()->ints[0], 6);
  for (int k = 0; k < 4; ++k) ExpectVertex(At(api->immediateQuadColour, k), p[k], 0.5f, 0.6f, 0.7f, 1);

  DuzodClearLog();
  api->Quad_MappingStok(&mesh->Vertices[0], &mesh->Vertices[1], &mesh->Vertices[2], &mesh->Vertices[3], 0.1f, 0.2f,
                        0.3f, 0.4f);
  ASSERT_NE(LastDraw(), nullptr);
  EXPECT_EQ(LastDraw()->pointers[0], &api->immediateQuad);
  EXPECT_EQ(LastDraw()->ints[0], 6);
  for (int k = 0; k < 4; ++k) {
    ExpectVertex(At(api->immediateQuad, k), V(k).Stok, 0.1f, 0.2f, 0.3f, 0.4f);
    EXPECT_FLOAT_EQ(At(api->immediateQuad, k).u, V(k).Map.x);
  }

  // Tri_Flat0 does nothing; null faces and vertices draw nothing.
  DuzodClearLog();
  api->Tri_Flat0(1, 2, 3, 4, 5, 6);
  api->Tri_Mapping(nullptr);
  api->Quad_MappingStok(&mesh->Vertices[0], nullptr, &mesh->Vertices[2], &mesh->Vertices[3], 1, 1, 1, 1);
  CFace loose = *face;
  loose.v[1] = nullptr;
  api->Tri_Gouraud(&loose);
  EXPECT_EQ(DuzodLogCount(), 0) << Calls();
}

// After any textured triangle form the textured buffer's count is back at 6, so
// that Quad_MappingStok, which draws the count it finds, draws two triangles.
TEST_F(Immediate, QuadMappingStokDrawsTwoTrianglesAfterAnyTexturedTriangle) {
  const std::vector<std::function<void()>> triangles = {
      [&] { api->Tri_GouraudMapping(face); },  [&] { api->Tri_Mapping(face); },
      [&] { api->Tri_MappingStokF(face); },    [&] { api->Tri_MappingStok(face); },
      [&] { api->Triv_Mapping(face); },        [&] { api->Triv_GouraudMapping(face); },
      [&] { api->Triv_GouraudMappingStok(face); },
      [&] { api->TriMC(0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 1, 1, 1, 1); },
  };
  for (size_t i = 0; i < triangles.size(); ++i) {
    SCOPED_TRACE(i);
    DuzodClearLog();
    triangles[i]();
    EXPECT_EQ(LastDraw()->ints[0], 3);
    api->Quad_MappingStok(&mesh->Vertices[0], &mesh->Vertices[1], &mesh->Vertices[2], &mesh->Vertices[3], 1, 1, 1, 1);
    EXPECT_EQ(LastDraw()->ints[0], 6);
  }
}

TEST_F(Immediate, TwoDimensionalTrianglesUseTheTwoDimensionalProjection) {
  CRGBA c0, c1, c2;
  c0.Init(0.1f, 0.2f, 0.3f, 0.5f);
  c1.Init(0.4f, 0.5f, 0.6f, 0.5f);
  c2.Init(0.7f, 0.8f, 0.9f, 0.5f);
  api->Tri_Gouraud2D(400, 300, 410, 300, 400, 320, c0, c1, c2);
  EXPECT_EQ(LastDraw()->pointers[1], &effect_hll_diffuse_nomap);
  ExpectMatrix(Param(&effect_hll_diffuse_nomap, "MODEL"), api->proj2D);
  ExpectVertex(At(api->immediateQuadColour, 0), CVector{0, 0, 0.5f}, 0.1f, 0.2f, 0.3f, 1);
  ExpectVertex(At(api->immediateQuadColour, 1), CVector{10, 0, 0.5f}, 0.4f, 0.5f, 0.6f, 1);
  ExpectVertex(At(api->immediateQuadColour, 2), CVector{0, 20, 0.5f}, 0.7f, 0.8f, 0.9f, 1);

  api->alphaRef = 0.25f;
  api->TriMC(0, 0, 800, 0, 0, 600, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 1, 0.5f, 0.25f, 0.75f);
  const DuzodCall* draw = LastDraw();
  EXPECT_EQ(draw->pointers[0], &api->immediateQuad);
  EXPECT_EQ(draw->pointers[1], &effect_hll_quads_alphatest);
  ExpectMatrix(Param(&effect_hll_quads_alphatest, "PROJ"), api->proj2D);
  ASSERT_NE(Param(&effect_hll_quads_alphatest, "ALPHA"), nullptr);
  EXPECT_FLOAT_EQ(Param(&effect_hll_quads_alphatest, "ALPHA")->value_vector[0], 0.25f);
  ExpectVertex(At(api->immediateQuad, 0), CVector{-400, -300, 0.5f}, 1, 0.5f, 0.25f, 0.75f);
  ExpectVertex(At(api->immediateQuad, 2), CVector{-400, 300, 0.5f}, 1, 0.5f, 0.25f, 0.75f);
  EXPECT_FLOAT_EQ(At(api->immediateQuad, 1).u, 0.3f);
  EXPECT_FLOAT_EQ(At(api->immediateQuad, 2).v, 0.6f);
}

// Quad_Flat draws the waiting quads before its own.
TEST_F(Immediate, QuadFlatFlushesTheWaitingQuadsFirst) {
  api->QuadZ(0.5f, 0, 10, 10, 20, 20, 0, 0, 1, 1, 1, 1, 1);
  ASSERT_EQ(api->quadCount, 1);
  DuzodClearLog();
  api->Quad_Flat(CVector{0, 0, 0}, CVector{1, 0, 0}, CVector{1, 1, 0}, CVector{0, 1, 0}, 1, 1, 1);
  ASSERT_EQ(DuzodCountCalls("MTLDrawPrimitives"), 2);
  EXPECT_EQ(DuzodFindCall("MTLDrawPrimitives", 0)->pointers[0], &api->quads);
  EXPECT_EQ(DuzodFindCall("MTLDrawPrimitives", 1)->pointers[0], &api->immediateQuadColour);
  EXPECT_EQ(api->quadCount, 0);
}

// ---------------------------------------------------------------------------
// Batched quads.

TEST_F(Immediate, QuadZWritesTheShiftedRectangleAtItsDepth) {
  api->SetQuadDecals(3, 4);
  api->QuadZ(0.25f, 99, 10, 20, 30, 40, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f);
  ASSERT_EQ(api->quadCount, 1);
  EXPECT_EQ(api->quadsDepth, 1);
  const float x = 10 + 3 - 400, y = 20 + 4 - 300;
  const CVector corner[4] = {{x, y, 0.25f}, {x + 30, y, 0.25f}, {x + 30, y + 40, 0.25f}, {x, y + 40, 0.25f}};
  const float uv[4][2] = {{0.1f, 0.2f}, {0.3f, 0.2f}, {0.3f, 0.4f}, {0.1f, 0.4f}};
  for (int k = 0; k < 4; ++k) {
    const Vertex v = At(api->quads, k);
    ExpectVertex(v, corner[k], 0.5f, 0.6f, 0.7f, 0.8f);
    EXPECT_FLOAT_EQ(v.u, uv[k][0]);
    EXPECT_FLOAT_EQ(v.v, uv[k][1]);
  }
  api->QuadZ(0.75f, 0, 10, 20, 30, 40, 0, 0, 1, 1, 0.5f, 0.6f, 0.7f);
  EXPECT_FLOAT_EQ(At(api->quads, 4).a, 1.0f);
  EXPECT_FLOAT_EQ(At(api->quads, 4).z, 0.75f);
}

// Which quads are skipped: wholly outside the viewport (0, 0)-(800, 600), or an
// empty side (exactly 0, or under 1 for the RGBA QuadZ).
TEST_F(Immediate, QuadsOutsideTheViewportOrWithEmptySidesAreSkipped) {
  enum { RGB, RGBA, XYZ };
  struct Row {
    const char* name;
    int form;
    float x, y, w, h;
    bool kept;
  } rows[] = {
      {"RGBA width 0.5", RGBA, 10, 10, 0.5f, 10, false},
      {"RGB width 0.5", RGB, 10, 10, 0.5f, 10, true},
      {"XYZ width 0.5", XYZ, 10, 10, 0.5f, 10, true},
      {"RGBA width -0.5", RGBA, 10, 10, -0.5f, 10, false},
      {"RGBA height 0.9", RGBA, 10, 10, 10, 0.9f, false},
      {"RGBA width 1", RGBA, 10, 10, 1, 10, true},
      {"RGB width 0", RGB, 10, 10, 0, 10, false},
      {"XYZ height 0", XYZ, 10, 10, 10, 0, false},
      {"x = right + 1", RGB, 801, 10, 5, 5, false},
      {"x = right", RGB, 800, 10, 5, 5, true},
      {"XYZ x = right + 1", XYZ, 801, 10, 5, 5, false},
      {"y = bottom + 1", RGBA, 10, 601, 5, 5, false},
      {"y = bottom", RGBA, 10, 600, 5, 5, true},
      {"x + w below left", RGB, -20, 10, 10, 5, false},
      {"x + w at left", RGB, -20, 10, 20, 5, true},
      {"y + h below top", XYZ, 10, -20, 5, 10, false},
  };
  const CVector d = {1, 2, 3};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    api->quadCount = api->quadCount2 = 0;
    if (r.form == RGB) api->QuadZ(0.5f, 0, r.x, r.y, r.w, r.h, 0, 0, 1, 1, 1, 1, 1);
    if (r.form == RGBA) api->QuadZ(0.5f, 0, r.x, r.y, r.w, r.h, 0, 0, 1, 1, 1, 1, 1, 1);
    if (r.form == XYZ) api->QuadXYZ(d, 4, 0.5f, 0, r.x, r.y, r.w, r.h, 0, 0, 1, 1, 1, 1, 1, 1);
    EXPECT_EQ(api->quadCount + api->quadCount2, r.kept ? 1 : 0);
  }
  api->quadCount = api->quadCount2 = 0;
}

TEST_F(Immediate, The513thQuadFirstDrawsThe512Waiting) {
  for (int i = 0; i < 512; ++i) api->QuadZ(0.5f, 0, 10, 10, 20, 20, 0, 0, 1, 1, 1, 1, 1, 1);
  EXPECT_EQ(DuzodCountCalls("MTLDrawPrimitives"), 0);
  EXPECT_EQ(api->quadCount, 512);
  api->QuadZ(0.5f, 0, 10, 10, 20, 20, 0, 0, 1, 1, 1, 1, 1, 1);
  ASSERT_EQ(DuzodCountCalls("MTLDrawPrimitives"), 1);
  EXPECT_EQ(LastDraw()->pointers[0], &api->quads);
  EXPECT_EQ(LastDraw()->ints[0], 3072);
  EXPECT_EQ(api->quadCount, 1);

  // The same for the second batch.
  api->quadCount = 0;
  for (int i = 0; i < 513; ++i) api->QuadXYZ(CVector{0, 0, 0}, 0, 0.5f, 0, 10, 10, 20, 20, 0, 0, 1, 1, 1, 1, 1, 1);
  EXPECT_EQ(api->quadCount2, 1);
  api->quadCount2 = 0;
}

TEST_F(Immediate, QuadRotZTurnsTheCornersAboutTheCentre) {
  api->QuadRotZ(0.3f, 0, 0, 0, 10, 5, 90, 0, 0, 1, 1, 1, 1, 1, 1);
  ASSERT_EQ(api->quadCount, 1);
  // (-5, 10), (-5, -10), (5, -10), (5, 10) before the shift by the viewport centre.
  const CVector corner[4] = {{-5 - 400, 10 - 300, 0.3f}, {-5 - 400, -10 - 300, 0.3f}, {5 - 400, -10 - 300, 0.3f},
                             {5 - 400, 10 - 300, 0.3f}};
  for (int k = 0; k < 4; ++k) ExpectVertex(At(api->quads, k), corner[k], 1, 1, 1, 1);

  // At angle 0 about (100, 50), shifted by the quad offset too.
  api->SetQuadDecals(2, 3);
  api->QuadRotZ(0.3f, 0, 100, 50, 10, 5, 0, 0, 0, 1, 1, 1, 1, 1, 1);
  ExpectVertex(At(api->quads, 4), CVector{100 + 2 - 400 - 10, 50 + 3 - 300 - 5, 0.3f}, 1, 1, 1, 1);
  ExpectVertex(At(api->quads, 6), CVector{100 + 2 - 400 + 10, 50 + 3 - 300 + 5, 0.3f}, 1, 1, 1, 1);
}

// Quads waiting without the depth test (the plain adders) are drawn before a
// rotated one; rotated ones after each other wait together.
TEST_F(Immediate, QuadRotZDrawsQuadsWaitingWithoutDepthFirst) {
  api->Quad(10, 10, 20, 20, 0, 0, 1, 1, 1, 1, 1, 1);
  ASSERT_EQ(api->quadsDepth, 0);
  api->QuadRotZ(0.3f, 0, 50, 50, 10, 5, 30, 0, 0, 1, 1, 1, 1, 1, 1);
  ASSERT_EQ(DuzodCountCalls("MTLDrawPrimitives"), 1);
  EXPECT_EQ(LastDraw()->ints[0], 6);
  EXPECT_EQ(api->quadCount, 1);
  EXPECT_EQ(api->quadsDepth, 1);
  api->QuadRotZ(0.3f, 0, 50, 50, 10, 5, 30, 0, 0, 1, 1, 1, 1, 1, 1);
  EXPECT_EQ(DuzodCountCalls("MTLDrawPrimitives"), 1);
  EXPECT_EQ(api->quadCount, 2);
}

TEST_F(Immediate, QuadXYZFillsTheSecondBatchAfterDrawingTheFirst) {
  api->QuadZ(0.5f, 0, 10, 10, 20, 20, 0, 0, 1, 1, 1, 1, 1);
  DuzodClearLog();
  api->QuadXYZ(CVector{0.1f, 0.2f, 0.3f}, 0.4f, 0.6f, 0, 10, 20, 30, 40, 0, 0, 1, 1, 0.5f, 0.5f, 0.5f, 0.5f);
  ASSERT_EQ(DuzodCountCalls("MTLDrawPrimitives"), 1);
  EXPECT_EQ(LastDraw()->pointers[0], &api->quads);
  EXPECT_EQ(api->quadCount, 0);
  ASSERT_EQ(api->quadCount2, 1);
  EXPECT_EQ(api->quadsDepth, 0) << "the second batch only counts";
  ExpectVertex(At(api->quads2, 2), CVector{40 - 400, 60 - 300, 0.6f}, 0.5f, 0.5f, 0.5f, 0.5f);
  for (int k = 0; k < 4; ++k) {
    EXPECT_FLOAT_EQ(api->quads2.texcoords1[2 * k], 0.1f);
    EXPECT_FLOAT_EQ(api->quads2.texcoords1[2 * k + 1], 0.2f);
    EXPECT_FLOAT_EQ(api->quads2.texcoords2[2 * k], 0.3f);
    EXPECT_FLOAT_EQ(api->quads2.texcoords2[2 * k + 1], 0.4f);
  }
  // A quad for the first batch empties the second one first.
  api->QuadZ(0.5f, 0, 10, 10, 20, 20, 0, 0, 1, 1, 1, 1, 1);
  EXPECT_EQ(api->quadCount2, 0);
  EXPECT_EQ(api->quadCount, 1);
}

// Quad0 draws at once, with the depth test, each vertex's clip w its depth.
TEST_F(Immediate, Quad0DrawsAtOnceWithTheDepthAsClipW) {
  const CMatrix proj2D = api->proj2D;
  api->Quad0(10, 20, 30, 40, 0, 0, 1, 1, 0.2f, 0.4f, 0.6f);
  ASSERT_EQ(DuzodCountCalls("MTLDrawPrimitives"), 1);
  const DuzodCall* draw = LastDraw();
  EXPECT_EQ(draw->pointers[0], &api->quads);
  EXPECT_EQ(draw->ints[0], 6);
  CMatrix used = proj2D;
  used.m[11] = 1;
  used.m[15] = 0;
  ExpectMatrix(Param(static_cast<const CVertexBuffer*>(draw->pointers[1]), "PROJ"), used);
  for (int k = 0; k < 16; ++k) EXPECT_FLOAT_EQ(api->proj2D.m[k], proj2D.m[k]);
  EXPECT_EQ(api->quadCount, 0);
  ExpectVertex(At(api->quads, 2), CVector{40 - 400, 60 - 300, 1}, 0.2f, 0.4f, 0.6f, 1);
  // The depth test stays on: no depth-off call.
  for (int i = 0; i < DuzodCountCalls("MTLSetZBufferStencil"); ++i) {
    const DuzodCall* c = DuzodFindCall("MTLSetZBufferStencil", i);
    EXPECT_FALSE(c->ints[0] == 1 && c->ints[1] == 0) << Calls();
  }
}

// With the drawing switch off no form writes or draws anything.
TEST_F(Immediate, NothingHappensWithTheDrawingSwitchOff) {
  CVertexBuffer current;
  current.format = VB_POSITIONS | VB_COLOURS;
  current.Init(4, 3);
  api->vertexBuffer = &current;
  const std::vector<float> colours(current.colours, current.colours + 16);
  const std::vector<float> quads(api->quads.positions, api->quads.positions + 12);
  const std::vector<float> one(api->immediateQuad.positions, api->immediateQuad.positions + 12);
  api->drawOn = 0;
  DuzodClearLog();

  const CVector p = {1, 2, 3};
  CRGBA c;
  c.Init(1, 1, 1);
  CMatrix m;
  m.Id();
  CVertex* v = mesh->Vertices;
  api->Quad_Flat(p, p, p, p, 1, 1, 1);
  api->Quad_MappingStok(v, v + 1, v + 2, v + 3, 1, 1, 1, 1);
  for (auto form : {&C3DAPI::Tri_GouraudMapping, &C3DAPI::Tri_Mapping, &C3DAPI::Tri_MappingStokF,
                    &C3DAPI::Tri_MappingStok, &C3DAPI::Triv_Mapping, &C3DAPI::Triv_GouraudMapping,
                    &C3DAPI::Triv_GouraudMappingStok, &C3DAPI::Tri_Gouraud, &C3DAPI::Tri_GouraudStok})
    (api->*form)(face);
  api->Tri_Flat(face);
  api->Tri_Flat(p, p, p, 1, 1, 1);
  api->Tri_Flat(p, p, p, 1, 1, 1, 1);
  api->Tri_Gouraud2D(1, 2, 3, 4, 5, 6, c, c, c);
  api->TriMC(1, 2, 3, 4, 5, 6, 0, 0, 1, 1, 0, 1, 1, 1, 1, 1);
  EXPECT_FALSE(api->SetVertexBufferAlpha(0.5f, mesh, m));
  api->Quad0(1, 2, 30, 40, 0, 0, 1, 1, 1, 1, 1);
  api->QuadZ(0.5f, 0, 1, 2, 30, 40, 0, 0, 1, 1, 1, 1, 1);
  api->QuadZ(0.5f, 0, 1, 2, 30, 40, 0, 0, 1, 1, 1, 1, 1, 1);
  api->QuadXYZ(p, 1, 0.5f, 0, 1, 2, 30, 40, 0, 0, 1, 1, 1, 1, 1, 1);
  api->QuadRotZ(0.5f, 0, 1, 2, 30, 40, 45, 0, 0, 1, 1, 1, 1, 1, 1);

  EXPECT_EQ(DuzodLogCount(), 0) << Calls();
  EXPECT_EQ(api->quadCount, 0);
  EXPECT_EQ(api->quadCount2, 0);
  EXPECT_EQ(std::vector<float>(current.colours, current.colours + 16), colours);
  EXPECT_EQ(std::vector<float>(api->quads.positions, api->quads.positions + 12), quads);
  EXPECT_EQ(std::vector<float>(api->immediateQuad.positions, api->immediateQuad.positions + 12), one);
  EXPECT_FLOAT_EQ(V(0).NormCalc.x, 0);
  api->drawOn = 1;
  api->vertexBuffer = nullptr;
  current.Release();
}

// ---------------------------------------------------------------------------
// Grey relighting of the current buffer.

TEST_F(Immediate, SetVertexBufferAlphaGreysTheCurrentBufferFromTheNormals) {
  CVertexBuffer current;
  current.format = VB_POSITIONS | VB_COLOURS;
  current.Init(4, 3);
  api->vertexBuffer = &current;
  mesh->Vertices[0].Norm.Init(0, 0, 1);
  mesh->Vertices[1].Norm.Init(0, 0, 0.2f);  // 0.7 with the translation
  mesh->Vertices[2].Norm.Init(0, 0, -1);    // clamped to 0.4
  mesh->Vertices[3].Norm.Init(0, 0, 2);     // clamped to 1
  CMatrix m;
  m.Id();
  m.m[14] = 0.5f;
  DuzodClearLog();
  ASSERT_TRUE(api->SetVertexBufferAlpha(0.3f, mesh, m));
  EXPECT_EQ(DuzodCountCalls("MTLUpdateVertexBuffer"), 1);
  EXPECT_EQ(DuzodCountCalls("MTLDrawPrimitives"), 0);
  const float grey[4] = {1, 0.7f, 0.4f, 1};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(current.colours[4 * i], grey[i]);
    EXPECT_FLOAT_EQ(current.colours[4 * i + 2], grey[i]);
    EXPECT_FLOAT_EQ(current.colours[4 * i + 3], 0.3f);
    EXPECT_FLOAT_EQ(V(i).NormCalc.z, V(i).Norm.z + 0.5f);
  }

  // A mesh shorter than the buffer, no mesh, or no current buffer: nothing written.
  const std::vector<float> colours(current.colours, current.colours + 16);
  CObject3D shortMesh;
  shortMesh.Init(3, 0);
  EXPECT_FALSE(api->SetVertexBufferAlpha(0.9f, &shortMesh, m));
  EXPECT_FALSE(api->SetVertexBufferAlpha(0.9f, nullptr, m));
  EXPECT_EQ(std::vector<float>(current.colours, current.colours + 16), colours);
  api->vertexBuffer = nullptr;
  EXPECT_FALSE(api->SetVertexBufferAlpha(0.9f, mesh, m));
  shortMesh.Free();
  current.Release();
}

}  // namespace
