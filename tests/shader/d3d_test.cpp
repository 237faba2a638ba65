// The Direct3D forms of a compiled effect: the effect file's framing, vertex and pixel
// headers and pass bodies (subroutines, labels, the final move), the HLSL vertex and
// fragment headers, the vertex output structure of an HLSL pass without pixel program,
// the technique block of the joined HLSL text, and the self-contained HLSL stage texts.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "compiler_fixture.h"
#include "shader/shadertext.h"

namespace {

using L = std::vector<std::string>;

// Direct3D with the viewer's capabilities; level-2 vertex shaders name their inputs
// through the declarations of the high-level flag.
const unsigned int kEffect = 0x43802, kEffect2 = 0x53802;

std::unique_ptr<CVertexProgram> Read(const std::string& text, unsigned int word) {
  std::unique_ptr<CVertexProgram> vp(new CVertexProgram());
  vp->reset(-1);
  EXPECT_EQ(vp->read_shader(text.c_str(), word), 1) << vp->statement << " | " << vp->error_detail;
  return vp;
}

// The lines of a flattened text without their indentation.
L Unindented(const std::string& text) {
  L out = SplitText(text);
  for (std::string& l : out) l.erase(0, l.find_first_not_of(' ') == std::string::npos ? l.size() : l.find_first_not_of(' '));
  return out;
}

std::string Take(char* text) {
  std::string s = text ? text : "(null)";
  free(text);
  return s;
}

// The lines from the first one equal to from, count of them (fewer at the end).
L After(const L& lines, const std::string& from, size_t count) {
  auto at = std::find(lines.begin(), lines.end(), from);
  L out;
  for (; at != lines.end() && out.size() < count; ++at) out.push_back(*at);
  return out;
}

void Fill(CList<Code>* list, const L& lines) {
  for (const std::string& l : lines) {
    Code c;
    snprintf(c.text, sizeof c.text, "%s", l.c_str());
    list->Add(c);
  }
}

// ---------------------------------------------------------------------------------------
// Effect file.

TEST(Direct3DEffect, FramingLines) {
  auto vp = MakeProgram(Target::Assembly);
  vp->header_open_pass(2);
  vp->header_close();
  vp->header_close_psh();
  vp->header_end();
  EXPECT_EQ(Lines(vp->output_lines), (L{"PASS P2", "{", "};", "", "};", "", "}"}));
}

TEST(Direct3DEffect, AssemblyVertexHeaders) {
  struct Case {
    const char* name;
    int level2;
    unsigned int format;
    L after;  // the lines from "VertexShader ="
  } cases[] = {
      {"streams of XYZ TEX0", 0, 0x4 | 0x40 | 0x2,
       {"VertexShader =", "decl", "{", "float v0[3];", "float v7[2];", "}", "asm", "{", "vs.1.1"}},
      {"streams of a morph", 0, 0x20000 | 0x2,
       {"VertexShader =", "decl", "{", "stream 0;", "float v0[3];", "float v3[3];", "float v7[2];", "stream 1;",
        "float v1[3];", "float v4[3];", "float v8[2];", "}", "asm", "{", "vs.1.1"}},
      {"fixed declarations", 0, 0x4 | 0x8 | 0x10 | 0x40 | 0x10000 | 0x2,
       {"VertexShader =", "decl", "{", "}", "asm", "{", "vs.1.1", "dcl_position v0", "dcl_normal v3",
        "dcl_color0 v5", "dcl_texcoord0 v7"}},
      {"compact declarations with BLEND", 1, 0x4 | 0x8000 | 0x40 | 0x10000 | 0x2,
       {"VertexShader =", "decl", "{", "}", "asm", "{", "vs.2.x", "dcl_position v0", "dcl_blendweight v1",
        "dcl_blendindices v2", "dcl_texcoord0 v4"}},
      {"compact declarations", 1, 0x4 | 0x10 | 0x40 | 0x80 | 0x10000 | 0x2,
       {"VertexShader =", "decl", "{", "}", "asm", "{", "vs.2.x", "dcl_position v0", "dcl_color0 v1",
        "dcl_texcoord0 v2", "dcl_texcoord1 v3"}},
  };
  for (const Case& c : cases) {
    auto vp = MakeProgram(Target::Assembly);
    vp->pixel_model = static_cast<unsigned char>(c.level2);
    vp->setIO(2);
    vp->header_open_vsh(0, c.format, 0x4);
    L lines = Lines(vp->output_lines);
    EXPECT_EQ(After(lines, "VertexShader =", 100), c.after) << c.name;
  }
  // Level 2 names the inputs by their compact registers.
  struct Name {
    unsigned int format;
    const char* input;
    const char* reg;
  } names[] = {{0x4 | 0x8000 | 0x40 | 0x10000 | 0x2, "iTexture0", "v4"},
               {0x4 | 0x8000 | 0x40 | 0x10000 | 0x2, "iWIndices", "v2"},
               {0x4 | 0x10 | 0x40 | 0x10000 | 0x2, "iDiffuse", "v1"},
               {0x20000 | 0x10000 | 0x2, "iNorm2", "v3"},
               {0x4 | 0x40 | 0x10000 | 0x2, "Address", "a0.x"},
               // Without the declarations the streams bind the fixed registers.
               {0x4 | 0x40 | 0x2, "iTexture0", "v7"},
               {0x4 | 0x40 | 0x2, "Address", "a0.x"}};
  for (const Name& n : names) {
    auto vp = MakeProgram(Target::Assembly);
    vp->pixel_model = 1;
    vp->setIO(2);
    vp->header_open_vsh(0, n.format, 0x4);
    EXPECT_STREQ(vp->var(n.input, 0), n.reg) << n.input;
  }
}

TEST(Direct3DEffect, ConstantBindingsByRegister) {
  auto vp = MakeProgram(Target::Assembly);
  for (const char* n : {"a", "b", "c", "d"}) vp->new_constant(n, 2);
  vp->new_constant("world", 1);  // four registers from c4
  vp->setIO(2);
  vp->header_open_vsh(0, 0x4 | 0x2, 0x4);
  L lines = Lines(vp->output_lines);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "VertexShaderConstant1[0] = <a>;"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "VertexShaderConstant4[4] = <world>;"), lines.end());
}

