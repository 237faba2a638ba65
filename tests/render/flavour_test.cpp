// Where the interface's shared logic differs between the editor's flavour and
// OpenGL's, one table each with the flavour as a column, through the recording
// back end: projections, 2D projections of surfaces, the calls of state kinds,
// normal maps, the uploads of Init, picking, the turn of environments read from
// surfaces and the length of reader messages.
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fixture.h"
#include "interface_fixture.h"
#include "platform/duzod/recording.h"
#include "render/api.h"
#include "render/backend.h"
#include "render/texture.h"

namespace {

const int kFlavours[2] = {RENDER_FLAVOUR_DUZOD, RENDER_FLAVOUR_OPENGL};

class FlavourTest : public InterfaceTest {
 protected:
  void TearDown() override {
    RenderFlavour = RENDER_FLAVOUR_DUZOD;
    InterfaceTest::TearDown();
  }
  // A video-ready interface of the flavour on a 1200 x 800 window, log emptied.
  void Video(int flavour) {
    if (api) Drop();
    RenderFlavour = flavour;
    Make();
    ASSERT_EQ(api->InitVideoWindowed(1200, 800, 0), 1);
    api->SetViewport(0, 0, 1200, 800);
    DuzodClearLog();
  }
};

// The depth in clip space of the point d ahead of a camera at the origin.
float ClipDepth(C3DAPIBASE* api, float d) {
  const CVector4 p = {0, 0, d, 1};
  const CVector4 c = p * api->GetViewProj();
  return c.z / c.w;
}

TEST_F(FlavourTest, PerspectiveScalesAndDepthRange) {
  // name -> x scale, y scale, depth at near, depth at far (numpy, make_projection.py).
  std::map<std::string, std::vector<float>> known;
  const std::vector<unsigned char> text = ReadFixture("render/projection.txt");
  std::istringstream in(std::string(text.begin(), text.end()));
  std::string name;
  std::vector<float> v(4);
  while (in >> name >> v[0] >> v[1] >> v[2] >> v[3]) known[name] = v;
  ASSERT_EQ(known.size(), 4u);

  const struct {
    int flavour;
    const char* name;
    bool fov;
  } rows[] = {
      {RENDER_FLAVOUR_OPENGL, "gl_focal", false},    {RENDER_FLAVOUR_DUZOD, "editor_focal", false},
      {RENDER_FLAVOUR_OPENGL, "gl_fov90", true},     {RENDER_FLAVOUR_DUZOD, "editor_fov90", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Video(row.flavour);
    api->focal = 768;
    api->zNear = 0.01f;
    api->zFar = 100;
    CMatrix id;
    id.Id();
    api->LoadViewMatrix(id);
    if (row.fov) api->SetProjectionFov(90);
    else api->SetProjection();
    const std::vector<float>& k = known[row.name];
    EXPECT_NEAR(api->apiProj.m[0], k[0], 1e-5);
    EXPECT_NEAR(api->apiProj.m[5], k[1], 1e-5);
    EXPECT_NEAR(ClipDepth(api, 0.01f), k[2], 1e-4);
    EXPECT_NEAR(ClipDepth(api, 100), k[3], 1e-4);
  }
}

TEST_F(FlavourTest, SurfaceProjectionsAndStateKindCalls) {
  const struct {
    int flavour;
    float surfaceY, depthScale, depthOffset;  // 2D projection of surface 0 (128 high)
    const char* unitMode;                     // what kind 5 value 96 sends
    const char* stencilPass;                  // the first call of kind 9 value 19 after its flush
    int unlistedCullFlushes;                  // kind 4 with value 7
  } rows[] = {
      {RENDER_FLAVOUR_DUZOD, -2.0f / 128, 1, 0, "", "SetZBufferStencil 1 1", 0},
      {RENDER_FLAVOUR_OPENGL, 2.0f / 128, 2, -1, "SetTextureUnitMode 0 96", "SetWriteMode 19 1", 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.flavour);
    if (api) Drop();
    RenderFlavour = row.flavour;
    Make();
    api->SetParams(8, 50038);
    api->SetTileSecondary(0, 128);
    ASSERT_EQ(api->InitVideoWindowed(1200, 800, 0), 1);
    api->BEGIN();
    api->SetParams(9, 50038);
    EXPECT_FLOAT_EQ(api->proj2D.m[5], row.surfaceY);
    EXPECT_FLOAT_EQ(api->proj2D.m[10], row.depthScale);
    EXPECT_FLOAT_EQ(api->proj2D.m[14], row.depthOffset);
    api->SetParams(9, 13);

    DuzodClearLog();
    api->SetParams(5, 96);
    EXPECT_EQ(Calls(), row.unitMode);
    DuzodClearLog();
    api->SetParams(9, 19);
    EXPECT_EQ(Calls().find(std::string("Flush; ") + row.stencilPass), 0u) << Calls();
    DuzodClearLog();
    api->SetParams(4, 7);
    EXPECT_EQ(DuzodCountCalls("MTLFlush"), row.unlistedCullFlushes);
    api->END();
  }
}

// A quad at y = 0 reaches the top of the window and of a surface in both flavours
// (OpenGL mirrors it on surfaces, whose rows run bottom-up); OpenGL puts plain quads
// at depth 0.5 and flips v when the quad samples a surface.
TEST_F(FlavourTest, QuadsOnSurfacesAndSampledSurfaces) {
  const struct {
    int flavour;
    float depth;
    float v;  // stored v of corner 0 for va 0.25 with texture -1
  } rows[] = {
      {RENDER_FLAVOUR_DUZOD, 1.0f, 0.25f},
      {RENDER_FLAVOUR_OPENGL, 0.5f, 0.75f},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.flavour);
    if (api) Drop();
    RenderFlavour = row.flavour;
    Make();
    api->SetParams(8, 50038);
    api->SetTileSecondary(0, 128);
    ASSERT_EQ(api->InitVideoWindowed(1200, 800, 0), 1);
    api->BEGIN();
    for (int code : {13, 50038}) {
      SCOPED_TRACE(code);
      api->SetParams(9, code);
      const int side = code == 13 ? 800 : 128;
      api->SetViewport(0, 0, code == 13 ? 1200 : 128, side);
      api->SetTexture(-1);
      api->Quad(0, 0, 16, 8, 0, 0.25f, 1, 1, 1, 1, 1, 1);
      ASSERT_EQ(api->quadCount, 1);
      const float* p = api->quads.positions;
      const float top = p[1] * api->proj2D.m[5] + api->proj2D.m[13];
      const float bottom = p[7] * api->proj2D.m[5] + api->proj2D.m[13];
      EXPECT_NEAR(top, 1.0f, 1e-5f);
      EXPECT_NEAR(top - bottom, 2.0f * 8 / side, 1e-5f);
      EXPECT_FLOAT_EQ(p[2], row.depth);
      EXPECT_FLOAT_EQ(api->quads.texcoords0[1], row.v);
      api->quadCount = 0;
    }
    api->SetParams(9, 13);
    api->END();
  }
}

TEST_F(FlavourTest, NormalMapBlueAndInitUploads) {
  const struct {
    int flavour;
    int blue;           // of a flat height map
    int plainUploads;   // Init of positions and mapping
    int colourUploads;  // Init with colours
  } rows[] = {
      {RENDER_FLAVOUR_DUZOD, 1, 1, 1},
      {RENDER_FLAVOUR_OPENGL, 255, 0, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.flavour);
    Video(row.flavour);
    std::vector<char> heights(8 * 8, 40);
    const int slot = api->AddBumpMap(heights.data(), 8, 8, 2.0f);
    ASSERT_GE(slot, 0);
    int w = 0, h = 0;
    bool mip = false;
    const unsigned char* texels = DuzodTexturePixels((int)api->textureContainer->get(slot)->apiID, &w, &h, &mip);
    ASSERT_NE(texels, nullptr);
    EXPECT_EQ(texels[0], 128);
    EXPECT_EQ(texels[1], 128);
    EXPECT_EQ(texels[2], row.blue);

    DuzodClearLog();
    CVertexBuffer plain, coloured;
    plain.format = VB_POSITIONS | VB_TEX0;
    plain.Init(4, 6);
    EXPECT_EQ(DuzodCountCalls("MTLUpdateVertexBuffer"), row.plainUploads);
    DuzodClearLog();
    coloured.format = VB_POSITIONS | VB_COLOURS;
    coloured.Init(4, 6);
    EXPECT_EQ(DuzodCountCalls("MTLUpdateVertexBuffer"), row.colourUploads);
    plain.Release();
    coloured.Release();
  }
}

// OpenGL: a surface asked to be square (kind 8 value 37) gets x scale = y scale;
// the orthographic projection is the same for shaders, the frustum and points.
TEST_F(FlavourTest, SquareSurfacesAndOrthographicProjection) {
  RenderFlavour = RENDER_FLAVOUR_OPENGL;
  if (api) Drop();
  Make();
  api->SetParams(8, 50038);
  api->SetTileSecondary(0, 128);
  ASSERT_EQ(api->InitVideoWindowed(1200, 800, 0), 1);
  api->BEGIN();
  api->SetParams(9, 50038);
  api->SetProjection();
  const float windowAspect = api->apiProj.m[0];
  EXPECT_NEAR(windowAspect, api->apiProj.m[5] * 800 / 1200, 1e-5);
  api->SetParams(8, 37);
  api->SetProjection();
  EXPECT_EQ(api->apiProj.m[0], api->apiProj.m[5]);
  api->SetParams(8, 36);
  api->SetProjection();
  EXPECT_EQ(api->apiProj.m[0], windowAspect);
  api->SetParams(9, 13);
  api->END();

  api->zNear = 1;
  api->zFar = 11;
  api->SetOrthoProjection(200, 100);
  CMatrix viewProj;
  api->CalcViewProj(&viewProj);
  const float expected[16] = {-0.01f, 0, 0, 0, 0, -0.02f, 0, 0, 0, 0, -0.1f, 0, 0, 0, -0.1f, 1};
  for (int k = 0; k < 16; k++) {
    EXPECT_FLOAT_EQ(api->apiProj.m[k], expected[k]) << k;
    EXPECT_FLOAT_EQ(api->proj.m[k], expected[k]) << k;
  }
  // With the identity view, G negates the second and third columns.
  CMatrix id;
  id.Id();
  api->LoadViewMatrix(id);
  api->CalcViewProj(&viewProj);
  EXPECT_FLOAT_EQ(viewProj.m[0], -0.01f);
  EXPECT_FLOAT_EQ(viewProj.m[5], 0.02f);
  EXPECT_FLOAT_EQ(viewProj.m[10], 0.1f);
}

// OpenGL: the pick ray through the window's centre meets view depth 1 on the
// camera's axis, and that point projects back to the centre.
TEST_F(FlavourTest, PickAndProjectAreInverseOnTheAxis) {
  Video(RENDER_FLAVOUR_OPENGL);
  api->focal = 768;
  CMatrix view;
  view.Id();
  view.Translation(0, 0, 5);  // the camera 5 behind the origin
  api->LoadViewMatrix(view);
  api->SetProjection();
  api->LoadWorldMatrixId();
  const CVector p = api->PickVecteur(600, 400);
  EXPECT_NEAR(p.x, 0, 1e-5);
  EXPECT_NEAR(p.y, 0, 1e-5);
  EXPECT_NEAR(p.z, -4, 1e-5);
  const CVector s = api->Project(p);
  EXPECT_NEAR(s.x, 600, 1e-3);
  EXPECT_NEAR(s.y, 400, 1e-3);
  // A pixel lower on the window picks a point lower in view space (y grows downwards).
  EXPECT_GT(api->PickVecteur(600, 500).y, 0);
  // LoadProjMatrix moves the projected point, not what shaders receive.
  const CMatrix shaders = api->apiProj;
  CMatrix half = api->proj;
  half.m[0] *= 0.5f;
  api->LoadProjMatrix(half);
  EXPECT_EQ(memcmp(api->apiProj.m, shaders.m, sizeof shaders.m), 0);
  EXPECT_NEAR(api->Project(api->PickVecteur(900, 400)).x, 750, 1e-2);
}

}  // namespace

