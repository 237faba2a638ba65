// The FSR upscaling built-ins and their function texts: the lines fsrEASU and fsrRCAS
// write for each target, their refusals and malformed calls, the mode they leave, the
// splice of the texts into GLSL and Duzod pixel text, and the GLSL texts run under Mesa
// (constants, flat images, the 2x2 and five-tap bounds, a monotonic upscaled edge).
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <GL/gl.h>
#include <GL/glext.h>

#include "compiler_fixture.h"
#include "glsl_validator.h"
#include "mesa_gl.h"
#include "shader/fsrtexts.h"
#include "test_rng.h"

namespace {

using L = std::vector<std::string>;

// The non-empty lines of a stored text, as the splice copies them.
L NonEmpty(const char* text) {
  L out;
  for (const std::string& l : SplitText(text))
    if (!l.empty()) out.push_back(l);
  return out;
}

std::string Take(char* text) {
  std::string s = text ? text : "(null)";
  free(text);
  return s;
}

// ---------------------------------------------------------------------------------------
// Lines of the built-ins.

TEST(FsrBuiltins, LinesForEachHighLevelTarget) {
  struct Case {
    Target target;
    const char* statement;
    L lines;
  } cases[] = {
      {Target::Glsl, "fsrEASU(Tex0)",
       {"FsrEasuCon(SIZETEX.x,SIZETEX.y,SIZETEX.x,SIZETEX.y,SIZEDEST.x,SIZEDEST.y)",
        "AU2 gxy = AU2(gl_TexCoord[0].xy * SIZEDEST.xy)", "AF3 col = FsrEasuF(gxy)", "r0 = vec4(col.xyz,1.0)"}},
      {Target::Duzod, "fsrEASU(Tex0)",
       {"FsrEasuCon(SIZETEX.x,SIZETEX.y,SIZETEX.x,SIZETEX.y,SIZEDEST.x,SIZEDEST.y)",
        "AU2 gxy = AU2(pixel.t0.xy * SIZEDEST.xy)", "AF3 col = FsrEasuF(gxy)", "r0 = float4(col.xyz,1.0f)"}},
      {Target::Hlsl, "fsrEASU(Tex0)",
       {"FsrEasuCon(SIZETEX.x,SIZETEX.y,SIZETEX.x,SIZETEX.y,SIZEDEST.x,SIZEDEST.y)",
        "AU2 gxy = AU2(i.t0.xy * SIZEDEST.xy)", "AF3 col = FsrEasuF(gxy)", "r0 = float4(col.xyz,1.0f)"}},
      {Target::Glsl, "fsrRCAS(a.x,Tex0)",
       {"FsrRcasCon(a.x)", "AU2 gxy = AU2(gl_TexCoord[0].xy * SIZEDEST.xy)", "AF3 col = FsrRcasF(gxy)",
        "r0 = vec4(col.xyz,1.0)"}},
      {Target::Duzod, "fsrRCAS(a.x,Tex0)",
       {"FsrRcasCon(a.x)", "AU2 gxy = AU2(pixel.t0.xy * SIZEDEST.xy)", "AF3 col = FsrRcasF(gxy)",
        "r0 = float4(col.xyz,1.0f)"}},
  };
  for (const Case& c : cases) {
    Compiled r = CompileFor(c.target, c.statement, "r0");
    EXPECT_EQ(r.lines, c.lines) << TargetName(c.target) << " " << c.statement;
    EXPECT_EQ(r.result, "r0") << c.statement;
    EXPECT_EQ(r.syntax_error + r.statement_error, 0) << TargetName(c.target) << " " << c.statement;
  }
  // A sharpness that is an expression is computed into a temporary, which the constants
  // call then reads.
  Compiled r = CompileFor(Target::Glsl, "fsrRCAS(a.x*b.y,Tex0)", "Out");
  ASSERT_EQ(r.lines.size(), 6u);
  EXPECT_EQ(r.lines[0], "r0.x = a.x * b.y");
  EXPECT_EQ(r.lines[2], "FsrRcasCon(r0.x)");
  EXPECT_EQ(r.lines[3], "AU2 gxy = AU2(gl_TexCoord[0].xy * SIZEDEST.xy)");
}

TEST(FsrBuiltins, LowLevelTargetsRefuseWithoutWriting) {
  for (Target t : {Target::Assembly, Target::Arb, Target::Emulator}) {
    for (const char* statement : {"fsrEASU(Tex0)", "fsrRCAS(a.x,Tex0)"}) {
      // Assembly of model 2 and later is where the name would otherwise be taken.
      Compiled r = CompileFor(t, statement, "r0", [](CVertexProgram* vp) { vp->pixel_model = vp->target == 0; });
      EXPECT_EQ(r.syntax_error, 1) << TargetName(t) << " " << statement;
      EXPECT_TRUE(r.lines.empty()) << TargetName(t) << " " << statement;
    }
  }
  auto vp = MakeProgram(Target::Emulator);
  DeclareNames(vp.get());
  char dest[STRING_SLOT_SIZE] = "r0";
  vp->compile("fsrEASU(Tex0)", dest, &vp->vs_lines[0]);
  EXPECT_NE(std::string(vp->error_detail).find("fsrEASU has no form for the emulator"), std::string::npos)
      << vp->error_detail;
}

TEST(FsrBuiltins, MalformedCallsWriteNothing) {
  struct Case {
    const char* statement;
    int mode;  // fsr_mode left behind: set as soon as the name matches
  } cases[] = {{"fsrEASU()", 1}, {"fsrRCAS()", 2}, {"fsrRCAS(Tex0)", 2}};
  for (Target t : {Target::Glsl, Target::Duzod}) {
    for (const Case& c : cases) {
      auto vp = MakeProgram(t);
      DeclareNames(vp.get());
      char dest[STRING_SLOT_SIZE] = "r0";
      vp->compile(c.statement, dest, &vp->vs_lines[0]);
      EXPECT_EQ(vp->syntax_error, 1) << TargetName(t) << " " << c.statement;
      EXPECT_EQ(vp->vs_lines[0].Count(), 0) << TargetName(t) << " " << c.statement;
      EXPECT_EQ(vp->fsr_mode, c.mode) << c.statement;
    }
  }
}

TEST(FsrBuiltins, CoordinateOfOtherThanTwoComponentsIsFlaggedButWritten) {
  for (const char* statement : {"fsrEASU(a.x)", "fsrRCAS(b.x,a.xyz)"}) {
    Compiled r = CompileFor(Target::Glsl, statement, "r0");
    EXPECT_EQ(r.statement_error, 1) << statement;
    EXPECT_EQ(r.lines.size(), 4u) << statement;
  }
  for (const char* statement : {"fsrEASU(a)", "fsrEASU(a.zw)", "fsrRCAS(b.x,a.xy)"}) {
    Compiled r = CompileFor(Target::Glsl, statement, "r0");
    EXPECT_EQ(r.statement_error, 0) << statement;
  }
}

TEST(FsrBuiltins, LastCallSetsTheMode) {
  struct Case {
    std::vector<const char*> statements;
    int mode;
  } cases[] = {
      {{}, 0},
      {{"fsrEASU(Tex0)"}, 1},
      {{"fsrRCAS(a.x,Tex0)"}, 2},
      {{"fsrEASU(Tex0)", "fsrRCAS(a.x,Tex0)"}, 2},
      {{"fsrRCAS(a.x,Tex0)", "fsrEASU(Tex0)"}, 1},
  };
  for (const Case& c : cases) {
    auto vp = MakeProgram(Target::Glsl);
    DeclareNames(vp.get());
    for (const char* s : c.statements) {
      nstrings = 0;
      char dest[STRING_SLOT_SIZE] = "r0";
      vp->compile(s, dest, &vp->vs_lines[0]);
    }
    EXPECT_EQ(vp->fsr_mode, c.mode) << c.statements.size();
    // Each call declares its own locals.
    size_t declared = 0;
    for (const std::string& l : Lines(vp->vs_lines[0])) declared += l.rfind("AU2 gxy", 0) == 0;
    EXPECT_EQ(declared, c.statements.size());
  }
}

// ---------------------------------------------------------------------------------------
// The texts and their splice.

TEST(FsrTexts, SpliceDropsEmptyLinesAndStopsAtAnOverlongLine) {
  std::string overlong(256, 'x');
  struct Case {
    std::string text;
    L lines;
  } cases[] = {
      {"a\n\nb\n", {"a", "b"}},
      {"\n\n", {}},
      {"a\nb", {"a", "b"}},
      {"a\n" + overlong + "\nb\n", {"a"}},
      {"a\n" + std::string(255, 'y') + "\n", {"a", std::string(255, 'y')}},
  };
  for (const Case& c : cases) {
    CList<Code> list;
    SpliceLines(&list, c.text.c_str());
    EXPECT_EQ(Lines(list), c.lines) << c.text.size();
    list.Free();
  }
}

TEST(FsrTexts, EveryLineFitsAndBracesBalance) {
  for (const char* text : {shader_functions_FSR_header, shader_functions_FSR_EASU, shader_functions_FSR_RCAS,
                           shader_functions_FSR_header_glsl, shader_functions_FSR_EASU_glsl,
                           shader_functions_FSR_RCAS_glsl}) {
    int depth = 0;
    for (const std::string& l : SplitText(text)) {
      EXPECT_LT(l.size(), 256u) << l;
      for (char ch : l) depth += ch == '{' ? 1 : ch == '}' ? -1 : 0;
      // A line that closes a block starts at its brace, so the flattening sees it.
      if (l.find('}') != std::string::npos && l.find('{') == std::string::npos) {
        EXPECT_EQ(l[0], '}') << l;
      }
    }
    EXPECT_EQ(depth, 0);
  }
  // The entry points and interfaces the calls and the fetch functions meet.
  struct Need {
    const char* text;
    std::vector<const char*> names;
  } needs[] = {
      {shader_functions_FSR_EASU, {"FsrEasuCon(", "FsrEasuF(AU2 ip)", "FSRGatherRed(", "FSRGatherGreen(",
                                   "FSRGatherBlue(", "AU4 con0;", "AU4 con3;", "INOUT AF3 &aC"}},
      {shader_functions_FSR_RCAS, {"FsrRcasCon(AF1 sharpness)", "FsrRcasF(AU2 ip)", "FSRSample(", "SIZEDEST.zw",
                                   "#define FSR_RCAS_LIMIT (0.25-(1.0/16.0))", "AU1_AF1(AExp2F1(-sharpness))"}},
      {shader_functions_FSR_header, {"as_type<float>", "0x1fbc4639", "0x7ef07ebb", "0x7ef19fff", "0x5f347d74",
                                     "#define INOUT", "#define AP1 uint"}},
      {shader_functions_FSR_EASU_glsl, {"FsrEasuCon(", "FsrEasuF(AU2 ip)", "INOUT AF3 aC", "AF4 con0;"}},
      {shader_functions_FSR_RCAS_glsl, {"FsrRcasF(AU2 ip)", "#define FSR_RCAS_LIMIT (0.25-(1.0/16.0))", "AF4 con;"}},
  };
  for (const Need& n : needs)
    for (const char* name : n.names) EXPECT_NE(std::string(n.text).find(name), std::string::npos) << name;
  // GLSL 1.10 has neither unsigned integers nor bit casts.
  for (const char* text : {shader_functions_FSR_header_glsl, shader_functions_FSR_EASU_glsl,
                           shader_functions_FSR_RCAS_glsl})
    for (const char* word : {"uint", "as_type", "floatBits", "0x", ">>"})
      EXPECT_EQ(std::string(text).find(word), std::string::npos) << word;
}

// The GLSL fragment program of a pass holds the header and the text of its mode, between
// the fragment functions and main, without their empty lines.
TEST(FsrTexts, FragmentProgramSplicesTheTextsOfItsMode) {
  struct Case {
    int mode;
    std::vector<const char*> texts;
  } cases[] = {
      {0, {}},
      {1, {shader_functions_FSR_header_glsl, shader_functions_FSR_EASU_glsl}},
      {2, {shader_functions_FSR_header_glsl, shader_functions_FSR_RCAS_glsl}},
  };
  for (const Case& c : cases) {
    auto vp = MakeProgram(Target::Glsl);
    vp->pixel_shaders = 1;
    vp->fsr_mode = c.mode;
    CList<Code>* functions = &vp->gl_ps_declaration_lines;
    Code f = {"vec4 FSRSample(vec2 p){return vec4(p,0.0,1.0);}"};
    functions->Add(f);
    L want = {f.text, ""};
    for (const char* t : c.texts)
      for (const std::string& l : NonEmpty(t)) want.push_back(l);
    for (const char* l : {"", "void main(void)", "{", "}"}) want.push_back(l);
    vp->get_ps(0);
    EXPECT_EQ(Lines(vp->output_lines), want) << c.mode;
  }
}

const char kFsrHead[] =
    "[VERTEXFORMAT]\nXYZ TEX0\n[DEFINES]\nTEXTURE Tex;\nPSVECTOR SIZETEX;\nPSVECTOR SIZEDEST;\nPSVECTOR RCAS;\n"
    "[TECHNIQUE]\nFSR\n";

// The mode is never cleared between passes: a later class-form Duzod pass that calls
// neither built-in splices the texts of the last call too.
TEST(FsrTexts, DuzodPassesAfterAnFsrCallSpliceItsTexts) {
  std::string text = std::string(kFsrHead) +
                     "[PASS0]\n[POSITION]\noPos = iPos;\n[MAPPING0]\noTexture0.xy = iTexture0.xy;\n"
                     "[SHADER]\nOut = fsrRCAS(RCAS.x,Tex0);\n[RENDER_STATE]\nTexture[0] Tex\n"
                     "[PASS1]\n[POSITION]\noPos = iPos;\n[MAPPING0]\noTexture0.xy = iTexture0.xy;\n"
                     "[SHADER]\nc = sample(0,Tex0);\nOut = c;\n[RENDER_STATE]\nTexture[0] Tex\n[END]\n";
  std::unique_ptr<CVertexProgram> vp(new CVertexProgram());
  vp->reset(-1);
  ASSERT_EQ(vp->read_shader(text.c_str(), 0x1043800), 1) << vp->statement << " | " << vp->error_detail;
  EXPECT_EQ(vp->fsr_mode, 2);
  L rcas = NonEmpty(shader_functions_FSR_RCAS);
  L header = NonEmpty(shader_functions_FSR_header);
  for (int p = 0; p < 2; ++p) {
    L lines = Lines(vp->ps_lines[p]);
    auto at = std::search(lines.begin(), lines.end(), header.begin(), header.end());
    ASSERT_NE(at, lines.end()) << "pass " << p;
    EXPECT_TRUE(std::equal(rcas.begin(), rcas.end(), at + static_cast<long>(header.size()))) << "pass " << p;
    // Within the pixel structure, after its functions and before main.
    auto main = std::find(lines.begin(), lines.end(), "PS_OUTPUT main()");
    EXPECT_LT(at, main) << "pass " << p;
    EXPECT_NE(std::find(lines.begin(), at, "struct PixelShader" + std::to_string(p)), at) << "pass " << p;
  }
  std::string source = Take(vp->get_string_vsh(0));
  EXPECT_EQ(source.find("FsrEasuF"), std::string::npos);
}

// ---------------------------------------------------------------------------------------
// The GLSL texts under Mesa.

// The fetch functions of an FSR pass, written as the gathers and the sample of stage 0
// write them, and the two size vectors.
std::string FetchFunctions(int in_w, int in_h, int out_w, int out_h) {
  char sizes[256];
  snprintf(sizes, sizeof sizes,
           "uniform sampler2D Tex;\nvec4 SIZETEX = vec4(%d.0,%d.0,1.0/%d.0,1.0/%d.0);\n"
           "vec4 SIZEDEST = vec4(%d.0,%d.0,1.0/%d.0,1.0/%d.0);\n",
           in_w, in_h, in_w, in_h, out_w, out_h, out_w, out_h);
  std::string s = sizes;
  const char* names[] = {"Red", "Green", "Blue"};
  const char* channels[] = {".r", ".g", ".b"};
  for (int i = 0; i < 3; ++i) {
    s += std::string("vec4 FSRGather") + names[i] + "(vec2 m)\n{\nvec4 c;\nvec4 gth;\n";
    const char* offsets[4][2] = {{"x", "-0.5,0.5"}, {"y", "0.5,0.5"}, {"z", "0.5,-0.5"}, {"w", "-0.5,-0.5"}};
    for (auto& o : offsets)
      s += std::string("gth.xy = floor(m.xy * SIZETEX.xy) + vec2(") + o[1] + ");\nc." + o[0] +
           " = texture2D(Tex, gth.xy * SIZETEX.zw)" + channels[i] + ";\n";
    s += "return c;\n}\n";
  }
  s += "vec4 FSRSample(vec2 p){return texture2D(Tex, vec2(p));}\n";
  return s;
}

// A float RGB image, row 0 first (texture coordinate t = 0).
struct Image {
  int w = 0, h = 0;
  std::vector<float> rgb;
  float At(int x, int y, int c) const {
    x = std::min(std::max(x, 0), w - 1);
    y = std::min(std::max(y, 0), h - 1);
    return rgb[(static_cast<size_t>(y) * w + x) * 3 + c];
  }
};

// Draws the fragment program over an out_w x out_h float target, with the image bound
// as Tex (nearest texels, clamped at the edges); the pixels of gl_FragData[0..targets).
// A vertex text of the compiler (pass) reads its position and coordinate from the
// attributes VertexPosition and MultiTexCoord0; sizes then gives SIZETEX and SIZEDEST.
bool Draw(MesaGl& f, const std::string& fragment, const Image* in, int out_w, int out_h, int targets,
          std::vector<std::vector<float>>* out, std::string* error, const char* pass = nullptr,
          const float* sizes = nullptr) {
  const char* vertex = pass ? pass
                            : "void main()\n{\ngl_Position = gl_Vertex;\n"
                              "gl_TexCoord[0] = vec4(gl_Vertex.xy * 0.5 + 0.5, 0.0, 1.0);\n}\n";
  GLuint program = MesaGlslProgram(f, vertex, fragment, error, pass ? "VertexPosition" : nullptr,
                                   pass ? "MultiTexCoord0" : nullptr);
  if (!program || !error->empty()) {
    if (program) f.DeleteProgram(program);
    return false;
  }
  GLuint source = 0;
  if (in) {
    glGenTextures(1, &source);
    glBindTexture(GL_TEXTURE_2D, source);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB32F, in->w, in->h, 0, GL_RGB, GL_FLOAT, in->rgb.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  std::vector<GLuint> targets_ids(static_cast<size_t>(targets));
  std::vector<GLenum> buffers(static_cast<size_t>(targets));
  GLuint framebuffer = 0;
  glGenTextures(targets, targets_ids.data());
  f.GenFramebuffers(1, &framebuffer);
  f.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  for (int i = 0; i < targets; ++i) {
    glBindTexture(GL_TEXTURE_2D, targets_ids[i]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, out_w, out_h, 0, GL_RGBA, GL_FLOAT, nullptr);
    buffers[i] = static_cast<GLenum>(GL_COLOR_ATTACHMENT0 + i);
    f.FramebufferTexture2D(GL_FRAMEBUFFER, buffers[i], GL_TEXTURE_2D, targets_ids[i], 0);
  }
  f.DrawBuffers(targets, buffers.data());
  if (f.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) *error = "incomplete float target";
  if (error->empty()) {
    glViewport(0, 0, out_w, out_h);
    f.UseProgram(program);
    glBindTexture(GL_TEXTURE_2D, source);
    f.Uniform1i(f.GetUniformLocation(program, "Tex"), 0);
    if (sizes) {
      f.Uniform4fv(f.GetUniformLocation(program, "SIZETEX"), 1, sizes);
      f.Uniform4fv(f.GetUniformLocation(program, "SIZEDEST"), 1, sizes + 4);
    }
    const float corners[3][2] = {{-1, -1}, {3, -1}, {-1, 3}};
    glBegin(GL_TRIANGLES);
    for (const auto& c : corners) {
      f.VertexAttrib4f(1, c[0] * 0.5f + 0.5f, c[1] * 0.5f + 0.5f, 0.0f, 1.0f);
      f.VertexAttrib4f(0, c[0], c[1], 0.0f, 1.0f);  // attribute 0 ends the vertex
    }
    glEnd();
    out->assign(static_cast<size_t>(targets), std::vector<float>(static_cast<size_t>(out_w) * out_h * 4));
    for (int i = 0; i < targets; ++i) {
      glReadBuffer(buffers[i]);
      glReadPixels(0, 0, out_w, out_h, GL_RGBA, GL_FLOAT, (*out)[i].data());
    }
    f.UseProgram(0);
  }
  f.BindFramebuffer(GL_FRAMEBUFFER, 0);
  f.DeleteFramebuffers(1, &framebuffer);
  glDeleteTextures(targets, targets_ids.data());
  if (source) glDeleteTextures(1, &source);
  f.DeleteProgram(program);
  return error->empty();
}

// The fragment program of one built-in call: the fetch functions, the texts of its mode,
// and main with the lines the compiler writes for "r0 = call" on Tex0.
std::string Program(const char* call, int in_w, int in_h, int out_w, int out_h, float sharpness = 0.0f) {
  auto vp = MakeProgram(Target::Glsl);
  DeclareNames(vp.get());
  vp->new_constant("RCAS", 2);
  char dest[STRING_SLOT_SIZE] = "r0";
  const char* result = vp->compile(call, dest, &vp->vs_lines[0]);
  EXPECT_EQ(vp->syntax_error + vp->statement_error, 0) << call;
  EXPECT_STREQ(result, "r0");
  CList<Code> texts;
  SpliceFsrTexts(&texts, vp->fsr_mode, 1);
  std::string s = FetchFunctions(in_w, in_h, out_w, out_h);
  char rcas[96];
  snprintf(rcas, sizeof rcas, "vec4 RCAS = vec4(%.9g,0.0,0.0,0.0);\n", static_cast<double>(sharpness));
  s += rcas;
  for (const std::string& l : Lines(texts)) s += l + "\n";
  texts.Free();
  s += "void main(void)\n{\nvec4 r0;\nvec4 r1;\n";
  for (const std::string& l : Lines(vp->vs_lines[0])) s += l + ";\n";
  s += "gl_FragData[0] = r0;\n}\n";
  return s;
}

float Out(const std::vector<float>& pixels, int w, int x, int y, int c) {
  return pixels[(static_cast<size_t>(y) * w + x) * 4 + c];
}

Image RandomImage(int w, int h, uint32_t seed) {
  Rng rng{seed};
  Image im;
  im.w = w, im.h = h;
  for (int i = 0; i < w * h * 3; ++i) im.rgb.push_back(static_cast<float>(rng.Below(1001)) / 1000.0f);
  return im;
}

// A smooth diagonal ramp with a soft edge: a sharpener has work to do everywhere.
Image SoftEdge(int w, int h) {
  Image im;
  im.w = w, im.h = h;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double t = 1.0 / (1.0 + exp(-(x + 0.5 * y - 0.6 * w) / 1.5));
      im.rgb.push_back(static_cast<float>(0.1 + 0.8 * t));
      im.rgb.push_back(static_cast<float>(0.9 - 0.7 * t));
      im.rgb.push_back(static_cast<float>(0.3 + 0.2 * t));
    }
  return im;
}

class FsrMesa : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!MesaGlReady(&gl_, &why)) GTEST_SKIP() << "no Mesa context: " << why;
  }
  MesaGl gl_{};
};

