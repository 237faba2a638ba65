// Screen quads of scripts in pixels on the OpenGL device, each against a value
// computed by hand: a textured quad's place, a blended colour, a gradient's
// middle column, the exposure effect's formula, a line and a 2D text at rest
// (frames kept in <artifacts>/script-world/).
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "../../platform/duzod_gl_fixture.h"
#include "../../render/interface_fixture.h"  // FreeBuiltins
#include "image/imagedata.h"
#include "foundation/runtime.h"  // Required for: QUADS_R to QUADS_A
#include "image/png.h"
#include "render/api.h"
#include "scene/qel.h"
#include "scriptapi/world/quads.h"
#include "scriptapi/world/shaderparams.h"
#include "scriptapi/world/shaders.h"
#include "scriptapi/world/states.h"
#include "scriptapi/world/text2d.h"
#include "scriptapi/world/textlist.h"
#include "editor/text/editinput.h"  // Required for: RENDERX, RENDERY
#include "editor/toolkit/fonte.h"
#include "gl_shots.h"
#include "world_fixture.h"

namespace {

using world::Args;

constexpr int kWidth = 320, kHeight = 240;
enum { RED = 3, WHITE = 4, TEXEL = 5 };

class QuadsGL : public DuzodGL {
 protected:
  C3DAPI* previous = nullptr;
  void SetUp() override {
    OpenDevice(kWidth, kHeight);
    if (HasFatalFailure()) return;
    previous = TheClass3DAPI;
    TheClass3DAPI = nullptr;
    ASSERT_EQ(Render.InitVideoWindowed(kWidth, kHeight, 0), 1);
    Uniform(RED, 255, 0, 0);
    Uniform(WHITE, 255, 255, 255);
    Uniform(TEXEL, 51, 102, 153);
    MACHINE_STATE = 1;
  }
  void TearDown() override {
    FreeScriptQuadEffects();
    if (Render.videoReady) Render.FreeVideo();
    Render.videoReady = 0;
    FreeBuiltins();
    TheClass3DAPI = previous;
    CloseDevice();
  }
  static void Uniform(int slot, unsigned char r, unsigned char g, unsigned char b) {
    static char pixels[4 * 4 * 4];
    for (int i = 0; i < 16; ++i) {
      pixels[4 * i] = char(r), pixels[4 * i + 1] = char(g), pixels[4 * i + 2] = char(b), pixels[4 * i + 3] = char(255);
    }
    Render.CreateTexture(slot, 4, 4, pixels, 4, 4, 0);
  }
  // A frame on the window cleared to black.
  static void Frame() {
    ASSERT_TRUE(Render.BEGIN());
    Render.SetParams(9, 13);
    Render.SetViewport(0, 0, kWidth, kHeight);
    Render.ClearVideoAndZBuffer(0, 0, 0, 1);
  }
  // The frame's pixels, kept as script-world/name.png; the frame ends.
  static std::vector<unsigned char> Shot(const char* name) { return world_gl::Shot("script-world", name); }
  static std::vector<int> At(const std::vector<unsigned char>& p, int x, int y) {
    return world_gl::Pixel(p, kWidth, x, y);
  }
  static void Near(const std::vector<int>& got, const std::vector<int>& want, int tolerance, const char* what) {
    world_gl::Near(got, want, tolerance, what);
  }
};

TEST_F(QuadsGL, ATexturedQuadCoversItsRectangle) {
  Frame();
  script_render_quad(Args().I(RED).I(10).I(20).I(30).I(40).F(0).F(0).F(1).F(1));
  const std::vector<unsigned char> p = Shot("quad_red");
  ASSERT_EQ(p.size(), size_t(4 * kWidth * kHeight));
  Near(At(p, 25, 40), {255, 0, 0}, 0, "inside");
  Near(At(p, 5, 5), {0, 0, 0}, 0, "outside");
}

TEST_F(QuadsGL, BlendedColourAndGradient) {
  Frame();
  script_render_quad_color(Args().I(WHITE).I(0).I(0).I(64).I(64).F(0).F(0).F(1).F(0.5f));
  QUADS_R = 1, QUADS_G = 0, QUADS_B = 0, QUADS_A = 1;
  QUADS_R2 = 0, QUADS_G2 = 0, QUADS_B2 = 1, QUADS_A2 = 1;
  script_render_quadgradient(Args().I(WHITE).I(0).I(100).I(256).I(40).F(0).F(0).F(1).F(1).I(1));
  QUADS_R = QUADS_G = QUADS_B = QUADS_A = 1;
  QUADS_R2 = QUADS_G2 = QUADS_B2 = QUADS_A2 = 1;
  const std::vector<unsigned char> p = Shot("quad_blend_gradient");
  ASSERT_FALSE(p.empty());
  Near(At(p, 32, 32), {0, 0, 128}, 1, "half blue over black");
  Near(At(p, 128, 120), {127, 0, 128}, 2, "the gradient's middle column");
}

// t = 0.3 r + 0.6 g + 0.1 b = 0.36 for (51, 102, 153); (0, 1): 1.36 x the texel;
// (0, 0): t = 1, twice the texel, clamped.
TEST_F(QuadsGL, TheExposureEffectFollowsItsFormula) {
  const struct {
    float prm1, prm2;
    std::vector<int> want;
  } rows[] = {{0, 1, {69, 139, 208}}, {0, 0, {102, 204, 255}}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.prm2);
    Frame();
    script_render_quad_expo(Args().I(TEXEL).I(0).I(0).I(64).I(64).F(r.prm1).F(r.prm2));
    const std::vector<unsigned char> p = Shot(r.prm2 ? "exposure_0_1" : "exposure_0_0");
    ASSERT_FALSE(p.empty());
    Near(At(p, 32, 32), r.want, 1, "exposed texel");
  }
}

