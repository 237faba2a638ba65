// The pixel side of a Duzod pass: the script pass built from [SHADER] and [PSFUNCTIONS]
// (a plain fragment function, or a PixelShader%d structure with the functions as methods),
// the fixed pass built from the texture stages of the render states, and the steps the
// Duzod and HLSL passes share (pixel preparation and statements, stage functions, alpha
// test, temporaries, putting the entry lines ahead of the statements).
#include <string.h>  // Required for: memset()

#include "shader/fsrtexts.h"
#include "shader/reader.h"
#include "shader/shadertext.h"
#include "shader/vertexprogram.h"

namespace {

const char* const k29 = "                             ";
const char* const k32 = "                                ";

// Puts every line of from ahead of the lines of to, in order, and empties from.
void MergeInFront(CList<Code>* from, CList<Code>* to) {
  for (CElement<Code>* c = from->Last; c; c = c->prev) {
    to->Current = nullptr;
    to->InsertCurrent(c->data);
  }
  from->Free();
}

// A pixel constant that the pass holds as a matrix of four rows.
bool PixelMatrix(const CVertexProgram* vp, int i) {
  return vp->ps_constant_names[i] && vp->ps_constant_texts[i] && vp->ps_constant_kinds[i] != 1;
}

}  // namespace

void CVertexProgram::alpha_test_lines(CList<Code>* list, int out_column) {
  if (!force_model3 || RS.alpha_test != 508) return;
  double threshold = RS_AlphaThreshold(RS.alpha_ref, RS.alpha_func);
  const char* op = "<";
  if (RS.alpha_func == 558) op = ">=";
  else if (RS.alpha_func == 560) op = ">";
  else if (RS.alpha_func == 561) op = "<=";
  emit_raw(list, "if (%s.a%s%3.3ff)", out_column ? "o.Out" : "r0", op, threshold);
  emit_raw(list, "%s", "{");
  emit_raw(list, "%s;", discard_text);
  emit_raw(list, "%s", "}");
}

void CVertexProgram::declare_temporaries(CList<Code>* list, int second_blank) {
  prepend(list, "%s", "");
  for (int r = MAX_REGISTERS - 1; r >= 0; --r)
    if (register_touched[r] && IsRegisterIn(r, *list)) prepend(list, "float4 r%d;", r);
  if (second_blank) prepend(list, "%s", "");
}

void CVertexProgram::compile_pixel_statements(ShaderSections* s, int t, int p, unsigned int mask,
                                              CList<Code>* list) {
  char** section = s->text[t][p];
  output2_used = 0;
  defined_name_count = 0;
  uses_shaders = (s->flags[t] & TECHNIQUE_MODEL2X) ? 1 : 0;
  count_texld = 1;
  variables.Free();
  temp_base = 0;
  memset(register_used, 0, sizeof register_used);
  memset(temp_used, 0, sizeof temp_used);
  memset(register_touched, 0, sizeof register_touched);
  header_open_psh(p, static_cast<unsigned int>(vertex_format) | 0x2u, mask);
  ps_function_count = 0;
  if (section[SECTION_PSFUNCTIONS]) parse_script_ps_functions(section[SECTION_PSFUNCTIONS]);
  compile_script(section[SECTION_SHADER], list);
  unused_variables();
}

void CVertexProgram::compile_stage_functions(int stage, Macro* functions, int count, int p, CList<Code>* prologue,
                                             bool cut_long_head) {
  // Rows of the line map: the vertex functions from 0, the pixel functions from 64.
  const int first = stage ? 64 : 0, end = stage ? 128 : 130;
  line_map[first][p] = 0;
  for (int n = 0; n < count && n < MAX_FUNCTIONS; ++n) {
    memset(register_used, 0, sizeof register_used);
    memset(temp_used, 0, sizeof temp_used);
    memset(register_touched, 0, sizeof register_touched);
    function_lines.Free();
    const char* name = compile_function(&functions[n], &function_lines);
    char(*kept)[64] = function_texts.At((n * MAX_PASSES + p) * 2 + stage);
    if (kept) str_copy(*kept, sizeof *kept, name ? name : "");
    else fail("out of memory");
    unused_variables();
    for (int r = MAX_REGISTERS - 1; r >= 0; --r)
      if (register_touched[r] && IsRegisterIn(r, function_lines)) prepend(&function_lines, "float4 r%d;", r);
    prepend(&function_lines, "%s", "{");
    if (cut_long_head) prepend(&function_lines, "%.255s", function_head);
    else prepend(&function_lines, "%s", function_head);
    emit_raw(&function_lines, "%s", "}");
    for (CElement<Code>* c = function_lines.First; c; c = c->next) prologue->Add(c->data);
    emit_raw(prologue, "%s", "");
    if (first + n + 1 < end)
      line_map[first + n + 1][p] = line_map[first + n][p] + static_cast<unsigned long long>(function_lines.Count()) + 1;
    function_lines.Free();
  }
}

