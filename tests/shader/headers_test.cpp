// Stage headers of a pass: the Duzod vertex header (constant blocks, layout, input
// names), the ARB bindings, and the Duzod fragment declarations with the stage reset.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "shader/reader.h"
#include "shader_fixture.h"

namespace {

using Text = std::vector<std::string>;

enum : unsigned int { EDITOR = 0x1043800, VIEWER = 0x43801, DUZOD_HEADER = 0x2 | 0x10000, XYZ_NORMAL_TEX0 = 0x4c };

// A record that has read the text for the given flags.
std::unique_ptr<CVertexProgram> Read(const std::string& text, unsigned int flags) {
  std::unique_ptr<CVertexProgram> vp(new CVertexProgram());
  vp->reset();
  ShaderSections sections;
  EXPECT_EQ(vp->read_sections(text.c_str(), flags, &sections), 1) << text;
  return vp;
}

std::string InputText(CVertexProgram* vp, const char* name) {
  NamePair* p = vp->is_input(name);
  return p ? p->text : "<none>";
}

}  // namespace

TEST(VertexHeader, DuzodConstantBlocksAndValues) {
  auto vp = Read("[DEFINES]\nMATRIX WORLD;\nMATRIX bones[32];\nVECTOR Light;\nCONST half=0.5;\nPSVECTOR Color;\n"
                 "[TECHNIQUE]\n[PASS0]\n",
                 EDITOR);
  vp->builtin_uses[0][0] = 1;  // the pass used trigo_mod and no other built-in constant
  Text effect = Lines(vp->output_lines);
  vp->header_open_vsh(0, XYZ_NORMAL_TEX0 | DUZOD_HEADER, 0x4);
  effect.push_back("");
  EXPECT_EQ(Lines(vp->output_lines), effect) << "one empty line after the effect declarations";
  EXPECT_EQ(Lines(vp->declaration_lines),
            (Text{"#include <duzod_stdlib>", "#include <simd/simd.h>", "using namespace metal;", "",
                  "// VERTEXBUFFER FORMAT :  XYZ NORMAL TEX0", "", "struct constants_t", "{", "simd::float4x4 WORLD;",
                  "simd::float4x4 bones[32];", "simd::float4 Light;", "};", "", "struct constants_ps", "{",
                  "simd::float4 Color;", "};", "", "",
                  "constant float4 half = { 0.50000000,0.00000000,0.00000000,0.00000000 };",
                  "constant float4 trigo_mod = { 3.14159274,0.15915494,6.28318548,4.71238899 };"}));
  EXPECT_EQ(Lines(vp->input_struct_lines),
            (Text{"typedef struct", "{", "packed_float3 v0;", "packed_float3 v3;", "packed_float2 v7;", "} VS_INPUT;"}));
  EXPECT_EQ(vp->vsh_flags, static_cast<int>(XYZ_NORMAL_TEX0 | DUZOD_HEADER));
}