const char kEffectHead[] =
    "[VERTEXFORMAT]\nXYZ TEX0\n[DEFINES]\nTEXTURE Tex;\nMATRIX WORLD;\nVECTOR Tint;\n";
// Functions without parameters: the assembly form inlines each call, and its subroutine
// copies keep no lines.
const char kVertexFunctions[] =
    "[FUNCTIONS]\nfloat4 place()\n{\nw = iPos *4 WORLD;\nw;\n};\n"
    "float4 shift()\n{\nk = iPos + Tint;\nk;\n};\n";
const char kPixelFunction[] = "[PSFUNCTIONS]\nfloat4 shade()\n{\nk = sample(0, Tex0);\nk;\n};\n";
const char kVertexCode[] = "[POSITION]\nq = place();\nq = q + shift();\noPos = q;\n[MAPPING0]\noTexture0.xy = iTexture0.xy;\n";
const char kPixelCode[] = "[SHADER]\nc = sample(0, Tex0);\nd = shade();\nOut = c * d;\n";

// Subroutines: each set of functions is numbered from label l0 and ends with ret; the
// pixel block moves its result to oC0 first.
TEST(Direct3DEffect, LevelTwoPassWritesSubroutines) {
  std::string text = std::string(kEffectHead) + "[TECHNIQUE]\nMODEL2X\n[PASS0]\n" + kVertexFunctions + kPixelFunction +
                     kVertexCode + kPixelCode + "[RENDER_STATE]\nTexture[0] Tex\n[END]\n";
  auto vp = Read(text, kEffect2);
  EXPECT_EQ(vp->get_pass_count(), 1);
  L lines = Lines(vp->output_lines);
  // The vertex subroutines after the main vertex code.
  L vertex = After(lines, "ret", 100);
  ASSERT_GE(vertex.size(), 4u);
  EXPECT_EQ(vertex[1], "label l0");
  auto l1 = std::find(vertex.begin(), vertex.end(), "label l1");
  ASSERT_NE(l1, vertex.end());
  EXPECT_EQ(*(l1 - 1), "ret");
  auto close = std::find(l1, vertex.end(), "};");
  ASSERT_NE(close, vertex.end());
  EXPECT_EQ(*(close - 1), "ret");
  EXPECT_EQ(*(close + 1), "");
  EXPECT_EQ(*(close + 2), "PixelShader =");
  // The pixel block: the move, the subroutine, the closings of block and pass.
  L pixel = After(lines, "mov oC0,r0", 100);
  ASSERT_GE(pixel.size(), 3u);
  EXPECT_EQ(pixel[1], "ret");
  EXPECT_EQ(pixel[2], "label l0");
  EXPECT_EQ(std::count(pixel.begin(), pixel.end(), "label l1"), 0);
  L tail(pixel.end() - 6, pixel.end());
  EXPECT_EQ(tail, (L{"ret", "};", "", "}", "}", ""}));
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "vs.2.x"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "ps.2.x"), 1);
  // The effect file is both stage texts.
  std::string vsh = Take(vp->get_string_vsh(0));
  EXPECT_EQ(Take(vp->get_string_psh(0)), vsh);
  EXPECT_NE(vsh.find("TECHNIQUE T0\n{\n"), std::string::npos);
}