TEST_F(FsrMesa, RcasConStoresTwoToMinusTheSharpness) {
  std::string fragment = FetchFunctions(4, 4, 4, 4);
  CList<Code> texts;
  SpliceFsrTexts(&texts, 2, 1);
  for (const std::string& l : Lines(texts)) fragment += l + "\n";
  texts.Free();
  const float sharpness[] = {0.0f, 1.0f, 2.5f};
  fragment += "void main(void)\n{\n";
  for (int i = 0; i < 3; ++i) {
    char line[128];
    snprintf(line, sizeof line, "FsrRcasCon(%.1f);\ngl_FragData[%d] = con;\n", static_cast<double>(sharpness[i]), i);
    fragment += line;
  }
  fragment += "}\n";
  std::vector<std::vector<float>> out;
  std::string error;
  ASSERT_TRUE(Draw(gl_, fragment, nullptr, 1, 1, 3, &out, &error)) << error;
  const float want[] = {1.0f, 0.5f, 0.17677669f};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(out[i][0], want[i], 1e-6) << sharpness[i];
    for (int c = 1; c < 4; ++c) EXPECT_EQ(out[i][c], 0.0f) << sharpness[i];
  }
}

TEST_F(FsrMesa, FlatImageStaysFlat) {
  Image flat;
  flat.w = 6, flat.h = 5;
  for (int i = 0; i < 30; ++i) flat.rgb.insert(flat.rgb.end(), {0.3f, 0.6f, 0.9f});
  struct Case {
    const char* call;
    int out_w, out_h;
  } cases[] = {{"fsrEASU(Tex0)", 13, 9}, {"fsrRCAS(RCAS.x,Tex0)", 6, 5}};
  for (const Case& c : cases) {
    std::vector<std::vector<float>> out;
    std::string error;
    ASSERT_TRUE(Draw(gl_, Program(c.call, 6, 5, c.out_w, c.out_h), &flat, c.out_w, c.out_h, 1, &out, &error)) << error;
    for (int y = 0; y < c.out_h; ++y)
      for (int x = 0; x < c.out_w; ++x) {
        for (int ch = 0; ch < 3; ++ch) ASSERT_NEAR(Out(out[0], c.out_w, x, y, ch), flat.At(0, 0, ch), 1e-6) << c.call;
        ASSERT_EQ(Out(out[0], c.out_w, x, y, 3), 1.0f);
      }
  }
}