void CVertexProgram::compile_duzod_pixel_pass(ShaderSections* s, int t, int p, unsigned int mask) {
  char** section = s->text[t][p];
  if (!section[SECTION_SHADER]) {
    if (force_model3) compile_fixed_pixel_pass(t, p, mask);
    return;
  }
  CList<Code>* list = &ps_lines[p];

  // Preparation, header and statements.
  compile_pixel_statements(s, t, p, mask, list);
  alpha_test_lines(list, 1);
  declare_temporaries(list, 1);

  // Pixel functions, each: head, "{", temporaries, body, "}".
  pass_ps_function_counts[p] = ps_function_count;
  if (section[SECTION_PSFUNCTIONS])
    compile_stage_functions(1, ps_functions.Data(), ps_function_count, p, &ps_prologue_lines[p], false);
  count_texld = 0;

  CList<Code>* e = &ps_entry_lines[p];
  const bool block = ps_vector_count > 0;
  if (ps_function_count > 0 || fsr) {
    // Class form.
    emit_raw(e, "struct PixelShader%d", p);
    emit_raw(e, "%s", "{");
    emit_raw(e, "thread VS_OUTPUT%d &pixel;", p);
    if (block) emit_raw(e, "%s", "constant constants_ps& ps;");
    for (int k = 0; k < MAX_TEXTURES; ++k)
      if (texture_names[k]) emit_raw(e, "texture2d<float> %s;", texture_names[k]);
    for (int i = 0; i < ps_vector_count && i < MAX_CONSTANTS; ++i)
      if (ps_vector_names[i]) emit_raw(e, "#define %s ps.%s", ps_vector_names[i], ps_vector_names[i]);
    emit_raw(e, "%s", "sampler s0;");
    emit_raw(e, "%s", "sampler s1;");
    for (int i = 0; i < MAX_CONSTANTS; ++i)
      if (PixelMatrix(this, i)) emit_raw(e, "float4x4  %s;", ps_constant_names[i]);
    emit_raw(e, "%s", "");
    emit_raw(e, "PixelShader%d(thread VS_OUTPUT%d& in,", p, p);
    if (block) emit_raw(e, "%s", "constant constants_ps& c,");
    for (int k = 0; k < MAX_TEXTURES; ++k)
      if (texture_names[k]) emit_raw(e, "thread texture2d<float>& tex%d,", k);
    emit_raw(e, "%s", "thread sampler& smp0,");
    emit_raw(e, "%s", "thread sampler& smp1) :");
    emit_raw(e, "%s", "pixel(in),");
    if (block) emit_raw(e, "%s", "ps(c),");
    for (int k = 0; k < MAX_TEXTURES; ++k)
      if (texture_names[k]) emit_raw(e, "%s(tex%d),", texture_names[k], k);
    emit_raw(e, "%s", "s0(smp0),");
    emit_raw(e, "%s", "s1(smp1)");
    emit_raw(e, "%s", "{");
    for (int i = 0; i < MAX_CONSTANTS; ++i)
      if (PixelMatrix(this, i)) {
        const char* n = ps_constant_names[i];
        emit_raw(e, "%s=float4x4(%sA,%sB,%sC,%sD);", n, n, n, n, n);
      }
    emit_raw(e, "%s", "};");
    emit_raw(e, "%s", "");
    for (CElement<Code>* c = ps_prologue_lines[p].First; c; c = c->next) e->Add(c->data);
    emit_raw(e, "%s", "");
    SpliceFsrTexts(e, fsr_mode, 0);
    emit_raw(e, "%s", "");
    emit_raw(e, "%s", "PS_OUTPUT main()");

    prepend(list, "%s", "");
    prepend(list, "%s", "PS_OUTPUT o;");
    prepend(list, "%s", "{");
    MergeInFront(e, list);
    emit_raw(list, "%s", "return o;");
    emit_raw(list, "%s", "}");
    emit_raw(list, "%s", "};");
    emit_raw(list, "%s", "");

    emit_raw(list, "fragment %s RenderPassPS%d(VS_OUTPUT%d in [[stage_in]],", depth_output ? "PS_OUTPUT" : "float4", p, p);
    if (block) emit_raw(list, "%sconstant constants_ps& constants[[ buffer(0) ]],", k29);
    int k = 0;
    for (int slot = 0; slot < MAX_TEXTURES; ++slot)
      if (texture_names[slot]) emit_raw(list, "%stexture2d<float> %s[[texture(%d)]],", k29, texture_names[slot], k++);
    emit_raw(list, "%ssampler texsampler0[[sampler(0)]],", k32);
    emit_raw(list, "%ssampler texsampler1[[sampler(1)]])", k32);
    emit_raw(list, "%s", "{");
    emit_raw(list, "PixelShader%d ps(in,", p);
    if (block) emit_raw(list, "%s", "constants,");
    for (int slot = 0; slot < MAX_TEXTURES; ++slot)
      if (texture_names[slot]) emit_raw(list, "%s,", texture_names[slot]);
    emit_raw(list, "%s", "texsampler0,texsampler1);");
    if (depth_output) {
      emit_raw(list, "%s", "return ps.main();");
    } else {
      emit_raw(list, "%s", "PS_OUTPUT o=ps.main();");
      emit_raw(list, "%s", "return float4(o.Out);");
    }
    emit_raw(list, "%s", "}");
    return;
  }

  // Plain form.
  emit_raw(e, "fragment %s RenderPassPS%d(VS_OUTPUT%d pixel[[stage_in]],", depth_output ? "PS_OUTPUT" : "float4", p, p);
  if (block) emit_raw(e, "%sconstant constants_ps& constants[[ buffer(0) ]],", k29);
  int k = 0;
  for (int slot = 0; slot < MAX_TEXTURES; ++slot)
    if (texture_names[slot]) emit_raw(e, "%stexture2d<float> %s[[texture(%d)]],", k29, texture_names[slot], k++);
  emit_raw(e, "%ssampler s0[[sampler(0)]],", k32);
  emit_raw(e, "%ssampler s1[[sampler(1)]])", k32);
  for (int i = 0; i < ps_vector_count && i < MAX_CONSTANTS; ++i)
    if (ps_vector_names[i]) emit_raw(e, "#define %s constants.%s", ps_vector_names[i], ps_vector_names[i]);
  emit_raw(e, "%s", "{");
  emit_raw(e, "%s", "PS_OUTPUT o;");
  // The plain form declares each matrix where it builds it, as the fixed pass does.
  for (int i = 0; i < MAX_CONSTANTS; ++i)
    if (PixelMatrix(this, i)) {
      const char* n = ps_constant_names[i];
      emit_raw(e, "float4x4 %s=float4x4(%sA,%sB,%sC,%sD);", n, n, n, n, n);
    }
  MergeInFront(e, list);
  emit_raw(list, "%s", depth_output ? "return o;" : "return float4(o.Out);");
  emit_raw(list, "%s", "}");
}

