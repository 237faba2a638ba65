// Screen quads as scripts queue them on the recording render: the texture
// numbers, colours and coordinates they pass, the states around them with and
// without the machine-state switch, the automatic sharpening of full-screen
// quads, the quad effects (a text that does not compile draws a plain quad),
// the fog band's depth quad and the lines.
#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "editor/prog/translate.h"  // Required for: Translate
#include "foundation/runtime.h"       // Required for: QUADS_R to QUADS_A, FSRActivated
#include "scriptapi/world/quads.h"
#include "scriptapi/world/states.h"
#include "world_fixture.h"

namespace {

using world::Args;
using world::Parameter;

class Quads : public world::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    world::WindowView();
    Render.BEGIN();
    Reset();
  }
  void TearDown() override {
    Render.paramsObserver = nullptr;
    Reset();
    Render.END();
    FreeScriptQuadEffects();
    WorldTest::TearDown();
  }
  static std::vector<std::pair<int, int>> seen;
  static void Observe() {
    seen.clear();
    // The states the built-in sets, not those of the batch's drawing.
    Render.paramsObserver = [](int kind, int value) {
      if (!Render.drawingBatch) seen.push_back({kind, value});
    };
  }
  static void Reset() {
    Render.Flush();
    Render.SetOverClassQuadEffect(nullptr);
    MACHINE_STATE = 1;
    FSRActivated = 0;
    FSR_VALUE = 666;
    QUADS_R = QUADS_G = QUADS_B = QUADS_A = 1;
    QUADS_R2 = QUADS_G2 = QUADS_B2 = QUADS_A2 = 1;
    Render.SetParams(9, 13);
    Render.SetParams(1, 1);
    Render.SetParams(21, 265);
    Render.SetParams(6, 0);
  }
  // The colour and texture coordinates of the last queued quad's first corner.
  static std::vector<float> Corner() {
    const float* c = Render.quads.colours;
    const float* t = Render.quads.texcoords0;
    return {c[0], c[1], c[2], c[3], t[0], t[1]};
  }
  // A matrix no flush writes: an effect given PROJ since holds something else.
  static void Mark(CVertexBuffer* fx) {
    CMatrix m;
    m.Id();
    m.m[0] = 77;
    fx->setMatrix("PROJ", m);
  }
  static bool DrewThrough(CVertexBuffer* fx) {
    const Env* proj = Parameter(fx, "PROJ");
    return proj && proj->value_matrix[0] != 77;
  }
};
std::vector<std::pair<int, int>> Quads::seen;

TEST_F(Quads, TheEffectsCompile) {
  Args a;
  a.I(50040).I(0).I(0).I(64).I(32).F(0).F(0).F(0).F(0).F(0.5f).F(1);
  script_render_quad_expo(a);
  script_render_quad_fsr(Args().I(50041).I(64).I(32).I(16).I(8).F(0.2f));
  script_render_quad_fsr_expo(Args().I(50041).I(64).I(32).I(16).I(8).F(0.2f).F(0).F(1));
  for (CVertexBuffer* fx : {vb_expo, vb_rcas, vb_rcas_expo}) {
    ASSERT_NE(fx, nullptr);
    EXPECT_NE(fx->effect, nullptr);
    for (const char* name : {"Tex", "PROJ"}) EXPECT_NE(Parameter(fx, name), nullptr) << name;
  }
  for (CVertexBuffer* fx : {vb_rcas, vb_rcas_expo})
    for (const char* name : {"SIZETEX", "SIZEDEST", "RCAS"}) EXPECT_NE(Parameter(fx, name), nullptr) << name;
  EXPECT_NE(Parameter(vb_expo, "PARAM"), nullptr);
  EXPECT_NE(Parameter(vb_rcas_expo, "PARAM"), nullptr);
}

