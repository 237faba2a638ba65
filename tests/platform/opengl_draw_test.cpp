// Effects compiled to GLSL program objects and drawn through OpenGL: compile
// results and messages, 2D quads read back as pixels on the window and through an
// off-screen surface, the full quad batch, and parameters reaching every pass.
#include <string.h>

#include <string>

#include "opengl_fixture.h"
#include "platform/opengl/glinternal.h"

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

// A buffer without an effect goes through the built-in diffuse effect, whose
// matrices are OpenGL's view and projection: a quad 5 ahead of the camera over the
// upper half of the view (y runs downwards) lands above the window's centre.
TEST_F(DrawTest, BuiltInEffectDrawsUnderThePerspective) {
  Frame();
  api->SetParams(4, 0);
  api->SetProjectionFov(60.0f);
  CMatrix m;
  m.Id();
  api->LoadWorldMatrix(m);
  m.Translation(0, 0, 5);
  api->LoadViewMatrix(m);
  CVertexBuffer quad;
  quad.format = VB_POSITIONS | VB_COLOURS | VB_TEX0;
  quad.Init(4, 6);
  const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 0}, {-1, 0}};
  for (int v = 0; v < 4; ++v) {
    quad.positions[v * 3] = corners[v][0], quad.positions[v * 3 + 1] = corners[v][1], quad.positions[v * 3 + 2] = 0;
    quad.colours[v * 4] = 1, quad.colours[v * 4 + 1] = 0, quad.colours[v * 4 + 2] = 0, quad.colours[v * 4 + 3] = 1;
    quad.texcoords0[v * 2] = quad.texcoords0[v * 2 + 1] = 0.5f;
  }
  quad.SetIndices(0, 0, 1, 2);
  quad.SetIndices(1, 0, 2, 3);
  quad.UnlockVertices();
  quad.UnlockIndices();
  api->SetVertexBuffer(&quad);
  api->DrawVertexBuffer();
  unsigned char above[4], below[4];
  Pixel(kWindowWidth / 2, kWindowHeight / 2 - 50, above);
  Pixel(kWindowWidth / 2, kWindowHeight / 2 + 50, below);
  EXPECT_EQ(above[0], 255);
  EXPECT_EQ(above[1], 0);
  EXPECT_EQ(below[0], 0);
  api->SetVertexBuffer(nullptr);
  quad.Release();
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

