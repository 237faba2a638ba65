// Reading effect texts: headings and sections by technique and pass, the flags word and
// technique choice, [DEFINES] declarations with the built-in constants and the target
// declaration lines, and the [RENDER_STATE] section.
#include <gtest/gtest.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "shader/reader.h"
#include "shader_fixture.h"

namespace {

enum : unsigned int { EDITOR = 0x1043800, VIEWER = 0x43801, EFFECT = 0x2 };

// A reset record that has read one text.
struct Reading {
  std::unique_ptr<CVertexProgram> vp{new CVertexProgram()};
  ShaderSections sections;
  int ok = 0;
  Reading(const std::string& text, unsigned int flags, int deform = -1) {
    vp->reset(deform);
    ok = vp->read_sections(text.c_str(), flags, &sections);
  }
  const char* Section(int t, int p, int s) const { return sections.text[t][p][s]; }
  bool Empty() const {
    for (int t = 0; t < SECTION_TECHNIQUES; ++t)
      for (int p = 0; p < SECTION_PASSES; ++p)
        for (int s = 0; s < SECTION_KINDS; ++s)
          if (sections.text[t][p][s]) return false;
    return true;
  }
};

// The [RENDER_STATE] reader on one section text after the declarations of defines.
struct States {
  std::unique_ptr<CVertexProgram> vp{new CVertexProgram()};
  int ok = 0;
  int pos = 0;
  States(const char* defines, const char* section) {
    vp->reset();
    int p = 0;
    vp->read_defines(defines, &p, 0, 0);
    RS_Reset(&RS);
    ok = str_get_RS(section, &pos, vp.get());
  }
};

const char kShader[] = "Out = vec4(0,0,0,1);\n";

}  // namespace

TEST(SectionReader, HeadingsFileSectionsByTechniqueAndPass) {
  Reading r(std::string("[TECHNIQUE] MODEL2X\n[pass1]\n[SHADER]\n") + kShader + "[Position]\noPos = iPos;\n", EDITOR);
  ASSERT_EQ(r.ok, 1);
  EXPECT_EQ(r.sections.count, 1);
  EXPECT_EQ(r.sections.pass_count[0], 2) << "[pass1] in lower case selects pass 1";
  EXPECT_NE(r.Section(0, 1, SECTION_SHADER), nullptr);
  EXPECT_NE(r.Section(0, 1, SECTION_POSITION), nullptr);
  EXPECT_EQ(r.Section(0, 0, SECTION_SHADER), nullptr);

  // Every technique starts again at pass 0.
  Reading two(std::string("[TECHNIQUE] DOT3\n[PASS1]\n[SHADER]\n") + kShader + "[TECHNIQUE]\n[SHADER]\n" + kShader,
              EDITOR);
  ASSERT_EQ(two.ok, 1);
  EXPECT_EQ(two.sections.count, 2);
  EXPECT_EQ(two.sections.pass_count[0], 2);
  EXPECT_EQ(two.sections.pass_count[1], 1);
  EXPECT_NE(two.Section(1, 0, SECTION_SHADER), nullptr);
  EXPECT_EQ(two.Section(1, 1, SECTION_SHADER), nullptr);
  EXPECT_EQ(two.sections.flags[0], TECHNIQUE_DOT3 | TECHNIQUE_MODEL3) << "the editor forces model 3";

  // A section read twice in one pass: the second one stays; text after [END] is read.
  Reading again(std::string("[TECHNIQUE]\n[SHADER]\nOut = a;\n[END]\n[SHADER]\n") + kShader, EDITOR);
  ASSERT_EQ(again.ok, 1);
  Reading once(std::string("[TECHNIQUE]\n[SHADER]\n") + kShader, EDITOR);
  EXPECT_STREQ(again.Section(0, 0, SECTION_SHADER), once.Section(0, 0, SECTION_SHADER));

  // An empty text, and one without [TECHNIQUE], read without error and choose nothing.
  for (const char* text : {"", "[DEFINES]\nMATRIX M;\n[SHADER]\nOut = M;\n"}) {
    Reading none(text, VIEWER);
    EXPECT_EQ(none.ok, 1) << text;
    EXPECT_EQ(none.sections.chosen, -1) << text;
  }
}

