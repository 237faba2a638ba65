// Stage headers of a pass for Duzod and OpenGL: the vertex layout, the constant blocks
// and the input names of the vertex stage, the ARB attribute and output bindings, and
// the fragment-stage declarations with the register reset between the two stages; the
// vertex constant questions (registers, block members, built-in values in use) that the
// Direct3D headers share.
#include <string.h>  // Required for: strcmp(), strlen()

#include "shader/shadertext.h"
#include "shader/vertexformat.h"
#include "shader/vertexprogram.h"

namespace {

enum {
  S_POSITION = 0x4,
  S_DIFFUSE = 0x10,
  S_SPECULAR = 0x20,
};

// Format words and layout members, both in the order the header writes them.
const Element kFormatWords[] = {
    {F_XYZ, " XYZ"},     {F_BLEND, " BLEND"}, {F_NORMAL, " NORMAL"}, {F_DIFFUSE, " DIFFUSE"}, {F_SPECULAR, " SPECULAR"},
    {F_TEX0, " TEX0"},   {F_TEX1, " TEX1"},   {F_TEX2, " TEX2"},     {F_TEX3, " TEX3"},
};
const Element kLayout[] = {
    {F_XYZ, "packed_float3 v0;"},      {F_BLEND, "packed_float4 v1;"},    {F_NORMAL, "packed_float3 v3;"},
    {F_DIFFUSE, "packed_float4 v5;"},  {F_SPECULAR, "packed_float4 v6;"}, {F_TEX0, "packed_float2 v7;"},
    {F_TEX1, "packed_float2 v8;"},     {F_TEX2, "packed_float2 v9;"},     {F_TEX3, "packed_float2 v10;"},
};
const Element kAttributes[] = {
    {F_XYZ, "ATTRIB iPos = vertex.attrib[0]"},          {F_BLEND, "ATTRIB iWeights = vertex.attrib[1]"},
    {F_BLEND, "ATTRIB iWIndices = vertex.attrib[6]"},   {F_NORMAL, "ATTRIB iNorm = vertex.attrib[2]"},
    {F_DIFFUSE, "ATTRIB iDiffuse = vertex.attrib[3]"},  {F_SPECULAR, "ATTRIB iSpecular = vertex.attrib[4]"},
    {F_TEX0, "ATTRIB iTexture0 = vertex.attrib[8]"},    {F_TEX1, "ATTRIB iTexture1 = vertex.attrib[9]"},
    {F_TEX2, "ATTRIB iTexture2 = vertex.attrib[10]"},
};
const Element kFragmentInputs[] = {
    {0x10, "float4 v0;"},     {0x20, "float4 v1;"},     {0x40, "float4 t0;"},     {0x80, "float4 t1;"},
    {0x100, "float4 t2;"},    {0x200, "float4 t3;"},    {0x400, "float4 t4;"},    {0x100000, "float4 t5;"},
    {0x200000, "float4 t6;"}, {0x400000, "float4 t7;"},
};

const char* const kBuiltinNames[5] = {"trigo_mod", "trigo_cst", "trigo_cst2", "trigo_cst3", "trigo_cst4"};

}  // namespace

int CVertexProgram::constant_slots(int i) const {
  int kind = constant_kinds[i] & 0xffff;
  return kind >= 0 && kind < 4 ? LENGTH_VAR[kind] : 0;
}

int CVertexProgram::block_constant_slots(int i) const {
  if (!constant_names[i] || constant_texts[i]) return 0;
  int slots = constant_slots(i);
  return slots == 1 || slots == 4 ? slots : 0;
}

void CVertexProgram::declare_block_constant(CList<Code>* list, int i, const char* vector, const char* matrix) {
  int slots = block_constant_slots(i), count = constant_kinds[i] >> 16;
  if (!slots) return;
  const char* type = slots == 4 ? matrix : vector;
  if (count) emit_raw(list, "%s %s[%d];", type, constant_names[i], count);
  else emit_raw(list, "%s %s;", type, constant_names[i]);
}

bool CVertexProgram::builtin_constant_used(int i, int p) const {
  for (int k = 0; k < 5; ++k)
    if (!strcmp(constant_names[i], kBuiltinNames[k])) return p >= 0 && p < MAX_PASSES && builtin_uses[p][k] != 0;
  return true;
}

