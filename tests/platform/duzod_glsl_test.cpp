// The Duzod-to-GLSL translator: its reflection against GL's own std140 answers and the
// packed vertex layouts; the effect corpus (shader fixtures, the 44 built-in effects, the
// FSR techniques) read for the editor, translated, compiled and linked under Mesa's 3.3
// core profile and accepted by the reference compiler; the vertex stages' positions
// against the emulator's; refused shapes naming their line.
#include <gtest/gtest.h>

#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <GL/gl.h>
#include <GL/glext.h>

#include "fixture.h"
#include "glsl_validator.h"
#include "mesa_context.h"
#include "platform/duzodkit/duzod.h"
#include "platform/duzodkit/duzod_to_glsl.h"
#include "render/builtin_effects.h"
#include "shader/emulator.h"
#include "shader/reader.h"
#include "shader/vertexprogram.h"

namespace {

const unsigned int kEditor = 0x1043800;

std::string Take(char* text) {
  std::string s = text ? text : "";
  free(text);
  return s;
}

// The editor's Duzod library of an effect text; empty with the reader's message when
// the text does not compile.
std::string EditorLibrary(const std::string& text, int deform, std::string* message) {
  std::unique_ptr<CVertexProgram> vp(new CVertexProgram());
  vp->reset(deform);
  if (!vp->read_shader(text.c_str(), kEditor)) {
    char m[256] = "";
    ErrorManagement(vp.get(), text.c_str(), m);
    *message = m;
    return "";
  }
  return Take(vp->get_string_vsh(0));
}

duzod::GlslLibrary Translate(const std::string& library) {
  duzod::GlslLibrary out;
  duzod::Error error;
  EXPECT_TRUE(duzod::TranslateLibrary(library, &out, &error)) << error.description << "\n" << NumberedLines(library);
  return out;
}

// GL 3.3 core entry points the tests use.
struct CoreGl {
  PFNGLCREATESHADERPROC CreateShader;
  PFNGLSHADERSOURCEPROC ShaderSource;
  PFNGLCOMPILESHADERPROC CompileShader;
  PFNGLGETSHADERIVPROC GetShaderiv;
  PFNGLGETSHADERINFOLOGPROC GetShaderInfoLog;
  PFNGLCREATEPROGRAMPROC CreateProgram;
  PFNGLATTACHSHADERPROC AttachShader;
  PFNGLLINKPROGRAMPROC LinkProgram;
  PFNGLGETPROGRAMIVPROC GetProgramiv;
  PFNGLGETPROGRAMINFOLOGPROC GetProgramInfoLog;
  PFNGLDELETESHADERPROC DeleteShader;
  PFNGLDELETEPROGRAMPROC DeleteProgram;
  PFNGLGETUNIFORMBLOCKINDEXPROC GetUniformBlockIndex;
  PFNGLGETACTIVEUNIFORMBLOCKIVPROC GetActiveUniformBlockiv;
  PFNGLGETUNIFORMINDICESPROC GetUniformIndices;
  PFNGLGETACTIVEUNIFORMSIVPROC GetActiveUniformsiv;
  PFNGLGETATTRIBLOCATIONPROC GetAttribLocation;
  PFNGLGETUNIFORMLOCATIONPROC GetUniformLocation;
};

bool CoreReady(CoreGl* f, std::string* why) {
  char reason[256] = "";
  if (!MesaCoreContextMakeCurrent(reason, sizeof reason)) {
    *why = reason;
    return false;
  }
  bool all = true;
  auto entry = [&all](auto* slot, const char* name) {
    *slot = reinterpret_cast<std::remove_pointer_t<decltype(slot)>>(MesaProc(name));
    if (!*slot) all = false;
  };
  entry(&f->CreateShader, "glCreateShader");
  entry(&f->ShaderSource, "glShaderSource");
  entry(&f->CompileShader, "glCompileShader");
  entry(&f->GetShaderiv, "glGetShaderiv");
  entry(&f->GetShaderInfoLog, "glGetShaderInfoLog");
  entry(&f->CreateProgram, "glCreateProgram");
  entry(&f->AttachShader, "glAttachShader");
  entry(&f->LinkProgram, "glLinkProgram");
  entry(&f->GetProgramiv, "glGetProgramiv");
  entry(&f->GetProgramInfoLog, "glGetProgramInfoLog");
  entry(&f->DeleteShader, "glDeleteShader");
  entry(&f->DeleteProgram, "glDeleteProgram");
  entry(&f->GetUniformBlockIndex, "glGetUniformBlockIndex");
  entry(&f->GetActiveUniformBlockiv, "glGetActiveUniformBlockiv");
  entry(&f->GetUniformIndices, "glGetUniformIndices");
  entry(&f->GetActiveUniformsiv, "glGetActiveUniformsiv");
  entry(&f->GetAttribLocation, "glGetAttribLocation");
  entry(&f->GetUniformLocation, "glGetUniformLocation");
  if (!all) *why = "the driver lacks GLSL 3.30 entry points";
  return all;
}

// A linked program of a vertex and a fragment function, or 0 with the compile error
// (naming the library line) in error.
GLuint Link(CoreGl& f, const duzod::GlslFunction& vertex, const duzod::GlslFunction& fragment, std::string* error) {
  GLuint program = f.CreateProgram();
  GLuint shaders[2];
  const duzod::GlslFunction* stages[2] = {&vertex, &fragment};
  for (int i = 0; i < 2; ++i) {
    shaders[i] = f.CreateShader(i == 0 ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
    const char* text = stages[i]->text.c_str();
    f.ShaderSource(shaders[i], 1, &text, nullptr);
    f.CompileShader(shaders[i]);
    GLint ok = 0;
    f.GetShaderiv(shaders[i], GL_COMPILE_STATUS, &ok);
    if (!ok) {
      char log[4096] = "";
      f.GetShaderInfoLog(shaders[i], sizeof log, nullptr, log);
      *error += duzod::GlslCompileError(*stages[i], log) + "\n" + NumberedLines(stages[i]->text);
    }
    f.AttachShader(program, shaders[i]);
  }
  GLint linked = 0;
  if (error->empty()) {
    f.LinkProgram(program);
    f.GetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
      char log[4096] = "";
      f.GetProgramInfoLog(program, sizeof log, nullptr, log);
      *error += std::string("link: ") + log + "\n" + NumberedLines(vertex.text) + NumberedLines(fragment.text);
    }
  }
  f.DeleteShader(shaders[0]);
  f.DeleteShader(shaders[1]);
  if (linked) return program;
  f.DeleteProgram(program);
  return 0;
}

// ---------------------------------------------------------------------------
// Reflection

// Constants in table order M, A[3], B (and a fragment vector), used by both stages so
// that GL keeps the blocks.
const char* kBlockEffect =
    "[VERTEXFORMAT]\nXYZ NORMAL TEX0\n[DEFINES]\nMATRIX M;\nVECTOR A[3];\nVECTOR B;\nPSVECTOR Tint;\n"
    "TEXTURE Tex;\n[TECHNIQUE]\nMODEL2X\n[PASS0]\n[POSITION]\np = iPos *4 M;\np = p + A[2];\noPos = p + B;\n"
    "[MAPPING0]\noTexture0.xy = iTexture0.xy;\n[DIFFUSE]\noDiffuse.xyz = iNorm.xyz;\n[SHADER]\n"
    "c = sample(0, Tex0);\nOut = c * Tint;\n[RENDER_STATE]\nTexture[0] Tex\n[END]\n";

TEST(DuzodGlsl, BlockOffsetsAreTheParameterBlockAndGlAgrees) {
  std::string message;
  const std::string library = EditorLibrary(kBlockEffect, -1, &message);
  ASSERT_FALSE(library.empty()) << message;
  duzod::GlslLibrary lib = Translate(library);
  const duzod::GlslFunction* vs = lib.find("RenderPassVS0");
  const duzod::GlslFunction* ps = lib.find("RenderPassPS0");
  ASSERT_TRUE(vs && ps);
  ASSERT_EQ(vs->blocks.size(), 1u);
  const duzod::GlslUniformBlock& b = vs->blocks[0];
  EXPECT_EQ(b.name, "constants_t");
  EXPECT_EQ(b.bufferIndex, 1u);
  EXPECT_EQ(b.size, 128u);
  EXPECT_TRUE(b.defaultBlock) << "small vertex constants live in the default block";
  ASSERT_EQ(b.members.size(), 3u);
  const struct {
    const char* name;
    unsigned floats, count;
    bool matrix;
  } kMembers[] = {{"M", 0, 0, true}, {"A", 16, 3, false}, {"B", 28, 0, false}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(b.members[i].name, kMembers[i].name);
    EXPECT_EQ(b.members[i].offset, kMembers[i].floats * 4) << kMembers[i].name;
    EXPECT_EQ(b.members[i].count, kMembers[i].count) << kMembers[i].name;
    EXPECT_EQ(b.members[i].matrix, kMembers[i].matrix) << kMembers[i].name;
  }
  ASSERT_EQ(ps->blocks.size(), 1u);
  EXPECT_FALSE(ps->blocks[0].defaultBlock);
  EXPECT_EQ(ps->blocks[0].name, "constants_ps");
  EXPECT_EQ(ps->blocks[0].bufferIndex, 0u);
  EXPECT_EQ(ps->blocks[0].size, 16u);
  ASSERT_EQ(ps->textures.size(), 1u);
  EXPECT_EQ(ps->textures[0].index, 0u);
  EXPECT_EQ(ps->textures[0].unit, 0u);
  EXPECT_TRUE(ps->textures[0].sampler0);

  // GL's std140 layout of the fragment block; the vertex members are uniforms of
  // the default block, each found by its reflected name.
  CoreGl f;
  std::string why;
  ASSERT_TRUE(CoreReady(&f, &why)) << "Mesa core profile: " << why;
  std::string error;
  GLuint program = Link(f, *vs, *ps, &error);
  ASSERT_NE(program, 0u) << error;
  for (const duzod::GlslBlockMember& m : b.members)
    EXPECT_GE(f.GetUniformLocation(program, m.uniform.c_str()), 0) << m.uniform;
  EXPECT_EQ(f.GetUniformBlockIndex(program, "constants_t"), GL_INVALID_INDEX);
  for (const duzod::GlslFunction* fn : {ps}) {
    const duzod::GlslUniformBlock& block = fn->blocks[0];
    GLuint index = f.GetUniformBlockIndex(program, block.name.c_str());
    ASSERT_NE(index, GL_INVALID_INDEX) << block.name;
    GLint size = 0;
    f.GetActiveUniformBlockiv(program, index, GL_UNIFORM_BLOCK_DATA_SIZE, &size);
    EXPECT_EQ(size, (GLint)block.size) << block.name;
    for (const duzod::GlslBlockMember& m : block.members) {
      std::string name = block.name + "." + m.name + (m.count ? "[0]" : "");
      const char* names[1] = {name.c_str()};
      GLuint uniform = GL_INVALID_INDEX;
      f.GetUniformIndices(program, 1, names, &uniform);
      ASSERT_NE(uniform, GL_INVALID_INDEX) << name;
      GLint offset = -1;
      f.GetActiveUniformsiv(program, 1, &uniform, GL_UNIFORM_OFFSET, &offset);
      EXPECT_EQ(offset, (GLint)m.offset) << name;
    }
  }
  // Attribute locations as reflected.
  for (const duzod::GlslAttribute& a : vs->attributes) {
    GLint location = f.GetAttribLocation(program, a.name.c_str());
    if (location >= 0) {
      EXPECT_EQ(location, (GLint)a.location) << a.name;
    }
  }
  f.DeleteProgram(program);
}

// Vertex constants up to the default block's share are uniforms there; larger ones
// (a bone palette) stay a std140 block, which GL sizes as reflected.
TEST(DuzodGlsl, OnlySmallVertexConstantsLiveInTheDefaultBlock) {
  const struct {
    int vectors;
    bool defaultBlock;
  } kCases[] = {{60, true}, {61, false}, {200, false}};  // with M: 1024, 1040, 3264 bytes
  for (const auto& c : kCases) {
    const std::string n = std::to_string(c.vectors);
    const std::string text = "[VERTEXFORMAT]\nXYZ\n[DEFINES]\nMATRIX M;\nVECTOR A[" + n +
                             "];\n[TECHNIQUE]\nMODEL2X\n[PASS0]\n[POSITION]\np = iPos *4 M;\noPos = p + A[" +
                             std::to_string(c.vectors - 1) + "];\n[SHADER]\nOut = vec4(0,0,0,1);\n[END]\n";
    std::string message;
    const std::string library = EditorLibrary(text, -1, &message);
    ASSERT_FALSE(library.empty()) << n << ": " << message;
    duzod::GlslLibrary lib = Translate(library);
    const duzod::GlslFunction* vs = lib.find("RenderPassVS0");
    const duzod::GlslFunction* ps = lib.find("RenderPassPS0");
    ASSERT_TRUE(vs && ps) << n;
    ASSERT_EQ(vs->blocks.size(), 1u) << n;
    const duzod::GlslUniformBlock& b = vs->blocks[0];
    EXPECT_EQ(b.size, 64u + 16u * c.vectors) << n;
    EXPECT_EQ(b.defaultBlock, c.defaultBlock) << n;
    CoreGl f;
    std::string why;
    ASSERT_TRUE(CoreReady(&f, &why)) << "Mesa core profile: " << why;
    std::string error;
    GLuint program = Link(f, *vs, *ps, &error);
    ASSERT_NE(program, 0u) << n << ": " << error;
    const GLuint index = f.GetUniformBlockIndex(program, "constants_t");
    if (c.defaultBlock) {
      EXPECT_EQ(index, GL_INVALID_INDEX) << n;
      for (const duzod::GlslBlockMember& m : b.members)
        EXPECT_GE(f.GetUniformLocation(program, m.uniform.c_str()), 0) << m.uniform;
    } else {
      ASSERT_NE(index, GL_INVALID_INDEX) << n;
      GLint size = 0;
      f.GetActiveUniformBlockiv(program, index, GL_UNIFORM_BLOCK_DATA_SIZE, &size);
      EXPECT_EQ(size, (GLint)b.size) << n;
    }
    f.DeleteProgram(program);
  }
}

TEST(DuzodGlsl, VertexLayoutsComeFromThePackedInputStructures) {
  struct Attr {
    unsigned buffer, offset, components;
  };
  const struct {
    const char* format;
    std::vector<unsigned> strides;  // per source buffer 0, 1
    std::vector<Attr> attributes;
  } kCases[] = {
      {"XYZ NORMAL TEX0", {32}, {{0, 0, 3}, {0, 12, 3}, {0, 24, 2}}},
      {"MORPH", {32, 32}, {{0, 0, 3}, {0, 12, 3}, {0, 24, 2}, {1, 0, 3}, {1, 12, 3}, {1, 24, 2}}},
      {"XYZ DIFFUSE TEX0 TEX1", {44}, {{0, 0, 3}, {0, 12, 4}, {0, 28, 2}, {0, 36, 2}}},
  };
  for (const auto& c : kCases) {
    const std::string text = std::string("[VERTEXFORMAT]\n") + c.format +
                             "\n[DEFINES]\nMATRIX M;\n[TECHNIQUE]\nMODEL2X\n[PASS0]\n[POSITION]\noPos = iPos *4 M;\n"
                             "[SHADER]\nOut = vec4(0,0,0,1);\n[END]\n";
    std::string message;
    const std::string library = EditorLibrary(text, -1, &message);
    ASSERT_FALSE(library.empty()) << c.format << ": " << message;
    duzod::GlslLibrary lib = Translate(library);
    const duzod::GlslFunction* vs = lib.find("RenderPassVS0");
    ASSERT_TRUE(vs) << c.format;
    ASSERT_EQ(vs->sources.size(), c.strides.size()) << c.format;
    for (size_t s = 0; s < c.strides.size(); ++s) {
      EXPECT_EQ(vs->sources[s].buffer, s) << c.format;
      EXPECT_EQ(vs->sources[s].stride, c.strides[s]) << c.format;
    }
    ASSERT_EQ(vs->attributes.size(), c.attributes.size()) << c.format;
    for (size_t a = 0; a < c.attributes.size(); ++a) {
      EXPECT_EQ(vs->attributes[a].location, a) << c.format;
      EXPECT_EQ(vs->attributes[a].buffer, c.attributes[a].buffer) << c.format << " attribute " << a;
      EXPECT_EQ(vs->attributes[a].offset, c.attributes[a].offset) << c.format << " attribute " << a;
      EXPECT_EQ(vs->attributes[a].components, c.attributes[a].components) << c.format << " attribute " << a;
      EXPECT_EQ(vs->attributes[a].type, (unsigned)GL_FLOAT);
    }
    // The block follows the geometry: index 1, or 2 after a morph's two streams.
    ASSERT_EQ(vs->blocks.size(), 1u) << c.format;
    EXPECT_EQ(vs->blocks[0].bufferIndex, c.strides.size()) << c.format;
  }
}

TEST(DuzodGlsl, VertexTexturesTakeTheirOwnUnits) {
  std::vector<unsigned char> bytes = ReadFixture("shaders/states_vertex_texture.txt");
  std::string message;
  const std::string library = EditorLibrary(std::string(bytes.begin(), bytes.end()), -1, &message);
  ASSERT_FALSE(library.empty()) << message;
  duzod::GlslLibrary lib = Translate(library);
  const duzod::GlslFunction* vs = lib.find("RenderPassVS0");
  const duzod::GlslFunction* ps = lib.find("RenderPassPS0");
  ASSERT_TRUE(vs && ps);
  ASSERT_EQ(vs->textures.size(), 1u);
  EXPECT_EQ(vs->textures[0].index, 0u);
  EXPECT_EQ(vs->textures[0].unit, (unsigned)duzod::GlslVertexTextureUnitBase);
  ASSERT_EQ(ps->textures.size(), 1u);
  EXPECT_EQ(ps->textures[0].unit, 0u);
  EXPECT_NE(vs->textures[0].name, ps->textures[0].name);
}

}  // namespace

