// The vertex side of a Duzod pass: the sections compiled into the pass body (shared with
// HLSL), the [FUNCTIONS] functions, the skinning unpacking, and the vertex stage around them
// (a plain vertex function, or a VertexShader%d structure whose methods are the
// functions, built and called by the vertex function).
#include <string.h>  // Required for: memset()

#include "shader/reader.h"
#include "shader/shadertext.h"
#include "shader/vertexformat.h"
#include "shader/vertexprogram.h"

namespace {

const char* const kBufferIndent = "                                ";

}  // namespace

const char* const kWeightUnpack[8] = {
    "WInd.w  = int(IWeights.w/2.0);", "Weights.w = IWeights.w - (float(WInd.w)*2.0);",
    "WInd.z  = int(IWeights.z/2.0);", "Weights.z = IWeights.z - (float(WInd.z)*2.0);",
    "WInd.y  = int(IWeights.y/2.0);", "Weights.y = IWeights.y - (float(WInd.y)*2.0);",
    "WInd.x  = int(IWeights.x/2.0);", "Weights.x = IWeights.x - (float(WInd.x)*2.0);",
};

void CVertexProgram::compile_vertex_body(char** section, CList<Code>* body) {
  vs_function_count = 0;
  if (section[SECTION_FUNCTIONS]) parse_script_vs_functions(section[SECTION_FUNCTIONS]);
  memset(register_touched, 0, sizeof register_touched);
  defined_name_count = 0;
  for (int k = SECTION_POSITION; k <= SECTION_MAPPING0 + 7; ++k)
    if (section[k]) compile_script(section[k], body);
  unused_variables();
}