void CVertexProgram::header_open_vsh(int p, unsigned int format, unsigned int mask) {
  max_registers = 0;
  vsh_flags = static_cast<int>(format);
  if (format & F_DIRECT3D) {
    if (model3 && duzod) header_open_vsh_duzod(p, format);
    else if (!duzod) header_open_vsh_direct3d(format);
    return;
  }
  if (pixel_model || p < 0 || p >= MAX_PASSES) return;  // GLSL declares through its getters

  // ARB program: attribute bindings, output bindings, the address register.
  CList<Code>* list = &gl_vs_lines[p];
  if (format & F_MORPH) {
    static const char* const kMorph[] = {"ATTRIB iPos = vertex.attrib[0]", "ATTRIB iPos2 = vertex.attrib[1]",
                                         "ATTRIB iNorm = vertex.attrib[2]", "ATTRIB iNorm2 = vertex.attrib[3]",
                                         "ATTRIB iTexture0 = vertex.attrib[8]"};
    for (const char* l : kMorph) emit_raw(list, "%s", l);
  } else {
    for (const Element& e : kAttributes)
      if (format & e.bit) emit_raw(list, "%s", e.text);
  }
  emit_raw(list, "%s", "");
  if (mask & S_POSITION) emit_raw(list, "%s", "OUTPUT oPos = result.position");
  if (mask & S_DIFFUSE)
    emit_raw(list, "%s", (mask & S_SPECULAR) ? "OUTPUT oDiffuse = result.color.primary" : "OUTPUT oDiffuse = result.color");
  if (mask & S_SPECULAR) emit_raw(list, "%s", "OUTPUT oSpecular = result.color.secondary");
  for (int k = 0; k < 5; ++k)
    if (mask & (0x40u << k)) emit_raw(list, "OUTPUT oTexture%d = result.texcoord[%d]", k, k);
  emit_raw(list, "%s", "");
  emit_raw(list, "%s", "ADDRESS A0");
  emit_raw(list, "%s", "");
}

void CVertexProgram::header_open_vsh_duzod(int p, unsigned int format) {
  emit_raw(&output_lines, "%s", "");

  CList<Code>* h = &declaration_lines;
  emit_raw(h, "%s", "#include <duzod_stdlib>");
  emit_raw(h, "%s", "#include <simd/simd.h>");
  emit_raw(h, "%s", "using namespace metal;");
  emit_raw(h, "%s", "");
  char comment[256] = "// VERTEXBUFFER FORMAT : ";
  if (format & F_MORPH) {
    str_copy(comment + strlen(comment), static_cast<int>(sizeof comment - strlen(comment)), " MORPH");
  } else {
    for (const Element& e : kFormatWords)
      if (format & e.bit) str_copy(comment + strlen(comment), static_cast<int>(sizeof comment - strlen(comment)), e.text);
  }
  emit_raw(h, "%s", comment);
  emit_raw(h, "%s", "");
  emit_raw(h, "%s", "struct constants_t");
  emit_raw(h, "%s", "{");
  // The vertex parameter block: register order, constants with a value left out.
  for (int i = 0; i < MAX_CONSTANTS; ++i) declare_block_constant(h, i, "simd::float4", "simd::float4x4");
  emit_raw(h, "%s", "};");
  emit_raw(h, "%s", "");
  if (ps_vector_count > 0) {
    emit_raw(h, "%s", "struct constants_ps");
    emit_raw(h, "%s", "{");
    for (int i = 0; i < ps_vector_count && i < MAX_CONSTANTS; ++i)
      if (ps_vector_names[i]) emit_raw(h, "simd::float4 %s;", ps_vector_names[i]);
    emit_raw(h, "%s", "};");
    emit_raw(h, "%s", "");
  }
  emit_raw(h, "%s", "");
  for (int i = 0; i < MAX_CONSTANTS; ++i) {
    if (!constant_names[i] || !constant_texts[i]) continue;
    if (builtin_constant_used(i, p)) emit_raw(h, "constant float4 %s = { %s };", constant_names[i], constant_texts[i]);
  }

  CList<Code>* in = &input_struct_lines;
  if (format & F_MORPH) {
    static const char* const kMorph[] = {"typedef struct",     "{", "packed_float3 v0;", "packed_float3 v3;",
                                         "packed_float2 v7;",  "} VS_INPUT1;", "", "typedef struct", "{",
                                         "packed_float3 v1;",  "packed_float3 v4;", "packed_float2 v8;",
                                         "} VS_INPUT2;"};
    for (const char* l : kMorph) emit_raw(in, "%s", l);
  } else {
    emit_raw(in, "%s", "typedef struct");
    emit_raw(in, "%s", "{");
    for (const Element& e : kLayout)
      if (format & e.bit) emit_raw(in, "%s", e.text);
    emit_raw(in, "%s", "} VS_INPUT;");
  }

  // The input names read the layout of the current vertex (and of the second stream).
  input_count = 0;
  if (format & F_MORPH) {
    new_input_register("iPos", "float4(float3(indexed.v0),1.0)");
    new_input_register("iPos2", "float4(float3(indexed2.v1),1.0)");
    new_input_register("iNorm", "float3(indexed.v3)");
    new_input_register("iNorm2", "float3(indexed2.v4)");
    new_input_register("iTexture0", "float2(indexed.v7)");
    return;
  }
  new_input_register("iPos", "float4(float3(indexed.v0),1.0)");
  if (format & F_BLEND) {
    new_input_register("iWeights", "Weights");
    new_input_register("iWIndices", "WInd");
  }
  new_input_register("iNorm", "float3(indexed.v3)");
  new_input_register("iDiffuse", "float4(indexed.v5)");
  new_input_register("iSpecular", "float4(indexed.v6)");
  new_input_register("iTexture0", "float2(indexed.v7)");
  new_input_register("iTexture1", "float2(indexed.v8)");
  new_input_register("iTexture2", "float2(indexed.v9)");
  new_input_register("iTexture3", "float2(indexed.v10)");
}