TEST(Direct3DEffect, LevelOnePassHasNoSubroutines) {
  std::string text = std::string(kEffectHead) + "[TECHNIQUE]\n[PASS0]\n" + kVertexFunctions + kPixelFunction +
                     "[POSITION]\noPos = iPos *4 WORLD;\n[MAPPING0]\noTexture0.xy = iTexture0.xy;\n"
                     "[SHADER]\nc = sample(0, Tex0);\nOut = c;\n[RENDER_STATE]\nTexture[0] Tex\n[END]\n";
  auto vp = Read(text, kEffect);
  L lines = Lines(vp->output_lines);
  for (const char* absent : {"ret", "label l0", "mov oC0,r0"})
    EXPECT_EQ(std::count(lines.begin(), lines.end(), absent), 0) << absent;
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "vs.1.1"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "ps.1.4"), 1);
  L tail(lines.end() - 5, lines.end());
  EXPECT_EQ(tail, (L{"};", "", "}", "}", ""}));
}

// Each pass from its head to its closing inside one technique; a pass without [SHADER]
// closes right after its vertex block.
TEST(Direct3DEffect, PassesShareOneText) {
  std::string text = std::string(kEffectHead) + "[TECHNIQUE]\nMODEL2X\n[PASS0]\n" +
                     "[POSITION]\noPos = iPos *4 WORLD;\n[MAPPING0]\noTexture0.xy = iTexture0.xy;\n"
                     "[SHADER]\nc = sample(0, Tex0);\nOut = c;\n"
                     "[PASS1]\n[POSITION]\noPos = iPos *4 WORLD;\n[END]\n";
  auto vp = Read(text, kEffect2);
  EXPECT_EQ(vp->get_pass_count(), 1);
  L lines = Lines(vp->output_lines);
  L head = After(lines, "TECHNIQUE T0", 2);
  EXPECT_EQ(head, (L{"TECHNIQUE T0", "{"}));
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "PASS P0"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "PASS P1"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "PixelShader ="), 1);
  L tail(lines.end() - 6, lines.end());
  EXPECT_EQ(tail, (L{"};", "", "", "}", "}", ""}));
}

// ---------------------------------------------------------------------------------------
// Fragment headers.