TEST(SectionReader, LineEndsOfEitherKindReadAlike) {
  std::string lf = "[VERTEXFORMAT]\nXYZ DIFFUSE\n[DEFINES]\nMATRIX M;\nTEXTURE Tex;\n[TECHNIQUE] MODEL2X\n[PASS1]\n"
                   "[RENDER_STATE]\nBlend True\nTexture[0] Tex\n[SHADER]\nOut = M;\n";
  std::string crlf;
  for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  Reading a(lf, VIEWER), b(crlf, VIEWER);
  ASSERT_EQ(a.ok, 1);
  ASSERT_EQ(b.ok, 1) << b.vp->statement << b.vp->render_state_name;
  EXPECT_EQ(b.vp->vertex_format, 0x14);
  EXPECT_EQ(b.sections.pass_count[0], 2);
  EXPECT_STREQ(b.vp->constant_names[0], "M");
  EXPECT_STREQ(b.vp->texture_names[0], "Tex");
  EXPECT_STREQ(a.Section(0, 1, SECTION_SHADER), b.Section(0, 1, SECTION_SHADER));
  EXPECT_EQ(b.vp->render_states[1].alpha_blend, 508);
  EXPECT_STREQ(b.vp->render_states[1].textures[0], "Tex");
}

TEST(SectionReader, VertexFormatWords) {
  struct Case {
    const char* text;
    int format;
    int skinning, morphing;
  } cases[] = {
      {"[VERTEXFORMAT] IMPOSTOR", 0x180, 0, 0},
      {"[DEFINES]\nMATRIX M;\n[VERTEXFORMAT]\nXYZ DIFFUSE", 0x14, 0, 0},
      {"[DEFINES]\nMATRIX M;", 0x4c, 0, 0},
      {"[SHADER]\nOut = a;", 0x4c, 0, 0},
      {"[vertexformat] xyz normal specular tex0 tex1 tex2 tex3 blend", 0x83ec, 1, 0},
      {"[VERTEXFORMAT] XYZ MORPH WHATEVER", 0x20004, 0, 1},
  };
  for (const Case& c : cases) {
    Reading r(c.text, VIEWER);
    ASSERT_EQ(r.ok, 1) << c.text;
    EXPECT_EQ(r.vp->vertex_format, c.format) << c.text;
    EXPECT_EQ(r.vp->skinning, c.skinning) << c.text;
    EXPECT_EQ(r.vp->morphing, c.morphing) << c.text;
  }
}

TEST(SectionReader, FlagsWordSetsTheTarget) {
  struct Case {
    unsigned int flags;
    int target, duzod, force, high_level;
    const char* discard;
  } cases[] = {
      {EDITOR, 0, 1, 1, 0x10000, "discard_fragment()"},
      {VIEWER, 1, 0, 0, 0, "discard"},
      {0x47800, 2, 0, 0, 0, "discard"},
      {0x3, 1, 0, 0, 0, "discard"},
      {0x2 | 0x10000, 0, 0, 0, 0x10000, "discard"},
      {0x2 | 0x80000, 0, 0, 1, 0x10000, "discard"},
  };
  for (const Case& c : cases) {
    Reading r("[TECHNIQUE]\n[PASS0]\n", c.flags);
    ASSERT_EQ(r.ok, 1);
    EXPECT_EQ(r.vp->target, c.target) << std::hex << c.flags;
    EXPECT_EQ(r.vp->duzod, c.duzod) << std::hex << c.flags;
    EXPECT_EQ(r.vp->force_model3, c.force) << std::hex << c.flags;
    EXPECT_EQ(r.sections.high_level, c.high_level) << std::hex << c.flags;
    EXPECT_STREQ(r.vp->discard_text, c.discard) << std::hex << c.flags;
    EXPECT_EQ(r.vp->model3, c.force) << std::hex << c.flags;
  }
}