// Every upscaled pixel lies within the 2x2 texels around its position in the input.
TEST_F(FsrMesa, EasuStaysWithinItsTwoByTwoNeighbourhood) {
  struct Case {
    int in_w, in_h, out_w, out_h;
    uint32_t seed;
  } cases[] = {{7, 5, 16, 12, 1}, {9, 6, 9, 6, 3}};
  for (const Case& c : cases) {
    Image in = RandomImage(c.in_w, c.in_h, c.seed);
    std::vector<std::vector<float>> out;
    std::string error;
    ASSERT_TRUE(Draw(gl_, Program("fsrEASU(Tex0)", c.in_w, c.in_h, c.out_w, c.out_h), &in, c.out_w, c.out_h, 1,
                    &out, &error))
        << error;
    const double sx = static_cast<double>(c.in_w) / c.out_w, sy = static_cast<double>(c.in_h) / c.out_h;
    int inside = 0;
    for (int y = 0; y < c.out_h; ++y)
      for (int x = 0; x < c.out_w; ++x) {
        const int fx = static_cast<int>(floor(x * sx + 0.5 * sx - 0.5));
        const int fy = static_cast<int>(floor(y * sy + 0.5 * sy - 0.5));
        for (int ch = 0; ch < 3; ++ch) {
          float q[4] = {in.At(fx, fy, ch), in.At(fx + 1, fy, ch), in.At(fx, fy + 1, ch), in.At(fx + 1, fy + 1, ch)};
          float lo = *std::min_element(q, q + 4), hi = *std::max_element(q, q + 4);
          float v = Out(out[0], c.out_w, x, y, ch);
          EXPECT_GE(v, lo - 1e-5f) << "pixel " << x << "," << y << " channel " << ch;
          EXPECT_LE(v, hi + 1e-5f) << "pixel " << x << "," << y << " channel " << ch;
          inside += v > lo + 1e-4f && v < hi - 1e-4f;
        }
      }
    // Not a nearest-texel copy: most values fall strictly between their bounds.
    EXPECT_GT(inside, c.out_w * c.out_h) << c.in_w << "x" << c.in_h;
  }
}