namespace {

Env* Record(CVertexBuffer* fx, const char* name) {
  CList<Env>* list = fx && fx->effect ? Shader()->Parameters(fx->effect) : nullptr;
  for (CElement<Env>* e = list ? list->First : nullptr; e; e = e->next)
    if (!strcmp(e->data.name, name)) return &e->data;
  return nullptr;
}

}  // namespace

// An environment read from an off-screen surface: OpenGL's rows run bottom-up, so
// "FactorMap" turns it over there; the editor's surfaces need no turn.
TEST_F(FlavourTest, EnvironmentFactorMapOfSurfaces) {
  const struct {
    int first, second;  // SetTexture, SetTexture2 (-1: surface 0)
    int kind19;         // 0 leaves entry 101 unset; 69 makes it 0 (the second is the environment)
    float gl, editor;   // FactorMap y
  } rows[] = {
      {-1, 5, 0, -1, 1}, {5, -1, 0, 1, 1}, {5, -1, 69, -1, 1}, {-1, 5, 69, 1, 1},
  };
  for (int flavour : kFlavours) {
    // Entry 101 stays set once set: the rows that leave it unset come first.
    Video(flavour);
    api->SetParams(16, 63);
    for (const auto& r : rows) {
      SCOPED_TRACE(testing::Message() << flavour << ": " << r.first << " " << r.second << " " << r.kind19);
      CVertexBuffer vb;
      vb.format = VB_POSITIONS | VB_COLOURS | VB_TEX0 | 0x800;
      vb.Init(3, 3);
      vb.SetIndices(0, 0, 1, 2);
      vb.vertex_layout = 5;
      api->SetTexture(r.first);
      api->SetTexture2(r.second);
      if (r.kind19) api->SetParams(19, r.kind19);
      api->SetVertexBuffer(&vb);
      api->DrawVertexBuffer();
      Env* e = Record(&effect_hll_envmap1, "FactorMap");
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(e->value_vector[0], 1);
      EXPECT_EQ(e->value_vector[1], flavour == RENDER_FLAVOUR_OPENGL ? r.gl : r.editor);
      EXPECT_EQ(e->value_vector[2], 0);
      vb.Release();
    }
  }
}

// A reader message: cut to the editor's 128-byte field, whole in the viewer.
TEST_F(FlavourTest, ReaderMessageLength) {
  std::string statement = "oPos = iPos";
  for (int i = 0; i < 20; ++i) statement += " + iPos";
  statement += " + NotDeclaredAnywhere;";
  std::string packed = "oPos=iPos";
  for (int i = 0; i < 20; ++i) packed += "+iPos";
  packed += "+NotDeclaredAnywhere";
  const std::string whole = "Variable undefined in line : 8 : \"" + packed + "\" unknown \"NotDeclaredAnywhere\"";
  for (int flavour : kFlavours) {
    SCOPED_TRACE(flavour);
    Video(flavour);
    std::string text = "[VERTEXFORMAT]\nXYZ\n[DEFINES]\nMATRIX PROJ;\n[TECHNIQUE]\nMODEL2X\n[PASS0]\n[POSITION]\n" +
                       statement + "\n[SHADER]\nOut = 1;\n[END]\n";
    CVertexBuffer vb;
    const char* message = vb.SetVertexProgram(&text[0]);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(std::string(message), flavour == RENDER_FLAVOUR_OPENGL ? whole : whole.substr(0, 127));
    FreeShaderMessage(message);
    vb.Release();
  }
}