TEST(SectionReader, PreScanAndTechniqueChoice) {
  struct Case {
    const char* text;
    unsigned int flags;
    int chosen;
    const char* rif;
    int model3, pixel_model, flow;
  } cases[] = {
      {"[TECHNIQUE] DOT3 MULTITEXTURE\n[PASS0]\n[TECHNIQUE]\n[PASS0]\n", EDITOR, 0, "r31", 1, 1, 1},
      {"[TECHNIQUE] DOT3 MULTITEXTURE\n[PASS0]\n[TECHNIQUE]\n[PASS0]\n", 0x1, 1, "r11", 0, 0, 1},
      {"[TECHNIQUE] MODEL2X\n[PASS0]\n", VIEWER, 0, "r11", 0, 1, 1},
      {"[TECHNIQUE] MODEL2X\n[PASS0]\n", 0x1, -1, "r11", 0, 0, 1},
      {"[TECHNIQUE] SHADERS\n[PASS0]\n", 0x1 | 0x2000, 0, "r11", 0, 0, 1},
      {"[TECHNIQUE] MODEL3\n[PASS0]\n", VIEWER, 0, "r31", 1, 1, 1},
      {"[TECHNIQUE] MODEL3NOFLOW\n[PASS0]\n", VIEWER, 0, "r31", 1, 1, 0},
      // A lower-case heading is a technique but not seen by the pre-scan.
      {"[technique] MODEL3\n[PASS0]\n", VIEWER, 0, "r11", 1, 1, 1},
      {"[technique] MODEL3\n[PASS0]\n[TECHNIQUE]\n", 0x1, 1, "r11", 0, 0, 1},
      // The pre-scan reads every technique, chosen or not.
      {"[TECHNIQUE]\n[PASS0]\n[TECHNIQUE] MODEL3NOFLOW\n[PASS0]\n", VIEWER, 0, "r31", 1, 0, 0},
      // So does the forced model 3 of the editor: only DEPTH counts then.
      {"[TECHNIQUE] MODEL3NOFLOW\n[PASS0]\n", EDITOR, 0, "r31", 1, 1, 1},
  };
  for (const Case& c : cases) {
    Reading r(c.text, c.flags);
    ASSERT_EQ(r.ok, 1) << c.text;
    EXPECT_EQ(r.sections.chosen, c.chosen) << c.text << std::hex << c.flags;
    EXPECT_STREQ(RIF, c.rif) << c.text;
    EXPECT_EQ(r.vp->model3, c.model3) << c.text << std::hex << c.flags;
    EXPECT_EQ(r.vp->pixel_model, c.pixel_model) << c.text << std::hex << c.flags;
    EXPECT_EQ(r.vp->flow_control, c.flow) << c.text;
  }
  Reading depth("[TECHNIQUE] DEPTH VERSION300 FSR\n[PASS0]\n", VIEWER);
  EXPECT_EQ(depth.vp->depth_output, 1);
  EXPECT_EQ(depth.vp->version300, 1);
  EXPECT_EQ(depth.vp->fsr, 1);
  EXPECT_EQ(depth.sections.flags[0], TECHNIQUE_MODEL3);
  EXPECT_EQ(depth.vp->uses_shaders, 0);
}

