// The effect corpus end to end: every fixture of tests/fixtures/shaders and every built-in
// effect through read_shader. Viewer word: each GLSL text passes glslangValidator and
// compiles and links under Mesa, each ARB text loads with glProgramStringARB. Editor word:
// each Duzod source keeps the fixed points the back end relies on. Emulator word: the
// vertex stages of the built-in effects against double-precision maths.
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

#include "fixture.h"
#include "glsl_validator.h"
#include "mesa_gl.h"
#include "render/builtin_effects.h"
#include "shader/emulator.h"
#include "shader/reader.h"
#include "shader/renderstate.h"
#include "shader/vertexprogram.h"

namespace {

const unsigned int kViewer = 0x43801, kEditor = 0x1043800, kEmulator = 0x47800;

struct Compiled {
  std::unique_ptr<CVertexProgram> vp;
  int ok;
  std::string message;
};

Compiled Compile(const std::string& text, unsigned int word, int deform) {
  Compiled c{std::unique_ptr<CVertexProgram>(new CVertexProgram()), 0, ""};
  c.vp->reset(deform);
  c.ok = c.vp->read_shader(text.c_str(), word);
  if (!c.ok) {
    char message[128];
    ErrorManagement(c.vp.get(), text.c_str(), message);
    c.message = message;
  }
  return c;
}

std::string Take(char* text) {
  std::string s = text ? text : "";
  free(text);
  return s;
}

// The numbered listing a failure prints.
std::string Listing(const std::string& text) {
  return Take(addlineinfo(text.c_str(), 1));
}

std::string Fixture(const std::string& name) {
  std::vector<unsigned char> bytes = ReadFixture("shaders/" + name);
  return std::string(bytes.begin(), bytes.end());
}

// One corpus entry: the fixture, the deform mode given to reset, and the expected result
// for the viewer and the editor: null when it compiles, else the start of its message
// (the whole message where it is short).
struct CorpusCase {
  const char* file;
  int deform;
  const char* viewer;
  const char* editor;
};

const CorpusCase kCorpus[] = {
    {"sections.txt", -1, nullptr, nullptr},
    {"mapping_high.txt", -1, nullptr, nullptr},
    {"macro.txt", -1, nullptr, nullptr},
    {"functions.txt", -1, nullptr, nullptr},
    {"crlf_functions.txt", -1, nullptr, nullptr},
    {"flow_select.txt", -1, nullptr, nullptr},
    {"crlf_flow_select.txt", -1, nullptr, nullptr},
    {"flow_model3.txt", -1, nullptr, nullptr},
    {"alphatest.txt", -1, nullptr, nullptr},
    {"states_blend_depth.txt", -1, nullptr, nullptr},
    {"states_stages.txt", -1, nullptr, nullptr},
    {"states_samplers.txt", -1, nullptr, nullptr},
    {"states_vertex_texture.txt", -1, nullptr, nullptr},
    {"formats_all.txt", -1, nullptr, nullptr},
    {"formats_impostor.txt", -1, nullptr, nullptr},
    {"dword_arrays.txt", -1, nullptr, nullptr},
    {"techniques.txt", -1, nullptr, nullptr},
    {"arb.txt", -1, nullptr, nullptr},
    {"passes_four.txt", -1, nullptr, nullptr},
    // Assembly programs have no loops: the loop statement is refused on the viewer.
    {"arb_loop.txt", -1, "Syntax error in line : 12 : \"rep(4)\"", nullptr},
    // The four vertex calls by deform mode: plain copies and products (0), the morph
    // blend (1), the two bones of the palette (2). A mode whose inputs or palette the
    // text lacks names the expanded statement, which no line of the text holds (-1).
    {"morph.txt", 0, nullptr, nullptr},
    {"morph.txt", 1, nullptr, nullptr},
    {"morph.txt", 2,
     "Variable undefined in line : -1 : \"p=iWeights.xxxx*iPos*4PALETTE[iWIndices.x]+iWeights.yyyy*iPos*4PALETTE",
     "Variable undefined in line : -1 : \"p=iWeights.xxxx*iPos*4PALETTE[iWIndices.x]+iWeights.yyyy*iPos*4PALETTE"},
    {"blend.txt", 0, nullptr, nullptr},
    {"blend.txt", 2, nullptr, nullptr},
    // Error fixtures: one flag each, with its line counted from 0.
    {"error_brace.txt", -1, "Semi colon error in braces in line : 7 : \"scale(...)\"",
     "Semi colon error in braces in line : 7 : \"scale(...)\""},
    // A condition without a comparison: the select form of the viewer cannot split it,
    // the branches of the editor refuse it.
    {"error_condition.txt", -1, "Syntax error in line : 8 : \"if(a)\"",
     "Incorrect condition error in line : 8 : if(a)"},
    {"error_loop.txt", -1, "Loop rep/endrep error in line : 5 : \"rep(4)a=a+1\"",
     "Loop rep/endrep error in line : 5 : \"rep(4)a=a+1\""},
    {"error_parameters.txt", -1, "Syntax error in line : 7 : \"returnv*2.0\"",
     "Syntax error in line : 7 : \"returnv*2.0\""},
    {"error_render_state.txt", -1, "Syntax error on 'tex' render states in line : 4",
     "Syntax error on 'tex' render states in line : 4"},
    {"error_syntax.txt", -1, "Syntax error in line : 3 : \"[PASS4]\"", "Syntax error in line : 3 : \"[PASS4]\""},
    {"error_undefined.txt", -1, "Variable undefined in line : 5 : \"oPos=a*b\" unknown \"b\"",
     "Variable undefined in line : 5 : \"oPos=a*b\" unknown \"b\""},
    // An unused variable fails only under STRICTSHADER, which the corpus leaves at 0.
    {"error_unused.txt", -1, nullptr, nullptr},
};

// Empty when Mesa loads the ARB program, else its message and error position.
std::string LoadArb(MesaGl& f, GLenum kind, const std::string& text) {
  GLuint id = 0;
  f.GenPrograms(1, &id);
  std::string error = MesaLoadArb(f, kind, id, text, false);
  f.DeletePrograms(1, &id);
  return error;
}

// Empty when Mesa compiles both stages (the fragment one when given) and links them.
std::string CompileAndLink(MesaGl& f, const std::string& vertex, const std::string& fragment) {
  char log[2048];
  std::string error;
  GLuint program = f.CreateProgram();
  std::vector<GLuint> shaders;
  const std::pair<GLenum, const std::string*> stages[] = {{GL_VERTEX_SHADER, &vertex},
                                                          {GL_FRAGMENT_SHADER, &fragment}};
  for (const auto& stage : stages) {
    if (stage.second->empty()) continue;
    GLuint shader = f.CreateShader(stage.first);
    const char* source = stage.second->c_str();
    f.ShaderSource(shader, 1, &source, nullptr);
    f.CompileShader(shader);
    GLint done = 0;
    f.GetShaderiv(shader, GL_COMPILE_STATUS, &done);
    if (!done) {
      log[0] = 0;
      f.GetShaderInfoLog(shader, sizeof log, nullptr, log);
      error += std::string(stage.first == GL_VERTEX_SHADER ? "vertex: " : "fragment: ") + log;
    }
    f.AttachShader(program, shader);
    shaders.push_back(shader);
  }
  if (error.empty()) {
    f.LinkProgram(program);
    GLint linked = 0;
    f.GetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
      log[0] = 0;
      f.GetProgramInfoLog(program, sizeof log, nullptr, log);
      error = std::string("link: ") + log;
    }
  }
  for (GLuint s : shaders) f.DeleteShader(s);
  f.DeleteProgram(program);
  return error;
}