void CVertexProgram::compile_fixed_pixel_pass(int t, int p, unsigned int mask) {
  CList<Code>* list = &ps_lines[p];
  defined_name_count = 0;
  uses_shaders = pixel_model;
  count_texld = 1;
  variables.Free();
  temp_base = 0;
  memset(register_used, 0, sizeof register_used);
  memset(temp_used, 0, sizeof temp_used);
  compile_render_state_pixelshader(t, p, list);
  header_open_psh(p, static_cast<unsigned int>(vertex_format) | 0x2u, mask);
  alpha_test_lines(list, 0);
  emit(list, "%s", "o.Out = r0");

  // Temporaries r0 to r4, by occurrence alone.
  prepend(list, "%s", "");
  for (int r = 4; r >= 0; --r)
    if (IsRegisterIn(r, *list)) prepend(list, "float4 r%d;", r);
  prepend(list, "%s", "");

  CList<Code>* e = &ps_entry_lines[p];
  emit_raw(e, "fragment PS_OUTPUT RenderPassPS%d(VS_OUTPUT%d pixel [[stage_in]],", p, p);
  if (ps_vector_count > 0) emit_raw(e, "%sconstant constants_ps& constants[[ buffer(0) ]],", k32);
  int k = 0;
  for (int slot = 0; slot < MAX_TEXTURES; ++slot)
    if (texture_names[slot]) emit_raw(e, "%stexture2d<float> %s[[texture(%d)]],", k32, texture_names[slot], k++);
  emit_raw(e, "%ssampler texsampler0[[sampler(0)]],", k32);
  emit_raw(e, "%ssampler texsampler1[[sampler(1)]])", k32);
  emit_raw(e, "%s", "{");
  for (int i = 0; i < MAX_CONSTANTS; ++i)
    if (PixelMatrix(this, i)) {
      const char* n = ps_constant_names[i];
      emit_raw(e, "float4x4 %s=float4x4(%sA,%sB,%sC,%sD);", n, n, n, n, n);
    }
  prepend(list, "%s", "PS_OUTPUT o;");
  MergeInFront(e, list);
  emit_raw(list, "%s", "return o;");
  emit_raw(list, "%s", "}");
  emit_raw(list, "%s", "");
}