TEST(SectionReader, RefusalsEndTheReadAndReleaseTheSections) {
  struct Case {
    std::string text;
    unsigned char CVertexProgram::*flag;
    const char* statement;
  } cases[] = {
      {"[TECHNIQUE]\n[PASS4]\n", &CVertexProgram::syntax_error, "[PASS4]"},
      {"[TECHNIQUE]\n[SHADER]Out=a;\n", &CVertexProgram::syntax_error, "[SHADER]OUT=A;"},
      {"[TECHNIQUE]\n[SHADER]\nOut = a;\n[BOGUS]\n", &CVertexProgram::syntax_error, "[BOGUS]"},
      {"[TECHNIQUE]\n[TECHNIQUE]\n[TECHNIQUE]\n[TECHNIQUE]\n[SHADER]\nOut = a;\n[TECHNIQUE]\n",
       &CVertexProgram::syntax_error, "[TECHNIQUE]"},
      {"[TECHNIQUE]\n[POSITION]\nGetPosition(p\n", &CVertexProgram::syntax_error, "Illegal call of function."},
      {"[TECHNIQUE]\n[SHADER]\nOut = a;\n[FUNCTIONS]\nfloat4 f(float4 a)\n{\n a;\n}\n", &CVertexProgram::brace_error,
       nullptr},
      {"[SHADER]\nOut = a;\n[DEFINES]\nMATRIX M\n[TECHNIQUE]\n", &CVertexProgram::syntax_error, "MATRIXM"},
      {"[SHADER]\nOut = a;\n[DEFINES]\nCONST e=1e-3;\n", &CVertexProgram::syntax_error, "e=1e-3"},
      {"[SHADER]\nOut = a;\n[DEFINES]\nCONST c=1.0f;\n", &CVertexProgram::syntax_error, "c=1.0f"},
      {"[DEFINES]\nPSCONST c.x=1;\n", &CVertexProgram::syntax_error, "c.x=1"},
      {"[DEFINES]\nMATRIX M;\nFLOAT f;\n", &CVertexProgram::syntax_error, "FLOAT"},
      {"[DEFINES]\nVECTOR V[x];\n", &CVertexProgram::syntax_error, "V[x]"},
      {"[DEFINES]\nPSVECTOR ;\n", &CVertexProgram::syntax_error, "PSVECTOR"},
      {"[DEFINES]\nCONST =1;\n", &CVertexProgram::syntax_error, "CONST"},
      {"[DEFINES]\nMATRIX [4];\n", &CVertexProgram::syntax_error, "MATRIX"},
      {"[DEFINES]\nVECTOR V[" + std::to_string(2044) + "];\n", &CVertexProgram::syntax_error, "too many constants: V"},
      {"[DEFINES]\nCONST a=" + std::string(300, '1') + ";\n", &CVertexProgram::syntax_error,
       "declaration longer than 256 characters"},
  };
  for (const Case& c : cases) {
    Reading r(c.text, EDITOR);
    EXPECT_EQ(r.ok, 0) << c.text;
    EXPECT_EQ((*r.vp).*c.flag, 1) << c.text;
    if (c.statement) {
      EXPECT_STREQ(r.vp->statement, c.statement) << c.text;
    }
    EXPECT_TRUE(r.Empty()) << "the table owns its texts and frees them: " << c.text;
  }
  Reading state("[TECHNIQUE]\n[SHADER]\nOut = a;\n[RENDER_STATE]\nBlend Maybe\n", EDITOR);
  EXPECT_EQ(state.ok, 0);
  EXPECT_EQ(state.vp->render_state_error, 1);
  EXPECT_STREQ(state.vp->render_state_name, "MAYBE");
  EXPECT_TRUE(state.Empty());
}

TEST(SectionReader, TablesOfFixedSizeAreRefusedWhenFull) {
  std::string textures = "[DEFINES]\n", vs_textures = "[DEFINES]\n", vectors = "[DEFINES]\n";
  for (int i = 0; i < 17; ++i) textures += "TEXTURE T" + std::to_string(i) + ";\n";
  for (int i = 0; i < 17; ++i) vs_textures += "TEXTUREVS T" + std::to_string(i) + ";\n";
  for (int i = 0; i < 2044; ++i) vectors += "VECTOR V" + std::to_string(i) + ";\n";
  struct Case {
    const std::string& text;
    const char* statement;
  } cases[] = {
      {textures, "too many textures: T16"},
      {vs_textures, "too many textures: T16"},
      {vectors, "too many constants: V2043"},
  };
  for (const Case& c : cases) {
    Reading r(c.text, VIEWER);
    EXPECT_EQ(r.ok, 0);
    EXPECT_EQ(r.vp->syntax_error, 1);
    EXPECT_STREQ(r.vp->statement, c.statement);
  }
  // The largest tables that fit: 16 textures, 2043 slots and the five built-ins.
  textures.resize(textures.rfind("TEXTURE T16"));
  vectors.resize(vectors.rfind("VECTOR V2043"));
  Reading full_textures(textures, VIEWER), full_vectors(vectors, VIEWER);
  EXPECT_EQ(full_textures.ok, 1);
  EXPECT_EQ(full_textures.vp->texture_count, 16);
  EXPECT_EQ(full_vectors.ok, 1);
  EXPECT_EQ(full_vectors.vp->constant_count, 2048);
  EXPECT_STREQ(full_vectors.vp->constant_names[2047], "trigo_cst4");
}