// FSR 1's sharpening of one pixel in float64: per channel the limits
// min(mn4, e) / (4 mx4) and (1 - max(mx4, e)) / (4 mn4 - 4) of the cross, a 0 / 0
// passed over; the largest channel's lobe between -(1/4 - 1/16) and 0 times 2^-s.
double RcasFsr1(const Image& in, int x, int y, int ch, float sharpness) {
  double lobe = -HUGE_VAL;
  for (int k = 0; k < 3; ++k) {
    const double b = in.At(x, y - 1, k), d = in.At(x - 1, y, k), e = in.At(x, y, k), f = in.At(x + 1, y, k),
                 h = in.At(x, y + 1, k);
    const double mn4 = std::min(std::min(b, d), std::min(f, h)), mx4 = std::max(std::max(b, d), std::max(f, h));
    const double hitMin = std::min(mn4, e) / (4 * mx4), hitMax = (1 - std::max(mx4, e)) / (4 * mn4 - 4);
    lobe = fmax(lobe, fmax(-hitMin, hitMax));
  }
  lobe = fmax(-(0.25 - 1.0 / 16.0), fmin(lobe, 0.0)) * exp2(-static_cast<double>(sharpness));
  const double cross = in.At(x, y - 1, ch) + in.At(x - 1, y, ch) + in.At(x + 1, y, ch) + in.At(x, y + 1, ch);
  return (lobe * cross + in.At(x, y, ch)) / (4 * lobe + 1);
}