// The texts of every pass of a viewer compile.
struct ViewerPass {
  std::string name;
  std::string vertex;
  std::string fragment;
};

std::vector<ViewerPass> ViewerTexts(CVertexProgram* vp, const std::string& name) {
  std::vector<ViewerPass> passes;
  for (int p = 0; p < vp->get_pass_count(); ++p)
    passes.push_back({name + " pass " + std::to_string(p), Take(vp->get_string_vsh(p)), Take(vp->get_string_psh(p))});
  return passes;
}

bool IsArb(const std::string& text) { return text.compare(0, 5, "!!ARB") == 0; }

// Mesa's verdict on every text, each failure with its numbered listing.
std::vector<std::string> MesaFaults(MesaGl& f, const std::vector<ViewerPass>& passes) {
  std::vector<std::string> faults;
  for (const ViewerPass& p : passes) {
    if (IsArb(p.vertex)) {
      std::string e = LoadArb(f, GL_VERTEX_PROGRAM_ARB, p.vertex);
      if (!e.empty()) faults.push_back(p.name + " vertex program: " + e + "\n" + Listing(p.vertex));
      if (!p.fragment.empty()) {
        e = LoadArb(f, GL_FRAGMENT_PROGRAM_ARB, p.fragment);
        if (!e.empty()) faults.push_back(p.name + " fragment program: " + e + "\n" + Listing(p.fragment));
      }
      if (!p.fragment.empty() && !IsArb(p.fragment)) faults.push_back(p.name + ": GLSL fragment beside ARB");
      continue;
    }
    std::string e = CompileAndLink(f, p.vertex, p.fragment);
    if (!e.empty()) faults.push_back(p.name + ": " + e + "\n" + Listing(p.vertex) + Listing(p.fragment));
  }
  return faults;
}

void AddGlslStages(const std::vector<ViewerPass>& passes, std::vector<GlslStage>* stages) {
  for (const ViewerPass& p : passes) {
    if (IsArb(p.vertex)) continue;
    stages->push_back({p.name + " vertex", p.vertex, "vert"});
    if (!p.fragment.empty()) stages->push_back({p.name + " fragment", p.fragment, "frag"});
  }
}