TEST(Direct3DHeaders, AssemblyPixelHeader) {
  struct Case {
    int level2;
    L lines;
  } cases[] = {
      {1, {"PixelShader =", "asm", "{", "ps.2.x", "", "def  c0, 0.5f,0.5f,0.5f,1.0f", "def  c9, 1.0f,0.0f,0.0f,0.0f", "",
           "dcl v0", "dcl t0", "", ""}},
      // ps.1.4 has eight constant registers: slot 9 is not defined.
      {0, {"PixelShader =", "asm", "{", "ps.1.4", "", "def  c0, 0.5f,0.5f,0.5f,1.0f", ""}},
  };
  for (const Case& c : cases) {
    auto vp = MakeProgram(Target::Assembly);
    vp->pixel_model = static_cast<unsigned char>(c.level2);
    vp->setIO(2);
    *vp->ps_constant_names.At(0) = strdup("half");
    *vp->ps_constant_texts.At(0) = strdup("0.5f,0.5f,0.5f,1.0f");
    *vp->ps_constant_names.At(9) = strdup("red");
    *vp->ps_constant_texts.At(9) = strdup("1.0f,0.0f,0.0f,0.0f");
    vp->count_texld = 1;
    vp->header_open_psh(0, 0x4c | 0x2, 0x4 | 0x10 | 0x40);
    EXPECT_EQ(Lines(vp->output_lines), c.lines) << c.level2;
    EXPECT_EQ(vp->phase_seen, c.level2);
    // Out is the first register; level 2 writes Depth to oDepth.
    EXPECT_STREQ(vp->var("Out", 0), "r0");
    NamePair* depth = vp->is_output("Depth");
    EXPECT_EQ(depth != nullptr, c.level2 == 1);
    if (depth) {
      EXPECT_STREQ(depth->text, "oDepth");
    }
    vp->Free();
  }
}

TEST(Direct3DHeaders, HlslFragmentHeader) {
  struct Case {
    const char* name;
    int pass;
    int modern;
    int textures;  // fragment textures; one vertex texture with two
    unsigned int mask;
    L lines;
  } cases[] = {
      {"pass 1, diffuse only", 1, 0, 0, 0x4 | 0x10,
       {"", "", "struct VS_OUTPUT1", "{", "float4 p0 : POSITION;", "float4 v0 : COLOR0;", "};", ""}},
      {"pass 0 with samplers", 0, 0, 2, 0x4 | 0x40,
       {"", "", "struct PS_OUTPUT", "{", "float4 Out : COLOR0;", "};", "", "struct VS_OUTPUT0", "{",
        "float4 p0 : POSITION;", "float4 t0 : TEXCOORD0;", "};", "", "sampler s0 = ", "sampler_state", "{",
        "Texture = <A>;", "MipFilter = LINEAR;", "MinFilter = LINEAR;", "MagFilter = LINEAR;", "};", "sampler s1 = ",
        "sampler_state", "{", "Texture = <B>;", "MipFilter = LINEAR;", "MinFilter = LINEAR;", "MagFilter = LINEAR;",
        "};", "", "sampler svs0 = ", "sampler_state", "{", "Texture = <H>;", "MipFilter = POINT;",
        "MinFilter = LINEAR;", "MagFilter = LINEAR;", "};", ""}},
      {"pass 0, Direct3D 10", 0, 1, 2, 0x4 | 0x100000,
       {"", "", "struct PS_OUTPUT", "{", "float4 Out : SV_Target;", "};", "", "struct VS_OUTPUT0", "{",
        "float4 p0 : SV_POSITION;", "float4 t5 : TEXCOORD5;", "};", "", "SamplerState smp", "{",
        "Filter = MIN_MAG_MIP_LINEAR;", "AddressU = Wrap;", "AddressV = Wrap;", "};", "", "SamplerState smpvs", "{",
        "Filter = MIN_MAG_LINEAR_MIP_POINT;", "AddressU = Wrap;", "AddressV = Wrap;", "};", ""}},
  };
  for (const Case& c : cases) {
    auto vp = MakeProgram(Target::Hlsl);
    vp->force_model3 = static_cast<unsigned char>(c.modern);
    vp->setIO(2);
    if (c.textures) {
      vp->texture_names[0] = strdup("A");
      vp->texture_names[3] = strdup("B");
      vp->vs_texture_names[0] = strdup("H");
    }
    vp->count_texld = 1;
    vp->header_open_psh(c.pass, 0x4c | 0x2, c.mask);
    EXPECT_EQ(Lines(vp->ps_declaration_lines), c.lines) << c.name;
    EXPECT_EQ(vp->output_lines.Count(), 0) << c.name;
    vp->Free();
  }
  // Depth and the pixel vectors.
  auto vp = MakeProgram(Target::Hlsl);
  vp->force_model3 = 1;
  vp->depth_output = 1;
  vp->setIO(2);
  vp->new_psvector("Tint");
  vp->count_texld = 1;
  vp->header_open_psh(0, 0x4c | 0x2, 0x4);
  L lines = Lines(vp->ps_declaration_lines);
  EXPECT_EQ(After(lines, "", 3), (L{"", "float4 Tint;", ""}));
  EXPECT_EQ(After(lines, "struct PS_OUTPUT", 6),
            (L{"struct PS_OUTPUT", "{", "float4 Out : SV_Target;", "float Depth : SV_Depth;", "};", ""}));
  ASSERT_NE(vp->is_output("Depth"), nullptr);
  EXPECT_STREQ(vp->is_output("Depth")->text, "o.Depth");
}