// ---------------------------------------------------------------------------
// The corpus

namespace {

struct Source {
  std::string name;
  std::string text;
  int deform;
  // A pass whose Duzod text is itself wrong: the start of the compile error it gives.
  const char* refused;
};

// Every fixture the editor's word compiles, with the deform modes the shader corpus uses.
std::vector<Source> Corpus() {
  // The pixel function of functions.txt reads a vertex constant; the statement compiler
  // writes an undeclared register for it, which GL refuses as a Duzod compiler would.
  const char* kUndeclared = "line 108: RenderPassPS0 does not compile";
  const struct {
    const char* file;
    int deform;
    const char* refused;
  } kFixtures[] = {
      {"sections.txt", -1, nullptr},
      {"mapping_high.txt", -1, nullptr},
      {"macro.txt", -1, nullptr},
      {"functions.txt", -1, kUndeclared},
      {"crlf_functions.txt", -1, kUndeclared},
      {"flow_select.txt", -1, nullptr},
      {"crlf_flow_select.txt", -1, nullptr},
      {"flow_model3.txt", -1, nullptr},
      {"alphatest.txt", -1, nullptr},
      {"states_blend_depth.txt", -1, nullptr},
      {"states_stages.txt", -1, nullptr},
      {"states_samplers.txt", -1, nullptr},
      {"states_vertex_texture.txt", -1, nullptr},
      {"formats_all.txt", -1, nullptr},
      {"formats_impostor.txt", -1, nullptr},
      {"dword_arrays.txt", -1, nullptr},
      {"techniques.txt", -1, nullptr},
      {"arb.txt", -1, nullptr},
      {"arb_loop.txt", -1, nullptr},
      {"passes_four.txt", -1, nullptr},
      {"morph.txt", 0, nullptr},
      {"morph.txt", 1, nullptr},
      {"blend.txt", 0, nullptr},
      {"blend.txt", 2, nullptr},
      {"error_unused.txt", -1, nullptr},
  };
  std::vector<Source> all;
  for (const auto& c : kFixtures) {
    std::vector<unsigned char> bytes = ReadFixture(std::string("shaders/") + c.file);
    EXPECT_FALSE(bytes.empty()) << c.file;
    all.push_back({std::string(c.file) + " mode " + std::to_string(c.deform), std::string(bytes.begin(), bytes.end()),
                   c.deform, c.refused});
  }
  for (int i = 0; i < BUILTIN_COUNT; ++i) all.push_back({BUILTIN[i].name, BUILTIN[i].source, -1, nullptr});
  // The FSR techniques: the gathers and the sample of stage 0 feed the two passes.
  const std::string head =
      "[VERTEXFORMAT]\nXYZ TEX0\n[DEFINES]\nTEXTURE Tex;\nPSVECTOR SIZETEX;\nPSVECTOR SIZEDEST;\nPSVECTOR RCAS;\n"
      "[TECHNIQUE]\nFSR\n[PASS0]\n[POSITION]\noPos = iPos;\n[MAPPING0]\noTexture0.xy = iTexture0.xy;\n";
  const std::string gathers =
      "[PSFUNCTIONS]\nfloat4 FSRGatherRed(float2 m)\n{\nc = gatherRed(0, m.xy);\nc;\n};\n"
      "float4 FSRGatherGreen(float2 m)\n{\nc = gatherGreen(0, m.xy);\nc;\n};\n"
      "float4 FSRGatherBlue(float2 m)\n{\nc = gatherBlue(0, m.xy);\nc;\n};\n";
  const std::string sample = "[PSFUNCTIONS]\nfloat4 FSRSample(float2 m)\n{\nc = sample(0, m.xy);\nc;\n};\n";
  all.push_back({"FSR EASU", head + gathers + "[SHADER]\nOut = fsrEASU(Tex0);\n[RENDER_STATE]\nTexture[0] Tex\n[END]\n", -1, nullptr});
  all.push_back({"FSR RCAS", head + sample + "[SHADER]\nOut = fsrRCAS(RCAS.x,Tex0);\n[RENDER_STATE]\nTexture[0] Tex\n[END]\n", -1, nullptr});
  // Built-ins whose Duzod names GLSL lacks: saturate, fmod, atan2, rsqrt, frac.
  all.push_back({"maths",
                 "[VERTEXFORMAT]\nXYZ TEX0\n[DEFINES]\nMATRIX M;\nVECTOR K;\n[TECHNIQUE]\nMODEL2X\n[PASS0]\n[POSITION]\n"
                 "p = iPos *4 M;\nq = mod(p, K);\nr = atan2(q, K);\ns = rsqrt(K);\nt = saturate(r + s);\n"
                 "oPos = p + t;\n[MAPPING0]\noTexture0 = frac(p);\n[SHADER]\na = mod(Tex0, Tex0.yxwz);\n"
                 "b = atan2(a, Tex0);\nc = saturate(b);\nd = rsqrt(a);\nOut = c * d;\n[END]\n",
                 -1, nullptr});
  return all;
}

TEST(DuzodGlsl, EveryCorpusLibraryTranslatesLinksUnderTheCoreProfileAndPassesTheReferenceCompiler) {
  CoreGl f;
  std::string why;
  const bool mesa = CoreReady(&f, &why);
  std::vector<GlslStage> stages;
  int libraries = 0, passes = 0;
  for (const Source& s : Corpus()) {
    std::string message;
    const std::string library = EditorLibrary(s.text, s.deform, &message);
    if (library.empty()) {
      ADD_FAILURE() << s.name << " does not compile for the editor: " << message;
      continue;
    }
    duzod::GlslLibrary lib;
    duzod::Error error;
    if (!duzod::TranslateLibrary(library, &lib, &error)) {
      ADD_FAILURE() << s.name << ": " << error.description << "\n" << NumberedLines(library);
      continue;
    }
    ++libraries;
    for (int p = 0;; ++p) {
      const duzod::GlslFunction* vs = lib.find("RenderPassVS" + std::to_string(p));
      const duzod::GlslFunction* ps = lib.find("RenderPassPS" + std::to_string(p));
      if (!vs && !ps) break;
      ++passes;
      if (!vs || !ps) {
        ADD_FAILURE() << s.name << " pass " << p << " lacks a function";
        continue;
      }
      if (!s.refused) {
        stages.push_back({s.name + " " + vs->name, vs->text, "vert"});
        stages.push_back({s.name + " " + ps->name, ps->text, "frag"});
      }
      if (!mesa) continue;
      std::string failure;
      GLuint program = Link(f, *vs, *ps, &failure);
      if (s.refused) {
        EXPECT_EQ(program, 0u) << s.name;
        EXPECT_EQ(failure.compare(0, strlen(s.refused), s.refused), 0) << s.name << ": " << failure;
      } else if (!program) {
        ADD_FAILURE() << s.name << " pass " << p << ":\n" << failure << "\nDuzod text:\n" << NumberedLines(library);
      }
      if (program) f.DeleteProgram(program);
    }
  }
  EXPECT_EQ(libraries, (int)Corpus().size());
  EXPECT_GE(passes, libraries);
  if (HaveGlslValidator()) {
    for (const std::string& fault : ValidateGlslBatch(stages)) ADD_FAILURE() << fault;
  }
  if (!mesa) GTEST_SKIP() << "Mesa core profile: " << why;
}

}  // namespace