TEST_F(Quads, ColoursTexturesAndCoordinatesReachTheQuad) {
  script_set_color_quad_RGBA(Args().F(0.1f).F(0.2f).F(0.3f).F(0.4f));
  script_set_color_quad_RGB(Args().F(0.5f).F(0.5f).F(0.5f));
  EXPECT_FLOAT_EQ(QUADS_A, 1.0f);
  script_set_color_quad_RGBA2(Args().F(0.1f).F(0.2f).F(0.3f).F(0.4f));
  EXPECT_FLOAT_EQ(QUADS_A2, 0.4f);
  script_set_color_quad_RGB2(Args().F(0.6f).F(0.7f).F(0.8f));
  EXPECT_EQ((std::vector<float>{QUADS_R2, QUADS_G2, QUADS_B2, QUADS_A2}), (std::vector<float>{0.6f, 0.7f, 0.8f, 1}));
  const struct {
    const char* what;
    int (*call)(Variable*);
    int texture;
    std::vector<float> corner;
  } rows[] = {
      {"Quad", script_render_quad, -3, {0.5f, 0.5f, 0.5f, 1, 0.25f, 0.75f}},
      {"QuadNA", script_render_quadnoalpha, -3, {0.5f, 0.5f, 0.5f, 1, 0.25f, 0.75f}},
      {"QuadBlend", script_render_quad_blend, -3, {0.5f, 0.5f, 0.5f, 1, 0.25f, 0.75f}},
      {"QuadBlendColor", script_render_quad_color, -3, {0.25f, 0.75f, 0.5f, 1, 0, 0}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    r.call(Args().I(50040).I(10).I(20).I(30).I(40).F(0.25f).F(0.75f).F(0.5f).F(1));
    EXPECT_EQ(Render.textures[0], r.texture);
    EXPECT_EQ(Corner(), r.corner);
    EXPECT_EQ(Render.quadCount, 0);  // flushed
  }
  script_render_quad(Args().I(7).I(0).I(0).I(4).I(4).F(0).F(0).F(1).F(1));
  EXPECT_EQ(Render.textures[0], 7);
}

TEST_F(Quads, EachQuadSetsAndRestoresItsStates) {
  typedef std::vector<std::pair<int, int>> States;
  const States a = {{21, 264}, {21, 16}, {21, 257}, {1, 0}, {1, 1}, {21, 265}, {21, 258}};
  const States b = {{21, 265}, {1, 0}, {1, 1}, {21, 265}, {21, 258}};
  const States c = {{21, 264}, {21, 16}, {21, 257}, {1, 0}, {6, 1}, {6, 0}, {1, 1}, {21, 265}, {21, 258}};
  const States d = {{21, 264}, {21, 16}, {21, 257}, {1, 1}, {21, 265}};
  const States e = {{1, 1}, {6, 1}, {21, 264}, {21, 16}, {21, 257}, {6, 0}, {21, 265}, {21, 258}};
  const States fsr = {{21, 265}, {1, 0}, {4, 1}, {4, 5}, {1, 1}, {21, 265}, {21, 258}};
  const struct {
    const char* what;
    int (*call)(Variable*);
    const States* states;
  } rows[] = {{"Quad", script_render_quad, &a},
              {"QuadNA", script_render_quadnoalpha, &b},
              {"QuadGradient", script_render_quadgradient, &b},
              {"QuadBlend", script_render_quad_blend, &c},
              {"QuadBlendColor", script_render_quad_color, &c},
              {"QuadRotBlendColor", script_render_quadrot_color, &c},
              {"QuadRotBlendColorM", script_render_quadrot_color_full, &c},
              {"QuadZ", script_render_quadz, &d},
              {"QuadBlendZ", script_render_quad_blendz, &e},
              {"QuadBlendColorZ", script_render_quad_colorz, &e},
              {"QuadRotBlendColorZ", script_render_quadrot_colorz, &e},
              {"QuadRotBlendColorMZ", script_render_quadrot_colorz_full, &e},
              {"quadBase", script_render_quadzob, &b},
              {"quadExposure", script_render_quad_expo, &fsr},
              {"quadFSR", script_render_quad_fsr, &fsr},
              {"quadFSRDim", script_render_quad_fsr_wh, &fsr},
              {"quadFSRExposure", script_render_quad_fsr_expo, &fsr}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    Args args;
    args.I(3).I(10).I(20);
    for (int k = 0; k < 13; ++k) args.F(0.5f);
    Observe();
    r.call(args);
    EXPECT_EQ(seen, *r.states);
    EXPECT_EQ(Render.quadCount, 0);  // flushed
  }
  // Without the machine state: no state, nothing flushed; the quad waits.
  MACHINE_STATE = 0;
  Observe();
  script_render_quad(Args().I(3).I(10).I(20).I(30).I(40).F(0).F(0).F(1).F(1));
  script_render_quad_blend(Args().I(3).I(10).I(20).I(30).I(40).F(0).F(0).F(1).F(1));
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(Render.quadCount, 2);
  Render.Flush();
  // The plain depth quads, as the table binds them, set nothing and leave the
  // batch; the lower-case entry reads w and h past the rhw it declares.
  MACHINE_STATE = 1;
  Observe();
  Translate[953].int_function(Args().I(10).I(20).F(0.5f).F(0.25f).I(30).I(40));
  Translate[939].int_function(Args().I(10).I(20).F(0.5f).I(30).I(40));
  EXPECT_TRUE(seen.empty());
  ASSERT_EQ(Render.quadCount, 2);
  const float* p = Render.quads.positions;
  EXPECT_FLOAT_EQ(p[3] - p[0], 30);
  EXPECT_FLOAT_EQ(p[15] - p[12], 30);
  Observe();
  EXPECT_EQ(script_render_quadzbuffer(Args().I(0).I(0).I(0).I(0).I(0).I(0).I(0).I(0).I(0).I(0)), 0);
  EXPECT_TRUE(seen.empty());
}

TEST_F(Quads, FullScreenQuadsOfSurfacesFourToSixAreSharpened) {
  // One sharpened quad to make the effect.
  script_render_global_fsr(Args().I(1).F(0.3f));
  EXPECT_EQ(FSRActivated, 1);
  EXPECT_FLOAT_EQ(FSR_VALUE, 0.3f);
  script_render_quadnoalpha(Args().I(50042).I(0).I(0).I(RENDERX).I(RENDERY).F(0).F(0).F(1).F(1));
  ASSERT_NE(vb_rcas, nullptr);
  const struct {
    const char* what;
    int (*call)(Variable*);
    int nt, x, w, target;
    bool sharpened;
  } rows[] = {
      {"QuadNA of surface 5", script_render_quadnoalpha, 50042, 0, RENDERX, 13, true},
      {"QuadNA one pixel narrower", script_render_quadnoalpha, 50042, 0, RENDERX - 1, 13, false},
      {"QuadNA into a secondary surface", script_render_quadnoalpha, 50042, 0, RENDERX, 50038, false},
      {"QuadNA off the corner", script_render_quadnoalpha, 50042, 1, RENDERX, 13, false},
      {"QuadNA of surface 3", script_render_quadnoalpha, 50040, 0, RENDERX, 13, false},
      {"QuadNA of surface 7", script_render_quadnoalpha, 50044, 0, RENDERX, 13, false},
      {"QuadBlend of surface 4", script_render_quad_blend, 50041, 0, RENDERX, 13, true},
      {"QuadBlendColor of surface 6", script_render_quad_color, 50043, 0, RENDERX, 13, true},
      {"Quad of surface 6", script_render_quad, 50043, 0, RENDERX, 13, false},
  };
  QUADS_R = 0.25f;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    Render.SetParams(9, r.target);
    if (r.target != 13) Render.SetViewport(0, 0, 64, 32);
    Mark(vb_rcas);
    r.call(Args().I(r.nt).I(r.x).I(0).I(r.w).I(RENDERY).F(0.9f).F(0.9f).F(0.9f).F(0.9f));
    EXPECT_EQ(DrewThrough(vb_rcas), r.sharpened);
    if (r.sharpened) {
      EXPECT_FLOAT_EQ(Corner()[0], 0.25f);  // the QUADS colour, whatever the arguments
      EXPECT_FLOAT_EQ(Parameter(vb_rcas, "RCAS")->value_vector[0], 0.3f);
      EXPECT_FLOAT_EQ(Parameter(vb_rcas, "SIZEDEST")->value_vector[2], 1.0f / RENDERX);
    }
  }
  FSRActivated = 0;
  Render.SetParams(9, 13);
  Mark(vb_rcas);
  script_render_quadnoalpha(Args().I(50042).I(0).I(0).I(RENDERX).I(RENDERY).F(0).F(0).F(1).F(1));
  EXPECT_FALSE(DrewThrough(vb_rcas));
}