TEST(Direct3DHeaders, VertexOutputStructureWithoutPixelProgram) {
  auto vp = MakeProgram(Target::Hlsl);
  vp->output2_used = 1;
  vp->vertex_output_struct(1, 0x4 | 0x10 | 0x100000);
  EXPECT_EQ(Lines(vp->ps_declaration_lines), (L{"struct VS_OUTPUT1", "{", "float4 p0 : POSITION;",
                                                "float4 v0 : COLOR0;", "float4 t5 : TEXCOORD5;", "};", ""}));
  EXPECT_EQ(vp->output2_used, 0);
}

TEST(Direct3DHeaders, HlslVertexHeader) {
  auto vp = MakeProgram(Target::Hlsl);
  vp->new_constant("World", 1);
  vp->new_constant("Tint", 2);
  vp->texture_names[1] = strdup("Base");
  vp->setIO(2);
  vp->header_open_vsh(0, 0x4 | 0x8000 | 0x8 | 0x40 | 0x2, 0x4);
  EXPECT_EQ(Lines(vp->declaration_lines), (L{"Texture Base;", "float4x4 World;", "float4 Tint;"}));
  EXPECT_EQ(Lines(vp->input_struct_lines),
            (L{"struct VS_INPUT", "{", "float4 v0 : POSITION;", "float4 v1 : BLENDWEIGHT;", "DWORD v2 : BLENDINDICES;",
               "float3 v3 : NORMAL;", "float2 v7 : TEXCOORD0;", "};"}));
  EXPECT_STREQ(vp->var("iWeights", 0), "i.v1");
  EXPECT_STREQ(vp->var("iTexture0", 0), "i.v7");
}

// ---------------------------------------------------------------------------------------
// HLSL passes.

