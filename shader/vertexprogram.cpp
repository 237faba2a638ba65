// The compiler record's construction, reset and release, and the functions through which
// the rendering interface reaches the compiler.
#include "shader/vertexprogram.h"

#include <ctype.h>   // Required for: isalnum(), isdigit(), toupper()
#include <stdio.h>   // Required for: snprintf()
#include <stdlib.h>  // Required for: malloc(), free(), strtof(), strtol()
#include <string.h>  // Required for: strcmp(), strlen(), memcpy(), strchr(), strstr()

#include "render/shaderhooks.h"
#include "shader/shadertext.h"
#include "shader/emulator.h"

namespace {

void FreeText(char*& s) {
  free(s);
  s = nullptr;
}

// The functions the rendering interface calls.
CVertexProgram* Create() { return new CVertexProgram(); }
void Delete(CVertexProgram* p) { delete p; }
void Reset(CVertexProgram* p, int option) { p->reset(option); }
// A compiled effect keeps its finished texts and releases the rest.
int ReadShader(CVertexProgram* p, const char* text, unsigned int flags) {
  if (!p->read_shader(text, flags)) return 0;
  if (!p->keep_texts()) {
    p->syntax_error = 1;
    str_copy(p->statement, sizeof p->statement, "out of memory");
    return 0;
  }
  return 1;
}
void ErrorMessage(CVertexProgram* p, char* message) { ErrorManagement(p, p->text, message); }
char* ErrorText(CVertexProgram* p) { return ErrorManagementText(p, p->text); }
int PassCount(CVertexProgram* p) { return p->get_pass_count(); }
int IsValueCoef(CVertexProgram* p) { return p->isValueCoef(); }
int IsConstant(CVertexProgram* p, const char* name) { return p->is_constant(name) != nullptr; }
int ConstantCount(CVertexProgram* p) { return p->constant_count; }
bool InConstants(int i) { return i >= 0 && i < CVertexProgram::MAX_CONSTANTS; }
const char* ConstantName(CVertexProgram* p, int i) { return InConstants(i) ? p->constant_names[i] : nullptr; }
const char* ConstantText(CVertexProgram* p, int i) { return InConstants(i) ? p->constant_texts[i] : nullptr; }
int ConstantKind(CVertexProgram* p, int i) { return InConstants(i) ? p->constant_kinds[i] : 0; }
int PixelVectorCount(CVertexProgram* p) { return p->ps_vector_count; }
const char* PixelVectorName(CVertexProgram* p, int i) {
  return i >= 0 && i < p->ps_vector_count ? p->ps_vector_names[i] : nullptr;
}
CList<Env>* Parameters(CVertexProgram* p) { return &p->parameters; }
int TextureStage(CVertexProgram* p, const char* name, int vertexShader) {
  char** names = vertexShader ? p->vs_texture_names : p->texture_names;
  for (int i = 0; i < CVertexProgram::MAX_TEXTURES; ++i)
    if (names[i] && name && !strcmp(names[i], name)) return i;
  return -1;
}

}  // namespace

namespace {

// Frees the owned texts of a table and its storage.
void FreeTexts(GrowTable<char*, CVertexProgram::MAX_CONSTANTS>* table) {
  for (int i = 0; i < table->Allocated(); ++i) free(table->Data()[i]);
  table->Release();
}

void FreeNames(NamePair* map, int* count) {
  for (int i = 0; i < CVertexProgram::MAX_IO; ++i) {
    FreeText(map[i].name);
    FreeText(map[i].text);
  }
  *count = 0;
}

}  // namespace

CVertexProgram::CVertexProgram() {
  register_var = new ShaderVar();
  register_var->kind = 1;
  for (int i = 0; i < 16; ++i) RS_Reset(&render_states[i]);
}

CVertexProgram::~CVertexProgram() {
  Free();
  delete register_var;
}

void CVertexProgram::cleanbuffs() {
  output_lines.Free();
  declaration_lines.Free();
  function_lines.Free();
  ps_declaration_lines.Free();
  input_struct_lines.Free();
  gl_common_lines.Free();
  gl_ps_common_lines.Free();
  gl_vs_declaration_lines.Free();
  gl_ps_declaration_lines.Free();
  for (int p = 0; p < MAX_PASSES; ++p) {
    vs_entry_lines[p].Free();
    vs_lines[p].Free();
    vs_prologue_lines[p].Free();
    ps_lines[p].Free();
    ps_entry_lines[p].Free();
    ps_prologue_lines[p].Free();
    render_state_lines[p].Free();
    gl_vs_lines[p].Free();
    gl_ps_lines[p].Free();
    gl_vs_prologue_lines[p].Free();
    gl_vs_entry_lines[p].Free();
  }
}