namespace {

// Effects of the tests below: a tint (and an array) over positions given in clip
// space through PROJ, with or without a vertex colour.
const char kTintEffect[] =
    "[VERTEXFORMAT]\nXYZ DIFFUSE\n[DEFINES]\nMATRIX PROJ;\nVECTOR Tint;\nVECTOR Arr[10];\n[TECHNIQUE]\nMODEL2X\n"
    "[PASS0]\n[POSITION]\noPos = iPos *4 PROJ;\n[DIFFUSE]\nd = iDiffuse * Tint;\noDiffuse = d + Arr[9];\n"
    "[SHADER]\nOut = Diffuse;\n[RENDER_STATE]\n[END]\n";

CMatrix Identity() {
  CMatrix m;
  m.Id();
  return m;
}

class EffectDrawTest : public DrawTest {
 protected:
  CVertexBuffer fx;
  void Compile(const char* text) {
    std::string copy = text;
    const char* message = fx.SetVertexProgram(&copy[0]);
    EXPECT_EQ(message, nullptr) << message;
    FreeShaderMessage(message);
    ASSERT_NE(fx.effect, nullptr);
    fx.setMatrix("PROJ", Identity());
  }
  void TearDown() override {
    fx.Release();
    DrawTest::TearDown();
  }
  GLhandleARB Program(int pass = 0) {
    gl_backend::Program* p = gl_backend::ProgramOf(fx.effect);
    return p ? p->program[pass] : 0;
  }
  // A uniform of pass 0's program as OpenGL holds it.
  void Uniform(const char* name, float* out) {
    const GLint at = glGetUniformLocationARB(Program(), name);
    ASSERT_GE(at, 0) << name;
    glGetUniformfvARB(Program(), at, out);
  }
  GLint Attribute(const char* name) { return glGetAttribLocationARB(Program(), name); }
  static GLint Enabled(GLint at) {
    GLint on = 0;
    glGetVertexAttribivARB((GLuint)at, GL_VERTEX_ATTRIB_ARRAY_ENABLED_ARB, &on);
    return on;
  }
};

// A white (or uncoloured) quad over x0..x1 in clip space, the full height, drawn
// in one group or whole.
void MakeQuad(CVertexBuffer* vb, float x0, float x1, bool colours, bool grouped) {
  vb->Release();
  vb->format = VB_POSITIONS | (colours ? VB_COLOURS : 0);
  vb->Init(4, 6);
  vb->SetVertex(0, x0, -1, 0);
  vb->SetVertex(1, x1, -1, 0);
  vb->SetVertex(2, x1, 1, 0);
  vb->SetVertex(3, x0, 1, 0);
  for (int i = 0; i < 4; ++i) vb->SetColor(i, 1, 1, 1, 1);
  vb->SetIndices(0, 0, 1, 2);
  vb->SetIndices(1, 0, 2, 3);
  vb->vertex_layout = 0;
  vb->groups.Free();
  vb->groups_used = 0;
  if (grouped) {
    CIndicesSE g;
    g.IndexStart = 0;
    g.IndexEnd = 6;
    g.VertexMin = 0;
    g.VertexMax = 3;
    g.id = -1;
    vb->groups.Add(g);
    vb->groups_used = 1;
  }
}

}  // namespace