TEST(HlslPasses, VertexAndPixelFunctionsOfAPass) {
  std::string text = std::string(kEffectHead) + "[TECHNIQUE]\nMODEL3\n[PASS0]\n" +
                     "[POSITION]\noPos = iPos *4 WORLD;\n[MAPPING2]\noTexture2 = iPos;\n" +
                     "[PSFUNCTIONS]\nfloat4 shade()\n{\nk = sample(0, Tex2);\nk;\n};\n"
                     "[SHADER]\nc = shade();\nOut = c;\n[RENDER_STATE]\nTexture[0] Tex\n"
                     "[PASS1]\n[POSITION]\noPos = iPos;\n[DIFFUSE]\noDiffuse = Tint;\n[MAPPING5]\noTexture5 = iPos;\n"
                     "[END]\n";
  auto vp = Read(text, kEffect);
  EXPECT_EQ(vp->get_pass_count(), 2);
  L vs = Lines(vp->vs_lines[0]);
  ASSERT_GE(vs.size(), 6u);
  EXPECT_EQ(L(vs.begin(), vs.begin() + 4), (L{"VS_OUTPUT0 RenderPassVS0(VS_INPUT i)", "{", "VS_OUTPUT0 o;", ""}));
  // The outputs of the present sections start cleared; only a diffuse output is clamped.
  EXPECT_NE(std::find(vs.begin(), vs.end(), "o.t2 = float4(0.0f,0.0f,0.0f,0.0f);"), vs.end());
  EXPECT_EQ(std::count(vs.begin(), vs.end(), "o.v0 = clamp( o.v0, 0.0f, 1.0f);"), 0);
  EXPECT_EQ(L(vs.end() - 2, vs.end()), (L{"return o;", "}"}));
  L vs1 = Lines(vp->vs_lines[1]);
  EXPECT_EQ(L(vs1.end() - 3, vs1.end()), (L{"o.v0 = clamp( o.v0, 0.0f, 1.0f);", "return o;", "}"}));
  // A pixel function reads the pixel inputs through copies made at the start of the pass;
  // the pass returns r0 as Out.
  L ps = Lines(vp->ps_lines[0]);
  ASSERT_GE(ps.size(), 6u);
  EXPECT_EQ(L(ps.begin(), ps.begin() + 4),
            (L{"PS_OUTPUT RenderPassPS0(VS_OUTPUT0 i)", "{", "PS_OUTPUT o;", "it2 = i.t2;"}));
  EXPECT_EQ(L(ps.end() - 3, ps.end()), (L{"o.Out = r0;", "return o;", "}"}));
  L declarations = Lines(vp->declaration_lines);
  EXPECT_NE(std::find(declarations.begin(), declarations.end(), "static float4 it2;"), declarations.end());
  // Pass 1 has no pixel program: its vertex output structure stands alone.
  L structure = After(Lines(vp->ps_declaration_lines), "struct VS_OUTPUT1", 7);
  EXPECT_EQ(structure, (L{"struct VS_OUTPUT1", "{", "float4 p0 : POSITION;", "float4 v0 : COLOR0;",
                          "float4 t5 : TEXCOORD5;", "};", ""}));
  EXPECT_EQ(vp->ps_lines[1].Count(), 0);
  std::string source = Take(vp->get_string_vsh(0));
  EXPECT_NE(source.find("PixelShader  = compile ps_3_0 RenderPassPS1();"), std::string::npos);
}

// The FSR texts of the last call go ahead of every later HLSL pass too.
TEST(HlslPasses, FsrTextsFollowTheLastCall) {
  std::string text =
      "[VERTEXFORMAT]\nXYZ TEX0\n[DEFINES]\nTEXTURE Tex;\nPSVECTOR SIZETEX;\nPSVECTOR SIZEDEST;\n[TECHNIQUE]\nFSR\n"
      "[PASS0]\n[POSITION]\noPos = iPos;\n[MAPPING0]\noTexture0 = iPos;\n[SHADER]\nOut = fsrEASU(Tex0);\n"
      "[PASS1]\n[POSITION]\noPos = iPos;\n[MAPPING0]\noTexture0 = iPos;\n[SHADER]\nc = sample(0, Tex0);\nOut = c;\n"
      "[RENDER_STATE]\nTexture[0] Tex\n[END]\n";
  auto vp = Read(text, kEffect);
  for (int p = 0; p < 2; ++p) {
    L prologue = Lines(vp->ps_prologue_lines[p]);
    EXPECT_NE(std::find(prologue.begin(), prologue.end(), "AF3 FsrEasuF(AU2 ip)"), prologue.end()) << p;
  }
  L ps = Lines(vp->ps_lines[0]);
  EXPECT_NE(std::find(ps.begin(), ps.end(), "AF3 col = FsrEasuF(gxy);"), ps.end());
}

// ---------------------------------------------------------------------------------------
// Joined and self-contained HLSL texts.

