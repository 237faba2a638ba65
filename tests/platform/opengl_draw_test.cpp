// Effects compiled to GLSL program objects and drawn through OpenGL: compile
// results and messages, 2D quads read back as pixels on the window and through an
// off-screen surface, the full quad batch, and parameters reaching every pass.
#include <string.h>

#include <string>

#include "opengl_fixture.h"

namespace {

class DrawTest : public OpenGLTest {
 protected:
  // The viewer's frame start: surfaces, window viewport, cleared black, white slot 1023.
  void Frame() {
    // What earlier tests of the program may have left in the shared context.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    ASSERT_EQ(ViewerSetUp(), 1);
    static char white[16 * 16 * 4];
    memset(white, 255, sizeof white);
    api->CreateTexture(1023, 16, 16, white, 16, 16, 0);
    api->BEGIN();
    api->SetParams(9, 13);
    api->SetViewport(0, 0, kWindowWidth, kWindowHeight);
    api->ClearVideoAndZBuffer(0, 0, 0, 1);
    Plain();
  }
  // Culling off the quads' way, no depth test, no blending, the white texture.
  void Plain() {
    api->SetParams(4, 1);
    api->SetParams(4, 5);
    api->SetParams(1, 0);
    api->SetParams(6, 0);
    api->SetTexture(1023);
  }
  // The window pixel at (x, y), y from the top.
  static void Pixel(int x, int y, unsigned char* rgba) {
    glReadPixels(x, kWindowHeight - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  }
};

// An effect in the system's shader language with one texture and a matrix.
std::string QuadEffect(const char* defines = "", const char* position = "oPos = iPos *4 PROJ;\n") {
  return std::string("[VERTEXFORMAT]\nXYZ DIFFUSE TEX0\n[DEFINES]\nTEXTURE Tex;\nMATRIX PROJ;\n") + defines +
         "[TECHNIQUE]\nMODEL2X\n[PASS0]\n[POSITION]\n" + position +
         "[DIFFUSE]\noDiffuse = iDiffuse;\n[MAPPING0]\noTexture0.xy = iTexture0.xy;\n"
         "[SHADER]\nc = sample(0, Tex0);\nOut = c * Diffuse;\n[RENDER_STATE]\nTexture[0] Tex\n[END]\n";
}

TEST_F(DrawTest, CompileResultsAndMessages) {
  const struct {
    std::string text;
    const char* starts;  // null: success
  } rows[] = {
      {QuadEffect(), nullptr},
      // The reader's own message.
      {"[VERTEXFORMAT]\nXYZ\n[TECHNIQUE]\n[PASS4]\n[END]\n", "Syntax error in line : 3 : \"[PASS4]\""},
      // A name OpenGL keeps for itself: the vertex text does not compile.
      {QuadEffect("VECTOR gl_Reserved;\n", "oPos = iPos *4 PROJ;\noPos.x = gl_Reserved.x;\n"),
       "Vertex:\r\n0001\t"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    CVertexBuffer vb;
    // Twice: a failed effect is released, so the second call compiles and reports again.
    for (int attempt = 0; attempt < 2; ++attempt) {
      const char* message = vb.SetVertexProgram(const_cast<char*>(row.text.c_str()));
      if (!row.starts) {
        EXPECT_EQ(message, nullptr) << message;
        EXPECT_NE(vb.format & VB_EFFECT, 0);
      } else {
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(strncmp(message, row.starts, strlen(row.starts)), 0) << message;
        EXPECT_EQ(vb.effect, nullptr);
        EXPECT_EQ(vb.format & VB_EFFECT, 0);
      }
      FreeShaderMessage(message);
    }
    vb.Release();
  }
}

TEST_F(DrawTest, QuadsLandWhereTheyAreAsked) {
  Frame();
  const struct {
    float x, y, w, h, r, g, b;
  } quads[] = {{100, 50, 40, 20, 1, 0, 0}, {700, 500, 30, 60, 0, 0, 1}, {0, 0, 10, 10, 0, 1, 0}};
  for (const auto& q : quads) api->Quad(q.x, q.y, q.w, q.h, 0, 0, 1, 1, q.r, q.g, q.b, 1);
  api->Flush();
  for (const auto& q : quads) {
    SCOPED_TRACE(q.x);
    unsigned char in[4], left[4], below[4];
    Pixel((int)(q.x + 2), (int)(q.y + 2), in);
    Pixel((int)(q.x + q.w + 2), (int)(q.y + 2), left);
    Pixel((int)(q.x + 2), (int)(q.y + q.h + 2), below);
    EXPECT_EQ(in[0], q.r * 255);
    EXPECT_EQ(in[1], q.g * 255);
    EXPECT_EQ(in[2], q.b * 255);
    EXPECT_EQ(left[0] + left[1] + left[2], 0);
    EXPECT_EQ(below[0] + below[1] + below[2], 0);
  }
  api->END();
}

TEST_F(DrawTest, TheFiveHundredThirteenthQuadFlushesTheFirst512) {
  Frame();
  for (int i = 0; i < 513; ++i) api->Quad((float)(i % 400) * 2, (float)(i / 400) * 4, 1, 1, 0, 0, 1, 1, 1, 1, 1, 1);
  EXPECT_EQ(api->quadCount, 1);
  unsigned char p[4];
  Pixel(2 * 511 % 800, 4, p);  // quad 511, drawn
  EXPECT_EQ(p[0], 255);
  Pixel(2 * 112, 4, p);  // quad 512, waiting
  EXPECT_EQ(p[0], 0);
  api->Flush();
  Pixel(2 * 112, 4, p);
  EXPECT_EQ(p[0], 255);
  api->END();
}

// A quad drawn into a surface at y = 0, then the surface drawn on the window through
// a quad that samples it: the band comes out at the top, as it was drawn.
TEST_F(DrawTest, SurfaceRoundTripKeepsTheTopAtTheTop) {
  Frame();
  api->SetParams(9, 50038);
  api->SetViewport(0, 0, 128, 128);
  api->ClearVideoAndZBuffer(0, 0, 1, 1);
  Plain();
  api->Quad(0, 0, 128, 16, 0, 0, 1, 1, 1, 0, 0, 1);
  api->Flush();
  api->SetParams(9, 13);
  api->SetViewport(0, 0, kWindowWidth, kWindowHeight);
  Plain();
  api->SetTexture(-1);
  api->Quad(0, 0, 128, 128, 0, 0, 1, 1, 1, 1, 1, 1);
  api->Flush();
  unsigned char top[4], bottom[4];
  Pixel(64, 4, top);
  Pixel(64, 120, bottom);
  EXPECT_EQ(top[0], 255);
  EXPECT_EQ(top[2], 0);
  EXPECT_EQ(bottom[0], 0);
  EXPECT_EQ(bottom[2], 255);
  api->END();
}

// Each pass has its own program: a colour set once reaches both.
TEST_F(DrawTest, ParametersReachEveryPass) {
  Frame();
  const char* text =
      "[VERTEXFORMAT]\nXYZ DIFFUSE TEX0\n[DEFINES]\nMATRIX PROJ;\nVECTOR Tint;\n[TECHNIQUE]\nMODEL2X\n"
      "[PASS0]\n[POSITION]\noPos = iPos *4 PROJ;\n[DIFFUSE]\noDiffuse = Tint;\n[SHADER]\nOut = Diffuse;\n"
      "[RENDER_STATE]\n"
      "[PASS1]\n[POSITION]\noPos = iPos *4 PROJ;\n[DIFFUSE]\noDiffuse = Tint;\n[SHADER]\nOut = Diffuse;\n"
      "[RENDER_STATE]\nBlend True\nSrcBlend One\nDstBlend One\n[END]\n";
  CVertexBuffer fx;
  const char* message = fx.SetVertexProgram(const_cast<char*>(text));
  EXPECT_EQ(message, nullptr) << message;
  FreeShaderMessage(message);
  ASSERT_NE(fx.effect, nullptr);
  ASSERT_EQ(Shader()->PassCount(fx.effect), 2);
  fx.setVector4("Tint", CVector4{0.25f, 0.125f, 0, 1});
  api->SetOverClassQuadEffect(&fx);
  api->Quad(10, 10, 20, 20, 0, 0, 1, 1, 1, 1, 1, 1);
  api->Flush();
  api->SetOverClassQuadEffect(nullptr);
  unsigned char p[4];
  Pixel(15, 15, p);
  // Pass 0 writes the tint, pass 1 adds it again.
  EXPECT_NEAR(p[0], 128, 2);
  EXPECT_NEAR(p[1], 64, 2);
  api->END();
  fx.Release();
}

}  // namespace