// Setters reach the program's uniforms: the value each writes, the element-7 write
// sending elements 0 to 7 only, and a value sent once per change.
TEST_F(EffectDrawTest, SettersReachTheUniforms) {
  Frame();
  Compile(kTintEffect);
  api->SetOverClassQuadEffect(&fx);
  auto draw = [&] {
    api->Quad(10, 10, 20, 20, 0, 0, 1, 1, 1, 1, 1, 1);
    api->Flush();
  };
  struct Case {
    const char* what;
    void (*set)(CVertexBuffer*);
    float tint[4];
  } cases[] = {
      {"setFloat", [](CVertexBuffer* b) { b->setFloat("Tint", 0.5f); }, {0.5f, 0.5f, 0.5f, 0}},
      {"setPoint", [](CVertexBuffer* b) { b->setPoint("Tint", CVector{1, 2, 3}); }, {1, 2, 3, 1}},
      {"setVector", [](CVertexBuffer* b) { b->setVector("Tint", CVector{1, 2, 3}); }, {1, 2, 3, 0}},
      {"setRGBA", [](CVertexBuffer* b) { b->setRGBA("Tint", 0.1f, 0.2f, 0.3f, 0.4f); }, {0.1f, 0.2f, 0.3f, 0.4f}},
      {"setRGB", [](CVertexBuffer* b) { b->setRGB("Tint", 0.1f, 0.2f, 0.3f); }, {0.1f, 0.2f, 0.3f, 0}},
      {"setVector4", [](CVertexBuffer* b) { b->setVector4("Tint", CVector4{4, 3, 2, 1}); }, {4, 3, 2, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.set(&fx);
    draw();
    float v[4];
    Uniform("Tint", v);
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(v[k], c.tint[k]) << k;
  }

  // Element 7 sends 8 vectors: element 8, set behind the back end's back, stays.
  glUseProgramObjectARB(Program());
  glUniform4fARB(glGetUniformLocationARB(Program(), "Arr[8]"), 9, 9, 9, 9);
  fx.setVector4ArrayElement("Arr", 7, CVector4{7, 6, 5, 4});
  draw();
  float e7[4], e8[4];
  Uniform("Arr[7]", e7);
  Uniform("Arr[8]", e8);
  EXPECT_EQ(e7[0], 7);
  EXPECT_EQ(e7[3], 4);
  EXPECT_EQ(e8[0], 9) << "only elements 0 to 7 are sent";

  // Nothing set since the last draw: nothing sent. A new value is sent again.
  glUseProgramObjectARB(Program());
  glUniform4fARB(glGetUniformLocationARB(Program(), "Tint"), 8, 8, 8, 8);
  draw();
  float t[4];
  Uniform("Tint", t);
  EXPECT_EQ(t[0], 8) << "an unchanged value is not uploaded again";
  fx.setFloat("Tint", 0.25f);
  draw();
  Uniform("Tint", t);
  EXPECT_EQ(t[0], 0.25f);
  api->SetOverClassQuadEffect(nullptr);
  api->END();
}

// A reader message quotes its statement whole, past 128 bytes.
TEST_F(DrawTest, ReaderMessageKeepsItsWholeText) {
  std::string statement = "oPos = iPos";
  for (int i = 0; i < 20; ++i) statement += " + iPos";
  statement += " + NotDeclaredAnywhere;";
  std::string text = std::string("[VERTEXFORMAT]\nXYZ\n[DEFINES]\nMATRIX PROJ;\n[TECHNIQUE]\nMODEL2X\n[PASS0]\n") +
                     "[POSITION]\n" + statement + "\n[SHADER]\nOut = 1;\n[END]\n";
  CVertexBuffer vb;
  const char* message = vb.SetVertexProgram(&text[0]);
  ASSERT_NE(message, nullptr);
  // The statement without blanks, on line 8 counted from 0.
  std::string packed = "oPos=iPos";
  for (int i = 0; i < 20; ++i) packed += "+iPos";
  packed += "+NotDeclaredAnywhere";
  EXPECT_EQ(std::string(message),
            "Variable undefined in line : 8 : \"" + packed + "\" unknown \"NotDeclaredAnywhere\"");
  EXPECT_GT(strlen(message), 128u);
  FreeShaderMessage(message);
  vb.Release();
}

// Grouped draws leave their arrays enabled for the next draw with the effect;
// draws without groups, and grouped draws of skinned or key-stream buffers, leave
// none. Every draw enables what it needs and disables what it does not feed, so
// each quad lands and no array is left pointing at another buffer's arrays.
TEST_F(EffectDrawTest, AttributeArraysBetweenDraws) {
  Frame();
  Compile(kTintEffect);
  fx.setVector4("Tint", CVector4{0, 1, 0, 1});
  api->SetParams(4, 0);
  CVertexBuffer left, right;
  const GLint position = Attribute("VertexPosition"), colour = Attribute("VertexColor");
  ASSERT_GE(position, 0);
  ASSERT_GE(colour, 0);
  struct Step {
    const char* what;
    bool isLeft, colours, grouped;
    int extraFormat;
    GLint positionOn, colourOn;  // after the draw
  } steps[] = {
      {"grouped", true, true, true, 0, 1, 1},
      {"grouped, other buffer", false, true, true, 0, 1, 1},
      {"grouped, no colours", true, false, true, 0, 1, 0},
      {"whole", false, true, false, 0, 0, 0},
      {"grouped after whole", true, true, true, 0, 1, 1},
      {"grouped, skinned", false, true, true, VB_SKINNING, 0, 0},
      {"grouped after skinned", true, true, true, 0, 1, 1},
      {"grouped, key streams", false, true, true, VB_KEY_STREAMS, 0, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    CVertexBuffer* vb = s.isLeft ? &left : &right;
    MakeQuad(vb, s.isLeft ? -1.0f : 0.0f, s.isLeft ? 0.0f : 1.0f, s.colours, s.grouped);
    vb->format |= s.extraFormat;
    api->ClearVideoAndZBuffer(0, 0, 0, 1);
    api->SetParams(4, 0);
    api->SetEffect(&fx);
    api->SetVertexBuffer(vb);
    api->DrawVertexBuffer();
    api->SetEffect(nullptr);
    EXPECT_EQ(Get(GL_CURRENT_PROGRAM), (GLint)Program());
    EXPECT_EQ(Enabled(position), s.positionOn);
    EXPECT_EQ(Enabled(colour), s.colourOn);
    unsigned char in[4], out[4];
    const int x = s.isLeft ? kWindowWidth / 4 : 3 * kWindowWidth / 4;
    Pixel(x, kWindowHeight / 2, in);
    Pixel(kWindowWidth - x, kWindowHeight / 2, out);
    EXPECT_EQ(in[1], s.colours ? 255 : 0);
    EXPECT_EQ(out[1], 0);
  }
  // Arrays left enabled do not outlive the buffer they point into.
  MakeQuad(&left, -1, 0, true, true);
  api->SetEffect(&fx);
  api->SetVertexBuffer(&left);
  api->DrawVertexBuffer();
  api->SetEffect(nullptr);
  ASSERT_EQ(Enabled(position), 1);
  left.Release();
  EXPECT_EQ(Enabled(position), 0);
  EXPECT_EQ(Enabled(colour), 0);
  right.Release();
  api->END();
}

// A purged buffer in buffer objects still draws its white colours (tinted green),
// whether they are held in its row, it has no row, or its row leaves them out.
TEST_F(EffectDrawTest, PurgedBuffersStillDraw) {
  Frame();
  Compile(kTintEffect);
  fx.setVector4("Tint", CVector4{0, 1, 0, 1});
  const struct {
    const char* what;
    int format;
  } rows[] = {
      {"colours in the row", VB_COLOURS},
      {"skinned outside format 5: no row", VB_COLOURS | VB_SKINNING},
      {"colours outside row 5", VB_COLOURS | VB_NORMALS | VB_TEX0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    CVertexBuffer vb;
    vb.format = VB_POSITIONS | VB_BUFFER_OBJECTS | row.format;
    vb.Init(4, 6);
    const float corners[4][2] = {{-1, -1}, {0, -1}, {0, 1}, {-1, 1}};
    for (int i = 0; i < 4; ++i) {
      vb.SetVertex(i, corners[i][0], corners[i][1], 0);
      vb.SetColor(i, 1, 1, 1, 1);
    }
    vb.UnlockVertices();
    vb.SetIndices(0, 0, 1, 2);
    vb.SetIndices(1, 0, 2, 3);
    vb.UnlockIndices();
    vb.Purge();
    api->ClearVideoAndZBuffer(0, 0, 0, 1);
    api->SetParams(4, 0);
    api->SetEffect(&fx);
    api->SetVertexBuffer(&vb);
    api->DrawVertexBuffer();
    api->SetEffect(nullptr);
    unsigned char in[4];
    Pixel(kWindowWidth / 4, kWindowHeight / 2, in);
    EXPECT_EQ(in[1], 255);
    vb.Release();
  }
  api->END();
}

// With sharing on, a second buffer compiled from the same text takes the first
// one's effect and program objects; a clone does too. Releasing a sharer leaves
// the owner's programs working; a clone of an effect that is not a shader
// program gets no program objects.
TEST_F(EffectDrawTest, SharedAndClonedEffectsUseTheOwnersPrograms) {
  Frame();
  EffectSharing = 1;
  Compile(kTintEffect);
  CVertexBuffer shared, clone;
  std::string copy = kTintEffect;
  EXPECT_EQ(shared.SetVertexProgram(&copy[0]), nullptr);
  clone.CloneVertexProgram(&fx);
  int entries = 0;
  for (CElement<CShaderString>* e = AllocatedShaders.First; e; e = e->next) ++entries;
  EXPECT_EQ(entries, 1) << "the owner's entry only";
  for (CVertexBuffer* b : {&shared, &clone}) {
    EXPECT_EQ(b->effect, fx.effect);
    EXPECT_EQ(b->effect_borrowed, 1);
    EXPECT_NE(b->format & VB_EFFECT, 0);
  }
  // Drawn through a sharer, the owner's program runs with the values set through it.
  shared.setMatrix("PROJ", Identity());
  shared.setVector4("Tint", CVector4{1, 0, 0, 1});
  CVertexBuffer quad;
  MakeQuad(&quad, -1, 0, true, false);
  auto drawWith = [&](CVertexBuffer* effect) {
    api->ClearVideoAndZBuffer(0, 0, 0, 1);
    api->SetParams(4, 0);
    api->SetEffect(effect);
    api->SetVertexBuffer(&quad);
    api->DrawVertexBuffer();
    api->SetEffect(nullptr);
    unsigned char p[4];
    Pixel(kWindowWidth / 4, kWindowHeight / 2, p);
    return p[0];
  };
  EXPECT_EQ(drawWith(&shared), 255);
  EXPECT_EQ(Get(GL_CURRENT_PROGRAM), (GLint)Program());
  shared.Release();
  clone.Release();
  EXPECT_NE(gl_backend::ProgramOf(fx.effect), nullptr);
  EXPECT_TRUE(glIsProgram(Program()));
  fx.setVector4("Tint", CVector4{0, 0, 1, 1});
  unsigned char p[4];
  drawWith(&fx);
  Pixel(kWindowWidth / 4, kWindowHeight / 2, p);
  EXPECT_EQ(p[2], 255);
  EffectSharing = 0;

  CVertexBuffer plain, plainClone;
  std::string fixed = "[VERTEXFORMAT]\nXYZ\n[TECHNIQUE]\n[PASS0]\n[END]\n";
  EXPECT_EQ(plain.SetVertexProgram(&fixed[0]), nullptr);
  ASSERT_NE(plain.effect, nullptr);
  plainClone.CloneVertexProgram(&plain);
  EXPECT_EQ(plainClone.effect, plain.effect);
  EXPECT_EQ(gl_backend::ProgramOf(plain.effect), nullptr);
  plainClone.Release();
  plain.Release();
  quad.Release();
  api->END();
}

// A stencil shadow-volume draw: two-sided stencil writing (every bit, always
// passing with reference 1) with the operations of the volume method and entry
// 85, depth test on with writes off, colour writes off; culling comes back on with
// counter-clockwise front faces even when entry 80 held 1 before.
TEST_F(EffectDrawTest, ShadowVolumeStencilState) {
  Frame();
  ASSERT_TRUE(api->stencilOn);
  CVertexBuffer volume;
  const struct {
    int kind24;  // SetParams 24: 76 depth-fail counting, 77 and 88 counting on passes
    GLenum front[3], back[3];  // the stencil write mode leaves entry 85 at 0: keep
  } rows[] = {
      {76, {GL_KEEP, GL_INCR_WRAP, GL_KEEP}, {GL_KEEP, GL_DECR_WRAP, GL_KEEP}},
      {77, {GL_KEEP, GL_KEEP, GL_INCR_WRAP}, {GL_KEEP, GL_KEEP, GL_DECR_WRAP}},
      {88, {GL_KEEP, GL_KEEP, GL_INCR_WRAP}, {GL_KEEP, GL_KEEP, GL_DECR_WRAP}},
  };
  api->SetLightPoint(0, CVector{0, 0, -5}, 1, 1, 1, 1, 100);
  for (const auto& r : rows) {
    SCOPED_TRACE(r.kind24);
    MakeQuad(&volume, -1, 1, false, false);
    volume.format |= VB_SHADOW_VOLUME;
    volume.light_index = 0;
    volume.extrusion = 10;
    api->SetParams(24, r.kind24);
    api->add(85);
    api->set(85, 1);
    api->SetParams(4, 1);
    api->SetParams(4, 5);  // entry 80 at 1: clockwise front faces
    ASSERT_EQ(Get(GL_FRONT_FACE), GL_CW);
    api->SetVertexBuffer(&volume);
    api->DrawVertexBuffer();
    const struct {
      GLenum what;
      GLint value;
    } state[] = {
        {GL_STENCIL_TEST, 1}, {GL_STENCIL_FUNC, GL_ALWAYS}, {GL_STENCIL_BACK_FUNC, GL_ALWAYS},
        {GL_STENCIL_REF, 1}, {GL_STENCIL_BACK_REF, 1}, {GL_STENCIL_VALUE_MASK, 0xFF},
        {GL_STENCIL_BACK_VALUE_MASK, 0xFF}, {GL_STENCIL_WRITEMASK, 0xFF}, {GL_STENCIL_BACK_WRITEMASK, 0xFF},
        {GL_STENCIL_FAIL, (GLint)r.front[0]}, {GL_STENCIL_PASS_DEPTH_FAIL, (GLint)r.front[1]},
        {GL_STENCIL_PASS_DEPTH_PASS, (GLint)r.front[2]}, {GL_STENCIL_BACK_FAIL, (GLint)r.back[0]},
        {GL_STENCIL_BACK_PASS_DEPTH_FAIL, (GLint)r.back[1]}, {GL_STENCIL_BACK_PASS_DEPTH_PASS, (GLint)r.back[2]},
        {GL_DEPTH_TEST, 1}, {GL_DEPTH_WRITEMASK, 0}, {GL_CULL_FACE, 1}, {GL_FRONT_FACE, GL_CCW},
    };
    for (const auto& s : state) EXPECT_EQ(Get(s.what), s.value) << std::hex << s.what;
    GLboolean mask[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_EQ(mask[0] | mask[1] | mask[2] | mask[3], GL_FALSE);
    EXPECT_EQ(api->getState(80), 0);
    api->SetParams(9, 20);
  }
  // Not a shadow volume: entry 80 at 1 stays, clockwise.
  Compile(kTintEffect);
  MakeQuad(&volume, -1, 1, true, false);
  api->SetParams(4, 5);
  api->SetEffect(&fx);
  api->SetVertexBuffer(&volume);
  api->DrawVertexBuffer();
  api->SetEffect(nullptr);
  EXPECT_EQ(Get(GL_CULL_FACE), 1);
  EXPECT_EQ(Get(GL_FRONT_FACE), GL_CW);
  volume.Release();
  api->END();
}

// An environment-mapped buffer reads a surface turned over: "FactorMap" (1, -1, 0)
// when its environment texture (SetTexture's, SetTexture2's while entry 101 holds
// 0) is an off-screen surface, (1, 1, 0) for a texture slot.
TEST_F(EffectDrawTest, EnvironmentFromASurfaceIsTurnedOver) {
  Frame();
  api->SetParams(16, 63);  // the first environment effect
  CVertexBuffer mapped;
  const struct {
    int first, second;  // SetTexture, SetTexture2
    int kind19;         // 0: entry 101 unset; 68 sets 1, 69 sets 0
    float y;
  } rows[] = {
      {-1, 1023, 0, -1}, {1023, -1, 0, 1}, {1023, -1, 69, -1}, {-1, 1023, 69, 1}, {-1, 1023, 68, -1},
      {1023, -2, 68, 1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.first << " " << r.second << " " << r.kind19);
    MakeQuad(&mapped, -1, 1, true, false);
    mapped.format |= 0x800;
    mapped.vertex_layout = 5;
    api->SetTexture(r.first);
    api->SetTexture2(r.second);
    if (r.kind19) api->SetParams(19, r.kind19);
    api->SetVertexBuffer(&mapped);
    api->DrawVertexBuffer();
    ASSERT_NE(effect_hll_envmap1.effect, nullptr);
    gl_backend::Program* p = gl_backend::ProgramOf(effect_hll_envmap1.effect);
    ASSERT_NE(p, nullptr);
    const GLint at = glGetUniformLocationARB(p->program[0], "FactorMap");
    ASSERT_GE(at, 0);
    float v[4];
    glGetUniformfvARB(p->program[0], at, v);
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(v[1], r.y);
    EXPECT_EQ(v[2], 0);
  }
  mapped.Release();
  api->END();
}
