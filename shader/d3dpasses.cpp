// The Direct3D forms of a compiled effect: the effect file with assembly vertex and pixel
// blocks (pass framing, vertex and pixel headers, subroutines, pass body), the HLSL
// vertex and fragment headers, the vertex output structure of an HLSL pass without a
// pixel program, and the technique block of the joined HLSL text.
#include <string.h>  // Required for: memset(), strcmp()

#include "shader/fsrtexts.h"
#include "shader/reader.h"
#include "shader/shadertext.h"
#include "shader/vertexformat.h"
#include "shader/vertexprogram.h"

namespace {

// Pass section bits and the members and declarations they give, in writing order.
const Element kOutputMembers[] = {
    {0x10, "float4 v0 : COLOR0;"},        {0x20, "float4 v1 : COLOR1;"},        {0x40, "float4 t0 : TEXCOORD0;"},
    {0x80, "float4 t1 : TEXCOORD1;"},     {0x100, "float4 t2 : TEXCOORD2;"},    {0x200, "float4 t3 : TEXCOORD3;"},
    {0x400, "float4 t4 : TEXCOORD4;"},    {0x100000, "float4 t5 : TEXCOORD5;"}, {0x200000, "float4 t6 : TEXCOORD6;"},
    {0x400000, "float4 t7 : TEXCOORD7;"},
};
const Element kPixelInputs[] = {
    {0x10, "dcl v0"},      {0x20, "dcl v1"},      {0x40, "dcl t0"},      {0x80, "dcl t1"},      {0x100, "dcl t2"},
    {0x200, "dcl t3"},     {0x400, "dcl t4"},     {0x100000, "dcl t5"},  {0x200000, "dcl t6"},  {0x400000, "dcl t7"},
};
const Element kStreams[] = {
    {F_XYZ, "float v0[3];"},       {F_BLEND, "float v1[4];"},      {F_BLEND, "ubyte v2[4];"},
    {F_NORMAL, "float v3[3];"},    {F_DIFFUSE, "d3dcolor v5[1];"}, {F_SPECULAR, "d3dcolor v6[1];"},
    {F_TEX0, "float v7[2];"},      {F_TEX1, "float v8[2];"},       {F_TEX2, "float v9[2];"},
};
const Element kFixedDeclarations[] = {
    {F_XYZ, "dcl_position v0"},        {F_BLEND, "dcl_blendweight v1"},   {F_BLEND, "dcl_blendindices v2"},
    {F_NORMAL, "dcl_normal v3"},       {F_DIFFUSE, "dcl_color0 v5"},      {F_SPECULAR, "dcl_color1 v6"},
    {F_TEX0, "dcl_texcoord0 v7"},      {F_TEX1, "dcl_texcoord1 v8"},      {F_TEX2, "dcl_texcoord2 v9"},
};
const Element kHlslInputs[] = {
    {F_XYZ, "float4 v0 : POSITION;"},     {F_BLEND, "float4 v1 : BLENDWEIGHT;"}, {F_NORMAL, "float3 v3 : NORMAL;"},
    {F_DIFFUSE, "float4 v5 : COLOR0;"},   {F_SPECULAR, "float4 v6 : COLOR1;"},   {F_TEX0, "float2 v7 : TEXCOORD0;"},
    {F_TEX1, "float2 v8 : TEXCOORD1;"},   {F_TEX2, "float2 v9 : TEXCOORD2;"},    {F_TEX3, "float2 v10 : TEXCOORD3;"},
};
const char* const kHlslMorphInputs[] = {"float4 v0 : POSITION0;", "float3 v3 : NORMAL0;", "float2 v7 : TEXCOORD0;",
                                        "float4 v1 : POSITION1;", "float3 v4 : NORMAL1;", "float2 v8 : TEXCOORD1;"};

// The members of VS_INPUT for the vertex format.
void HlslInputMembers(CVertexProgram* vp, CList<Code>* list, unsigned int format) {
  if (format & F_MORPH) {
    for (const char* l : kHlslMorphInputs) vp->emit_raw(list, "%s", l);
    return;
  }
  for (const Element& m : kHlslInputs) {
    if (!(format & m.bit)) continue;
    vp->emit_raw(list, "%s", m.text);
    if (m.bit == F_BLEND && !vp->force_model3) vp->emit_raw(list, "%s", "DWORD v2 : BLENDINDICES;");
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Effect file framing.

void CVertexProgram::header_open_pass(int p) {
  emit_raw(&output_lines, "PASS P%d", p);
  emit_raw(&output_lines, "%s", "{");
}

void CVertexProgram::header_close() {
  emit_raw(&output_lines, "%s", "};");
  emit_raw(&output_lines, "%s", "");
}

void CVertexProgram::header_close_psh() { emit_raw(&output_lines, "%s", "};"); }

void CVertexProgram::header_end() {
  emit_raw(&output_lines, "%s", "");
  emit_raw(&output_lines, "%s", "}");
}

// ---------------------------------------------------------------------------------------
// Vertex headers.

void CVertexProgram::header_open_vsh_direct3d(unsigned int format) {
  CList<Code>* e = &output_lines;
  const bool morph = (format & F_MORPH) != 0;
  if (model3) {
    // HLSL: textures and constants to the shared header, the input layout, the input names.
    emit_raw(e, "%s", "");
    for (int k = 0; k < MAX_TEXTURES; ++k)
      if (texture_names[k]) emit_raw(&declaration_lines, force_model3 ? "Texture2D %s;" : "Texture %s;", texture_names[k]);
    emit_raw(e, "%s", "");
    for (int k = 0; k < MAX_TEXTURES; ++k)
      if (vs_texture_names[k])
        emit_raw(&declaration_lines, force_model3 ? "Texture2D %s;" : "Texture %s;", vs_texture_names[k]);
    emit_raw(e, "%s", "");
    for (int i = 0; i < MAX_CONSTANTS; ++i) {
      if (!constant_names[i]) continue;
      if (!constant_texts[i]) declare_block_constant(&declaration_lines, i, "float4", "float4x4");
      else if (builtin_constant_used(i, 0))
        emit_raw(&declaration_lines, "float4 %s = { %s };", constant_names[i], constant_texts[i]);
    }
    CList<Code>* in = &input_struct_lines;
    emit_raw(in, "%s", "struct VS_INPUT");
    emit_raw(in, "%s", "{");
    HlslInputMembers(this, in, format);
    emit_raw(in, "%s", "};");
    input_count = 0;
    if (morph) {
      static const char* const kMorphNames[][2] = {
          {"iPos", "i.v0"}, {"iPos2", "i.v1"}, {"iNorm", "i.v3"}, {"iNorm2", "i.v4"}, {"iTexture0", "i.v7"}};
      for (const auto& n : kMorphNames) new_input_register(n[0], n[1]);
      return;
    }
    new_input_register("iPos", "i.v0");
    if (format & F_BLEND) {
      new_input_register("iWeights", force_model3 ? "Weights" : "i.v1");
      new_input_register("iWIndices", "WInd");
    }
    static const char* const kNames[][2] = {{"iNorm", "i.v3"},     {"iDiffuse", "i.v5"},  {"iSpecular", "i.v6"},
                                            {"iTexture0", "i.v7"}, {"iTexture1", "i.v8"}, {"iTexture2", "i.v9"},
                                            {"iTexture3", "i.v10"}};
    for (const auto& n : kNames) new_input_register(n[0], n[1]);
    return;
  }

  // Assembly: constant bindings, the stream declaration, the opening of the block.
  emit_raw(e, "%s", "");
  const int top = pixel_model ? 256 : 96;
  for (int i = 0; i < top && i < MAX_CONSTANTS; ++i) {
    if (!constant_names[i]) continue;
    const int n = constant_slots(i);
    if (constant_texts[i]) emit_raw(e, "VertexShaderConstant%d[%d] = { %s };", n, i, constant_texts[i]);
    else emit_raw(e, "VertexShaderConstant%d[%d] = <%s>;", n, i, constant_names[i]);
  }
  emit_raw(e, "%s", "");
  emit_raw(e, "%s", "VertexShader =");
  emit_raw(e, "%s", "decl");
  emit_raw(e, "%s", "{");
  if (!(format & F_HIGH_LEVEL)) {
    if (pixel_model) {
      // The streams bind the fixed registers, so level 2 names its inputs by them too
      // (its name map otherwise comes from the declarations of the high-level flag).
      static const char* const kFixed[][2] = {{"iPos", "v0"},      {"iPos2", "v1"},     {"iWeights", "v1"},
                                              {"iWIndices", "v2"}, {"iNorm", "v3"},     {"iNorm2", "v4"},
                                              {"iDiffuse", "v5"},  {"iSpecular", "v6"}, {"iTexture0", "v7"},
                                              {"iTexture1", "v8"}, {"iTexture2", "v9"}, {"Address", "a0.x"}};
      input_count = 0;
      for (const auto& n : kFixed) new_input_register(n[0], n[1]);
    }
    if (morph) {
      static const char* const kMorphStreams[] = {"stream 0;", "float v0[3];", "float v3[3];", "float v7[2];",
                                                  "stream 1;", "float v1[3];", "float v4[3];", "float v8[2];"};
      for (const char* l : kMorphStreams) emit_raw(e, "%s", l);
    } else {
      for (const Element& s : kStreams)
        if (format & s.bit) emit_raw(e, "%s", s.text);
    }
  }
  emit_raw(e, "%s", "}");
  emit_raw(e, "%s", "asm");
  emit_raw(e, "%s", "{");
  emit_raw(e, "%s", pixel_model ? "vs.2.x" : "vs.1.1");
  if (!(format & F_HIGH_LEVEL)) return;
  if (!pixel_model) {
    if (morph) {
      static const char* const kMorphDeclarations[] = {"dcl_position0 v0", "dcl_position1 v1", "dcl_normal0 v3",
                                                       "dcl_normal1 v4", "dcl_texcoord v7"};
      for (const char* l : kMorphDeclarations) emit_raw(e, "%s", l);
    } else {
      for (const Element& d : kFixedDeclarations)
        if (format & d.bit) emit_raw(e, "%s", d.text);
    }
    return;
  }
  // Level 2: compact registers; the input names are written again from the first entry,
  // the address register kept after them.
  struct Input {
    unsigned int bit;
    const char* declaration;
    const char* name;
    const char* reg;
  };
  static const Input kMorphInputs[] = {{F_MORPH, "dcl_position0 v0", "iPos", "v0"},
                                       {F_MORPH, "dcl_position1 v1", "iPos2", "v1"},
                                       {F_MORPH, "dcl_normal0 v2", "iNorm", "v2"},
                                       {F_MORPH, "dcl_normal1 v3", "iNorm2", "v3"},
                                       {F_MORPH, "dcl_texcoord v4", "iTexture0", "v4"}};
  static const Input kBlendInputs[] = {
      {F_XYZ, "dcl_position v0", "iPos", "v0"},         {F_BLEND, "dcl_blendweight v1", "iWeights", "v1"},
      {F_BLEND, "dcl_blendindices v2", "iWIndices", "v2"}, {F_NORMAL, "dcl_normal v3", "iNorm", "v3"},
      {F_DIFFUSE, "dcl_color0 v3", "iDiffuse", "v3"},   {F_TEX0, "dcl_texcoord0 v4", "iTexture0", "v4"},
      {F_TEX1, "dcl_texcoord1 v5", "iTexture1", "v5"},  {F_TEX2, "dcl_texcoord2 v6", "iTexture2", "v6"}};
  static const Input kPlainInputs[] = {
      {F_XYZ, "dcl_position v0", "iPos", "v0"},        {F_NORMAL, "dcl_normal v1", "iNorm", "v1"},
      {F_DIFFUSE, "dcl_color0 v1", "iDiffuse", "v1"},  {F_TEX0, "dcl_texcoord0 v2", "iTexture0", "v2"},
      {F_TEX1, "dcl_texcoord1 v3", "iTexture1", "v3"}, {F_TEX2, "dcl_texcoord2 v4", "iTexture2", "v4"}};
  const Input* table = morph ? kMorphInputs : (format & F_BLEND) ? kBlendInputs : kPlainInputs;
  const int count = morph ? 5 : (format & F_BLEND) ? 8 : 6;
  input_count = 0;
  for (int k = 0; k < count; ++k) {
    if (!morph && !(format & table[k].bit)) continue;
    emit_raw(e, "%s", table[k].declaration);
  }
  for (int k = 0; k < count; ++k) new_input_register(table[k].name, table[k].reg);
  new_input_register("Address", "a0.x");
}

// ---------------------------------------------------------------------------------------
// Fragment headers.

void CVertexProgram::header_open_psh_direct3d(int p, unsigned int mask) {
  const bool hlsl = model3 != 0;
  CList<Code>* e = &output_lines;
  if (!hlsl) {
    emit_raw(e, "%s", "PixelShader =");
    emit_raw(e, "%s", "asm");
    emit_raw(e, "%s", "{");
    emit_raw(e, "%s", pixel_model ? "ps.2.x" : "ps.1.4");
    emit_raw(e, "%s", "");
  }
  // The vertex stage's locals and registers are forgotten; Out is the first register.
  variables.Free();
  temp_base = 0;
  for (int i = 0; i < MAX_REGISTERS; ++i) register_used[i] = temp_used[i] = 0;
  var("Out", 1);
  temp_mark = temp_base;
  if (hlsl) {
    register_touched[0] = 1;
    if (depth_output) new_output_register("Depth", "o.Depth");
    phase_seen = 1;
  } else if (pixel_model) {
    new_output_register("Depth", "oDepth");
    phase_seen = 1;
  } else {
    phase_seen = 0;  // ps.1.4 may still need its phase instruction
  }

  if (!hlsl) {
    const int top = pixel_model ? MAX_CONSTANTS : 8;
    for (int i = 0; i < top; ++i)
      if (ps_constant_names[i] && ps_constant_texts[i]) emit_raw(e, "def  c%d, %s", i, ps_constant_texts[i]);
    emit_raw(e, "%s", "");
    if (pixel_model) {
      for (const Element& d : kPixelInputs)
        if (mask & d.bit) emit_raw(e, "%s", d.text);
      emit_raw(e, "%s", "");
      emit_raw(e, "%s", "");
    }
    return;
  }

  CList<Code>* h = &ps_declaration_lines;
  if (p == 0) {
    for (int i = 0; i < MAX_CONSTANTS; ++i) {
      if (!ps_constant_names[i] || !ps_constant_texts[i]) continue;
      emit_raw(h, ps_constant_kinds[i] == 1 ? "float4  %s = { %s };" : "float4x4  %s = { %s };", ps_constant_names[i],
               ps_constant_texts[i]);
    }
  }
  emit_raw(h, "%s", "");
  for (int i = 0; i < ps_vector_count && i < MAX_CONSTANTS; ++i)
    if (ps_vector_names[i]) emit_raw(h, "float4 %s;", ps_vector_names[i]);
  emit_raw(h, "%s", "");
  if (p == 0) {
    emit_raw(h, "%s", "struct PS_OUTPUT");
    emit_raw(h, "%s", "{");
    emit_raw(h, "%s", force_model3 ? "float4 Out : SV_Target;" : "float4 Out : COLOR0;");
    if (depth_output) emit_raw(h, "%s", force_model3 ? "float Depth : SV_Depth;" : "float Depth : DEPTH;");
    emit_raw(h, "%s", "};");
    emit_raw(h, "%s", "");
  }
  emit_raw(h, "struct VS_OUTPUT%d", p);
  emit_raw(h, "%s", "{");
  emit_raw(h, "%s", force_model3 ? "float4 p0 : SV_POSITION;" : "float4 p0 : POSITION;");
  for (const Element& m : kOutputMembers)
    if (mask & m.bit) emit_raw(h, "%s", m.text);
  emit_raw(h, "%s", "};");
  emit_raw(h, "%s", "");
  if (p != 0) return;
  if (force_model3) {
    static const char* const kSamplers[] = {"SamplerState smp",
                                            "{",
                                            "Filter = MIN_MAG_MIP_LINEAR;",
                                            "AddressU = Wrap;",
                                            "AddressV = Wrap;",
                                            "};",
                                            "",
                                            "SamplerState smpvs",
                                            "{",
                                            "Filter = MIN_MAG_LINEAR_MIP_POINT;",
                                            "AddressU = Wrap;",
                                            "AddressV = Wrap;",
                                            "};",
                                            ""};
    for (const char* l : kSamplers) emit_raw(h, "%s", l);
    return;
  }
  for (int pass = 0; pass < 2; ++pass) {
    char* const* names = pass == 0 ? texture_names : vs_texture_names;
    int n = 0;
    for (int k = 0; k < MAX_TEXTURES; ++k) {
      if (!names[k]) continue;
      emit_raw(h, pass == 0 ? "sampler s%d = " : "sampler svs%d = ", n++);
      emit_raw(h, "%s", "sampler_state");
      emit_raw(h, "%s", "{");
      emit_raw(h, "Texture = <%s>;", names[k]);
      emit_raw(h, "%s", pass == 0 ? "MipFilter = LINEAR;" : "MipFilter = POINT;");
      emit_raw(h, "%s", "MinFilter = LINEAR;");
      emit_raw(h, "%s", "MagFilter = LINEAR;");
      emit_raw(h, "%s", "};");
    }
    emit_raw(h, "%s", "");
  }
}

void CVertexProgram::vertex_output_struct(int p, unsigned int mask) {
  output2_used = 0;
  CList<Code>* h = &ps_declaration_lines;
  emit_raw(h, "struct VS_OUTPUT%d", p);
  emit_raw(h, "%s", "{");
  emit_raw(h, "%s", "float4 p0 : POSITION;");
  for (const Element& m : kOutputMembers)
    if (mask & m.bit) emit_raw(h, "%s", m.text);
  emit_raw(h, "%s", "};");
  emit_raw(h, "%s", "");
}

// ---------------------------------------------------------------------------------------
// Effect file pass body.

void CVertexProgram::compile_direct3d_pass(ShaderSections* s, int t, int p, unsigned int header_flags,
                                           unsigned int mask) {
  char** section = s->text[t][p];
  CList<Code>* e = &output_lines;

  // Vertex code, then the vertex functions as subroutines.
  count_texld = 0;
  vs_function_count = 0;
  if (section[SECTION_FUNCTIONS]) parse_script_vs_functions(section[SECTION_FUNCTIONS]);
  defined_name_count = 0;
  for (int k = SECTION_POSITION; k <= SECTION_MAPPING0 + 7; ++k)
    if (section[k]) compile_script(section[k], e);
  unused_variables();
  if (section[SECTION_FUNCTIONS] && pixel_model) {
    emit_raw(e, "%s", "ret");
    for (int i = 0; i < vs_function_count && i < MAX_FUNCTIONS; ++i) {
      emit_raw(e, "label l%d", i);
      defined_name_count = 0;
      compile_function(vs_functions.At(i), e);
      unused_variables();
      emit_raw(e, "%s", "ret");
    }
  }
  header_close();

  // Pixel block.
  if (section[SECTION_SHADER]) {
    if (s->flags[t] & TECHNIQUE_MODEL2X) uses_shaders = 1;
    count_texld = 1;
    variables.Free();
    temp_base = 0;
    memset(register_used, 0, sizeof register_used);
    memset(temp_used, 0, sizeof temp_used);
    header_open_psh(p, header_flags, mask);
    ps_function_count = 0;
    if (section[SECTION_PSFUNCTIONS]) parse_script_ps_functions(section[SECTION_PSFUNCTIONS]);
    defined_name_count = 0;
    compile_script(section[SECTION_SHADER], e);
    unused_variables();
    if (pixel_model) {
      emit_raw(e, "%s", "mov oC0,r0");
      if (section[SECTION_PSFUNCTIONS]) {
        emit_raw(e, "%s", "ret");
        for (int i = 0; i < ps_function_count && i < MAX_FUNCTIONS; ++i) {
          emit_raw(e, "label l%d", i);
          compile_function(ps_functions.At(i), e);
          unused_variables();
          emit_raw(e, "%s", "ret");
        }
      }
    }
    header_close_psh();
    count_texld = 0;
  }
  header_end();
}

// ---------------------------------------------------------------------------------------
// Technique block of the joined HLSL text.

void CVertexProgram::hlsl_technique_lines() {
  CList<Code>* e = &output_lines;
  emit_raw(e, "%s", force_model3 ? "technique10 T0" : "TECHNIQUE T0");
  emit_raw(e, "%s", "{");
  emit_raw(e, "%s", "");
  for (int p = 0; p < passes && p < MAX_PASSES; ++p) {
    if (p > 0) emit_raw(e, "%s", "");
    emit_raw(e, force_model3 ? "pass P%d" : "PASS P%d", p);
    emit_raw(e, "%s", "{");
    emit_raw(e, "%s", "");
    if (force_model3) {
      emit_raw(e, "SetVertexShader(CompileShader(vs_4_0, RenderPassVS%d()));", p);
      emit_raw(e, "%s", "");
      emit_raw(e, "SetPixelShader(CompileShader(ps_4_0, RenderPassPS%d()));", p);
      emit_raw(e, "%s", "");
      emit_raw(e, "%s", "SetGeometryShader(NULL);");
      emit_raw(e, "%s", "");
    } else {
      emit_raw(e, "VertexShader = compile vs_3_0 RenderPassVS%d();", p);
      emit_raw(e, "%s", "");
      emit_raw(e, "PixelShader  = compile ps_3_0 RenderPassPS%d();", p);
      emit_raw(e, "%s", "");
    }
    for (CElement<Code>* c = render_state_lines[p].First; c; c = c->next) e->Add(c->data);
    emit_raw(e, "%s", "");
    emit_raw(e, "%s", "}");
  }
  emit_raw(e, "%s", "}");
  emit_raw(e, "%s", "");
}

// ---------------------------------------------------------------------------------------
// Self-contained HLSL stage texts of one pass.

namespace {

void Append(CList<Code>* to, CList<Code>& from) {
  for (CElement<Code>* e = from.First; e; e = e->next) to->Add(e->data);
}

// A Texture2D line with its register for each named texture; whether there was one.
bool TextureRegisters(CVertexProgram* vp, CList<Code>* list, char* const* names) {
  bool any = false;
  for (int k = 0; k < CVertexProgram::MAX_TEXTURES; ++k)
    if (names[k]) {
      vp->emit_raw(list, "Texture2D %s : register(t%d);", names[k], k);
      any = true;
    }
  return any;
}

}  // namespace

char* CVertexProgram::get_string_mega_vs(int p) {
  CList<Code>* e = &output_lines;
  output_lines.Free();
  if (p < 0 || p >= MAX_PASSES) return FlattenCodeLines(output_lines);
  emit_raw(e, "%s", "cbuffer vs_constants : register(b0)");
  emit_raw(e, "%s", "{");
  const int top = pixel_model ? MAX_CONSTANTS : 96;
  for (int i = 0; i < top; ++i) declare_block_constant(e, i, "float4", "float4x4");
  emit_raw(e, "%s", "};");
  emit_raw(e, "%s", "");
  bool any = false;
  for (int i = 0; i < top; ++i) {
    if (!constant_names[i] || !constant_texts[i] || !builtin_constant_used(i, p)) continue;
    emit_raw(e, "static const float4 %s = { %s };", constant_names[i], constant_texts[i]);
    any = true;
  }
  if (any) emit_raw(e, "%s", "");
  const bool textures = TextureRegisters(this, e, vs_texture_names);
  emit_raw(e, "%s", "");
  if (textures) {
    emit_raw(e, "%s", "SamplerState smpvs : register(s0);");
    emit_raw(e, "%s", "");
  }
  emit_raw(e, "%s", "");
  if (skinning) {
    emit_raw(e, "%s", "static int4 WInd;");
    emit_raw(e, "%s", "static float4 Weights;");
    emit_raw(e, "%s", "");
  }
  emit_raw(e, "%s", "struct VS_INPUT");
  emit_raw(e, "%s", "{");
  HlslInputMembers(this, e, static_cast<unsigned int>(vsh_flags));
  emit_raw(e, "%s", "};");
  emit_raw(e, "%s", "");
  mega_output_struct(p);
  Append(e, vs_prologue_lines[p]);
  emit_raw(e, "%s", "");
  Append(e, vs_lines[p]);
  emit_raw(e, "%s", "");
  return FlattenCodeLines(output_lines);
}

char* CVertexProgram::get_string_mega_ps(int p) {
  CList<Code>* e = &output_lines;
  output_lines.Free();
  if (p < 0 || p >= MAX_PASSES) return FlattenCodeLines(output_lines);
  if (ps_vector_count >= 1) {
    emit_raw(e, "%s", "cbuffer ps_constants : register(b0)");
    emit_raw(e, "%s", "{");
    for (int i = 0; i < ps_vector_count && i < MAX_CONSTANTS; ++i)
      if (ps_vector_names[i]) emit_raw(e, "float4 %s;", ps_vector_names[i]);
    emit_raw(e, "%s", "};");
    emit_raw(e, "%s", "");
  }
  const bool textures = TextureRegisters(this, e, texture_names);
  emit_raw(e, "%s", "");
  emit_raw(e, "%s", "struct PS_OUTPUT");
  emit_raw(e, "%s", "{");
  emit_raw(e, "%s", "float4 Out : SV_Target;");
  if (depth_output) emit_raw(e, "%s", "float Depth : SV_Depth;");
  emit_raw(e, "%s", "};");
  emit_raw(e, "%s", "");
  mega_output_struct(p);
  if (textures) {
    emit_raw(e, "%s", "SamplerState smp : register(s0);");
    emit_raw(e, "%s", "");
  }
  bool any = false;
  for (int i = 0; i < MAX_CONSTANTS; ++i) {
    if (!ps_constant_names[i] || !ps_constant_texts[i]) continue;
    if (!strcmp(ps_constant_names[i], "zerocinq") && !builtin_uses[p][5]) continue;
    emit_raw(e, ps_constant_kinds[i] == 1 ? "static const float4  %s = { %s };" : "static const float4x4  %s = { %s };",
             ps_constant_names[i], ps_constant_texts[i]);
    any = true;
  }
  if (any) emit_raw(e, "%s", "");
  if (output2_used) {
    static const Element kCopies[] = {
        {0x400000, "static float4 it7;"}, {0x200000, "static float4 it6;"}, {0x100000, "static float4 it5;"},
        {0x400, "static float4 it4;"},    {0x200, "static float4 it3;"},    {0x100, "static float4 it2;"},
        {0x80, "static float4 it1;"},     {0x40, "static float4 it0;"},     {0x20, "static float4 iv1;"},
        {0x10, "static float4 iv0;"},
    };
    const unsigned int mask = static_cast<unsigned int>(pass_format[p]);
    for (const Element& c : kCopies)
      if (mask & c.bit) emit_raw(e, "%s", c.text);
  }
  if (depth_output) emit_raw(e, "%s", "static float4 ip0;");
  if (output2_used || depth_output) emit_raw(e, "%s", "");
  Append(e, ps_prologue_lines[p]);
  emit_raw(e, "%s", "");
  Append(e, ps_lines[p]);
  emit_raw(e, "%s", "");
  return FlattenCodeLines(output_lines);
}

void CVertexProgram::mega_output_struct(int p) {
  CList<Code>* e = &output_lines;
  emit_raw(e, "struct VS_OUTPUT%d", p);
  emit_raw(e, "%s", "{");
  emit_raw(e, "%s", force_model3 ? "float4 p0 : SV_POSITION;" : "float4 p0 : POSITION;");
  const unsigned int mask = static_cast<unsigned int>(pass_format[p]);
  for (const Element& m : kOutputMembers)
    if (mask & m.bit) emit_raw(e, "%s", m.text);
  emit_raw(e, "%s", "};");
  emit_raw(e, "%s", "");
}

// ---------------------------------------------------------------------------------------
// HLSL passes: the vertex function RenderPassVS%d and the pixel function RenderPassPS%d,
// each with the pass's compiled functions ahead of it.

namespace {

const Element kOutputClears[] = {
    {0x10, "o.v0 = float4(0.0f,0.0f,0.0f,0.0f);"},     {0x20, "o.v1 = float4(0.0f,0.0f,0.0f,0.0f);"},
    {0x40, "o.t0 = float4(0.0f,0.0f,0.0f,0.0f);"},     {0x80, "o.t1 = float4(0.0f,0.0f,0.0f,0.0f);"},
    {0x100, "o.t2 = float4(0.0f,0.0f,0.0f,0.0f);"},    {0x200, "o.t3 = float4(0.0f,0.0f,0.0f,0.0f);"},
    {0x400, "o.t4 = float4(0.0f,0.0f,0.0f,0.0f);"},    {0x100000, "o.t5 = float4(0.0f,0.0f,0.0f,0.0f);"},
    {0x200000, "o.t6 = float4(0.0f,0.0f,0.0f,0.0f);"}, {0x400000, "o.t7 = float4(0.0f,0.0f,0.0f,0.0f);"},
};

// Input copies, in the order the pass reads them.
const Element kInputCopies[] = {
    {0x10, "iv0 = i.v0;"},     {0x20, "iv1 = i.v1;"},     {0x40, "it0 = i.t0;"},     {0x80, "it1 = i.t1;"},
    {0x100, "it2 = i.t2;"},    {0x200, "it3 = i.t3;"},    {0x400, "it4 = i.t4;"},    {0x100000, "it5 = i.t5;"},
    {0x200000, "it6 = i.t6;"}, {0x400000, "it7 = i.t7;"},
};

}  // namespace

void CVertexProgram::compile_hlsl_vertex_pass(ShaderSections* s, int t, int p, unsigned int mask) {
  char** section = s->text[t][p];
  CList<Code>* body = &vs_lines[p];

  // The body.
  compile_vertex_body(section, body);

  // Its head, written from its last line to its first.
  prepend(body, "%s", "");
  if (skinning) {
    emit_raw(&declaration_lines, "%s", p == 0 ? "static int4 WInd;" : "");
    if (force_model3) emit_raw(&declaration_lines, "%s", p == 0 ? "static float4 Weights;" : "");
    if (force_model3) {
      for (int i = 7; i >= 0; --i) prepend(body, "%s", kWeightUnpack[i]);
      prepend(body, "%s", "float4 IWeights = i.v1;");
      prepend(body, "%s", "");
      prepend(body, "%s", "");
    } else {
      static const char* const kPacked[] = {"uint twi = i.v2;", "WInd.x  = ((twi*16777216)/16777216);",
                                            "WInd.y  = ((twi*65536)/16777216);", "WInd.z  = ((twi*256)/16777216);",
                                            "WInd.w  = ((twi/16777216));"};
      for (int i = 4; i >= 0; --i) prepend(body, "%s", kPacked[i]);
      prepend(body, "%s", "");
    }
  }
  prepend(body, "%s", "");
  for (int i = static_cast<int>(sizeof kOutputClears / sizeof kOutputClears[0]) - 1; i >= 0; --i)
    if (mask & kOutputClears[i].bit) prepend(body, "%s", kOutputClears[i].text);
  for (int r = MAX_REGISTERS - 1; r >= 0; --r)
    if (register_touched[r] && IsRegisterIn(r, *body)) prepend(body, "float4 r%d;", r);
  prepend(body, "%s", "");
  prepend(body, "VS_OUTPUT%d o;", p);
  prepend(body, "%s", "{");
  prepend(body, "VS_OUTPUT%d RenderPassVS%d(VS_INPUT i)", p, p);
  emit_raw(body, "%s", "");
  if (mask & 0x10) emit_raw(body, "%s", "o.v0 = clamp( o.v0, 0.0f, 1.0f);");
  emit_raw(body, "%s", "return o;");
  emit_raw(body, "%s", "}");

  // The vertex functions ahead of the entry point.
  if (!section[SECTION_FUNCTIONS] || vs_function_count <= 0) return;
  compile_stage_functions(0, vs_functions.Data(), vs_function_count, p, &vs_prologue_lines[p], true);
}

void CVertexProgram::compile_hlsl_pixel_pass(ShaderSections* s, int t, int p, unsigned int mask) {
  char** section = s->text[t][p];
  CList<Code>* list = &ps_lines[p];
  if (!section[SECTION_SHADER]) {
    if (!force_model3) {
      vertex_output_struct(p, mask);
      return;
    }
    // The fixed statements of the texture stages are spelt for Duzod and GLSL only.
    fail("HLSL fixed pixel pass is not available in this build");
    str_copy(statement, sizeof statement, "HLSL fixed pixel pass is not available in this build");
    return;
  }

  // Preparation, header, statements, alpha test, result.
  compile_pixel_statements(s, t, p, mask, list);
  alpha_test_lines(list, 0);
  emit_raw(list, "%s", "o.Out = r0;");
  declare_temporaries(list, 1);

  // Pixel functions and the FSR texts ahead of the entry point.
  pass_ps_function_counts[p] = ps_function_count;
  if (section[SECTION_PSFUNCTIONS])
    compile_stage_functions(1, ps_functions.Data(), ps_function_count, p, &ps_prologue_lines[p], true);
  SpliceFsrTexts(&ps_prologue_lines[p], fsr_mode, 0);
  count_texld = 0;

  // Input copies, then the wrapper.
  if (p == 0) {
    if (output2_used)
      for (int i = static_cast<int>(sizeof kInputCopies / sizeof kInputCopies[0]) - 1; i >= 0; --i)
        if (mask & kInputCopies[i].bit) emit_raw(&declaration_lines, "static float4 %.3s;", kInputCopies[i].text);
    if (depth_output) emit_raw(&declaration_lines, "%s", "static float4 ip0;");
  }
  if (output2_used)
    for (int i = static_cast<int>(sizeof kInputCopies / sizeof kInputCopies[0]) - 1; i >= 0; --i)
      if (mask & kInputCopies[i].bit) prepend(list, "%s", kInputCopies[i].text);
  if (depth_output) prepend(list, "%s", "ip0 = i.p0;");
  emit_raw(list, "%s", "return o;");
  emit_raw(list, "%s", "}");
  prepend(list, "%s", "PS_OUTPUT o;");
  prepend(list, "%s", "{");
  prepend(list, "PS_OUTPUT RenderPassPS%d(VS_OUTPUT%d i)", p, p);
}