// ---------------------------------------------------------------------------
// Refused shapes

namespace {

// A hand-written library in the shapes the translator reads; each case puts one line
// in place of a marker.
const char* kHandLibrary =
    "#include <duzod_stdlib>\n"                                                       // 1
    "using namespace metal;\n"                                                        // 2
    "struct constants_t\n"                                                            // 3
    "{\n"                                                                             // 4
    "  simd::float4x4 M;\n"                                                           // 5
    "};\n"                                                                            // 6
    "typedef struct\n"                                                                // 7
    "{\n"                                                                             // 8
    "  float4 p0 [[position]];\n"                                                     // 9
    "  float4 t0;\n"                                                                  // 10
    "} VS_OUTPUT0;\n"                                                                 // 11
    "typedef struct\n"                                                                // 12
    "{\n"                                                                             // 13
    "  packed_float3 v0;\n"                                                           // 14
    "} VS_INPUT;\n"                                                                   // 15
    "@TOP@\n"                                                                         // 16
    "vertex VS_OUTPUT0 RenderPassVS0(const device VS_INPUT *vertex_array[[buffer(0)]],\n"  // 17
    "                                constant constants_t& constants[[ buffer(1) ]],\n"     // 18
    "                                unsigned int vid[[ vertex_id ]])\n"                   // 19
    "{\n"                                                                             // 20
    "  VS_OUTPUT0 o;\n"                                                               // 21
    "  o.p0 = constants.M * float4(float3(vertex_array[vid].v0), 1.0);\n"             // 22
    "  o.t0 = saturate(fmod(o.p0.x, 0.5f));\n"                                         // 23
    "  @VS@\n"                                                                        // 24
    "  return o;\n"                                                                   // 25
    "}\n"                                                                             // 26
    "fragment float4 RenderPassPS0(VS_OUTPUT0 pixel[[stage_in]],\n"                   // 27
    "                              texture2d<float> Tex[[texture(2)]],\n"             // 28
    "                              sampler s1[[sampler(1)]])\n"                       // 29
    "{\n"                                                                             // 30
    "  float4 c = Tex.sample(s1, pixel.t0.xy);\n"                                     // 31
    "  @PS@\n"                                                                        // 32
    "  return c;\n"                                                                   // 33
    "}\n";                                                                            // 34

std::string HandLibrary(const char* top, const char* vs, const char* ps) {
  std::string s = kHandLibrary;
  const std::pair<const char*, const char*> marks[] = {{"@TOP@", top}, {"@VS@", vs}, {"@PS@", ps}};
  for (const auto& m : marks) s.replace(s.find(m.first), strlen(m.first), m.second);
  return s;
}

TEST(DuzodGlsl, TheHandLibraryTranslatesAndLinks) {
  // Names GLSL keeps for itself are the text's own variables here.
  duzod::GlslLibrary lib = Translate(HandLibrary(
      "", "float4 input = o.t0; float4 texture = input * 2.0; o.t0 = texture;",
      "float4 filter = c; float4 sample = filter.yxwz; c = sample;"));
  const duzod::GlslFunction* vs = lib.find("RenderPassVS0");
  const duzod::GlslFunction* ps = lib.find("RenderPassPS0");
  ASSERT_TRUE(vs && ps);
  EXPECT_EQ(vs->line, 17);
  EXPECT_EQ(ps->line, 27);
  ASSERT_EQ(ps->textures.size(), 1u);
  EXPECT_EQ(ps->textures[0].unit, 2u);
  EXPECT_FALSE(ps->textures[0].sampler0);
  EXPECT_TRUE(ps->textures[0].sampler1);  // level 0, as the sampler without mipmaps
  std::string packed = ps->text;
  packed.erase(std::remove(packed.begin(), packed.end(), ' '), packed.end());
  EXPECT_NE(packed.find("textureLod(Tex,duzod_v_t0.xy,0.0)"), std::string::npos) << ps->text;
  EXPECT_TRUE(ps->blocks.empty());
  CoreGl f;
  std::string why;
  ASSERT_TRUE(CoreReady(&f, &why)) << "Mesa core profile: " << why;
  std::string error;
  GLuint program = Link(f, *vs, *ps, &error);
  EXPECT_NE(program, 0u) << error;
  if (program) f.DeleteProgram(program);
}

// A leading "#define NAME constants.M" is read as the member itself unless a later line
// undefines NAME; float4( around a lone sample call goes, around more it stays. Every
// case links.
TEST(DuzodGlsl, ConstantMacrosAndSampleWrappersReadAsWritten) {
  CoreGl f;
  std::string why;
  const bool mesa = CoreReady(&f, &why);
  const struct {
    const char *define, *vs, *ps;
    const char *vsHas, *vsLacks, *psHas, *psLacks;
  } kCases[] = {
      {"  #define MM constants.M\n", "o.t0 = MM[1];", "", "duzod_v_t0 = constants.M[1];", "#define MM", "", ""},
      {"  #define MM constants.M\n  #define MX MM[0]\n", "o.t0 = MX;", "", "#define MX constants.M[0]", "#define MM",
       "", ""},
      {"  #define MM constants.M\n", "o.t0 = MM[1];\n#undef MM", "", "#define MM constants.M", "", "", ""},
      {"", "", "c = float4(Tex.sample(s1, pixel.t0.yx));", "", "", "c = textureLod(Tex, duzod_v_t0.yx, 0.0);",
       "vec4(textureLod"},
      {"", "", "c = float4(Tex.sample(s1, pixel.t0.yx).xyz, 1.0);", "", "",
       "c = vec4(textureLod(Tex, duzod_v_t0.yx, 0.0).xyz, 1.0);", ""},
      {"", "", "c = float4(Tex.sample(s1, pixel.t0.yx)) * float4(Tex.sample(s1, float2(c.x, 0.5)));", "", "",
       "c = textureLod(Tex, duzod_v_t0.yx, 0.0) * textureLod(Tex, vec2(c.x, 0.5), 0.0);", "vec4("},
  };
  for (const auto& c : kCases) {
    std::string text = HandLibrary("", c.vs, c.ps);
    text.replace(text.find("  VS_OUTPUT0 o;\n"), 0, c.define);
    duzod::GlslLibrary lib = Translate(text);
    const duzod::GlslFunction* vs = lib.find("RenderPassVS0");
    const duzod::GlslFunction* ps = lib.find("RenderPassPS0");
    ASSERT_TRUE(vs && ps) << text;
    if (*c.vsHas) { EXPECT_NE(vs->text.find(c.vsHas), std::string::npos) << vs->text; }
    if (*c.vsLacks) { EXPECT_EQ(vs->text.find(c.vsLacks), std::string::npos) << vs->text; }
    if (*c.psHas) { EXPECT_NE(ps->text.find(c.psHas), std::string::npos) << ps->text; }
    if (*c.psLacks) { EXPECT_EQ(ps->text.find(c.psLacks), std::string::npos) << ps->text; }
    if (!mesa) continue;
    std::string error;
    GLuint program = Link(f, *vs, *ps, &error);
    EXPECT_NE(program, 0u) << error;
    if (program) f.DeleteProgram(program);
  }
  if (!mesa) GTEST_SKIP() << "Mesa core profile: " << why;
}

// A three-component attribute read only as float4(v, 1.0) is declared a vec4, GL
// filling w with 1; any other read keeps it a vec3. Every case links.
TEST(DuzodGlsl, AnAttributeReadOnlyWithWOneIsDeclaredWide) {
  CoreGl f;
  std::string why;
  const bool mesa = CoreReady(&f, &why);
  const struct {
    const char* vs;
    const char* declared;
  } kCases[] = {
      {"", "in vec4 duzod_a0_v0;"},
      {"o.t0.xy = float2(vertex_array[vid].v0.xy);", "in vec3 duzod_a0_v0;"},
      {"o.t0.xyz = float3(vertex_array[vid].v0);", "in vec3 duzod_a0_v0;"},
      {"o.t0 = float4(float3(vertex_array[vid].v0), 0.0);", "in vec3 duzod_a0_v0;"},
  };
  for (const auto& c : kCases) {
    duzod::GlslLibrary lib = Translate(HandLibrary("", c.vs, ""));
    const duzod::GlslFunction* vs = lib.find("RenderPassVS0");
    const duzod::GlslFunction* ps = lib.find("RenderPassPS0");
    ASSERT_TRUE(vs && ps) << c.vs;
    EXPECT_NE(vs->text.find(c.declared), std::string::npos) << c.vs << "\n" << vs->text;
    ASSERT_EQ(vs->attributes.size(), 1u);
    EXPECT_EQ(vs->attributes[0].components, 3u);  // the buffer holds three floats either way
    if (!mesa) continue;
    std::string error;
    GLuint program = Link(f, *vs, *ps, &error);
    EXPECT_NE(program, 0u) << c.vs << "\n" << error << "\n" << NumberedLines(vs->text);
    if (program) f.DeleteProgram(program);
  }
  if (!mesa) GTEST_SKIP() << "Mesa core profile: " << why;
}

TEST(DuzodGlsl, AnUnknownShapeIsACompileErrorNamingItsLine) {
  const struct {
    const char *top, *vs, *ps;
    const char* error;  // start of the message
  } kCases[] = {
      {"kernel void K() {}", "", "", "line 16: unknown shape at 'kernel'"},
      {"constant float4 K = { 1, 2, 3, 4, 5 };", "", "", "line 16: constant K needs one to four values"},
      {"struct constants_ps\n{\n  simd::float3 X;\n};", "", "", "line 18: member X of constants_ps is neither"},
      {"#pragma once", "", "", "line 16: unknown directive #pragma"},
      {"", "#if 1", "", "line 24: unknown directive #if"},
      {"", "", "float4 d = Other.sample(s1, pixel.t0.xy);", "line 32: 'Other' is not a texture"},
      {"", "", "float4 d = Tex.sample(s0, pixel.t0.xy);", "line 32: 's0' is not a sampler"},
      {"", "o.t0 = as_type<half4>(o.p0);", "", "line 24: as_type to half4"},
      {"", "o.t0 = o.p0; }", "", "line 25: unknown shape at 'return'"},
      {"", "{", "", "line 20: '{' is never closed"},
      {"", "o.t0 = \"text\";", "", "line 24: unexpected character '\"'"},
      {"struct constants_ps\n{\n  simd::float4 X[4000];\n  simd::float4 Y[200];\n};", "", "",
       "line 19: constants_ps passes 65536 bytes at Y"},
  };
  for (const auto& c : kCases) {
    const std::string text = HandLibrary(c.top, c.vs, c.ps);
    duzod::GlslLibrary lib;
    duzod::Error error;
    EXPECT_FALSE(duzod::TranslateLibrary(text, &lib, &error)) << c.error;
    EXPECT_EQ(error.description.compare(0, strlen(c.error), c.error), 0)
        << "expected " << c.error << "\ngot " << error.description << "\n" << NumberedLines(text);
    EXPECT_TRUE(lib.functions.empty());
  }
  // A parameter outside the bindings names its line too.
  std::string text = HandLibrary("", "", "");
  text.replace(text.find("[[sampler(1)]]"), 14, "[[sampler(2)]]");
  duzod::GlslLibrary lib;
  duzod::Error error;
  EXPECT_FALSE(duzod::TranslateLibrary(text, &lib, &error));
  EXPECT_EQ(error.description, "line 29: sampler 2");
}

// The recording device's newLibraryWithSource translates by default: entries from the
// translation, and a refusal that names the line.
TEST(DuzodGlsl, TheRecordingDeviceTranslates) {
  duzod::Device device = duzod::NewRecordingDevice();
  duzod::Error error;
  duzod::Library good = device.newLibraryWithSource(HandLibrary("", "", ""), duzod::CompileOptions(), &error);
  ASSERT_TRUE(good) << error.description;
  EXPECT_TRUE(good.newFunctionWithName("RenderPassVS0"));
  EXPECT_TRUE(good.newFunctionWithName("RenderPassPS0"));
  EXPECT_FALSE(good.newFunctionWithName("RenderPassVS1"));
  duzod::Library bad =
      device.newLibraryWithSource(HandLibrary("", "", "c = c.sample(s1, pixel.t0.xy);"), duzod::CompileOptions(), &error);
  EXPECT_FALSE(bad);
  EXPECT_EQ(error.description, "line 32: 'c' is not a texture of this function");
}

}  // namespace