TEST(HlslTexts, JoinedTextEndsWithTheTechniqueBlock) {
  struct Case {
    int modern;
    L block;
  } cases[] = {
      {0,
       {"TECHNIQUE T0", "{", "", "PASS P0", "{", "", "VertexShader = compile vs_3_0 RenderPassVS0();", "",
        "PixelShader  = compile ps_3_0 RenderPassPS0();", "", "CullMode = None;", "", "}", "", "PASS P1", "{", "",
        "VertexShader = compile vs_3_0 RenderPassVS1();", "", "PixelShader  = compile ps_3_0 RenderPassPS1();", "", "",
        "}", "}", ""}},
      {1,
       {"technique10 T0", "{", "", "pass P0", "{", "", "SetVertexShader(CompileShader(vs_4_0, RenderPassVS0()));", "",
        "SetPixelShader(CompileShader(ps_4_0, RenderPassPS0()));", "", "SetGeometryShader(NULL);", "",
        "CullMode = None;", "", "}", "", "pass P1", "{", "", "SetVertexShader(CompileShader(vs_4_0, RenderPassVS1()));",
        "", "SetPixelShader(CompileShader(ps_4_0, RenderPassPS1()));", "", "SetGeometryShader(NULL);", "", "", "}",
        "}", ""}},
  };
  for (const Case& c : cases) {
    auto vp = MakeProgram(Target::Hlsl);
    vp->force_model3 = static_cast<unsigned char>(c.modern);
    vp->passes = 2;
    Fill(&vp->vs_prologue_lines[0], {"float4 f()", "{", "}"});
    Fill(&vp->vs_lines[0], {"VS_OUTPUT0 RenderPassVS0(VS_INPUT i)"});
    Fill(&vp->render_state_lines[0], {"CullMode = None;"});
    L lines = Unindented(Take(vp->get_string_vsh(0)));
    ASSERT_GE(lines.size(), c.block.size());
    L tail(lines.end() - static_cast<long>(c.block.size()), lines.end());
    EXPECT_EQ(tail, c.block) << c.modern;
    // The pass's functions stand ahead of its entry point.
    EXPECT_EQ(After(lines, "float4 f()", 5), (L{"float4 f()", "{", "}", "", "VS_OUTPUT0 RenderPassVS0(VS_INPUT i)"}));
  }
}

TEST(HlslTexts, SelfContainedVertexText) {
  struct Case {
    const char* name;
    std::function<void(CVertexProgram*)> setup;
    L want;  // lines expected, in order, among the text's
  } cases[] = {
      {"no parameters", [](CVertexProgram*) {},
       {"cbuffer vs_constants : register(b0)", "{", "};", "", "", "", "struct VS_INPUT", "{", "float4 v0 : POSITION;",
        "};", "", "struct VS_OUTPUT0", "{", "float4 p0 : POSITION;", "};", ""}},
      {"arrays and kinds without registers",
       [](CVertexProgram* vp) {
         vp->new_constant("Lights", 2, 4);
         vp->new_constant("PALETTE", 1, 192);
         vp->new_constant("Count", 0);
       },
       {"cbuffer vs_constants : register(b0)", "{", "float4 Lights[4];", "float4x4 PALETTE[192];", "};"}},
      {"valued constants and textures",
       [](CVertexProgram* vp) {
         vp->new_constant("half", 2);
         vp->set_translate_constant("half", "0.5f,0.5f,0.5f,0.5f");
         vp->vs_texture_names[0] = strdup("H0");
         vp->vs_texture_names[2] = strdup("H2");
       },
       {"};", "", "static const float4 half = { 0.5f,0.5f,0.5f,0.5f };", "", "Texture2D H0 : register(t0);",
        "Texture2D H2 : register(t2);", "", "SamplerState smpvs : register(s0);", "", ""}},
      {"skinned, Direct3D 10",
       [](CVertexProgram* vp) {
         vp->force_model3 = 1;
         vp->skinning = 1;
         vp->vsh_flags = 0x4 | 0x8000 | 0x40;
       },
       {"static int4 WInd;", "static float4 Weights;", "", "struct VS_INPUT", "{", "float4 v0 : POSITION;",
        "float4 v1 : BLENDWEIGHT;", "float2 v7 : TEXCOORD0;", "};", "", "struct VS_OUTPUT0", "{",
        "float4 p0 : SV_POSITION;", "};"}},
  };
  for (const Case& c : cases) {
    auto vp = MakeProgram(Target::Hlsl);
    vp->vsh_flags = 0x4;
    c.setup(vp.get());
    L lines = Unindented(Take(vp->get_string_mega_vs(0)));
    auto at = std::search(lines.begin(), lines.end(), c.want.begin(), c.want.end());
    EXPECT_NE(at, lines.end()) << c.name << "\n" << ::testing::PrintToString(lines);
  }
  // A built-in trigonometric constant with a value is left out unless the pass uses it.
  auto vp = MakeProgram(Target::Hlsl);
  vp->new_constant("trigo_mod", 2);
  vp->new_constant("trigo_cst", 2);
  vp->set_translate_constant("trigo_mod", "3.14f,0.16f,6.28f,4.71f");
  vp->set_translate_constant("trigo_cst", "1.0f,0.0f,0.0f,0.0f");
  vp->builtin_uses[0][1] = 1;
  std::string text = Take(vp->get_string_mega_vs(0));
  EXPECT_EQ(text.find("trigo_mod"), std::string::npos);
  EXPECT_NE(text.find("static const float4 trigo_cst = { 1.0f,0.0f,0.0f,0.0f };"), std::string::npos);
}