// Counts the occurrences of a text.
int Occurrences(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// The member names of a struct of the source, in order (array counts dropped).
std::vector<std::string> StructMembers(const std::string& source, const std::string& name, bool* found) {
  std::vector<std::string> members;
  size_t at = source.find("struct " + name + "\n{\n");
  *found = at != std::string::npos;
  if (!*found) return members;
  size_t end = source.find("};", at);
  size_t line = source.find('\n', source.find('{', at)) + 1;
  while (line < end) {
    size_t stop = source.find('\n', line);
    std::string l = source.substr(line, stop - line);
    size_t semicolon = l.find(';'), space = l.rfind(' ', semicolon);
    if (semicolon != std::string::npos && space != std::string::npos) {
      std::string member = l.substr(space + 1, semicolon - space - 1);
      members.push_back(member.substr(0, member.find('[')));
    }
    line = stop + 1;
  }
  return members;
}

// The fixed points of one Duzod source that the editor's back end relies on.
std::vector<std::string> DuzodFaults(CVertexProgram* vp, const std::string& source) {
  std::vector<std::string> faults;
  int depth = 0;
  bool negative = false;
  for (char c : source) {
    depth += c == '{' ? 1 : c == '}' ? -1 : 0;
    negative |= depth < 0;
  }
  if (depth || negative) faults.push_back("braces do not balance");
  for (int p = 0; p < vp->get_pass_count(); ++p) {
    for (const char* stage : {"RenderPassVS", "RenderPassPS"}) {
      std::string name = stage + std::to_string(p) + "(";
      if (Occurrences(source, name) != 1) faults.push_back(name + " is not there once");
    }
  }
  if (Occurrences(source, "RenderPassVS") != vp->get_pass_count()) faults.push_back("entry points beyond the passes");
  // constants_t: the declared constants without a value, in register order.
  std::vector<std::string> expected;
  for (int slot = 0; slot < vp->constant_count; ++slot)
    if (vp->constant_names[slot] && !vp->constant_texts[slot]) expected.push_back(vp->constant_names[slot]);
  bool found = false;
  std::vector<std::string> members = StructMembers(source, "constants_t", &found);
  if (members != expected) {
    std::string got, want;
    for (const std::string& m : members) got += " " + m;
    for (const std::string& m : expected) want += " " + m;
    faults.push_back("constants_t holds" + got + " in place of" + want);
  }
  // constants_ps exactly when there are pixel vectors, always at buffer 0.
  bool has_ps = source.find("struct constants_ps") != std::string::npos;
  if (has_ps != (vp->ps_vector_count > 0)) faults.push_back("constants_ps and the pixel vectors disagree");
  if (Occurrences(source, "constants_ps& constants") != Occurrences(source, "constants_ps& constants[[ buffer(0) ]]"))
    faults.push_back("constants_ps away from buffer 0");
  if (has_ps && Occurrences(source, "constants_ps& constants[[ buffer(0) ]]") == 0)
    faults.push_back("constants_ps is declared but reaches no fragment function");
  // Textures: k counted over the named slots of their kind; samplers 0 and 1 only.
  for (size_t at = source.find("[[texture("); at != std::string::npos; at = source.find("[[texture(", at + 1)) {
    size_t start = source.rfind(' ', at) + 1;
    std::string name = source.substr(start, at - start);
    int k = atoi(source.c_str() + at + 10), index = -1;
    for (char** names : {vp->texture_names, vp->vs_texture_names}) {
      int n = 0;
      for (int slot = 0; slot < CVertexProgram::MAX_TEXTURES; ++slot) {
        if (!names[slot]) continue;
        if (name == names[slot]) index = n;
        ++n;
      }
      if (index >= 0) break;
    }
    if (index != k) faults.push_back("texture " + name + " at " + std::to_string(k));
  }
  for (size_t at = source.find("[[sampler("); at != std::string::npos; at = source.find("[[sampler(", at + 1)) {
    int n = atoi(source.c_str() + at + 10);
    if (n != 0 && n != 1) faults.push_back("sampler " + std::to_string(n));
  }
  return faults;
}

// Everything the end-to-end run covers: the corpus and the 44 built-in texts.
struct Source {
  std::string name;
  std::string text;
  int deform;
  const char* viewer;
  const char* editor;
};

std::vector<Source> CorpusSources() {
  std::vector<Source> all;
  for (const CorpusCase& c : kCorpus) {
    std::string text = Fixture(c.file);
    EXPECT_FALSE(text.empty()) << c.file;
    all.push_back({std::string(c.file) + " mode " + std::to_string(c.deform), text, c.deform, c.viewer, c.editor});
  }
  return all;
}

std::vector<Source> BuiltinSources() {
  std::vector<Source> all;
  for (int i = 0; i < BUILTIN_COUNT; ++i) all.push_back({BUILTIN[i].name, BUILTIN[i].source, -1, nullptr, nullptr});
  return all;
}

// The state a keyword of [RENDER_STATE] sets in a record; -1 for no such keyword.
int RenderStateField(const vpRenderState* record, const char* keyword) {
  for (const RSKeyword* k = vars; k->name; ++k)
    if (!strcmp(k->name, keyword)) return *record->State(static_cast<int>(k->state - RS.State(0)));
  return -1;
}

void ExpectResult(const Compiled& c, const char* expected, const std::string& name) {
  if (!expected) {
    EXPECT_EQ(c.ok, 1) << name << ": " << c.message;
    return;
  }
  EXPECT_EQ(c.ok, 0) << name;
  EXPECT_EQ(c.message.compare(0, strlen(expected), expected), 0) << name << ": " << c.message;
}

}  // namespace