TEST(Declarations, SlotsKindsAndArrays) {
  Reading r("[DEFINES]\nVECTOR A;\nMATRIX M;\nVECTOR B;\nDWORD D;\nPSVECTOR Color;\nPSVECTOR Skip[2];\n", VIEWER);
  ASSERT_EQ(r.ok, 1);
  struct Slot {
    int index;
    const char* name;
    int kind;
  } slots[] = {{0, "A", 2}, {1, "M", 1}, {5, "B", 2}, {6, "D", 3}, {7, "trigo_mod", 2}, {11, "trigo_cst4", 2}};
  for (const Slot& s : slots) {
    EXPECT_STREQ(r.vp->constant_names[s.index], s.name) << s.index;
    EXPECT_EQ(r.vp->constant_kinds[s.index], s.kind) << s.index;
  }
  EXPECT_EQ(r.vp->constant_count, 12);
  EXPECT_EQ(r.vp->ps_vector_count, 1) << "a pixel vector with brackets takes no slot";

  // The editor keeps arrays whole; a Direct3D effect without model 3 spells them out.
  Reading editor("[DEFINES]\nMATRIX PALETTE[192];\n", EDITOR);
  ASSERT_EQ(editor.ok, 1);
  EXPECT_EQ(editor.vp->constant_kinds[0], 0xC00001);
  EXPECT_EQ(editor.vp->constant_count, 768 + 5);
  EXPECT_STREQ(editor.vp->constant_names[768], "trigo_mod");
  Reading effect("[DEFINES]\nMATRIX PALETTE[192];\n", EFFECT);
  ASSERT_EQ(effect.ok, 1);
  EXPECT_STREQ(effect.vp->constant_names[0], "PALETTE0");
  EXPECT_STREQ(effect.vp->constant_names[4 * 191], "PALETTE191");
  EXPECT_EQ(effect.vp->constant_kinds[4 * 191], 1);
  EXPECT_EQ(effect.vp->constant_count, 768 + 5);
  // FSR keeps the arrays read after it whole.
  Reading fsr("[TECHNIQUE] FSR\n[DEFINES]\nVECTOR L[3];\n", EFFECT);
  EXPECT_EQ(fsr.vp->constant_kinds[0], 0x30002);
}

TEST(Declarations, ConstantValueTexts) {
  struct Case {
    const char* body;
    unsigned int flags;
    const char* text;
  } cases[] = {
      {"CONST med=0.5,0.3;", VIEWER, "0.50000000,0.30000001,0.00000000,0.00000000"},
      {"CONST med = 0.5, 0.3;", EFFECT, "0.50000000f,0.30000001f,0.00000000f,0.00000000f"},
      {"CONST zero;", VIEWER, "0.00000000,0.00000000,0.00000000,0.00000000"},
      {"CONST zero=;", VIEWER, "0.00000000,0.00000000,0.00000000,0.00000000"},
      {"CONST n=-1,2,3,4,5;", VIEWER, "-1.00000000,2.00000000,3.00000000,4.00000000"},
  };
  for (const Case& c : cases) {
    Reading r(std::string("[DEFINES]\n") + c.body + "\n", c.flags);
    ASSERT_EQ(r.ok, 1) << c.body;
    EXPECT_STREQ(r.vp->constant_texts[0], c.text) << c.body;
    EXPECT_EQ(r.vp->constant_kinds[0], 2);
  }
  Reading values("[DEFINES]\nCONST med=0.5,0.3;\n", VIEWER);
  EXPECT_EQ(values.vp->constant_values[0][0], 0.5f);
  EXPECT_EQ(values.vp->constant_values[0][1], 0.3f);
  EXPECT_EQ(values.vp->constant_values[0][3], 0.0f);
  EXPECT_STREQ(values.vp->constant_texts[1], "3.14159274,0.15915494,6.28318548,4.71238899");
  EXPECT_EQ(values.vp->constant_values[2][1], 1.57079637f) << "trigo_cst";

  Reading ps("[DEFINES]\nPSCONST one=1,1,1,1;\nPSMATRIX id=1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;\n", EDITOR);
  ASSERT_EQ(ps.ok, 1);
  EXPECT_EQ(ps.vp->ps_constant_count, 2);
  EXPECT_EQ(ps.vp->ps_constant_kinds[0], 1);
  EXPECT_EQ(ps.vp->ps_constant_kinds[1], 4);
  EXPECT_STREQ(ps.vp->ps_constant_texts[0], "1.00000000,1.00000000,1.00000000,1.00000000");
  EXPECT_STREQ(ps.vp->ps_constant_texts[1],
               "float4(1.00000000,0.00000000,0.00000000,0.00000000),float4(0.00000000,1.00000000,0.00000000,0.00000000),"
               "float4(0.00000000,0.00000000,1.00000000,0.00000000),float4(0.00000000,0.00000000,0.00000000,1.00000000)");
  EXPECT_EQ(ps.vp->ps_constant_values[1][15], 1.0f);
  Reading ps_effect("[DEFINES]\nPSMATRIX m=1,2;\n", EFFECT);
  EXPECT_STREQ(ps_effect.vp->ps_constant_texts[0],
               "1.00000000f,2.00000000f,0.00000000f,0.00000000f,0.00000000f,0.00000000f,0.00000000f,0.00000000f,"
               "0.00000000f,0.00000000f,0.00000000f,0.00000000f,0.00000000f,0.00000000f,0.00000000f,0.00000000f");
}

