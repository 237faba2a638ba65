// The vertex side of a Duzod pass: the sections compiled into the pass body, the
// [FUNCTIONS] functions, the skinning unpacking, and the vertex stage around them
// (a plain vertex function, or a VertexShader%d structure whose methods are the
// functions, built and called by the vertex function).
#include <string.h>  // Required for: memset()

#include "shader/reader.h"
#include "shader/shadertext.h"
#include "shader/vertexprogram.h"

namespace {

const int kMorph = 0x20000;
const char* const kBufferIndent = "                                ";

// A named vertex constant that the stage reaches through the constant block.
bool BlockConstant(const CVertexProgram* vp, int i) {
  if (!vp->constant_names[i] || vp->constant_texts[i]) return false;
  int kind = vp->constant_kinds[i] & 0xffff;
  int slots = kind >= 0 && kind < 4 ? LENGTH_VAR[kind] : 0;
  return slots == 1 || slots == 4;
}

}  // namespace

void CVertexProgram::compile_duzod_vertex_pass(ShaderSections* s, int t, int p, unsigned int mask) {
  char** section = s->text[t][p];
  const bool morph = (vertex_format & kMorph) != 0;
  CList<Code>* body = &vs_lines[p];

  // A. The pass body.
  vs_function_count = 0;
  if (section[SECTION_FUNCTIONS]) parse_script_vs_functions(section[SECTION_FUNCTIONS]);
  memset(register_touched, 0, sizeof register_touched);
  defined_name_count = 0;
  for (int k = SECTION_POSITION; k <= SECTION_MAPPING0 + 7; ++k)
    if (section[k]) compile_script(section[k], body);
  unused_variables();

  // The head of the body, written from its last line to its first.
  prepend(body, "%s", "");
  if (skinning) {
    static const char* const kUnpack[] = {
        "WInd.w  = int(IWeights.w/2.0);", "Weights.w = IWeights.w - (float(WInd.w)*2.0);",
        "WInd.z  = int(IWeights.z/2.0);", "Weights.z = IWeights.z - (float(WInd.z)*2.0);",
        "WInd.y  = int(IWeights.y/2.0);", "Weights.y = IWeights.y - (float(WInd.y)*2.0);",
        "WInd.x  = int(IWeights.x/2.0);", "Weights.x = IWeights.x - (float(WInd.x)*2.0);",
    };
    for (int i = 7; i >= 0; --i) prepend(body, "%s", kUnpack[i]);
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
  if (section[SECTION_FUNCTIONS] && vs_function_count > 0) {
    line_map[0][p] = 0;
    for (int i = 0; i < vs_function_count && i < MAX_FUNCTIONS; ++i) {
      memset(register_used, 0, sizeof register_used);
      memset(temp_used, 0, sizeof temp_used);
      memset(register_touched, 0, sizeof register_touched);
      function_lines.Free();
      const char* name = compile_function(&vs_functions[i], &function_lines);
      str_copy(function_texts[0][i][p], sizeof function_texts[0][i][p], name ? name : "");
      unused_variables();
      for (int r = MAX_REGISTERS - 1; r >= 0; --r)
        if (register_touched[r] && IsRegisterIn(r, function_lines)) prepend(&function_lines, "float4 r%d;", r);
      prepend(&function_lines, "%s", "{");
      prepend(&function_lines, "%s", function_head);
      emit_raw(&function_lines, "%s", "}");
      for (CElement<Code>* e = function_lines.First; e; e = e->next) vs_prologue_lines[p].Add(e->data);
      emit_raw(&vs_prologue_lines[p], "%s", "");
      if (i + 1 < 130) line_map[i + 1][p] = line_map[i][p] + static_cast<unsigned long long>(function_lines.Count()) + 1;
      function_lines.Free();
    }
  }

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
      if (BlockConstant(this, i)) emit_raw(e, "#define %s cb.%s", constant_names[i], constant_names[i]);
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
      if (BlockConstant(this, i)) emit_raw(e, "#define %s constants.%s", constant_names[i], constant_names[i]);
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