namespace {

// Viewer word over a set of texts: each result as expected; every text Mesa compiles and
// links (or loads, for ARB), and, when reference is set, every GLSL text glslangValidator
// accepts. Counts the GLSL and ARB passes.
void CheckViewer(const std::vector<Source>& sources, bool reference, int* glsl, int* arb) {
  MesaGl f;
  std::string why;
  bool mesa = MesaGlReady(&f, &why);
  std::vector<GlslStage> stages;
  std::vector<std::string> faults;
  for (const Source& s : sources) {
    Compiled c = Compile(s.text, kViewer, s.deform);
    ExpectResult(c, s.viewer, s.name);
    if (!c.ok) continue;
    std::vector<ViewerPass> passes = ViewerTexts(c.vp.get(), s.name);
    for (const ViewerPass& p : passes) (IsArb(p.vertex) ? *arb : *glsl)++;
    if (reference) AddGlslStages(passes, &stages);
    if (mesa) {
      std::vector<std::string> m = MesaFaults(f, passes);
      faults.insert(faults.end(), m.begin(), m.end());
    }
  }
  for (const std::string& fault : faults) ADD_FAILURE() << fault;
  if (reference && HaveGlslValidator()) {
    for (const std::string& fault : ValidateGlslBatch(stages)) ADD_FAILURE() << fault;
  }
  if (!mesa) GTEST_SKIP() << "Mesa: " << why;
}

// Editor word over a set of texts: each result as expected; every Duzod source keeps the
// fixed points, and a failure prints the numbered source.
void CheckEditor(const std::vector<Source>& sources) {
  for (const Source& s : sources) {
    Compiled c = Compile(s.text, kEditor, s.deform);
    ExpectResult(c, s.editor, s.name);
    if (!c.ok) continue;
    ASSERT_GT(c.vp->get_pass_count(), 0) << s.name;
    std::string source = Take(c.vp->get_string_vsh(0));
    // One library source for every pass.
    for (int p = 1; p < c.vp->get_pass_count(); ++p) EXPECT_EQ(Take(c.vp->get_string_vsh(p)), source) << s.name;
    for (const std::string& fault : DuzodFaults(c.vp.get(), source))
      ADD_FAILURE() << s.name << ": " << fault << "\n" << Listing(source);
  }
}

}  // namespace

TEST(ShaderCorpus, ViewerTextsOfTheFixturesPassTheReferenceCompilerAndMesa) {
  int glsl = 0, arb = 0;
  CheckViewer(CorpusSources(), true, &glsl, &arb);
  EXPECT_GE(arb, 2) << "the corpus holds assembly passes";
  EXPECT_GE(glsl, 20);
}

// The reference compiler already checks the built-ins' GLSL (builtin_effects_test.cpp).
TEST(ShaderCorpus, ViewerTextsOfTheBuiltinEffectsPassMesa) {
  int glsl = 0, arb = 0;
  CheckViewer(BuiltinSources(), false, &glsl, &arb);
  EXPECT_GE(glsl, 44);
  EXPECT_EQ(arb, 0) << "every built-in effect is a level-2 shader program";
}

TEST(ShaderCorpus, EditorSourcesOfTheFixturesKeepTheFixedPoints) { CheckEditor(CorpusSources()); }

TEST(ShaderCorpus, EditorSourcesOfTheBuiltinEffectsKeepTheFixedPoints) { CheckEditor(BuiltinSources()); }

TEST(ShaderCorpus, ReaderResultsOfTheFeatureFixtures) {
  // Vertex formats, techniques and passes as the text states them.
  const struct {
    const char* file;
    int format;
    int passes;
  } cases[] = {
      {"formats_all.txt", 0x4 | 0x8 | 0x10 | 0x20 | 0x40 | 0x80 | 0x100 | 0x200, 1},
      {"formats_impostor.txt", 0x4 | 0x180, 1},
      {"blend.txt", 0x4 | 0x8 | 0x40 | 0x8000, 1},
      {"morph.txt", 0x20000, 1},
      {"arb.txt", 0x4 | 0x8 | 0x10 | 0x40, 2},
      {"sections.txt", 0x3fc, 1},
      {"passes_four.txt", 0x54, 4},
  };
  for (const auto& k : cases) {
    for (unsigned int word : {kViewer, kEditor}) {
      Compiled c = Compile(Fixture(k.file), word, -1);
      ASSERT_EQ(c.ok, 1) << k.file << ": " << c.message;
      EXPECT_EQ(c.vp->vertex_format, k.format) << k.file;
      EXPECT_EQ(c.vp->get_pass_count(), k.passes) << k.file;
    }
  }
  // Each pass keeps its own states.
  Compiled four = Compile(Fixture("passes_four.txt"), kViewer, -1);
  EXPECT_EQ(four.vp->render_states[0].alpha_blend, 509);
  EXPECT_EQ(four.vp->render_states[1].src_blend, 518);
  EXPECT_EQ(four.vp->render_states[1].dst_blend, 518);
  EXPECT_EQ(four.vp->render_states[2].zbuffer_write, 509);
  EXPECT_EQ(four.vp->render_states[2].alpha_blend, 500);
  EXPECT_EQ(four.vp->render_states[3].cull, 514);
  Compiled blend = Compile(Fixture("blend.txt"), kViewer, 2);
  EXPECT_EQ(blend.vp->skinning, 1);
  Compiled morph = Compile(Fixture("morph.txt"), kViewer, 1);
  EXPECT_EQ(morph.vp->morphing, 1);
  // The first technique whose needs the device meets: all four bits for both programs;
  // a device with shaders only skips the DOT3 MULTITEXTURE one.
  Compiled all = Compile(Fixture("techniques.txt"), kViewer, -1);
  EXPECT_EQ(all.vp->technique, 0);
  EXPECT_EQ(all.vp->uses_shaders, 1);
  Compiled some = Compile(Fixture("techniques.txt"), 0x40000 | 0x2000 | 0x1, -1);
  EXPECT_EQ(some.ok, 1) << some.message;
  EXPECT_EQ(some.vp->technique, 1);
  // Without the level-2 bit the third technique: assembly programs.
  Compiled plain = Compile(Fixture("techniques.txt"), 0x1, -1);
  EXPECT_EQ(plain.vp->technique, 2);
  EXPECT_TRUE(IsArb(Take(plain.vp->get_string_vsh(0))));
}