TEST(HlslTexts, SelfContainedPixelText) {
  // Without parameters the text starts with the texture lines.
  auto plain = MakeProgram(Target::Hlsl);
  plain->texture_names[1] = strdup("Base");
  L lines = Unindented(Take(plain->get_string_mega_ps(0)));
  EXPECT_EQ(L(lines.begin(), lines.begin() + 9),
            (L{"Texture2D Base : register(t1);", "", "struct PS_OUTPUT", "{", "float4 Out : SV_Target;", "};", "",
               "struct VS_OUTPUT0", "{"}));
  EXPECT_NE(std::find(lines.begin(), lines.end(), "SamplerState smp : register(s0);"), lines.end());

  auto vp = MakeProgram(Target::Hlsl);
  vp->new_psvector("Tint");
  vp->new_ps_constant("zerocinq");
  vp->set_translate_ps_constant("zerocinq", "0.5f,0.5f,0.5f,0.5f");
  vp->depth_output = 1;
  vp->output2_used = 1;
  vp->pass_format[0] = 0x4 | 0x10 | 0x40 | 0x100000;
  Fill(&vp->ps_prologue_lines[0], {"float4 g(float4 c)", "{", "return c;", "}"});
  Fill(&vp->ps_lines[0], {"PS_OUTPUT RenderPassPS0(VS_OUTPUT0 i)", "{", "{", "o.Out = i.v0;", "}", "}"});
  std::string text = Take(vp->get_string_mega_ps(0));
  lines = SplitText(text);
  EXPECT_EQ(L(lines.begin(), lines.begin() + 6),
            (L{"cbuffer ps_constants : register(b0)", "{", "  float4 Tint;", "};", "", ""}));
  EXPECT_EQ(text.find("zerocinq"), std::string::npos);
  EXPECT_EQ(After(lines, "static float4 it5;", 6),
            (L{"static float4 it5;", "static float4 it0;", "static float4 iv0;", "static float4 ip0;", "",
               "float4 g(float4 c)"}));
  // Nested blocks indent by two blanks a level.
  EXPECT_EQ(After(lines, "PS_OUTPUT RenderPassPS0(VS_OUTPUT0 i)", 6),
            (L{"PS_OUTPUT RenderPassPS0(VS_OUTPUT0 i)", "{", "  {", "    o.Out = i.v0;", "  }", "}"}));
}

}  // namespace