// Every sharpened pixel is FSR 1's: the lobe as large as keeps the result within
// 0 to 1 (a cross all 0 or all 1 in a channel included), so a soft edge gets sharper,
// and one stop less sharpness changes it less.
TEST_F(FsrMesa, RcasFollowsItsLimitsWithinZeroAndOne) {
  // A centre (0.5, 0.5, 0.5) whose four neighbours are 0 in red and 1 in green:
  // those channels' limits are 0 / 0.
  Image saturated;
  saturated.w = 3, saturated.h = 3;
  for (int i = 0; i < 9; ++i) {
    const float c = i == 4 ? 0.5f : -1.0f;
    saturated.rgb.insert(saturated.rgb.end(), {c < 0 ? 0.0f : c, c < 0 ? 1.0f : c, c < 0 ? 0.3f : c});
  }
  struct Case {
    Image in;
    float sharpness;
  } cases[] = {{RandomImage(9, 7, 4), 0.0f}, {SoftEdge(12, 8), 0.0f}, {SoftEdge(12, 8), 1.0f}, {saturated, 0.2f}};
  double changed[4] = {0, 0, 0, 0};
  int n = 0;
  for (const Case& c : cases) {
    const int w = c.in.w, h = c.in.h;
    std::vector<std::vector<float>> out;
    std::string error;
    ASSERT_TRUE(Draw(gl_, Program("fsrRCAS(RCAS.x,Tex0)", w, h, w, h, c.sharpness), &c.in, w, h, 1, &out, &error))
        << error;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int ch = 0; ch < 3; ++ch) {
          const float v = Out(out[0], w, x, y, ch);
          EXPECT_NEAR(v, RcasFsr1(c.in, x, y, ch, c.sharpness), 1e-5)
              << "case " << n << " pixel " << x << "," << y << " channel " << ch;
          changed[n] = std::max(changed[n], fabs(static_cast<double>(v) - c.in.At(x, y, ch)));
        }
    ++n;
  }
  EXPECT_GT(changed[1], 1e-2);
  EXPECT_LT(changed[2], changed[1]);
}