TEST(ShaderCorpus, CarriageReturnsReadLikeLineFeeds) {
  for (const char* name : {"functions.txt", "flow_select.txt"}) {
    std::string lf = Fixture(name), crlf = Fixture(std::string("crlf_") + name);
    ASSERT_NE(crlf.find("\r\n"), std::string::npos) << name;
    for (unsigned int word : {kViewer, kEditor}) {
      Compiled a = Compile(lf, word, -1), b = Compile(crlf, word, -1);
      ASSERT_EQ(a.ok, 1) << name << ": " << a.message;
      ASSERT_EQ(b.ok, 1) << name << ": " << b.message;
      EXPECT_EQ(Take(a.vp->get_string_vsh(0)), Take(b.vp->get_string_vsh(0))) << name;
      EXPECT_EQ(Take(a.vp->get_string_psh(0)), Take(b.vp->get_string_psh(0))) << name;
    }
  }
}

TEST(ShaderCorpus, FlowAndSelectFormsOfLoopsAndBranches) {
  // Level 2: loops are real loops, the if/else becomes the select of the mask register
  // r11 (no branch); model 3: branches, a jump out of the loop, and the pixel discard.
  Compiled select = Compile(Fixture("flow_select.txt"), kViewer, -1);
  ASSERT_EQ(select.ok, 1) << select.message;
  std::string v = Take(select.vp->get_string_vsh(0));
  EXPECT_NE(v.find("for (int a0=0;a0<4;a0++)"), std::string::npos) << v;
  EXPECT_NE(v.find("while ("), std::string::npos) << v;
  EXPECT_NE(v.find("r11.x = "), std::string::npos) << v;
  EXPECT_NE(v.find("r11.y = "), std::string::npos) << v;
  EXPECT_EQ(v.find("if ("), std::string::npos) << v;
  Compiled flow = Compile(Fixture("flow_model3.txt"), kViewer, -1);
  ASSERT_EQ(flow.ok, 1) << flow.message;
  v = Take(flow.vp->get_string_vsh(0));
  EXPECT_NE(v.find("for (int a0=0;a0<4;a0++)"), std::string::npos) << v;
  EXPECT_NE(v.find("break"), std::string::npos) << v;
  EXPECT_NE(v.find("else"), std::string::npos) << v;
  std::string fragment = Take(flow.vp->get_string_psh(0));
  EXPECT_NE(fragment.find("discard"), std::string::npos) << fragment;
  // The editor always branches.
  Compiled editor = Compile(Fixture("flow_select.txt"), kEditor, -1);
  ASSERT_EQ(editor.ok, 1) << editor.message;
  v = Take(editor.vp->get_string_vsh(0));
  EXPECT_NE(v.find("else"), std::string::npos) << v;
  EXPECT_NE(v.find("for (int a0=0;a0<4;a0++)"), std::string::npos) << v;
}

TEST(ShaderCorpus, RenderStatesOfTheStateFixtures) {
  const struct {
    const char* file;
    const char* keyword;
    int value;
  } cases[] = {
      {"alphatest.txt", "ALPHATEST", 508},          {"alphatest.txt", "ALPHAREF", 128},
      {"alphatest.txt", "ALPHAFUNC", 561},          {"states_blend_depth.txt", "BLEND", 508},
      {"states_blend_depth.txt", "SRCBLEND", 518},  {"states_blend_depth.txt", "DSTBLEND", 522},
      {"states_blend_depth.txt", "ZBUFFER", 508},   {"states_blend_depth.txt", "ZBUFFERWRITE", 509},
      {"states_blend_depth.txt", "ZBIAS", 2},       {"states_blend_depth.txt", "ZFUNC", 560},
      {"states_blend_depth.txt", "SHADEMODE", 548}, {"states_blend_depth.txt", "CULL", 516},
      {"states_blend_depth.txt", "DITHER", 509},    {"states_blend_depth.txt", "RENDERTARGET", 531},
      {"states_blend_depth.txt", "STENCIL", 535},   {"states_stages.txt", "COLOROP[0]", 501},
      {"states_stages.txt", "COLORARG1[0]", 510},   {"states_stages.txt", "COLORARG2[0]", 511},
      {"states_stages.txt", "ALPHAOP[0]", 564},     {"states_stages.txt", "ALPHAARG2[0]", 513},
      {"states_stages.txt", "COLOROP[1]", 502},     {"states_stages.txt", "ALPHAOP[1]", 504},
      {"states_stages.txt", "TEXTURECOORDINATE[1]", 528},
      {"states_samplers.txt", "MIP[0]", 566},       {"states_samplers.txt", "MIP[1]", 514},
      {"states_samplers.txt", "MAG[1]", 572},       {"states_samplers.txt", "ADDRESSU[0]", 569},
      {"states_samplers.txt", "ADDRESSV[0]", 568},  {"states_samplers.txt", "ADDRESSU[1]", 568},
  };
  for (const auto& k : cases) {
    Compiled c = Compile(Fixture(k.file), kViewer, -1);
    ASSERT_EQ(c.ok, 1) << k.file << ": " << c.message;
    EXPECT_EQ(RenderStateField(&c.vp->render_states[0], k.keyword), k.value) << k.file << " " << k.keyword;
  }
  Compiled textures = Compile(Fixture("states_vertex_texture.txt"), kViewer, -1);
  ASSERT_EQ(textures.ok, 1) << textures.message;
  ASSERT_NE(textures.vp->render_states[0].textures[16], nullptr);
  EXPECT_STREQ(textures.vp->render_states[0].textures[16], "Height");
  ASSERT_NE(textures.vp->render_states[0].textures[0], nullptr);
  EXPECT_STREQ(textures.vp->render_states[0].textures[0], "Tex");
  // ALPHAREF 128 with GREATER: the fragment discards at or below 0.502.
  Compiled alpha = Compile(Fixture("alphatest.txt"), kViewer, -1);
  std::string fragment = Take(alpha.vp->get_string_psh(0));
  EXPECT_NE(fragment.find(".a<=0.502)"), std::string::npos) << fragment;
  EXPECT_NE(fragment.find("discard"), std::string::npos) << fragment;
}