void CVertexProgram::compile_duzod_vertex_pass(ShaderSections* s, int t, int p, unsigned int mask) {
  char** section = s->text[t][p];
  const bool morph = (vertex_format & F_MORPH) != 0;
  CList<Code>* body = &vs_lines[p];

  // A. The pass body.
  compile_vertex_body(section, body);

  // The head of the body, written from its last line to its first.
  prepend(body, "%s", "");
  if (skinning) {
    for (int i = 7; i >= 0; --i) prepend(body, "%s", kWeightUnpack[i]);
    prepend(body, "%s", "float4 IWeights = indexed.v1;");
    prepend(body, "%s", "");
    prepend(body, "%s", "");
    // The shared declarations of skinning are members of the stage on Duzod.
    emit_raw(&declaration_lines, "%s", "");
    emit_raw(&declaration_lines, "%s", "");
  }
  prepend(body, "%s", "");
  for (int r = MAX_REGISTERS - 1; r >= 0; --r)
    if (register_touched[r] && IsRegisterIn(r, *body)) prepend(body, "float4 r%d;", r);
  prepend(body, "%s", "");
  prepend(body, "VS_OUTPUT%d o;", p);
  const bool class_form = vs_function_count > 0;
  if (class_form) prepend(body, "%s", "{");
  emit_raw(body, "%s", "");

  // B. Vertex functions.
  if (section[SECTION_FUNCTIONS] && vs_function_count > 0)
    compile_stage_functions(0, vs_functions.Data(), vs_function_count, p, &vs_prologue_lines[p], false);

  // C. The vertex stage.
  CList<Code>* e = &vs_entry_lines[p];
  const bool diffuse = (mask & 0x10) != 0;
  if (class_form) {
    emit_raw(e, "struct VertexShader%d", p);
    emit_raw(e, "%s", "{");
    emit_raw(e, "%s", "constant constants_t &cb;");
    emit_raw(e, "%s", "");
    int vs_textures = 0;
    for (int k = 0; k < MAX_TEXTURES; ++k)
      if (vs_texture_names[k]) {
        emit_raw(e, "texture2d<float> %s;", vs_texture_names[k]);
        ++vs_textures;
      }
    emit_raw(e, "%s", "sampler s0;");
    for (int i = 0; i < MAX_CONSTANTS; ++i)
      if (block_constant_slots(i)) emit_raw(e, "#define %s cb.%s", constant_names[i], constant_names[i]);
    emit_raw(e, "%s", "");
    if (skinning) {
      emit_raw(e, "%s", "int4 WInd;");
      emit_raw(e, "%s", "float4 Weights;");
    }
    if (morph) {
      emit_raw(e, "%s", "thread VS_INPUT1 &indexed;");
      emit_raw(e, "%s", "thread VS_INPUT2 &indexed2;");
    } else {
      emit_raw(e, "%s", "thread VS_INPUT &indexed;");
    }
    emit_raw(e, "%s", "");
    const char* inputs = morph ? "thread VS_INPUT1 &v,thread VS_INPUT2 &v2," : "thread VS_INPUT &v,";
    if (vs_textures) {
      emit_raw(e, "VertexShader%d(%sconstant constants_t& c,", p, inputs);
      for (int k = 0; k < MAX_TEXTURES; ++k)
        if (vs_texture_names[k]) emit_raw(e, "thread texture2d<float>& tex%d,", k);
      emit_raw(e, "%s", "thread sampler& smp0) :");
    } else {
      emit_raw(e, "VertexShader%d(%sconstant constants_t& c) :", p, inputs);
    }
    emit_raw(e, "%s", "indexed(v),");
    if (morph) emit_raw(e, "%s", "indexed2(v2),");
    if (vs_textures) {
      emit_raw(e, "%s", "cb(c),");
      for (int k = 0; k < MAX_TEXTURES; ++k)
        if (vs_texture_names[k]) emit_raw(e, "%s(tex%d),", vs_texture_names[k], k);
      emit_raw(e, "%s", "s0(smp0)");
    } else {
      emit_raw(e, "%s", "cb(c)");
    }
    emit_raw(e, "%s", "{");
    emit_raw(e, "%s", "};");
    emit_raw(e, "%s", "");
    for (CElement<Code>* c = vs_prologue_lines[p].First; c; c = c->next) e->Add(c->data);
    emit_raw(e, "%s", "");
    emit_raw(e, "VS_OUTPUT%d main()", p);
  } else {
    if (morph) {
      emit_raw(e, "vertex VS_OUTPUT%d RenderPassVS%d(const device VS_INPUT1 *vertex_array[[buffer(0)]],", p, p);
      emit_raw(e, "%sconst device VS_INPUT2 *vertex_array2[[ buffer(1) ]],", kBufferIndent);
      emit_raw(e, "%sconstant constants_t& constants[[ buffer(2) ]],", kBufferIndent);
    } else {
      emit_raw(e, "vertex VS_OUTPUT%d RenderPassVS%d(const device VS_INPUT *vertex_array[[buffer(0)]],", p, p);
      emit_raw(e, "%sconstant constants_t& constants[[ buffer(1) ]],", kBufferIndent);
    }
    int k = 0;
    for (int slot = 0; slot < MAX_TEXTURES; ++slot)
      if (vs_texture_names[slot]) emit_raw(e, "%stexture2d<float> %s[[texture(%d)]],", kBufferIndent, vs_texture_names[slot], k++);
    emit_raw(e, "%ssampler s0[[sampler(0)]],", kBufferIndent);
    emit_raw(e, "%sunsigned int vid[[ vertex_id ]])", kBufferIndent);
    emit_raw(e, "%s", "{");
    emit_raw(e, "%s", "#define indexed vertex_array[vid]");
    if (morph) emit_raw(e, "%s", "#define indexed2 vertex_array2[vid]");
    for (int i = 0; i < MAX_CONSTANTS; ++i)
      if (block_constant_slots(i)) emit_raw(e, "#define %s constants.%s", constant_names[i], constant_names[i]);
    emit_raw(e, "%s", "");
    if (skinning) {
      emit_raw(e, "%s", "int4 WInd;");
      emit_raw(e, "%s", "float4 Weights;");
    }
  }
  // The stage lines go in front of the body.
  for (CElement<Code>* c = e->Last; c; c = c->prev) {
    body->Current = nullptr;
    body->InsertCurrent(c->data);
  }
  e->Free();

  if (diffuse) emit_raw(body, "%s", "o.v0 = clamp( o.v0, 0.0f, 1.0f);");
  emit_raw(body, "%s", "return o;");
  emit_raw(body, "%s", "}");
  if (!class_form) return;
  emit_raw(body, "%s", "};");
  emit_raw(body, "%s", "");
  if (morph) {
    emit_raw(body, "vertex VS_OUTPUT%d RenderPassVS%d(const device VS_INPUT1 *vertex_array[[buffer(0)]],", p, p);
    emit_raw(body, "%sconst device VS_INPUT2 *vertex_array2[[ buffer(1) ]],", kBufferIndent);
    emit_raw(body, "%sconstant constants_t& constants[[ buffer(2) ]],", kBufferIndent);
  } else {
    emit_raw(body, "vertex VS_OUTPUT%d RenderPassVS%d(const device VS_INPUT *vertex_array[[buffer(0)]],", p, p);
    emit_raw(body, "%sconstant constants_t& constants[[ buffer(1) ]],", kBufferIndent);
  }
  bool textures = false;
  for (int slot = 0; slot < MAX_TEXTURES; ++slot)
    if (vs_texture_names[slot]) {
      emit_raw(body, "%stexture2d<float> %s[[texture(%d)]],", kBufferIndent, vs_texture_names[slot], slot);
      textures = true;
    }
  if (textures) emit_raw(body, "%ssampler texsampler0[[sampler(1)]],", kBufferIndent);
  emit_raw(body, "%sunsigned int vid[[ vertex_id ]])", kBufferIndent);
  emit_raw(body, "%s", "{");
  if (morph) {
    emit_raw(body, "%s", "VS_INPUT1 vert(vertex_array[vid]);");
    emit_raw(body, "%s", "VS_INPUT2 vert2(vertex_array2[vid]);");
  } else {
    emit_raw(body, "%s", "VS_INPUT vert(vertex_array[vid]);");
  }
  const char* args = morph ? "vert,vert2,constants" : "vert,constants";
  if (textures) {
    emit_raw(body, "VertexShader%d vs(%s,", p, args);
    for (int slot = 0; slot < MAX_TEXTURES; ++slot)
      if (vs_texture_names[slot]) emit_raw(body, "%s,", vs_texture_names[slot]);
    emit_raw(body, "%s", "texsampler0);");
  } else {
    emit_raw(body, "VertexShader%d vs(%s);", p, args);
  }
  emit_raw(body, "%s", "return vs.main();");
  emit_raw(body, "%s", "}");
}
