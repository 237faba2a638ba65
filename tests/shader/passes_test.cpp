// Whole effect texts through read_shader and the finished texts: section masks, the
// pass lists of each target, the alpha test, the Duzod vertex and fragment stages, the
// fixed pixel statements of the texture stages, the getters' joining, statement rule and
// flattening, and the result rule of the pass driver.
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "glsl_validator.h"
#include "shader/emulator.h"
#include "shader/reader.h"
#include "shader/shadertext.h"
#include "shader/vertexprogram.h"

namespace {

using L = std::vector<std::string>;

const unsigned int kViewer = 0x43801, kEditor = 0x1043800, kEmulator = 0x47800;

std::unique_ptr<CVertexProgram> Read(const std::string& text, unsigned int word, int* ok = nullptr) {
  std::unique_ptr<CVertexProgram> vp(new CVertexProgram());
  vp->reset(-1);
  int r = vp->read_shader(text.c_str(), word);
  if (ok) {
    *ok = r;
  } else {
    EXPECT_EQ(r, 1) << vp->statement << " | " << vp->error_detail;
  }
  return vp;
}

L Lines(CList<Code>& list) {
  L out;
  for (CElement<Code>* e = list.First; e; e = e->next) out.push_back(e->data.text);
  return out;
}

L Split(const char* text) {
  L out;
  std::string cur;
  for (const char* c = text; *c; ++c) {
    if (*c == '\n') {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += *c;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

std::string Take(char* text) {
  std::string s = text ? text : "(null)";
  free(text);
  return s;
}

void Fill(CList<Code>* list, const L& lines) {
  for (const std::string& l : lines) {
    Code c;
    snprintf(c.text, sizeof c.text, "%s", l.c_str());
    list->Add(c);
  }
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

const char kHead[] =
    "[VERTEXFORMAT]\nXYZ DIFFUSE TEX0\n"
    "[DEFINES]\nTEXTURE Tex;\nMATRIX WORLD;\nMATRIX VIEWPROJ;\n";

const char kPosition[] = "[POSITION]\np = iPos *4 WORLD;\noPos = p *4 VIEWPROJ;\n";

// One pass of the technique, its texture stage 0 bound to Tex and further state pairs.
std::string Effect(const std::string& technique, const std::string& pass_body, const std::string& states = "") {
  return std::string(kHead) + "[TECHNIQUE]\n" + technique + "\n[PASS0]\n" + pass_body +
         "[RENDER_STATE]\nTexture[0] Tex\n" + states + "[END]\n";
}

const char kColourPass[] =
    "[DIFFUSE]\noDiffuse = iDiffuse;\n[MAPPING0]\noTexture0.xy = iTexture0.xy;\n"
    "[SHADER]\nc = sample(0, Tex0);\nOut = c * Diffuse;\n";


}  // namespace

// ---------------------------------------------------------------------------
// Pass driver.

TEST(PassDriver, SectionMasksCountTheVertexSectionsOfEachPass) {
  struct Case {
    const char* sections;
    int mask;
  } cases[] = {
      {"[POSITION]\noPos = iPos;\n", 0x4},
      {"[MAPPING5]\noTexture5 = iTexture0;\n", 0x100000},
      {"[POSITION]\noPos = iPos;\n[DIFFUSE]\noDiffuse = iDiffuse;\n[MAPPING1]\noTexture1 = iTexture0;\n", 0x94},
  };
  for (const Case& c : cases) {
    for (unsigned int word : {kEditor, kViewer, kEmulator}) {
      int ok = 0;
      auto vp = Read(Effect("MODEL2X", c.sections), word, &ok);
      EXPECT_EQ(vp->pass_format[0], c.mask) << c.sections << word;
    }
  }
}

TEST(PassDriver, TechniquesAndPassCounts) {
  // Three passes on Duzod: one vertex header, three masks.
  std::string three = std::string(kHead) + "[TECHNIQUE]\n[PASS0]\n" + kPosition + "[PASS1]\n" + kPosition +
                      "[PASS2]\n[DIFFUSE]\noDiffuse = iDiffuse;\n[END]\n";
  auto vp = Read(three, kEditor);
  EXPECT_EQ(vp->get_pass_count(), 3);
  EXPECT_EQ(vp->pass_format[0], 0x4);
  EXPECT_EQ(vp->pass_format[2], 0x10);
  std::string source = Take(vp->get_string_vsh(0));
  EXPECT_EQ(Count(source, "#include <duzod_stdlib>"), 1u) << "one vertex header";
  for (const char* name : {"RenderPassVS0(", "RenderPassVS1(", "RenderPassVS2(", "RenderPassPS0(", "RenderPassPS2("})
    EXPECT_EQ(Count(source, name), 1u) << name;
  EXPECT_EQ(Count(source, "{"), Count(source, "}")) << source;
  EXPECT_EQ(source, Take(vp->get_string_vsh(1))) << "every pass asks for the same source";

  // No technique, or none that the capabilities allow: no pass, no name tables, and
  // only the closing empty line after the declarations.
  struct Case {
    const char* text;
    unsigned int word;
  } cases[] = {
      {"[DEFINES]\nMATRIX WORLD;\n", kEditor},
      {"[DEFINES]\nMATRIX WORLD;\n[TECHNIQUE]\nDOT3\n[PASS0]\n[POSITION]\noPos = iPos;\n", 0x1000000 | 0x800},
  };
  for (const Case& c : cases) {
    auto p = Read(c.text, c.word);
    EXPECT_EQ(p->get_pass_count(), 0) << c.text;
    L out = Lines(p->output_lines);
    EXPECT_EQ(out, (L{"MATRIX WORLD;", ""})) << c.text;
    EXPECT_EQ(p->input_count, 0) << "no name tables without a technique";
  }
  auto gl = Read("[DEFINES]\nMATRIX WORLD;\n", kViewer);
  L common = Lines(gl->gl_common_lines);
  ASSERT_FALSE(common.empty());
  EXPECT_EQ(common.back(), "");
}

TEST(PassDriver, UnusedVariableFailsOnlyWhenStrict) {
  // Inputs and outputs are used by definition, on every target.
  std::string text = Effect("MODEL2X", std::string(kPosition) + kColourPass);
  for (unsigned int word : {kViewer, kEditor, kEmulator}) {
    STRICTSHADER = 1;
    int ok = 0;
    auto vp = Read(text, word, &ok);
    STRICTSHADER = 0;
    EXPECT_EQ(vp->unused_error, 0) << std::hex << word << " " << vp->unused_name << " " << vp->error_detail;
    EXPECT_EQ(ok, 1) << std::hex << word;
  }
  // A real failure keeps its detail and its message: the bindings checked after it add nothing.
  std::string broken =
      Effect("MODEL2X", "[POSITION]\nq = iPos;\np = iPos *4 WORLD;\noPos = p *4 VIEWPROJ;\noDiffuse = zz;\n");
  int ok = 1;
  auto vp = Read(broken, kViewer, &ok);
  char message[128];
  ErrorManagement(vp.get(), broken.c_str(), message);
  EXPECT_EQ(ok, 0);
  EXPECT_STREQ(vp->error_detail, "zz");
  EXPECT_EQ(std::string(message).rfind("Variable undefined in line : ", 0), 0u) << message;
}

// Pixel functions in strict mode: a parameter that the body names is used, also when
// another function has a parameter of the same name; one never named is reported at
// the line of its function's head.
TEST(PixelFunctions, StrictModeReportsOnlyParametersTheBodyNeverNames) {
  struct Case {
    const char* functions;
    const char* call;
    const char* unused;  // null: compiles
  } cases[] = {
      {"float4 tint(float4 v)\n{\nw = v * v;\nw;\n};\n", "d = tint(c);\n", nullptr},
      {"float4 scale(float4 v, float k)\n{\nw = v * k;\nw;\n};\n", "d = scale(c, 0.5);\n", nullptr},
      {"float4 one(float4 v)\n{\nv;\n};\nfloat4 two(float4 v)\n{\nw = v * v;\nw;\n};\n",
       "d = one(c);\nd = two(d);\n", nullptr},
      {"float4 scale(float4 v, float k)\n{\nw = v * v;\nw;\n};\n", "d = scale(c, 0.5);\n", "k"},
  };
  for (const Case& c : cases) {
    std::string text = Effect("MODEL3", std::string(kPosition) + "[MAPPING0]\noTexture0.xy = iTexture0.xy;\n" +
                                            "[PSFUNCTIONS]\n" + c.functions + "[SHADER]\nc = sample(0, Tex0);\n" +
                                            c.call + "Out = d;\n");
    for (unsigned int word : {kViewer, kEditor}) {
      SCOPED_TRACE(std::string(c.functions) + (word == kViewer ? "viewer" : "editor"));
      STRICTSHADER = 1;
      int ok = 0;
      auto vp = Read(text, word, &ok);
      STRICTSHADER = 0;
      if (!c.unused) {
        EXPECT_EQ(ok, 1) << vp->unused_name << " " << vp->error_detail;
        EXPECT_EQ(vp->unused_error, 0);
        continue;
      }
      EXPECT_EQ(ok, 0);
      EXPECT_STREQ(vp->error_detail, c.unused);
      char message[128];
      ErrorManagement(vp.get(), text.c_str(), message);
      const L lines = Split(text.c_str());
      const auto head = std::find(lines.begin(), lines.end(), std::string(c.functions, strchr(c.functions, '\n')));
      EXPECT_EQ(std::string(message).rfind("Deprecated unused variable in line : " + std::to_string(head - lines.begin()) + " :", 0),
                0u)
          << message;
    }
  }
}

// Renaming the [SHADER] locals changes no generated text: a pixel function's locals and
// parameters are its own even when the section has locals of the same names, and the
// function declares every register it writes.
TEST(PixelFunctions, NamesOfAFunctionAreItsOwn) {
  const std::string functions = "[PSFUNCTIONS]\nfloat4 tint(float4 c, float k)\n{\nd = c * k;\ne.x = d.x + k;\n"
                                "d.y = e.x;\nd;\n};\n";
  auto text = [&](const char* c, const char* d, const char* e) {
    std::string shader = std::string("[SHADER]\n") + c + " = sample(0, Tex0);\n" + e + ".x = 0.5;\n" + d + " = tint(" +
                         c + ", " + e + ".x);\nOut = " + d + ";\n";
    return Effect("MODEL3",
                  std::string(kPosition) + "[MAPPING0]\noTexture0.xy = iTexture0.xy;\n" + functions + shader);
  };
  const std::string same = text("c", "d", "e"), other = text("s", "t", "u");
  for (unsigned int word : {kViewer, kEditor}) {
    SCOPED_TRACE(word == kViewer ? "viewer" : "editor");
    auto a = Read(same, word);
    auto b = Read(other, word);
    const std::string vs = Take(a->get_string_vsh(0)), ps = Take(a->get_string_psh(0));
    EXPECT_EQ(vs, Take(b->get_string_vsh(0)));
    EXPECT_EQ(ps, Take(b->get_string_psh(0)));
    if (word == kViewer && HaveGlslValidator()) {
      EXPECT_EQ(ValidateGlsl(ps, "frag"), "");
    }
  }
}

// The effect file and HLSL compile; the level-2 declarations refuse NORMAL with DIFFUSE,
// and an HLSL pass that would need the fixed pixel statements is refused with a message.
TEST(PassDriver, DirectThreeDTargetsCompileOrAreRefusedWithAMessage) {
  struct Case {
    const char* format;
    const char* technique;
    unsigned int word;
    const char* statement;  // null: compiles
  } cases[] = {
      {"XYZ NORMAL DIFFUSE", "MODEL2X", 0x2 | 0x10000 | 0x40000, "VERTEXFORMAT NORMAL DIFFUSE"},
      {"XYZ NORMAL", "MODEL2X", 0x2 | 0x10000 | 0x40000, nullptr},
      {"XYZ NORMAL DIFFUSE", "MODEL2X", 0x2 | 0x40000, nullptr},
      {"XYZ NORMAL", "MODEL3", 0x2 | 0x40000, nullptr},
      {"XYZ NORMAL", "MODEL3", 0x2 | 0x80000 | 0x40000, "HLSL fixed pixel pass is not available in this build"},
  };
  for (const Case& c : cases) {
    std::string text = std::string("[VERTEXFORMAT]\n") + c.format + "\n[DEFINES]\nMATRIX WORLD;\n[TECHNIQUE]\n" +
                       c.technique + "\n[PASS0]\n[POSITION]\noPos = iPos;\n";
    int ok = 1;
    auto vp = Read(text, c.word, &ok);
    EXPECT_EQ(ok, c.statement ? 0 : 1) << c.format << " " << c.word;
    EXPECT_EQ(vp->syntax_error, c.statement ? 1 : 0) << c.format << " " << c.word;
    if (c.statement) {
      EXPECT_STREQ(vp->statement, c.statement);
    } else {
      EXPECT_NE(Take(vp->get_string_vsh(0)).find("PASS P0"), std::string::npos);
    }
  }
}

TEST(PassDriver, EmulatorPresetsConstantsAndFillsOneProgramAPass) {
  std::string text =
      "[VERTEXFORMAT]\nXYZ\n[DEFINES]\nMATRIX WORLD;\nVECTOR Tint;\nCONST k=1.0,2.0,3.0,4.0;\n"
      "[TECHNIQUE]\nMODEL2X\n[PASS0]\n[POSITION]\noPos = iPos *4 WORLD;\n[DIFFUSE]\noDiffuse = Tint;\n[END]\n";
  auto vp = Read(text, kEmulator);
  ASSERT_NE(vp->emulated[0], nullptr);
  EXPECT_EQ(vp->emulator, nullptr);
  CEmulatedVertexProgram* e = vp->emulated[0];
  EXPECT_EQ(e->valid, 1) << e->error;
  EXPECT_GE(e->code_count, 2);
  // WORLD takes c0 to c3 and is not preset; Tint (c4) starts at zero, k (c5) at its values.
  EXPECT_EQ(e->constant_set[0], 0);
  EXPECT_EQ(e->constant_set[4], 1);
  EXPECT_EQ(e->constants[4].x, 0.0f);
  EXPECT_EQ(e->constant_set[5], 1);
  EXPECT_EQ(e->constants[5].y, 2.0f);
  EXPECT_EQ(e->constants[5].w, 4.0f);
  EXPECT_EQ(vp->output_lines.Count(), 0) << "no text lines for the emulator";

  // The emulator knows every input by its register, whatever the technique level.
  EXPECT_NE(vp->is_input("iPos"), nullptr);
  EXPECT_NE(vp->is_input("iTexture2"), nullptr);
}

TEST(PassDriver, EmulatorLiteralsAndRefusals) {
  // Literals go into constant registers above the declared ones (Tint is c0), one a value.
  std::string text =
      "[VERTEXFORMAT]\nXYZ DIFFUSE\n[DEFINES]\nVECTOR Tint;\n[TECHNIQUE]\nMODEL2X\n[PASS0]\n[POSITION]\n"
      "oPos = iPos;\n[DIFFUSE]\nd = iDiffuse * 0.5;\nd = d + Tint;\nd = d * 0.5;\nd = d * 0.25;\n"
      "oDiffuse = d;\n[END]\n";
  auto vp = Read(text, kEmulator);
  CEmulatedVertexProgram* e = vp->emulated[0];
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->valid, 1) << e->error;
  int registers = 0;
  for (int i = vp->constant_count; i < EMU_CONSTANTS; ++i) registers += e->constant_set[i];
  EXPECT_EQ(registers, 2) << "0.5 twice and 0.25 once";
  e->Set(0, 0.25f, 0.5f, 0.75f, 1.0f);
  const float positions[3] = {1, 2, 3};
  const float diffuse[4] = {0.2f, 0.4f, 0.6f, 0.8f};
  ASSERT_EQ(e->Exec(1, positions, nullptr, nullptr, nullptr, diffuse, nullptr, nullptr, nullptr, 4, 0, nullptr,
                    nullptr, 0),
            1);
  const double tint[4] = {0.25, 0.5, 0.75, 1.0};
  for (int j = 0; j < 4; ++j)
    EXPECT_NEAR(e->out_diffuse[j], (diffuse[j] * 0.5 + tint[j]) * 0.5 * 0.25, 1e-6) << j;

  // What the emulator has no register for fails the compile at its own line.
  struct Case {
    const char* section;
    const char* message;
  } cases[] = {
      {"[MAPPING3]\noTexture3.xy = iTexture0.xy;\n", "Syntax error in line : 9 : \"oTexture3.xy=iTexture0.xy\""},
      {"[MAPPING0]\noTexture0.xy = iTexture3.xy;\n",
       "Variable undefined in line : 9 : \"oTexture0.xy=iTexture3.xy\" unknown \"iTexture3.xy\""},
  };
  for (const Case& c : cases) {
    std::string refused = "[VERTEXFORMAT]\nXYZ TEX0\n[DEFINES]\n[TECHNIQUE]\nMODEL2X\n[PASS0]\n[POSITION]\n"
                          "oPos = iPos;\n" + std::string(c.section) + "[END]\n";
    int ok = 1;
    auto bad = Read(refused, kEmulator, &ok);
    char message[128];
    ErrorManagement(bad.get(), refused.c_str(), message);
    EXPECT_EQ(ok, 0) << c.section;
    EXPECT_STREQ(message, c.message);
  }
}

TEST(PassDriver, ArbRegisterOverflowNamesItsStatement) {
  // ARB has r0 to r11: p and q0 to q10 fill them, q11 is refused at its line.
  std::string text = "[VERTEXFORMAT]\nXYZ\n[DEFINES]\nMATRIX WORLD;\nVECTOR A;\n[TECHNIQUE]\n\n[PASS0]\n[POSITION]\n"
                     "p = iPos *4 WORLD;\n";
  for (int i = 0; i < 12; ++i) text += "q" + std::to_string(i) + " = p + A;\n";
  text += "oPos = p;\n[END]\n";
  int ok = 1;
  auto vp = Read(text, kViewer, &ok);
  char message[128];
  ErrorManagement(vp.get(), text.c_str(), message);
  EXPECT_EQ(ok, 0);
  EXPECT_STREQ(message, "Syntax error in line : 21 : \"q11=p+A\"");
  EXPECT_STREQ(vp->error_detail, "too many registers");
}

TEST(PassDriver, EmulatedPositionMatchesDoublePrecisionMaths) {
  // (position x WORLD) x VIEWPROJ, row vectors; WORLD takes c0 to c3, VIEWPROJ c4 to c7.
  auto vp = Read(Effect("MODEL2X", kPosition), kEmulator);
  CEmulatedVertexProgram* e = vp->emulated[0];
  ASSERT_NE(e, nullptr);
  const float world[16] = {0.5f, 0.25f, 0, 0, -1, 2, 0.125f, 0, 0, 0.75f, 3, 0, 10, -20, 5, 1};
  const float viewproj[16] = {2, 0, 1, 0, 0, -1.5f, 0, 0, 0.25f, 0, 1, 0, -3, 4, 0.5f, 1};
  CMatrix w, v;
  for (int i = 0; i < 16; ++i) w.m[i] = world[i], v.m[i] = viewproj[i];
  e->Set(0, w);
  e->Set(4, v);
  const float positions[6] = {1, 2, 3, -0.5f, 4, 0.25f};
  ASSERT_EQ(e->Exec(2, positions, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 4, 0, nullptr,
                    nullptr, 0),
            1);
  for (int k = 0; k < 2; ++k) {
    double p[4] = {positions[3 * k], positions[3 * k + 1], positions[3 * k + 2], 1.0}, q[4] = {}, r[4] = {};
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 4; ++i) q[j] += p[i] * world[4 * i + j];
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 4; ++i) r[j] += q[i] * viewproj[4 * i + j];
    for (int j = 0; j < 3; ++j)
      EXPECT_NEAR(e->out_position[3 * k + j], r[j], 1e-5 * (fabs(r[j]) + 1)) << k << " " << j;
  }
}

// ---------------------------------------------------------------------------
// OpenGL passes.

TEST(GlPasses, AlphaTestThresholdsAndConditions) {
  struct Case {
    const char* states;
    const char* condition;  // empty: no test
  } cases[] = {
      {"ALPHATEST TRUE\nALPHAREF 128\nALPHAFUNC GREATER\n", "if (r0.a<=0.502)"},
      {"ALPHATEST TRUE\nALPHAFUNC GREATER\n", "if (r0.a<=0.063)"},
      {"ALPHATEST TRUE\nALPHAREF 255\nALPHAFUNC LESS\n", "if (r0.a>=1.000)"},
      {"ALPHATEST TRUE\nALPHAREF 0\nALPHAFUNC EQUAL\n", "if (r0.a<0.000)"},
      // A texel whose alpha equals the reference falls on the side its function says:
      // the threshold is rounded up for GREATER and LEQUAL, down for the others.
      {"ALPHATEST TRUE\nALPHAREF 150\nALPHAFUNC GREATER\n", "if (r0.a<=0.589)"},
      {"ALPHATEST TRUE\nALPHAREF 150\nALPHAFUNC LEQUAL\n", "if (r0.a>0.589)"},
      {"ALPHATEST TRUE\nALPHAREF 150\nALPHAFUNC LESS\n", "if (r0.a>=0.588)"},
      {"ALPHATEST TRUE\nALPHAREF 128\nALPHAFUNC GEQUAL\n", "if (r0.a<0.501)"},
      {"ALPHATEST FALSE\nALPHAREF 128\n", ""},
  };
  for (const Case& c : cases) {
    std::string states = c.states;
    auto vp = Read(Effect("MODEL2X", std::string(kPosition) + kColourPass, states), kViewer);
    L ps = Lines(vp->gl_ps_lines[0]);
    ASSERT_FALSE(ps.empty());
    // The colour register is the one that Out is bound to.
    const std::string colour = ps.back().substr(strlen("gl_FragColor = "));
    EXPECT_EQ(ps.back(), "gl_FragColor = " + colour);
    if (!c.condition[0]) {
      EXPECT_EQ(std::find(ps.begin(), ps.end(), "discard"), ps.end()) << c.states;
      continue;
    }
    ASSERT_GE(ps.size(), 5u);
    std::string condition = std::string("if (") + colour + (c.condition + strlen("if (r0"));
    EXPECT_EQ(L(ps.end() - 5, ps.end() - 1), (L{condition, "{", "discard", "}"})) << c.states;
    if (HaveGlslValidator()) {
      EXPECT_EQ(ValidateGlsl(Take(vp->get_string_psh(0)), "frag"), "");
    }
  }
}

TEST(GlPasses, RegistersSectionLinesAndFunctions) {
  std::string body = std::string(kPosition) + "[MAPPING1]\noTexture1.xy = iTexture0.xy;\n" +
                     "[SHADER]\nc = sample(0, Tex1);\nOut = c;\n";
  auto vp = Read(Effect("MODEL2X", body), kViewer);
  // Every register touched, and always r29 to r31, on the vertex side.
  L entry = Lines(vp->gl_vs_entry_lines[0]);
  ASSERT_GE(entry.size(), 3u);
  EXPECT_EQ(L(entry.end() - 3, entry.end()), (L{"vec4 r29;", "vec4 r30;", "vec4 r31;"}));
  EXPECT_EQ(Lines(vp->gl_vs_prologue_lines[0]), L{""});
  EXPECT_EQ(vp->gl_vs_declaration_lines.Count(), 0) << "no [FUNCTIONS], no function lines";
  // Section starts: [POSITION] from 0, nothing in [DIFFUSE] to [MAPPING0], [MAPPING1] next.
  const int* s = vp->gl_section_lines[0][0];
  EXPECT_EQ(s[0], 0);
  EXPECT_EQ(s[1], 2);
  EXPECT_EQ(s[4], 2) << "[MAPPING1] starts where [POSITION] ended";
  EXPECT_EQ(s[5], 3);
  EXPECT_EQ(s[11], vp->gl_vs_lines[0].Count()) << "the twelfth entry holds the final count";
  // Fragment head: empty line, declarations, empty line.
  L ps = Lines(vp->gl_ps_lines[0]);
  ASSERT_GE(ps.size(), 3u);
  EXPECT_EQ(ps[0], "");
  EXPECT_EQ(ps[1], "vec4 r0");

  if (HaveGlslValidator()) {
    EXPECT_EQ(ValidateGlsl(Take(vp->get_string_vsh(0)), "vert"), "");
    EXPECT_EQ(ValidateGlsl(Take(vp->get_string_psh(0)), "frag"), "");
  }

  // A [FUNCTIONS] text without a function still opens the declarations with an empty line.
  auto f = Read(Effect("MODEL2X", std::string("[FUNCTIONS]\n") + kPosition), kViewer);
  EXPECT_EQ(Lines(f->gl_vs_declaration_lines), L{""});
}

TEST(GlPasses, ArbDeclaresTwelveTemporariesAndNeverNamesAnother) {
  auto vp = Read(Effect("", "[POSITION]\noPos = iPos *4 WORLD;\n"), kViewer);
  L prologue = Lines(vp->gl_vs_prologue_lines[0]);
  ASSERT_EQ(prologue.size(), 13u);
  EXPECT_EQ(prologue[0], "TEMP r0");
  EXPECT_EQ(prologue[11], "TEMP r11");
  std::string program = Take(vp->get_string_vsh(0));
  EXPECT_EQ(program.rfind("!!ARBvp1.0\n", 0), 0u) << program;
  EXPECT_NE(program.find("TEMP r11;\n"), std::string::npos);
  EXPECT_NE(program.find("\nEND\n"), std::string::npos);

  // Thirteen live locals do not fit the declared temporaries: the compile fails and no
  // line names a register above r11.
  for (int locals : {3, 13}) {
    std::string body = "[POSITION]\n";
    for (int i = 1; i <= locals; ++i) body += "v" + std::to_string(i) + " = iPos;\n";
    body += "oPos = v1";
    for (int i = 2; i <= locals; ++i) body += " + v" + std::to_string(i);
    body += ";\n";
    int ok = -1;
    auto p = Read(Effect("SHADERS", body), kViewer | 0x2000, &ok);
    EXPECT_EQ(ok, locals <= 3 ? 1 : 0) << locals;
    for (const std::string& l : Lines(p->gl_vs_lines[0]))
      for (int r = 12; r < 32; ++r) {
        std::string name = "r" + std::to_string(r);
        EXPECT_EQ(l.find(name + ","), std::string::npos) << l;
        EXPECT_NE(l.size() >= name.size() ? l.substr(l.size() - name.size()) : "", name) << l;
      }
  }
}

TEST(GlPasses, GlslProgramsPassTheReferenceCompiler) {
  std::vector<std::string> bodies = {
      std::string(kPosition) + kColourPass,
      std::string(kPosition) + "[FUNCTIONS]\nfloat4 twice(float4 v)\n{\nw = v + v;\nw;\n};\n" + kColourPass,
  };
  std::vector<std::string> texts;
  for (const std::string& b : bodies) {
    auto vp = Read(Effect("MODEL2X", b, "ALPHATEST TRUE\nALPHAREF 128\nALPHAFUNC GREATER\n"), kViewer);
    texts.push_back(Take(vp->get_string_vsh(0)) + "\x01" + Take(vp->get_string_psh(0)));
  }
  // A fixed text that needs no statements: the fragment program without pixel shaders.
  auto plain = Read(Effect("", kPosition), kViewer);
  EXPECT_EQ(plain->get_string_psh(0), nullptr) << "no pixel shaders, no fragment program";
  if (!HaveGlslValidator()) GTEST_SKIP() << "glslangValidator is not installed";
  for (const std::string& t : texts) {
    size_t cut = t.find('\x01');
    EXPECT_EQ(ValidateGlsl(t.substr(0, cut), "vert"), "");
    EXPECT_EQ(ValidateGlsl(t.substr(cut + 1), "frag"), "");
  }
}

// ---------------------------------------------------------------------------
// Finished texts.

TEST(PassTexts, GlslAttributesFollowTheVertexFormat) {
  struct Case {
    int format;
    L attributes;
  } cases[] = {
      {0x8 | 0x40, {"attribute vec4 VertexPosition;", "attribute vec3 VertexNormal;", "attribute vec2 MultiTexCoord0;"}},
      {0x20000,
       {"attribute vec4 VertexPosition;", "attribute vec3 VertexNormal;", "attribute vec4 VertexPosition2;",
        "attribute vec3 VertexNormal2;", "attribute vec2 MultiTexCoord0;"}},
      {0x4 | 0x10 | 0x20 | 0x80 | 0x100 | 0x200 | 0x8000,
       {"attribute vec4 VertexPosition;", "attribute vec4 VertexColor;", "attribute vec4 VertexSecondaryColor;",
        "attribute vec2 MultiTexCoord1;", "attribute vec2 MultiTexCoord2;", "attribute vec2 MultiTexCoord3;",
        "attribute vec4 IWeights;"}},
  };
  for (const Case& c : cases) {
    CVertexProgram vp;
    vp.reset(-1);
    vp.target = 1;
    vp.pixel_model = 1;
    vp.vertex_format = c.format;
    L text = Split(Take(vp.get_string_vsh(0)).c_str());
    ASSERT_GE(text.size(), c.attributes.size());
    EXPECT_EQ(L(text.begin(), text.begin() + static_cast<long>(c.attributes.size())), c.attributes);
  }
  // Empty lists give the minimal texts.
  CVertexProgram vp;
  vp.reset(-1);
  vp.target = 1;
  vp.pixel_model = 1;
  vp.pixel_shaders = 1;
  vp.vertex_format = 0;
  EXPECT_EQ(Take(vp.get_string_vsh(0)), "attribute vec4 VertexPosition;\n\nvoid main(void)\n{\n  \n}\n");
  EXPECT_EQ(Take(vp.get_string_psh(0)), "\n\nvoid main(void)\n{\n}\n");
  vp.pixel_model = 0;
  EXPECT_EQ(Take(vp.get_string_vsh(0)), "!!ARBvp1.0\n\nEND\n");
  EXPECT_EQ(Take(vp.get_string_psh(0)), "!!ARBfp1.0\n\nEND\n");
}

TEST(PassTexts, StatementRuleEndsAllButControlLines) {
  CVertexProgram vp;
  vp.reset(-1);
  vp.target = 1;
  vp.pixel_model = 1;
  vp.pixel_shaders = 1;
  Fill(&vp.gl_ps_lines[0], {"if (r0.x>0.5)", "{", "r1 = Diffuse", "}", "else", "", "if (r0.a<0.1) discard",
                            "for (int a0=0;a0<3;a0++)", "while (r0.x<1.0)", "r2 = iffy"});
  L text = Split(Take(vp.get_string_psh(0)).c_str());
  L body(text.begin() + 4, text.end() - 1);
  EXPECT_EQ(body, (L{"  if (r0.x>0.5)", "  {", "    r1 = Diffuse;", "  }", "  else", "  ",
                     "  if (r0.a<0.1) discard;", "  for (int a0=0;a0<3;a0++)", "  while (r0.x<1.0)", "  r2 = iffy;"}));
}

TEST(PassTexts, DuzodSourceJoinsTheListsInOrder) {
  CVertexProgram vp;
  vp.reset(-1);
  vp.target = 0;
  vp.model3 = 1;
  vp.duzod = 1;
  vp.passes = 1;
  Fill(&vp.declaration_lines, {"h0", "h1", "h2"});
  Fill(&vp.ps_declaration_lines, {"p0", "p1"});
  Fill(&vp.input_struct_lines, {"i0"});
  Fill(&vp.vs_lines[0], {"e0", "e1", "e2", "e3", "e4"});
  Fill(&vp.ps_lines[0], {"f0"});
  std::string text = Take(vp.get_string_vsh(0));
  EXPECT_EQ(Split(text.c_str()), (L{"h0", "h1", "h2", "", "p0", "p1", "", "i0", "", "e0", "e1", "e2", "e3", "e4", "",
                                     "f0", "", ""}));
  EXPECT_EQ(text.substr(text.size() - 5), "f0\n\n\n") << "three line feeds after the last entry line";
  EXPECT_EQ(vp.get_string_psh(0), nullptr) << "no pixel shaders";
}

TEST(PassTexts, FlatteningIndentsByBraceLines) {
  struct Case {
    L lines;
    const char* text;
  } cases[] = {
      {{"name", "{", "", "inner", "{", "x = 1;", "}", "}"}, "name\n{\n  \n  inner\n  {\n    x = 1;\n  }\n}\n"},
      {{"}", "a"}, "}\na\n"},
      {{"}", "{", "a", "}", "{", "{", "b", "}", "}"}, "}\n{\na\n}\n{\n{\n  b\n}\n}\n"},
  };
  for (const Case& c : cases) {
    CVertexProgram vp;
    vp.reset(-1);
    vp.target = 0;
    vp.model3 = 1;
    vp.duzod = 1;
    vp.passes = 0;
    // The joined source around three empty lines: fill the header list alone.
    Fill(&vp.declaration_lines, c.lines);
    std::string text = Take(vp.get_string_vsh(0));
    std::string expected = std::string(c.text) + "\n\n\n\n";
    EXPECT_EQ(text, expected);
  }
}

// ---------------------------------------------------------------------------
// Duzod passes.

TEST(DuzodPasses, VertexStagePlainAndClassForms) {
  auto plain = Read(Effect("MODEL2X", std::string(kPosition) + kColourPass), kEditor);
  L vs = Lines(plain->vs_lines[0]);
  ASSERT_GE(vs.size(), 8u);
  EXPECT_EQ(L(vs.begin(), vs.begin() + 8),
            (L{"vertex VS_OUTPUT0 RenderPassVS0(const device VS_INPUT *vertex_array[[buffer(0)]],",
               "                                constant constants_t& constants[[ buffer(1) ]],",
               "                                sampler s0[[sampler(0)]],",
               "                                unsigned int vid[[ vertex_id ]])", "{",
               "#define indexed vertex_array[vid]", "#define WORLD constants.WORLD",
               "#define VIEWPROJ constants.VIEWPROJ"}));
  EXPECT_EQ(L(vs.end() - 3, vs.end()), (L{"o.v0 = clamp( o.v0, 0.0f, 1.0f);", "return o;", "}"}));

  std::string functions = "[FUNCTIONS]\nfloat4 twice(float4 v)\n{\nw = v + v;\nw;\n};\n";
  auto cls = Read(Effect("MODEL2X", std::string(kPosition) + functions + kColourPass), kEditor);
  L c = Lines(cls->vs_lines[0]);
  ASSERT_GE(c.size(), 10u);
  EXPECT_EQ(L(c.begin(), c.begin() + 4), (L{"struct VertexShader0", "{", "constant constants_t &cb;", ""}));
  EXPECT_EQ(L(c.end() - 3, c.end()), (L{"VertexShader0 vs(vert,constants);", "return vs.main();", "}"}));
  EXPECT_NE(std::find(c.begin(), c.end(), "VertexShader0(thread VS_INPUT &v,constant constants_t& c) :"), c.end());
  EXPECT_NE(std::find(c.begin(), c.end(), "VS_OUTPUT0 main()"), c.end());
  std::string source = Take(cls->get_string_vsh(0));
  EXPECT_EQ(Count(source, "twice("), 1u) << "a vertex function appears once, as a method";
  EXPECT_EQ(Count(source, "{"), Count(source, "}"));

  // MORPH reads two streams.
  std::string morph = "[VERTEXFORMAT]\nMORPH\n[DEFINES]\nMATRIX WORLD;\n[TECHNIQUE]\n[PASS0]\n"
                      "[POSITION]\noPos = iPos *4 WORLD;\n[END]\n";
  auto m = Read(morph, kEditor);
  L mv = Lines(m->vs_lines[0]);
  ASSERT_GE(mv.size(), 7u);
  EXPECT_EQ(L(mv.begin(), mv.begin() + 3),
            (L{"vertex VS_OUTPUT0 RenderPassVS0(const device VS_INPUT1 *vertex_array[[buffer(0)]],",
               "                                const device VS_INPUT2 *vertex_array2[[ buffer(1) ]],",
               "                                constant constants_t& constants[[ buffer(2) ]],"}));
  EXPECT_NE(std::find(mv.begin(), mv.end(), "#define indexed2 vertex_array2[vid]"), mv.end());
}

TEST(DuzodPasses, ScriptPixelPassBindsTexturesByPosition) {
  std::string head =
      "[VERTEXFORMAT]\nXYZ TEX0\n[DEFINES]\nTEXTURE Base;\nTEXTURE Light;\nMATRIX WORLD;\nPSVECTOR Tint;\n"
      "[TECHNIQUE]\n[PASS0]\n[POSITION]\noPos = iPos *4 WORLD;\n[MAPPING0]\noTexture0.xy = iTexture0.xy;\n";
  std::string shader = "[SHADER]\nc = sample(0, Tex0);\nd = sample(1, Tex0);\ne = c * d;\nOut = e * Tint;\n"
                       "[RENDER_STATE]\nTexture[0] Base\nTexture[1] Light\n";
  auto plain = Read(head + shader + "[END]\n", kEditor);
  L ps = Lines(plain->ps_lines[0]);
  ASSERT_GE(ps.size(), 9u);
  EXPECT_EQ(L(ps.begin(), ps.begin() + 9),
            (L{"fragment float4 RenderPassPS0(VS_OUTPUT0 pixel[[stage_in]],",
               "                             constant constants_ps& constants[[ buffer(0) ]],",
               "                             texture2d<float> Base[[texture(0)]],",
               "                             texture2d<float> Light[[texture(1)]],",
               "                                sampler s0[[sampler(0)]],",
               "                                sampler s1[[sampler(1)]])", "#define Tint constants.Tint", "{",
               "PS_OUTPUT o;"}));
  EXPECT_EQ(L(ps.end() - 2, ps.end()), (L{"return float4(o.Out);", "}"}));

  // Two pixel functions: the class form, with the functions' start lines kept.
  std::string functions =
      "[PSFUNCTIONS]\nfloat4 one(float4 v)\n{\nv;\n};\nfloat4 two(float4 v)\n{\nw = v * v;\nw = w + v;\nw;\n};\n";
  auto cls = Read(head + functions + shader + "[END]\n", kEditor);
  L c = Lines(cls->ps_lines[0]);
  EXPECT_EQ(c[0], "struct PixelShader0");
  for (const char* line : {"thread texture2d<float>& tex0,", "thread texture2d<float>& tex1,", "Base(tex0),",
                           "Light(tex1),", "PS_OUTPUT main()", "PixelShader0 ps(in,", "constants,", "Base,", "Light,",
                           "texsampler0,texsampler1);", "PS_OUTPUT o=ps.main();", "return float4(o.Out);"})
    EXPECT_NE(std::find(c.begin(), c.end(), line), c.end()) << line;
  EXPECT_EQ(cls->pass_ps_function_counts[0], 2);
  L prologue = Lines(cls->ps_prologue_lines[0]);
  size_t first = std::find(prologue.begin(), prologue.end(), "") - prologue.begin();
  EXPECT_EQ(cls->line_map[64][0], 0u);
  EXPECT_EQ(cls->line_map[65][0], first + 1) << "the second function starts after the first and its empty line";
  EXPECT_EQ(prologue[first + 1].rfind("float4 two", 0), 0u) << prologue[first + 1];
}

TEST(DuzodPasses, FixedPixelPassOfUnsetStagesIsOpaqueWhite) {
  auto vp = Read(Effect("MODEL2X", kPosition), kEditor);
  L ps = Lines(vp->ps_lines[0]);
  EXPECT_EQ(ps, (L{"fragment PS_OUTPUT RenderPassPS0(VS_OUTPUT0 pixel [[stage_in]],",
                   "                                texture2d<float> Tex[[texture(0)]],",
                   "                                sampler texsampler0[[sampler(0)]],",
                   "                                sampler texsampler1[[sampler(1)]])", "{", "PS_OUTPUT o;", "",
                   "float4 r0;", "", "r0 = float4(1.0f,1.0f,1.0f,1.0f);", "o.Out = r0;", "return o;", "}", ""}));

  // The alpha test reads r0 before it is stored.
  auto at = Read(Effect("MODEL2X", kPosition, "ALPHATEST TRUE\nALPHAREF 128\nALPHAFUNC GREATER\n"),
                 kEditor);
  L a = Lines(at->ps_lines[0]);
  auto out = std::find(a.begin(), a.end(), "o.Out = r0;");
  ASSERT_NE(out, a.end());
  EXPECT_EQ(L(out - 4, out), (L{"if (r0.a<=0.502f)", "{", "discard_fragment();", "}"}));
}

TEST(FixedPixelStatements, StageTableInBothSpellings) {
  struct Case {
    int target;
    int op, arg1, arg2, alpha;
    L lines;
  } cases[] = {
      {0, 501, 510, 511, 501,
       {"r1 = float4(base.sample(texsampler0, pixel.t0.xy));", "r2 = pixel.v0;", "r0.xyz = r1.xyz * r2.xyz;",
        "r0.w = r1.w * r2.w;"}},
      {1, 501, 510, 511, 501,
       {"r1 = texture2D(base, gl_TexCoord[0].xy)", "r2 = gl_Color", "r0.xyz = r1.xyz * r2.xyz", "r0.w = r1.w * r2.w"}},
      {0, 503, 510, 510, 504,
       {"r1 = float4(base.sample(texsampler0, pixel.t0.xy));", "r2 = float4(base.sample(texsampler0, pixel.t0.xy));",
        "r3 = r1 - float4(0.5f,0.5f,0.5f,0.0);", "r4 = r2 - float4(0.5f,0.5f,0.5f,0.0);",
        "r0.x = 2.0 * dot(r3.xyz,r4.xyz);", "r0.xyz = r0.xxx;", "r0.w = 1.0;"}},
      {1, 570, 512, 511, 565,
       {"r2 = gl_Color", "r1 = gl_SecondaryColor", "r3 = r1 - vec4(0.5,0.5,0.5,0.0)",
        "r4 = r2 - vec4(0.5,0.5,0.5,0.0)", "r0.xyz = 2.0 * (r3.xyz + r4.xyz)", "r0.w = r2.w"}},
      {0, 500, 510, 511, 501, {"r0 = float4(1.0f,1.0f,1.0f,1.0f);"}},
      {1, 500, 510, 511, 501, {"r0 = vec4(1.0,1.0,1.0,1.0)"}},
  };
  for (const Case& c : cases) {
    CVertexProgram vp;
    vp.reset(-1);
    vp.target = c.target;
    vp.semicolons = c.target == 0;
    vpRenderState& rs = vp.render_states[0];
    rs.color_op[0] = c.op;
    rs.color_arg1[0] = c.arg1;
    rs.color_arg2[0] = c.arg2;
    rs.alpha_op[0] = c.alpha;
    rs.textures[0] = strdup("base");
    CList<Code> list;
    EXPECT_EQ(vp.compile_render_state_pixelshader(0, 0, &list), 1);
    EXPECT_EQ(Lines(list), c.lines) << c.target << " " << c.op;
  }
  // Stage 2 follows stage 0 when stage 1 is unset; CURRENT reads r0; DISABLE only on stage 0.
  CVertexProgram vp;
  vp.reset(-1);
  vpRenderState& rs = vp.render_states[5];  // technique 1, pass 1
  rs.color_op[0] = 564;
  rs.color_arg1[0] = 511;
  rs.color_arg2[0] = 500;
  rs.color_op[2] = 507;
  rs.color_arg1[2] = 513;
  rs.color_arg2[2] = 512;
  rs.alpha_op[2] = 504;
  CList<Code> list;
  vp.compile_render_state_pixelshader(1, 1, &list);
  EXPECT_EQ(Lines(list), (L{"r1 = pixel.v0", "r0.xyz = r1.xyz", "r2 = pixel.v1", "r1 = r0", "r0.xyz = r1.xyz - r2.xyz"}));
}