TEST(ShaderCorpus, AssemblyOperandsMesaAccepts) {
  // A source swizzle of two letters is widened by its last letter (ARB takes one or
  // four), and the colour bindings of the fragment program count as whole registers, so
  // that a product of a sample and the colour compiles.
  Compiled c = Compile(Fixture("arb.txt"), kViewer, -1);
  ASSERT_EQ(c.ok, 1) << c.message;
  std::string vertex = Take(c.vp->get_string_vsh(0)), fragment = Take(c.vp->get_string_psh(0));
  EXPECT_NE(vertex.find("MOV oTexture0.xy,iTexture0.xyyy;"), std::string::npos) << vertex;
  EXPECT_NE(fragment.find("TEX r0,fragment.texcoord[0],texture[0],2D;"), std::string::npos) << fragment;
  EXPECT_NE(fragment.find("MUL_SAT result.color,r0,fragment.color;"), std::string::npos) << fragment;

  // The rules one line at a time.
  CVertexProgram* vp = c.vp.get();
  const struct {
    const char* operand;
    int count;
  } widths[] = {{"fragment.color", 4},         {"fragment.color.xy", 2}, {"fragment.texcoord[0]", 4},
                {"fragment.texcoord[1].x", 1}, {"fragment.color.secondary", 4},
                {"fragment.color.secondary.xyz", 3}, {"result.color", 4}, {"r0.xyz", 3},
                {"in.v0", 4}};
  for (const auto& w : widths) EXPECT_EQ(vp->numberswz(w.operand), w.count) << w.operand;
  const struct {
    const char* line;
    const char* written;
  } lines[] = {
      {"MOV r0.xy,iTexture0.xy", "MOV r0.xy,iTexture0.xyyy;"},
      {"MAD r1.xyz,r2.xyz,c0,r3.xyz", "MAD r1.xyz,r2.xyzz,c0,r3.xyzz;"},
      {"TEX r0,fragment.texcoord[0].xy,texture[0],2D", "TEX r0,fragment.texcoord[0].xyyy,texture[0],2D;"},
      {"DP4 r0.x,iPos,WORLD[0]", "DP4 r0.x,iPos,WORLD[0];"},
      {"MOV r0,-r1.zw", "MOV r0,-r1.zwww;"},
      {"MUL r0,r1.x,fragment.color", "MUL r0,r1.x,fragment.color;"},
  };
  CList<Code> list;
  vp->semicolons = 1;
  for (const auto& l : lines) {
    list.Free();
    vp->emit(&list, "%s", l.line);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_STREQ(list.GetFirst()->text, l.written) << l.line;
  }
  list.Free();
}

TEST(ShaderCorpus, AdditionWantsEqualWidthsWhereProductsTakeAScalar) {
  // A sum or difference of a vector and a number mixes component counts and is refused
  // on every target; a product by a number scales each component. Written on one
  // component, the difference compiles.
  const struct {
    const char* statement;
    const char* message;  // null: compiles
  } cases[] = {
      {"d = d - 0.25;", "Syntax error on modifiers in line : 11 : \"d=d-0.25\""},
      {"d = d + 0.25;", "Syntax error on modifiers in line : 11 : \"d=d+0.25\""},
      {"d = d * 0.5;", nullptr},
      {"d = 0.5 * d;", nullptr},
      {"d.x = d.x - 0.25;", nullptr},
  };
  for (const auto& k : cases) {
    std::string text = std::string("[VERTEXFORMAT]\nXYZ DIFFUSE\n[DEFINES]\nMATRIX MODEL;\n[TECHNIQUE]\nMODEL2X\n") +
                       "[PASS0]\n[POSITION]\noPos = iPos *4 MODEL;\n[DIFFUSE]\nd = iDiffuse;\n" + k.statement +
                       "\noDiffuse = d;\n[SHADER]\nOut = Diffuse;\n[END]\n";
    for (unsigned int word : {kViewer, kEditor, kEmulator}) {
      Compiled c = Compile(text, word, -1);
      EXPECT_EQ(c.ok, k.message ? 0 : 1) << k.statement << " word " << word << ": " << c.message;
      if (k.message) {
        EXPECT_EQ(c.message, k.message) << k.statement << " word " << word;
      }
    }
  }
}