TEST_F(Quads, TheFsrQuadIgnoresTheSourceSize) {
  std::vector<std::vector<float>> got;
  for (int src : {16, 320, 1}) {
    script_render_quad_fsr(Args().I(50038).I(640).I(480).I(src).I(src).F(0.2f));
    std::vector<float> v(Parameter(vb_rcas, "SIZETEX")->value_vector, Parameter(vb_rcas, "SIZETEX")->value_vector + 4);
    v.push_back(Parameter(vb_rcas, "RCAS")->value_vector[0]);
    got.push_back(v);
  }
  EXPECT_EQ(got[0], (std::vector<float>{640, 480, 1.0f / 640, 1.0f / 480, 0.2f}));
  EXPECT_EQ(got[1], got[0]);
  EXPECT_EQ(got[2], got[0]);
  EXPECT_EQ(Render.quadEffect, nullptr);
}

TEST_F(Quads, AnEffectThatDoesNotCompileDrawsAPlainQuad) {
  const char* kept = script_exposure;
  script_exposure = "[DEFINES]\nTEXTURE Tex;\n[TECHNIQUE]\nModel3\n[PASS0]\n[POSITION]\noPos = nothing here;\n";
  FreeScriptQuadEffects();
  for (int k = 0; k < 2; ++k) {
    Args a;
    a.I(50040).I(0).I(0).I(64).I(32).F(0.5f).F(1);
    EXPECT_EQ(script_render_quad_expo(a), 0);
    EXPECT_EQ(vb_expo, nullptr);
    EXPECT_EQ(Render.quadCount, 0);  // the quad was drawn, plainly
    EXPECT_EQ(Corner(), (std::vector<float>{1, 1, 1, 1, 0, 0}));
  }
  script_exposure = kept;
  FreeScriptQuadEffects();
}