TEST(VertexHeader, DuzodLayoutsAndInputNames) {
  // No pixel vectors: two empty lines between the block and the valued constants.
  auto plain = Read("[DEFINES]\nCONST one=1;\n", EDITOR);
  plain->header_open_vsh(0, 0x4 | 0x10 | 0x200 | 0x8000 | DUZOD_HEADER, 0);
  Text h = Lines(plain->declaration_lines);
  ASSERT_GE(h.size(), 9u);
  EXPECT_EQ(h[4], "// VERTEXBUFFER FORMAT :  XYZ BLEND DIFFUSE TEX3");
  EXPECT_EQ(Text(h.begin() + 6, h.begin() + 12),
            (Text{"struct constants_t", "{", "};", "", "", "constant float4 one = { 1.00000000,0.00000000,0.00000000,0.00000000 };"}));
  EXPECT_EQ(h.size(), 12u) << "built-in constants the pass never used are left out";
  EXPECT_EQ(Lines(plain->input_struct_lines),
            (Text{"typedef struct", "{", "packed_float3 v0;", "packed_float4 v1;", "packed_float4 v5;",
                  "packed_float2 v10;", "} VS_INPUT;"}));
  EXPECT_EQ(plain->input_count, 10);
  EXPECT_EQ(InputText(plain.get(), "iWeights"), "Weights");
  EXPECT_EQ(InputText(plain.get(), "iWIndices"), "WInd");
  EXPECT_EQ(InputText(plain.get(), "iTexture3"), "float2(indexed.v10)");
  EXPECT_EQ(InputText(plain.get(), "Address"), "<none>") << "the map restarts from its first entry";

  auto morph = Read("", EDITOR);
  morph->header_open_vsh(0, 0x4 | 0x8 | 0x40 | 0x20000 | DUZOD_HEADER, 0);
  EXPECT_EQ(Lines(morph->declaration_lines)[4], "// VERTEXBUFFER FORMAT :  MORPH");
  EXPECT_EQ(Lines(morph->input_struct_lines),
            (Text{"typedef struct", "{", "packed_float3 v0;", "packed_float3 v3;", "packed_float2 v7;", "} VS_INPUT1;", "",
                  "typedef struct", "{", "packed_float3 v1;", "packed_float3 v4;", "packed_float2 v8;", "} VS_INPUT2;"}));
  EXPECT_EQ(morph->input_count, 5);
  EXPECT_EQ(InputText(morph.get(), "iPos2"), "float4(float3(indexed2.v1),1.0)");
  EXPECT_EQ(InputText(morph.get(), "iNorm2"), "float3(indexed2.v4)");
  EXPECT_EQ(InputText(morph.get(), "iDiffuse"), "<none>");

  auto noblend = Read("", EDITOR);
  noblend->header_open_vsh(0, XYZ_NORMAL_TEX0 | DUZOD_HEADER, 0);
  EXPECT_EQ(noblend->input_count, 8);
  EXPECT_EQ(InputText(noblend.get(), "iNorm"), "float3(indexed.v3)");
}

TEST(VertexHeader, OpenGlBindings) {
  // GLSL declares through its getters: nothing here.
  auto glsl = Read("[TECHNIQUE] MODEL2X\n[PASS0]\n", VIEWER);
  size_t before = Lines(glsl->gl_common_lines).size();
  glsl->header_open_vsh(0, XYZ_NORMAL_TEX0 | 0x1, 0x74);
  EXPECT_TRUE(Lines(glsl->gl_vs_lines[0]).empty());
  EXPECT_EQ(Lines(glsl->gl_common_lines).size(), before);

  struct Case {
    unsigned int format, mask;
    Text lines;
  } cases[] = {
      {0x4 | 0x8000 | 0x8 | 0x10 | 0x20 | 0x40 | 0x80 | 0x100 | 0x200, 0x4 | 0x10 | 0x20 | 0x40 | 0x400 | 0x100000,
       {"ATTRIB iPos = vertex.attrib[0]", "ATTRIB iWeights = vertex.attrib[1]", "ATTRIB iWIndices = vertex.attrib[6]",
        "ATTRIB iNorm = vertex.attrib[2]", "ATTRIB iDiffuse = vertex.attrib[3]", "ATTRIB iSpecular = vertex.attrib[4]",
        "ATTRIB iTexture0 = vertex.attrib[8]", "ATTRIB iTexture1 = vertex.attrib[9]",
        "ATTRIB iTexture2 = vertex.attrib[10]", "", "OUTPUT oPos = result.position",
        "OUTPUT oDiffuse = result.color.primary", "OUTPUT oSpecular = result.color.secondary",
        "OUTPUT oTexture0 = result.texcoord[0]", "OUTPUT oTexture4 = result.texcoord[4]", "", "ADDRESS A0", ""}},
      {0x4 | 0x20000, 0x10,
       {"ATTRIB iPos = vertex.attrib[0]", "ATTRIB iPos2 = vertex.attrib[1]", "ATTRIB iNorm = vertex.attrib[2]",
        "ATTRIB iNorm2 = vertex.attrib[3]", "ATTRIB iTexture0 = vertex.attrib[8]", "",
        "OUTPUT oDiffuse = result.color", "", "ADDRESS A0", ""}},
  };
  for (const Case& c : cases) {
    auto arb = Read("[TECHNIQUE]\n[PASS0]\n", VIEWER);
    arb->header_open_vsh(1, c.format | 0x1, c.mask);
    EXPECT_EQ(Lines(arb->gl_vs_lines[1]), c.lines);
    EXPECT_TRUE(Lines(arb->gl_vs_lines[0]).empty());
  }
}