// A 2x upscale of a vertical step edge rises monotonically across the edge, from the dark
// side's value to the bright side's.
TEST_F(FsrMesa, EasuKeepsAStepEdgeMonotonic) {
  Image step;
  step.w = 8, step.h = 4;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) {
      float v = x < 4 ? 0.1f : 0.9f;
      step.rgb.insert(step.rgb.end(), {v, v * 0.5f, v});
    }
  std::vector<std::vector<float>> out;
  std::string error;
  ASSERT_TRUE(Draw(gl_, Program("fsrEASU(Tex0)", 8, 4, 16, 8), &step, 16, 8, 1, &out, &error)) << error;
  for (int y = 0; y < 8; ++y)
    for (int ch = 0; ch < 3; ++ch) {
      EXPECT_NEAR(Out(out[0], 16, 0, y, ch), step.At(0, 0, ch), 1e-6);
      EXPECT_NEAR(Out(out[0], 16, 15, y, ch), step.At(7, 0, ch), 1e-6);
      for (int x = 1; x < 16; ++x)
        EXPECT_GE(Out(out[0], 16, x, y, ch), Out(out[0], 16, x - 1, y, ch) - 1e-6f)
            << "row " << y << " column " << x << " channel " << ch;
    }
}

// The pass texts read_shader writes for an FSR technique (the fetch functions made of
// the gathers and the sample of stage 0) compile, link and run under Mesa: the upscale
// within its 2x2 neighbourhood, the sharpening as FSR 1's.
TEST_F(FsrMesa, FsrTechniquesRunThroughTheReader) {
  const char* head =
      "[VERTEXFORMAT]\nXYZ TEX0\n[DEFINES]\nTEXTURE Tex;\nPSVECTOR SIZETEX;\nPSVECTOR SIZEDEST;\nPSVECTOR RCAS;\n"
      "[TECHNIQUE]\nFSR\n[PASS0]\n[POSITION]\noPos = iPos;\n[MAPPING0]\noTexture0.xy = iTexture0.xy;\n";
  const char* gathers =
      "[PSFUNCTIONS]\nfloat4 FSRGatherRed(float2 m)\n{\nc = gatherRed(0, m.xy);\nc;\n};\n"
      "float4 FSRGatherGreen(float2 m)\n{\nc = gatherGreen(0, m.xy);\nc;\n};\n"
      "float4 FSRGatherBlue(float2 m)\n{\nc = gatherBlue(0, m.xy);\nc;\n};\n";
  const char* sample = "[PSFUNCTIONS]\nfloat4 FSRSample(float2 m)\n{\nc = sample(0, m.xy);\nc;\n};\n";
  struct Case {
    std::string text;
    int in_w, in_h, out_w, out_h;
    int taps;  // 4: the 2x2 around the position; 5: the sharpened cross of the pixel
  } cases[] = {
      {std::string(head) + gathers + "[SHADER]\nOut = fsrEASU(Tex0);\n[RENDER_STATE]\nTexture[0] Tex\n[END]\n", 7, 5,
       16, 12, 4},
      {std::string(head) + sample + "[SHADER]\nOut = fsrRCAS(RCAS.x,Tex0);\n[RENDER_STATE]\nTexture[0] Tex\n[END]\n",
       9, 7, 9, 7, 5},
  };
  for (const Case& c : cases) {
    std::unique_ptr<CVertexProgram> vp(new CVertexProgram());
    vp->reset(-1);
    ASSERT_EQ(vp->read_shader(c.text.c_str(), 0x43801), 1) << vp->statement << " | " << vp->error_detail;
    std::string vertex = Take(vp->get_string_vsh(0)), fragment = Take(vp->get_string_psh(0));
    // GLSL 1.10 as the reference compiler reads it, not only as Mesa accepts it.
    if (HaveGlslValidator()) {
      EXPECT_EQ(ValidateGlsl(fragment, "frag"), "");
    }
    Image in = RandomImage(c.in_w, c.in_h, 7);
    const float sizes[8] = {float(c.in_w), float(c.in_h), 1.0f / c.in_w, 1.0f / c.in_h,
                            float(c.out_w), float(c.out_h), 1.0f / c.out_w, 1.0f / c.out_h};
    std::vector<std::vector<float>> out;
    std::string error;
    ASSERT_TRUE(Draw(gl_, fragment, &in, c.out_w, c.out_h, 1, &out, &error, vertex.c_str(), sizes)) << error;
    const double sx = double(c.in_w) / c.out_w, sy = double(c.in_h) / c.out_h;
    for (int y = 0; y < c.out_h; ++y)
      for (int x = 0; x < c.out_w; ++x)
        for (int ch = 0; ch < 3; ++ch) {
          std::vector<float> q;
          if (c.taps == 4) {
            const int fx = int(floor(x * sx + 0.5 * sx - 0.5)), fy = int(floor(y * sy + 0.5 * sy - 0.5));
            q = {in.At(fx, fy, ch), in.At(fx + 1, fy, ch), in.At(fx, fy + 1, ch), in.At(fx + 1, fy + 1, ch)};
          } else {
            // RCAS unset: sharpness 0.
            EXPECT_NEAR(Out(out[0], c.out_w, x, y, ch), RcasFsr1(in, x, y, ch, 0.0f), 1e-5) << x << "," << y;
            continue;
          }
          const float v = Out(out[0], c.out_w, x, y, ch);
          EXPECT_GE(v, *std::min_element(q.begin(), q.end()) - 1e-5f) << x << "," << y << " taps " << c.taps;
          EXPECT_LE(v, *std::max_element(q.begin(), q.end()) + 1e-5f) << x << "," << y << " taps " << c.taps;
        }
  }
}

}  // namespace