// ---------------------------------------------------------------------------
// Against the emulator: every corpus vertex stage the emulator runs gives its
// positions, read back by transform feedback of gl_Position with the flip undone.

namespace {

struct FeedbackGl {
  PFNGLGENVERTEXARRAYSPROC GenVertexArrays;
  PFNGLBINDVERTEXARRAYPROC BindVertexArray;
  PFNGLDELETEVERTEXARRAYSPROC DeleteVertexArrays;
  PFNGLGENBUFFERSPROC GenBuffers;
  PFNGLBINDBUFFERPROC BindBuffer;
  PFNGLBUFFERDATAPROC BufferData;
  PFNGLGETBUFFERSUBDATAPROC GetBufferSubData;
  PFNGLDELETEBUFFERSPROC DeleteBuffers;
  PFNGLBINDBUFFERBASEPROC BindBufferBase;
  PFNGLVERTEXATTRIBPOINTERPROC VertexAttribPointer;
  PFNGLENABLEVERTEXATTRIBARRAYPROC EnableVertexAttribArray;
  PFNGLTRANSFORMFEEDBACKVARYINGSPROC TransformFeedbackVaryings;
  PFNGLBEGINTRANSFORMFEEDBACKPROC BeginTransformFeedback;
  PFNGLENDTRANSFORMFEEDBACKPROC EndTransformFeedback;
  PFNGLUNIFORMBLOCKBINDINGPROC UniformBlockBinding;
  PFNGLUSEPROGRAMPROC UseProgram;
  PFNGLGENFRAMEBUFFERSPROC GenFramebuffers;
  PFNGLBINDFRAMEBUFFERPROC BindFramebuffer;
  PFNGLFRAMEBUFFERTEXTURE2DPROC FramebufferTexture2D;
  PFNGLDELETEFRAMEBUFFERSPROC DeleteFramebuffers;
  PFNGLUNIFORM4FVPROC Uniform4fv;
  PFNGLUNIFORMMATRIX4FVPROC UniformMatrix4fv;
};

bool FeedbackReady(FeedbackGl* f, std::string* why) {
  const char* const names[] = {"glGenVertexArrays", "glBindVertexArray", "glDeleteVertexArrays", "glGenBuffers",
                               "glBindBuffer", "glBufferData", "glGetBufferSubData", "glDeleteBuffers",
                               "glBindBufferBase", "glVertexAttribPointer", "glEnableVertexAttribArray",
                               "glTransformFeedbackVaryings", "glBeginTransformFeedback", "glEndTransformFeedback",
                               "glUniformBlockBinding", "glUseProgram", "glGenFramebuffers", "glBindFramebuffer",
                               "glFramebufferTexture2D", "glDeleteFramebuffers", "glUniform4fv", "glUniformMatrix4fv"};
  static_assert(sizeof(FeedbackGl) == sizeof names / sizeof names[0] * sizeof(void*), "one name a slot");
  void** slots = reinterpret_cast<void**>(f);
  for (size_t i = 0; i < sizeof names / sizeof names[0]; ++i) {
    slots[i] = MesaProc(names[i]);
    if (!slots[i]) {
      *why = std::string("the driver lacks ") + names[i];
      return false;
    }
  }
  return true;
}

const int kVertices = 4;

// A value in [-1, 1) from a name and an index, the same on both sides.
float Value(const std::string& name, int i) {
  unsigned h = 2166136261u;
  for (char c : name) h = (h ^ (unsigned char)c) * 16777619u;
  h = (h ^ (unsigned)i) * 16777619u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return (float)(h % 2000u) / 1000.0f - 1.0f;
}

// Input arrays by element: 0 positions, 1 normals, 2 positions2, 3 normals2, 4 diffuse,
// 5 specular, 6 and 7 coordinate sets 0 and 1; sizes 3, 3, 3, 3, 4, 4, 2, 2.
struct Inputs {
  std::vector<float> data[8];
  Inputs() {
    const int sizes[8] = {3, 3, 3, 3, 4, 4, 2, 2};
    for (int e = 0; e < 8; ++e)
      for (int i = 0; i < kVertices * sizes[e]; ++i) data[e].push_back(Value("input", 100 * e + i) * 2.0f);
  }
};

// The input array a vertex member reads (see the vertex headers' member names).
int InputOf(unsigned buffer, const std::string& member) {
  static const struct {
    unsigned buffer;
    const char* member;
    int input;
  } kMap[] = {{0, "v0", 0}, {0, "v3", 1}, {0, "v5", 4}, {0, "v6", 5}, {0, "v7", 6},
              {0, "v8", 7}, {1, "v1", 2}, {1, "v4", 3}, {1, "v8", 7}};
  for (const auto& m : kMap)
    if (m.buffer == buffer && member == m.member) return m.input;
  return -1;
}

// Positions of the vertex function under Mesa, the flip undone; empty with the reason.
std::vector<float> RunTranslated(CoreGl& g, FeedbackGl& f, const duzod::GlslFunction& vs, const Inputs& in,
                                 const std::vector<float>& block, std::string* error) {
  std::vector<float> out;
  GLuint shader = g.CreateShader(GL_VERTEX_SHADER);
  const char* text = vs.text.c_str();
  g.ShaderSource(shader, 1, &text, nullptr);
  g.CompileShader(shader);
  GLint ok = 0;
  char log[4096] = "";
  g.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    g.GetShaderInfoLog(shader, sizeof log, nullptr, log);
    *error = duzod::GlslCompileError(vs, log);
    g.DeleteShader(shader);
    return out;
  }
  GLuint program = g.CreateProgram();
  g.AttachShader(program, shader);
  const char* varyings[] = {"gl_Position"};
  f.TransformFeedbackVaryings(program, 1, varyings, GL_INTERLEAVED_ATTRIBS);
  g.LinkProgram(program);
  g.GetProgramiv(program, GL_LINK_STATUS, &ok);
  g.DeleteShader(shader);
  if (!ok) {
    g.GetProgramInfoLog(program, sizeof log, nullptr, log);
    *error = std::string("link: ") + log;
    g.DeleteProgram(program);
    return out;
  }
  GLuint vao = 0, buffers[4] = {};
  f.GenVertexArrays(1, &vao);
  f.BindVertexArray(vao);
  f.GenBuffers(4, buffers);
  // The vertex buffers, packed as the input structures say.
  for (const duzod::GlslVertexSource& s : vs.sources) {
    std::vector<unsigned char> bytes(s.stride * kVertices, 0);
    for (const duzod::GlslAttribute& a : vs.attributes) {
      if (a.buffer != s.buffer) continue;
      const int input = InputOf(a.buffer, a.name.substr(a.name.rfind('_') + 1));
      for (int v = 0; v < kVertices; ++v)
        for (unsigned c = 0; c < a.components; ++c) {
          float x = input >= 0 && c < in.data[input].size() / kVertices ? in.data[input][v * (in.data[input].size() / kVertices) + c] : 0.5f;
          memcpy(&bytes[v * s.stride + a.offset + 4 * c], &x, 4);
        }
    }
    f.BindBuffer(GL_ARRAY_BUFFER, buffers[s.buffer]);
    f.BufferData(GL_ARRAY_BUFFER, (GLsizeiptr)bytes.size(), bytes.data(), GL_STATIC_DRAW);
    for (const duzod::GlslAttribute& a : vs.attributes) {
      if (a.buffer != s.buffer) continue;
      f.VertexAttribPointer(a.location, (GLint)a.components, a.type, GL_FALSE, (GLsizei)s.stride,
                            reinterpret_cast<const void*>((uintptr_t)a.offset));
      f.EnableVertexAttribArray(a.location);
    }
  }
  for (const duzod::GlslUniformBlock& b : vs.blocks) {
    GLuint index = g.GetUniformBlockIndex(program, b.name.c_str());
    if (index == GL_INVALID_INDEX) continue;
    f.UniformBlockBinding(program, index, 0);
    f.BindBuffer(GL_UNIFORM_BUFFER, buffers[2]);
    f.BufferData(GL_UNIFORM_BUFFER, (GLsizeiptr)(block.size() * 4), block.data(), GL_STATIC_DRAW);
    f.BindBufferBase(GL_UNIFORM_BUFFER, 0, buffers[2]);
  }
  f.BindBuffer(GL_TRANSFORM_FEEDBACK_BUFFER, buffers[3]);
  f.BufferData(GL_TRANSFORM_FEEDBACK_BUFFER, sizeof(float) * 4 * kVertices, nullptr, GL_STATIC_READ);
  f.BindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, buffers[3]);
  GLuint target = 0, framebuffer = 0;
  glGenTextures(1, &target);
  glBindTexture(GL_TEXTURE_2D, target);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  f.GenFramebuffers(1, &framebuffer);
  f.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  f.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
  f.UseProgram(program);
  // Default-block constants: each member from the same bytes.
  for (const duzod::GlslUniformBlock& b : vs.blocks) {
    if (!b.defaultBlock) continue;
    for (const duzod::GlslBlockMember& m : b.members) {
      const GLint location = g.GetUniformLocation(program, m.uniform.c_str());
      if (location < 0) continue;
      const GLsizei n = (GLsizei)(m.count ? m.count : 1);
      if (m.matrix) f.UniformMatrix4fv(location, n, GL_FALSE, &block[m.offset / 4]);
      else f.Uniform4fv(location, n, &block[m.offset / 4]);
    }
  }
  glEnable(GL_RASTERIZER_DISCARD);
  f.BeginTransformFeedback(GL_POINTS);
  glDrawArrays(GL_POINTS, 0, kVertices);
  f.EndTransformFeedback();
  glDisable(GL_RASTERIZER_DISCARD);
  float captured[4 * kVertices] = {};
  f.GetBufferSubData(GL_TRANSFORM_FEEDBACK_BUFFER, 0, sizeof captured, captured);
  const GLenum status = glGetError();
  f.UseProgram(0);
  f.BindFramebuffer(GL_FRAMEBUFFER, 0);
  f.DeleteFramebuffers(1, &framebuffer);
  glDeleteTextures(1, &target);
  f.BindVertexArray(0);
  f.DeleteVertexArrays(1, &vao);
  f.DeleteBuffers(4, buffers);
  g.DeleteProgram(program);
  if (status != GL_NO_ERROR) {
    *error = "GL error " + std::to_string(status);
    return out;
  }
  for (int v = 0; v < kVertices; ++v) {
    const float* p = captured + 4 * v;
    out.push_back(p[0]);
    out.push_back(-p[1]);
    out.push_back((p[2] + p[3]) * 0.5f);
  }
  return out;
}