TEST(FragmentHeader, DuzodDeclarationsByPass) {
  auto vp = Read("[DEFINES]\nPSCONST tint=0.25,0.5,0.75,1;\nPSMATRIX m=0.5,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;\n"
                 "PSVECTOR Color;\n[TECHNIQUE] DEPTH\n[PASS0]\n",
                 EDITOR);
  ASSERT_EQ(vp->depth_output, 1);
  vp->header_open_psh(0, 0x4c | 0x2, 0x10 | 0x40);
  EXPECT_EQ(Lines(vp->ps_declaration_lines),
            (Text{"constant float4  tint = { 0.25000000,0.50000000,0.75000000,1.00000000 };",
                  "constant float4  mA = { 0.5000,0.0000,0.0000,0.0000 };",
                  "constant float4  mB = { 0.0000,1.0000,0.0000,0.0000 };",
                  "constant float4  mC = { 0.0000,0.0000,1.0000,0.0000 };",
                  "constant float4  mD = { 0.0000,0.0000,0.0000,1.0000 };", "", "typedef struct", "{",
                  "float4 Out[[color(0)]];", "float Depth[[depth(less)]];", "} PS_OUTPUT;", "", "typedef struct", "{",
                  "float4 p0 [[position]];", "float4 v0;", "float4 t0;", "} VS_OUTPUT0;", "", ""}));
  vp->ps_declaration_lines.Free();
  vp->header_open_psh(1, 0x4c, 0x10);  // the format byte is not read for Duzod
  EXPECT_EQ(Lines(vp->ps_declaration_lines),
            (Text{"", "typedef struct", "{", "float4 p0 [[position]];", "float4 v0;", "} VS_OUTPUT1;", "", ""}));
  NamePair* out = vp->is_output("Out");
  ASSERT_NE(out, nullptr);
  EXPECT_STREQ(out->text, "o.Out");
  ASSERT_NE(vp->is_output("Depth"), nullptr);
  EXPECT_STREQ(vp->is_output("Depth")->text, "o.Depth");

  auto bare = Read("", EDITOR);
  bare->new_ps_constant("later");  // set at draw time: no value text
  bare->register_used[3] = bare->temp_used[4] = 1;
  bare->temp_base = 5;
  bare->max_registers = 9;
  int outputs = bare->output_count;
  bare->header_open_psh(0, 0, 0);
  EXPECT_EQ(Lines(bare->ps_declaration_lines),
            (Text{"", "typedef struct", "{", "float4 Out[[color(0)]];", "} PS_OUTPUT;", "", "typedef struct", "{",
                  "float4 p0 [[position]];", "} VS_OUTPUT0;", "", ""}))
      << "a pixel constant without a value has no line";
  EXPECT_EQ(bare->output_count, outputs + 1);
  EXPECT_EQ(bare->register_used[3] + bare->temp_used[4] + bare->temp_base + bare->max_registers, 0);
  EXPECT_EQ(bare->register_touched[0], 1);

  bare->ps_declaration_lines.Free();
  bare->header_open_psh(2, 0, 0x200000 | 0x400000);
  Text two = Lines(bare->ps_declaration_lines);
  EXPECT_EQ(Text(two.begin() + 4, two.end()), (Text{"float4 t6;", "float4 t7;", "} VS_OUTPUT2;", "", ""}));
}

TEST(FragmentHeader, OtherTargetsOnlyClearTheRegisterCount) {
  auto vp = Read("[TECHNIQUE] MODEL2X\n[PASS0]\n", VIEWER);
  vp->max_registers = 7;
  vp->register_used[2] = 1;
  int outputs = vp->output_count;
  vp->header_open_psh(0, 0x4c, 0x10);
  EXPECT_EQ(vp->max_registers, 0);
  EXPECT_EQ(vp->register_used[2], 1);
  EXPECT_EQ(vp->output_count, outputs);
  EXPECT_TRUE(Lines(vp->ps_declaration_lines).empty());
}