// A script effect sampling "Second", bound to secondary surface 1 cleared to
// green, draws the batched quads in place of the built-in quad effects ("Tex"
// is the quad's own texture, which the flush gives every quad effect).
TEST_F(QuadsGL, QuadsDrawnThroughAScriptEffect) {
  static const char kSample[] =
      "[VERTEXFORMAT]\nXYZ DIFFUSE TEX0\n[DEFINES]\nTEXTURE Tex;\nTEXTURE Second;\nMATRIX PROJ;\n[TECHNIQUE]\n"
      "MODEL2X\n[PASS0]\n[POSITION]\noPos = iPos *4 PROJ;\n[MAPPING0]\noTexture0.xy = iTexture0.xy;\n[SHADER]\n"
      "c = sample(1, Tex0);\nOut = c;\n[RENDER_STATE]\nTexture[0] Tex\nTexture[1] Second\n[END]\n";
  QEL* acting = ActualScene;
  ActualScene = &Scene;
  Render.setupRenderTexture(0, 32, 32);
  Args a;
  a.I(4);
  Variable* v = a;
  v[1].text = const_cast<char*>(kSample);
  v[1].size = int(sizeof kSample);
  ASSERT_EQ(script_create_shaders_from_str(v), 1);
  Frame();
  Render.SetParams(9, 50038);
  Render.ClearVideoAndZBuffer(0, 1, 0, 1);
  Render.SetParams(9, 13);
  Render.SetViewport(0, 0, kWidth, kHeight);
  EXPECT_EQ(script_set_shaders_texture(Args().I(4).S("Second").I(50038)), 0);
  EXPECT_EQ(script_overclass_by_shader(Args().I(4)), 0);
  script_render_quad(Args().I(WHITE).I(100).I(100).I(40).I(40).F(0).F(0).F(1).F(1));
  EXPECT_EQ(script_overclass_by_shader_null(Args()), 0);
  const std::vector<unsigned char> p = Shot("quad_script_effect");
  ASSERT_FALSE(p.empty());
  Near(At(p, 120, 120), {0, 255, 0}, 1, "the surface's green");
  Near(At(p, 50, 50), {0, 0, 0}, 0, "outside");
  script_free_all_shaders(Args());
  ActualScene = acting;
}

// y = 10 is the edge between rows 9 and 10: the rasteriser fills one of them.
TEST_F(QuadsGL, ALineRunsAlongItsRow) {
  Frame();
  script_render_line(Args().F(10).F(10).F(100).F(10).F(1).F(0).F(0));
  const std::vector<unsigned char> p = Shot("line");
  ASSERT_FALSE(p.empty());
  const int row = At(p, 50, 10)[0] == 255 ? 10 : 9;
  for (int x : {10, 12, 50, 98}) Near(At(p, x, row), {255, 0, 0}, 0, "on the line");
  for (int x : {8, 102}) Near(At(p, x, row), {0, 0, 0}, 0, "past its ends");
  Near(At(p, 50, 19 - row), {0, 0, 0}, 0, "the other row");
  Near(At(p, 50, 20), {0, 0, 0}, 0, "below the line");
}

// A red text at rest at (0, 0) of a 320 x 240 view, two glyphs 6 wide and 12
// high with a spacing of 1: its line of 14 pixels starts at 160 - 7 = 153 with
// its top at 120; red lies only there (2 pixels of margin), black in the
// spacing column 159 and everywhere else.
TEST_F(QuadsGL, ATextAtRestLiesInItsBox) {
  const Fonte saved = Rfont;
  const int savedX = RENDERX, savedY = RENDERY;
  Rfont = Fonte();
  Rfont.SetAPI(&Render);
  const int w = 20, h = 12;
  unsigned char* strip = static_cast<unsigned char*>(calloc(size_t(w) * h, 4));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (x % 10 < 6) memset(strip + 4 * (size_t(y) * w + x), 255, 4);
  ASSERT_EQ(Rfont.MemLoad(strip, w, h, "HI", 1700), 1);
  RENDERX = kWidth;
  RENDERY = kHeight;
  list_text[0] = TextRecord{};
  script_set_color(Args().F(1).F(0).F(0));
  script_add_text(Args().I(0).S("HI"));
  script_set_color(Args().F(1).F(1).F(1));
  Frame();
  script_play_text_anim(Args().I(0).I(0));
  const std::vector<unsigned char> p = Shot("text_at_rest");
  Rfont.Free();
  Rfont = saved;
  RENDERX = savedX;
  RENDERY = savedY;
  list_text[0] = TextRecord{};
  ASSERT_EQ(p.size(), size_t(4 * kWidth * kHeight));
  Near(At(p, 155, 125), {255, 0, 0}, 1, "the first glyph");
  Near(At(p, 163, 130), {255, 0, 0}, 1, "the second glyph");
  Near(At(p, 159, 125), {0, 0, 0}, 1, "the spacing between them");
  int outside = 0, red = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const std::vector<int> c = At(p, x, y);
      if (c[1] > 2 || c[2] > 2) ++outside;
      if (c[0] <= 2) continue;
      ++red;
      if (x < 153 - 2 || x >= 167 + 2 || y < 120 - 2 || y >= 132 + 2) ++outside;
    }
  EXPECT_GE(red, 2 * 6 * 12 - 24);
  EXPECT_EQ(outside, 0);
}

}  // namespace