// The eye looks along +x; focal 768 on a 768-high surface.
TEST_F(Quads, TheFogBandSpansTwoTextureWidths) {
  const float focal = Render.focal;
  Render.focal = 768;
  Camera = CVector{0, 0, 0};
  Target = CVector{1, 0, 0};
  const int h = Render.GetHeight();
  Observe();
  script_render_brouillard(Args().F(100).F(1).F(0.5f).F(0.25f).F(1).I(50040));
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{1, 1}, {1, 17}}));
  const float* t = Render.quads.texcoords0;
  const float k = 100.0f * float(h) / (768 * 10);
  EXPECT_FLOAT_EQ(t[0], -0.5f);
  EXPECT_FLOAT_EQ(t[1], -k);
  EXPECT_FLOAT_EQ(t[4], 1.5f);
  EXPECT_FLOAT_EQ(t[5], k);
  EXPECT_FLOAT_EQ(Render.quads.colours[1], 0.5f);
  Render.focal = focal;
  Camera = Target = CVector{0, 0, 0};
}

TEST_F(Quads, LinesAreQueued) {
  script_render_line(Args().F(10).F(10).F(100).F(10).F(1).F(0).F(0));
  script_render_3dline(Args().V(0, 0, 0).V(1, 2, 3).F(0).F(1).F(0));
  EXPECT_EQ(Error(), "");
  Clear();
  script_render_3dline(Args().F(0).F(0).F(0).F(1).F(0));
  EXPECT_EQ(Error(), "Pointer is invalid.");
  Render.Flush();
}

}  // namespace