TEST(DuzodGlsl, VertexStagesGiveTheEmulatorsPositions) {
  CoreGl g;
  FeedbackGl f;
  std::string why;
  if (!CoreReady(&g, &why) || !FeedbackReady(&f, &why)) GTEST_SKIP() << "Mesa core profile: " << why;
  const Inputs in;
  int compared = 0;
  for (const Source& s : Corpus()) {
    // The emulator's side.
    std::unique_ptr<CVertexProgram> emulated(new CVertexProgram());
    emulated->reset(s.deform);
    if (!emulated->read_shader(s.text.c_str(), 0x47800) || !emulated->emulated[0]) continue;
    CEmulatedVertexProgram* e = emulated->emulated[0];
    std::string message;
    const std::string library = EditorLibrary(s.text, s.deform, &message);
    ASSERT_FALSE(library.empty()) << s.name << ": " << message;
    duzod::GlslLibrary lib = Translate(library);
    const duzod::GlslFunction* vs = lib.find("RenderPassVS0");
    ASSERT_TRUE(vs) << s.name;
    bool blend = false;
    for (const duzod::GlslAttribute& a : vs->attributes) blend |= a.name == "duzod_a0_v1";
    if (blend) continue;  // the packed bone words are the emulator's own input
    // The shadow volumes' extrusion: the emulator leaves out vertices that the Duzod
    // text (and the same sums in double precision) moves, so it is no reference there.
    if (s.name.compare(0, 7, "STENCIL") == 0) continue;
    // The same parameter values on both sides.
    std::vector<float> block;
    for (const duzod::GlslUniformBlock& b : vs->blocks) {
      block.assign(b.size / 4, 0.0f);
      for (const duzod::GlslBlockMember& m : b.members) {
        ASSERT_NE(emulated->is_constant(m.name.c_str()), nullptr) << s.name << " " << m.name;
        const int slot = emulated->found_index;
        const unsigned elements = m.count ? m.count : 1;
        for (unsigned k = 0; k < elements; ++k) {
          float* at = &block[m.offset / 4 + k * (m.matrix ? 16 : 4)];
          for (int i = 0; i < (m.matrix ? 16 : 4); ++i) at[i] = Value(m.name, (int)(k * 16) + i);
          if (m.matrix) {
            CMatrix matrix;
            for (int i = 0; i < 16; ++i) matrix.m[i] = at[i];
            e->Set(slot + (int)(4 * k), matrix);
          } else {
            e->Set(slot + (int)k, at[0], at[1], at[2], at[3]);
          }
        }
      }
    }
    ASSERT_EQ(e->Exec(kVertices, in.data[0].data(), in.data[1].data(), in.data[2].data(), in.data[3].data(),
                      in.data[4].data(), in.data[5].data(), in.data[6].data(), in.data[7].data(), 4, 0, nullptr,
                      nullptr, 0),
              1)
        << s.name;
    std::string error;
    std::vector<float> got = RunTranslated(g, f, *vs, in, block, &error);
    ASSERT_EQ(got.size(), 3u * kVertices) << s.name << ": " << error << "\n" << NumberedLines(vs->text);
    ++compared;
    std::string differences;
    for (int v = 0; v < kVertices; ++v)
      for (int j = 0; j < 3; ++j) {
        const double want = e->out_position[3 * v + j];
        if (fabs(got[3 * v + j] - want) > 1e-5 * (fabs(want) + 1))
          differences += "vertex " + std::to_string(v) + " component " + std::to_string(j) + ": " +
                         std::to_string(got[3 * v + j]) + " for " + std::to_string(want) + "\n";
      }
    if (!differences.empty()) ADD_FAILURE() << s.name << "\n" << differences << NumberedLines(vs->text);
  }
  EXPECT_GE(compared, 30);
}

}  // namespace