TEST(Declarations, TargetDeclarationLines) {
  // ARB programs (the viewer without MODEL2X).
  Reading arb("[DEFINES]\nVECTOR A;\nMATRIX M;\nVECTOR B[3];\n[TECHNIQUE]\n[PASS0]\n", VIEWER);
  ASSERT_EQ(arb.ok, 1);
  EXPECT_EQ(Lines(arb.vp->gl_common_lines),
            (std::vector<std::string>{"PARAM A = program.env[0];", "PARAM M[4] = { state.matrix.program[0] };",
                                      "PARAM B[3] = { program.env[1..3] };",
                                      "PARAM trigo_mod = { 3.14159274,0.15915494,6.28318548,4.71238899 };",
                                      "PARAM trigo_cst = { 0.00000000,1.57079637,1.00000000,3.14159274 };",
                                      "PARAM trigo_cst2 = { 0.16666667,0.00833333,0.00019841,0.50000000 };",
                                      "PARAM trigo_cst3 = { 0.33333334,0.13333334,0.05396825,0.10000000 };",
                                      "PARAM trigo_cst4 = { -0.33333334,0.20000000,-0.14285715,0.25000000 };"}));
  EXPECT_EQ(Lines(arb.vp->gl_ps_common_lines), std::vector<std::string>{"PARAM zerocinq = { 0.5,0.5,0.5,0.0 };"});

  // GLSL: an integer word is a signed uniform, which GLSL 1.10 accepts.
  Reading glsl(
      "[DEFINES]\nTEXTUREVS H;\nDWORD D;\nMATRIX P[2];\nVECTOR V;\nTEXTURE Tex;\nPSCONST c=1;\nPSVECTOR Color;\n"
      "[TECHNIQUE] MODEL2X\n[PASS0]\n",
      VIEWER);
  ASSERT_EQ(glsl.ok, 1);
  auto common = Lines(glsl.vp->gl_common_lines);
  ASSERT_EQ(common.size(), 9u);
  EXPECT_EQ(std::vector<std::string>(common.begin(), common.begin() + 5),
            (std::vector<std::string>{"uniform sampler2D H;", "uniform int D;", "uniform mat4 P[2];",
                                      "uniform vec4 V;",
                                      "const vec4 trigo_mod = vec4( 3.14159274,0.15915494,6.28318548,4.71238899 );"}));
  EXPECT_EQ(Lines(glsl.vp->gl_ps_common_lines),
            (std::vector<std::string>{"uniform sampler2D Tex;",
                                      "vec4 c = vec4 ( 1.00000000,0.00000000,0.00000000,0.00000000 );",
                                      "uniform vec4 Color;"}));

  // Direct3D effect: declarations without values, then the pixel constants of model 2.
  Reading effect("[DEFINES]\nTEXTURE Tex;\nVECTOR A;\nMATRIX M;\nDWORD D;\nCONST k=1;\n[TECHNIQUE] MODEL2X\n[PASS0]\n",
                 EFFECT | 0x40000);
  ASSERT_EQ(effect.ok, 1);
  EXPECT_EQ(Lines(effect.vp->output_lines),
            (std::vector<std::string>{"TEXTURE Tex;", "VECTOR A;", "MATRIX M;", "DWORD D;"}));
  ASSERT_EQ(effect.vp->ps_constant_count, 3);
  EXPECT_STREQ(effect.vp->ps_constant_names[0], "sc1");
  EXPECT_STREQ(effect.vp->ps_constant_texts[1], "-0.020833334f, -0.12500000f, 1.0f, 0.50000000f");
  EXPECT_STREQ(effect.vp->ps_constant_texts[2], "0.5f,0.5f,0.5f,0.0f");
  Reading effect3("[DEFINES]\nTEXTURE Tex;\n[TECHNIQUE] MODEL3\n[PASS0]\n", EFFECT | 0x40000);
  EXPECT_TRUE(Lines(effect3.vp->output_lines).empty()) << "model 3 declares no textures";
  ASSERT_EQ(effect3.vp->ps_constant_count, 1);
  EXPECT_STREQ(effect3.vp->ps_constant_names[0], "zerocinq");
}