void CVertexProgram::header_open_psh(int p, unsigned int format, unsigned int mask) {
  max_registers = 0;
  (void)format;  // the format word selects nothing here
  if (p < 0 || p >= MAX_PASSES) return;
  if (!duzod) {
    if (target == 0) header_open_psh_direct3d(p, mask);
    return;
  }

  // The vertex stage's locals and registers are forgotten; Out (and Depth) write the
  // fragment result.
  variables.Free();
  temp_base = 0;
  for (int i = 0; i < MAX_REGISTERS; ++i) register_used[i] = temp_used[i] = 0;
  temp_mark = 0;
  register_touched[0] = 1;
  new_output_register("Out", "o.Out");
  if (depth_output) new_output_register("Depth", "o.Depth");
  phase_seen = 1;

  CList<Code>* h = &ps_declaration_lines;
  if (p == 0) {
    for (int i = 0; i < MAX_CONSTANTS; ++i) {
      const char* name = ps_constant_names[i];
      const char* text = ps_constant_texts[i];
      if (!name || !text) continue;
      if (ps_constant_kinds[i] == 1) {
        emit_raw(h, "constant float4  %s = { %s };", name, text);
        continue;
      }
      const float* v = ps_constant_values[i];
      for (int row = 0; row < 4; ++row)
        emit_raw(h, "constant float4  %s%c = { %3.4f,%3.4f,%3.4f,%3.4f };", name, 'A' + row,
                 v[4 * row], v[4 * row + 1], v[4 * row + 2], v[4 * row + 3]);
    }
  }
  emit_raw(h, "%s", "");
  if (p == 0) {
    emit_raw(h, "%s", "typedef struct");
    emit_raw(h, "%s", "{");
    emit_raw(h, "%s", "float4 Out[[color(0)]];");
    if (depth_output) emit_raw(h, "%s", "float Depth[[depth(less)]];");
    emit_raw(h, "%s", "} PS_OUTPUT;");
    emit_raw(h, "%s", "");
  }
  emit_raw(h, "%s", "typedef struct");
  emit_raw(h, "%s", "{");
  emit_raw(h, "%s", "float4 p0 [[position]];");
  for (const Element& e : kFragmentInputs)
    if (mask & e.bit) emit_raw(h, "%s", e.text);
  emit_raw(h, "} VS_OUTPUT%d;", p);
  emit_raw(h, "%s", "");
  emit_raw(h, "%s", "");
}