namespace {

// Every return of a vertex function writes the stage's outputs, also an early one inside
// a block or after an unbraced if, and when the output structure is copied whole.
TEST(DuzodGlsl, EveryReturnWritesThePosition) {
  CoreGl g;
  FeedbackGl f;
  std::string why;
  if (!CoreReady(&g, &why) || !FeedbackReady(&f, &why)) GTEST_SKIP() << "Mesa core profile: " << why;
  const struct {
    const char* vs;
    bool fixedWhenPositive, fixedOtherwise;  // (7, 8, 9) instead of the input position
    float y;                                 // the y of an input position, or NAN to keep it
  } kCases[] = {
      {"if (o.p0.x > 0.0f) { o.p0 = float4(7.0f, 8.0f, 9.0f, 1.0f); return o; }", true, false, NAN},
      {"if (o.p0.x > 0.0f) return o; o.p0 = float4(7.0f, 8.0f, 9.0f, 1.0f);", false, true, NAN},
      {"VS_OUTPUT0 q = o; q.p0.y = 5.0f; o = q;", false, false, 5.0f},
  };
  const Inputs in;
  std::vector<float> identity(16, 0.0f);
  for (int i = 0; i < 4; ++i) identity[(size_t)i * 5] = 1.0f;
  bool positive = false, negative = false;
  for (const auto& c : kCases) {
    duzod::GlslLibrary lib = Translate(HandLibrary("", c.vs, ""));
    const duzod::GlslFunction* vs = lib.find("RenderPassVS0");
    ASSERT_TRUE(vs) << c.vs;
    std::string error;
    const std::vector<float> got = RunTranslated(g, f, *vs, in, identity, &error);
    ASSERT_EQ(got.size(), 3u * kVertices) << c.vs << ": " << error << "\n" << NumberedLines(vs->text);
    for (int v = 0; v < kVertices; ++v) {
      const float* p = &in.data[0][(size_t)v * 3];
      (p[0] > 0 ? positive : negative) = true;
      const bool fixed = p[0] > 0 ? c.fixedWhenPositive : c.fixedOtherwise;
      const float want[3] = {fixed ? 7.0f : p[0], fixed ? 8.0f : std::isnan(c.y) ? p[1] : c.y, fixed ? 9.0f : p[2]};
      for (int j = 0; j < 3; ++j)
        EXPECT_NEAR(got[(size_t)v * 3 + j], want[j], 1e-5) << c.vs << " vertex " << v << "\n" << NumberedLines(vs->text);
    }
  }
  EXPECT_TRUE(positive && negative);  // both paths taken
}

}  // namespace