TEST(RenderStateSection, PairsAndDefaults) {
  States empty("", "");
  EXPECT_EQ(empty.ok, 1);
  for (int i = 0; i < RS_STATE_COUNT; ++i) EXPECT_EQ(*RS.State(i), RS_UNDEFINED) << i;
  for (int i = 0; i < RS_TEXTURE_COUNT; ++i) EXPECT_EQ(RS.textures[i], nullptr) << i;

  States blend("", "Blend True\n");
  EXPECT_EQ(blend.ok, 1);
  EXPECT_EQ(RS.alpha_blend, 508);
  EXPECT_EQ(RS.src_blend, 519);
  EXPECT_EQ(RS.dst_blend, 520);
  States own("", "DstBlend Zero Blend True SrcBlend One\n");
  EXPECT_EQ(RS.src_blend, 518);
  EXPECT_EQ(RS.dst_blend, 517);
  States unset("", "Blend True\nSrcBlend One\n");
  EXPECT_EQ(RS.dst_blend, 500);

  struct Case {
    const char* section;
    int* field;
    int value;
  } cases[] = {
      {"AlphaRef 0x0F", &RS.alpha_ref, 15}, {"AlphaRef 0x80", &RS.alpha_ref, 128},
      {"ZBias 2", &RS.zbias, 2},            {"Mag[0] linear", &RS.mag_filter[0], 566},
      {"Cull NONE", &RS.cull, 514},         {"AddressV[15] Clamp", &RS.address_v[15], 568},
      {"ColorOp[3] SelectArg2", &RS.color_op[3], 565},
      {"TextureCoordinate[1] TexCoo3", &RS.texcoord_index[1], 571},
      {"RenderTarget TwoSided", &RS.render_target, 666},
  };
  for (const Case& c : cases) {
    States s("", c.section);
    EXPECT_EQ(s.ok, 1) << c.section;
    EXPECT_EQ(*c.field, c.value) << c.section;
  }

  States textures("TEXTURE Base;\nTEXTURE Tex;\nTEXTUREVS Height;\n", "Texture[1] Tex\nTextureVS[15] Height\n[SHADER]");
  EXPECT_EQ(textures.ok, 1);
  EXPECT_STREQ(RS.textures[1], "Tex");
  EXPECT_STREQ(RS.textures[31], "Height");
  EXPECT_EQ(textures.pos, static_cast<int>(strlen("Texture[1] Tex\nTextureVS[15] Height\n"))) << "before the heading";
}

TEST(RenderStateSection, RejectedPairsKeepTheFirstWord) {
  struct Case {
    const char* section;
    const char* word;
  } cases[] = {
      {"Texture[0] tex", "tex"},
      {"Texture[16] Tex", "TEXTURE[16]"},
      {"TextureVS[0] Tex", "Tex"},
      {"MagFilter[0] Linear", "MAGFILTER[0]"},
      {"Blend Maybe\nCull Sideways", "MAYBE"},
      {"Cull CW\nBlend", "BLEND"},
      {"Blend\n[SHADER]\n", "BLEND"},
  };
  for (const Case& c : cases) {
    States s("TEXTURE Tex;\n", c.section);
    EXPECT_EQ(s.ok, 0) << c.section;
    EXPECT_STREQ(s_tmp_error, c.word) << c.section;
  }
  // The pairs after a rejected one are still read, and a heading is left for the reader.
  States later("", "Foo Blend True\n[SHADER]");
  EXPECT_EQ(RS.alpha_blend, 508) << "the value word after an unknown keyword is read as a keyword";
  States heading("", "Blend\n[SHADER]");
  EXPECT_EQ(heading.pos, 6);
}