void CVertexProgram::reset(int deform) {
  memset(builtin_uses, 0, sizeof builtin_uses);
  output2_used = 0;
  version300 = 0;
  fsr_mode = 0;
  fsr = 0;
  deform_mode = deform;
  local_name_count = declared_name_count = defined_name_count = 0;
  passes = 0;
  pixel_shaders = 0;
  memset(pass_ps_function_counts, 0, sizeof pass_ps_function_counts);
  output_statement = 0;
  statement[0] = render_state_name[0] = parameters_statement[0] = error_detail[0] = unused_name[0] = 0;
  init_statement[0] = loop_error_text[0] = 0;
  vs_functions.Release();
  ps_functions.Release();
  function_texts.Release();
  local_names.Release();
  declared_names.Release();
  defined_names.Release();
  vs_function_count = ps_function_count = 0;
  memset(gl_section_lines, 0, sizeof gl_section_lines);
  syntax_error = render_state_error = brace_error = statement_error = undefined_error = 0;
  unused_error = condition_error = parameters_error = loop_error = 0;
  error_line = -1;
  variables.Free();
  ps_variables.Free();
  macros.Free();
  temp_base = temp_mark = macro_temp_base = 0;
  memset(register_used, 0, sizeof register_used);
  memset(temp_used, 0, sizeof temp_used);
  memset(register_touched, 0, sizeof register_touched);
  cleanbuffs();
  constant_end = constant_count = ps_constant_end = ps_constant_count = 0;
  found_index = -1;
  found_size = 0;
  RS_Reset(&RS);
  for (int i = 0; i < 16; ++i) RS_Reset(&render_states[i]);
  release_compile_tables();
  FreeTexts(&constant_names);
  FreeTexts(&constant_texts);
  FreeTexts(&ps_vector_names);
  constant_kinds.Release();
  free_kept_texts();
  ps_vector_count = 0;
  for (int i = 0; i < MAX_TEXTURES; ++i) {
    FreeText(texture_names[i]);
    FreeText(vs_texture_names[i]);
  }
  texture_count = vs_texture_count = 0;
  loop_depth = if_depth = open_loops = 0;
  in_macro = in_function = 0;
  local_context = fresh_local = expression_mode = scalar_result = 0;
  dest_conflict = 0;
  result_width = 4;
}

void CVertexProgram::reset() { reset(-1); }

void CVertexProgram::release_compile_tables() {
  for (int i = 0; i < MAX_REGISTERS; ++i) FreeText(register_names[i]);
  FreeNames(inputs, &input_count);
  FreeNames(outputs, &output_count);
  FreeNames(outputs2, &output2_count);
  FreeTexts(&ps_constant_names);
  FreeTexts(&ps_constant_texts);
  ps_constant_kinds.Release();
  ps_constant_values.Release();
  constant_values.Release();
  ps_constant_end = ps_constant_count = 0;
}

int CVertexProgram::isValueCoef() {
  auto constant = [this](const char* name) {
    for (int i = 0; i < constant_count && i < MAX_CONSTANTS; ++i)
      if (constant_names[i] && !constant_texts[i] && !strcmp(constant_names[i], name)) return true;
    return false;
  };
  auto vector = [this](const char* name) {
    for (int i = 0; i < ps_vector_count && i < MAX_CONSTANTS; ++i)
      if (ps_vector_names[i] && !strcmp(ps_vector_names[i], name)) return true;
    return false;
  };
  if (constant("Range") || vector("Range")) return 0;
  return constant("value_coef") || vector("value_coef") ? 1 : 0;
}

void CVertexProgram::Free() {
  reset(deform_mode);
  FreeText(text);
  parameters.Free();
  for (int p = 0; p < MAX_PASSES; ++p) {
    delete emulated[p];
    emulated[p] = nullptr;
  }
  emulator = nullptr;
}

void ShaderInstallCompiler() {
  static const ShaderProgramFunctions functions = {
      Create,       Delete,       Reset,        ReadShader,       ErrorMessage,    PassCount,
      IsValueCoef,  IsConstant,   ConstantCount, ConstantName,    ConstantText,    ConstantKind,
      PixelVectorCount, PixelVectorName, Parameters, TextureStage, ErrorText,
  };
  ShaderInstall(&functions);
}