namespace {

// The emulated program of a built-in effect by name (pass 0), with its compile kept.
struct EmulatedEffect {
  Compiled compiled;
  CEmulatedVertexProgram* program = nullptr;
  const char* source = nullptr;
};

EmulatedEffect EmulateBuiltin(const char* name) {
  EmulatedEffect e{Compiled{nullptr, 0, ""}, nullptr, nullptr};
  for (int i = 0; i < BUILTIN_COUNT; ++i) {
    if (strcmp(BUILTIN[i].name, name)) continue;
    e.source = BUILTIN[i].source;
    e.compiled = Compile(e.source, kEmulator, -1);
    if (e.compiled.ok) e.program = e.compiled.vp->emulated[0];
  }
  return e;
}

// Row vector (x, y, z, w) times the matrix as the emulator stores it (m[4i + j]).
void Transform(const double v[4], const float m[16], double out[4]) {
  for (int j = 0; j < 4; ++j) {
    out[j] = 0;
    for (int i = 0; i < 4; ++i) out[j] += v[i] * m[4 * i + j];
  }
}

const float kWorld[16] = {0.8f, 0.6f, 0, 0, -0.6f, 0.8f, 0, 0, 0, 0, 1, 0, 1, -2, 0.5f, 1};
const float kViewProj[16] = {1.2f, 0, 0, 0, 0, 1.6f, 0, 0, 0.1f, -0.2f, -1.02f, -1, 0, 0, -0.2f, 0};
const float kModel[16] = {0.5f, 0.1f, 0, 0, -0.2f, 0.9f, 0.3f, 0, 0, 0, 2, 0, -1, 0.5f, 3, 1};
const float kProj[16] = {2, 0, 0, 0, 0, -2, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};

// Sets a matrix parameter when the effect declares it.
void SetMatrix(EmulatedEffect& e, const char* name, const float* values) {
  if (!e.compiled.vp->is_constant(name)) return;
  CMatrix m;
  for (int i = 0; i < 16; ++i) m.m[i] = values[i];
  e.program->Set(e.compiled.vp->found_index, m);
}

bool Near(double got, double want) { return fabs(got - want) <= 1e-5 * (fabs(want) + 1); }

}  // namespace

TEST(BuiltinFormulas, PositionsColoursAndCoordinatesOfThePlainEffects) {
  // Output position (position x WORLD) x VIEWPROJ for the object effects, position x
  // MODEL for the MDL, ONLY and MULTI effects, position x PROJ for the 2D effects; the
  // colour output is the vertex colour and the coordinate sets pass, where the effect
  // writes them so.
  enum Family { OBJECT, MODEL, PROJ };
  const struct {
    const char* name;
    Family family;
  } cases[] = {
      {"DIFFUSE", OBJECT},  {"DIFFUSEAT", OBJECT}, {"DIFFUSEMDL", MODEL}, {"DIFFUSEATMDL", MODEL},
      {"DIFFUSEONLY", MODEL}, {"MULTI00", MODEL},  {"MULTI01AT", MODEL},  {"MULTI11", MODEL},
      {"QUADS", PROJ},      {"QUADSBLEND", PROJ},  {"QUADSAT", PROJ},     {"QUAD2", PROJ},
      {"QUADSPEC", PROJ},   {"QUADGLOW", PROJ},    {"QUADGLOW2", PROJ},
  };
  const float positions[9] = {0.5f, -1, 2, -2, 0.25f, 1, 3, 1.5f, -0.5f};
  const float colours[12] = {0.1f, 0.2f, 0.3f, 0.4f, 1, 0.5f, 0.25f, 0, 0.9f, 0.8f, 0.7f, 0.6f};
  const float set0[6] = {0.25f, 0.75f, -1, 2, 0.5f, 0.5f};
  const float set1[6] = {1, 0, 0.125f, 0.375f, -0.5f, 3};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    EmulatedEffect e = EmulateBuiltin(k.name);
    ASSERT_NE(e.program, nullptr) << e.compiled.message;
    SetMatrix(e, "WORLD", kWorld);
    SetMatrix(e, "VIEWPROJ", kViewProj);
    SetMatrix(e, "MODEL", kModel);
    SetMatrix(e, "PROJ", kProj);
    ASSERT_EQ(e.program->Exec(3, positions, nullptr, nullptr, nullptr, colours, nullptr, set0, set1, 4, 0, nullptr,
                              nullptr, EMU_OUT_TEXCOORD0 | EMU_OUT_TEXCOORD1),
              1);
    bool colour = strstr(e.source, "oDiffuse = iDiffuse;") != nullptr;
    bool pass0 = strstr(e.source, "oTexture0.xy = iTexture0.xy;") != nullptr;
    bool pass1 = strstr(e.source, "oTexture1.xy = iTexture1.xy;") != nullptr;
    EXPECT_TRUE(colour || k.family == OBJECT || strstr(k.name, "QUAD")) << "the vertex colour passes";
    for (int v = 0; v < 3; ++v) {
      double p[4] = {positions[3 * v], positions[3 * v + 1], positions[3 * v + 2], 1}, q[4], w[4];
      if (k.family == OBJECT) {
        Transform(p, kWorld, w);
        Transform(w, kViewProj, q);
      } else {
        Transform(p, k.family == MODEL ? kModel : kProj, q);
      }
      for (int j = 0; j < 3; ++j)
        EXPECT_TRUE(Near(e.program->out_position[3 * v + j], q[j]))
            << "vertex " << v << " position " << j << ": " << e.program->out_position[3 * v + j] << " for " << q[j];
      for (int j = 0; colour && j < 4; ++j) EXPECT_EQ(e.program->out_diffuse[4 * v + j], colours[4 * v + j]);
      for (int j = 0; pass0 && j < 2; ++j) EXPECT_EQ(e.program->out_texcoord0[2 * v + j], set0[2 * v + j]);
      for (int j = 0; pass1 && j < 2; ++j) EXPECT_EQ(e.program->out_texcoord1[2 * v + j], set1[2 * v + j]);
    }
  }
}