int CVertexProgram::compile_render_state_pixelshader(int t, int p, CList<Code>* list) {
  if (t < 0 || t > 3 || p < 0 || p > 3) return 1;
  const vpRenderState& rs = render_states[t * 4 + p];
  const bool gl = target == 1;
  if (rs.color_op[0] == RS_UNDEFINED) {
    emit(list, "%s", gl ? "r0 = vec4(1.0,1.0,1.0,1.0)" : "r0 = float4(1.0f,1.0f,1.0f,1.0f)");
    return 1;
  }
  const char* bias1 = gl ? "r3 = r1 - vec4(0.5,0.5,0.5,0.0)" : "r3 = r1 - float4(0.5f,0.5f,0.5f,0.0)";
  const char* bias2 = gl ? "r4 = r2 - vec4(0.5,0.5,0.5,0.0)" : "r4 = r2 - float4(0.5f,0.5f,0.5f,0.0)";
  for (int k = 0; k < 4; ++k) {
    if (rs.color_op[k] == RS_UNDEFINED) continue;
    const char* name = rs.textures[k] ? rs.textures[k] : "";
    const int args[2] = {rs.color_arg1[k], rs.color_arg2[k]};
    for (int a = 0; a < 2; ++a)
      if (args[a] == 510) {
        if (gl) emit(list, "r%d = texture2D(%s, gl_TexCoord[%d].xy)", a + 1, name, k);
        else emit(list, "r%d = float4(%s.sample(texsampler0, pixel.t%d.xy))", a + 1, name, k);
      }
    for (int a = 0; a < 2; ++a)
      if (args[a] == 511) emit(list, "r%d = %s", a + 1, gl ? "gl_Color" : "pixel.v0");
    for (int a = 0; a < 2; ++a)
      if (args[a] == 512) emit(list, "r%d = %s", a + 1, gl ? "gl_SecondaryColor" : "pixel.v1");
    if (k > 0)
      for (int a = 0; a < 2; ++a)
        if (args[a] == 513) emit(list, "r%d = r0", a + 1);
    switch (rs.color_op[k]) {
      case 501: emit(list, "%s", "r0.xyz = r1.xyz * r2.xyz"); break;
      case 502: emit(list, "%s", "r0.xyz = r1.xyz + r2.xyz"); break;
      case 503:
        emit(list, "%s", bias1);
        emit(list, "%s", bias2);
        emit(list, "%s", "r0.x = 2.0 * dot(r3.xyz,r4.xyz)");
        emit(list, "%s", "r0.xyz = r0.xxx");
        break;
      case 505:
        emit(list, "%s", bias1);
        emit(list, "%s", bias2);
        emit(list, "%s", "r0.xyz = r3.xyz + r4.xyz");
        break;
      case 506: emit(list, "%s", "r0.xyz = 2.0 * r1.xyz * r2.xyz"); break;
      case 507: emit(list, "%s", "r0.xyz = r1.xyz - r2.xyz"); break;
      case 564: emit(list, "%s", "r0.xyz = r1.xyz"); break;
      case 565: emit(list, "%s", "r0.xyz = r2.xyz"); break;
      case 570:
        emit(list, "%s", bias1);
        emit(list, "%s", bias2);
        emit(list, "%s", "r0.xyz = 2.0 * (r3.xyz + r4.xyz)");
        break;
      default: break;
    }
    switch (rs.alpha_op[k]) {
      case 501: emit(list, "%s", "r0.w = r1.w * r2.w"); break;
      case 502: emit(list, "%s", "r0.w = r1.w + r2.w"); break;
      case 507: emit(list, "%s", "r0.w = r1.w - r2.w"); break;
      case 564: emit(list, "%s", "r0.w = r1.w"); break;
      case 565: emit(list, "%s", "r0.w = r2.w"); break;
      case 504:
        if (k == 0) emit(list, "%s", "r0.w = 1.0");
        break;
      default: break;
    }
  }
  return 1;
}