TEST(BuiltinFormulas, LitColoursAndTheMorphBlendByInterpolant) {
  // "TNL" family: D = max(sum over the eight lights of max(COULk (normalize(LIGHTk - P).N),
  // 0), AMBIENT), output P x VIEWPROJ; for the MORPH variants P = WORLD applied to
  // A + F(B - A) (w 1) and N = the rotation of WORLD applied to nA + F(nB - nA), F the
  // Interpolant.
  const struct {
    const char* name;
    bool morph;
  } cases[] = {{"TNL", false}, {"TNL ALPHA", false}, {"TNL MORPH", true}, {"TNL MORPH AT", true}};
  const float positions[6] = {0.5f, -1, 2, -2, 0.25f, 1};
  const float positions2[6] = {1, 0.5f, -1, 0.25f, -2, 3};
  const float normals[6] = {0, 0, 1, 0.6f, 0.8f, 0};
  const float normals2[6] = {0, 1, 0, 0, 0.6f, 0.8f};
  const double f = 0.3;
  double light[8][3], colour[8][4];
  const double ambient[4] = {0.05, 0.1, 0.15, 0.2};
  for (int k = 0; k < 8; ++k) {
    double s = k + 1;
    light[k][0] = 3 * cos(s), light[k][1] = 2 * sin(s), light[k][2] = 4 - s;
    for (int j = 0; j < 4; ++j) colour[k][j] = 0.1 * ((k + j) % 5) + 0.05;
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EmulatedEffect e = EmulateBuiltin(c.name);
    ASSERT_NE(e.program, nullptr) << e.compiled.message;
    CVertexProgram* vp = e.compiled.vp.get();
    auto vector = [&](const char* name, double x, double y, double z, double w) {
      ASSERT_NE(vp->is_constant(name), nullptr) << name;
      e.program->Set(vp->found_index, static_cast<float>(x), static_cast<float>(y), static_cast<float>(z),
                     static_cast<float>(w));
    };
    SetMatrix(e, "WORLD", kWorld);
    SetMatrix(e, "VIEWPROJ", kViewProj);
    for (int k = 0; k < 8; ++k) {
      std::string n = std::to_string(k + 1);
      vector(("LIGHT" + n).c_str(), light[k][0], light[k][1], light[k][2], 1);
      vector(("COUL" + n).c_str(), colour[k][0], colour[k][1], colour[k][2], colour[k][3]);
    }
    vector("AMBIENT", ambient[0], ambient[1], ambient[2], ambient[3]);
    if (c.morph) vector("Interpolant", f, f, f, f);
    ASSERT_EQ(e.program->Exec(2, positions, normals, c.morph ? positions2 : nullptr, c.morph ? normals2 : nullptr,
                              nullptr, nullptr, nullptr, nullptr, 4, 0, nullptr, nullptr, 0),
              1);
    for (int v = 0; v < 2; ++v) {
      double a[4] = {positions[3 * v], positions[3 * v + 1], positions[3 * v + 2], 1}, na[4] = {0, 0, 0, 0};
      for (int j = 0; j < 3; ++j) {
        na[j] = normals[3 * v + j];
        if (c.morph) {
          a[j] += f * (positions2[3 * v + j] - a[j]);
          na[j] += f * (normals2[3 * v + j] - na[j]);
        }
      }
      double p[4], n[4], q[4], d[4] = {};
      Transform(a, kWorld, p);
      Transform(na, kWorld, n);
      Transform(p, kViewProj, q);
      for (int k = 0; k < 8; ++k) {
        double l[3] = {light[k][0] - p[0], light[k][1] - p[1], light[k][2] - p[2]};
        double length = sqrt(l[0] * l[0] + l[1] * l[1] + l[2] * l[2]);
        double dot = (l[0] * n[0] + l[1] * n[1] + l[2] * n[2]) / length;
        for (int j = 0; j < 4; ++j) d[j] += std::max(colour[k][j] * dot, 0.0);
      }
      for (int j = 0; j < 4; ++j) {
        double want = std::max(d[j], ambient[j]);
        EXPECT_TRUE(Near(e.program->out_diffuse[4 * v + j], want))
            << "vertex " << v << " colour " << j << ": " << e.program->out_diffuse[4 * v + j] << " for " << want;
      }
      for (int j = 0; j < 3; ++j)
        EXPECT_TRUE(Near(e.program->out_position[3 * v + j], q[j]))
            << "vertex " << v << " position " << j << ": " << e.program->out_position[3 * v + j] << " for " << q[j];
    }
  }
}
