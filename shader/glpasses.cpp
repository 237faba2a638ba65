// OpenGL passes: the vertex sections and [FUNCTIONS] of a pass into the GLSL or ARB
// vertex lists, and its [SHADER] section and [PSFUNCTIONS] into the fragment lists, with
// the register declarations and the GLSL alpha test.
#include <ctype.h>   // Required for: isalnum(), isdigit()
#include <string.h>  // Required for: memset()

#include "shader/reader.h"
#include "shader/shadertext.h"
#include "shader/vertexprogram.h"

namespace {

// The highest register an ARB program declares: the address of a register above it
// would name a temporary that the program never declared.
const int kArbLastRegister = 11;

bool Word(char c) { return isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The highest register "r%d" that a line names as a whole word, or -1.
int HighestRegister(const char* s) {
  int high = -1;
  for (const char* c = s; *c; ++c) {
    if (*c != 'r' || (c > s && Word(c[-1])) || !isdigit(static_cast<unsigned char>(c[1]))) continue;
    int n = 0;
    const char* d = c + 1;
    while (isdigit(static_cast<unsigned char>(*d)) && n < 1000) n = n * 10 + (*d++ - '0');
    if (!Word(*d) && n > high) high = n;
  }
  return high;
}

// Fails the compile when the ARB lines name a register above the declared ones.
void RefuseUndeclared(CVertexProgram* vp, CList<Code>* list) {
  for (CElement<Code>* e = list->First; e; e = e->next)
    if (HighestRegister(e->data.text) > kArbLastRegister) {
      vp->syntax_error = 1;
      str_copy(vp->statement, sizeof vp->statement, e->data.text);
      str_copy(vp->error_detail, sizeof vp->error_detail, "too many registers for an ARB program");
      return;
    }
}

}  // namespace

void CVertexProgram::compile_gl_vertex_pass(ShaderSections* s, int t, int p) {
  char** section = s->text[t][p];
  temp_base = 0;
  defined_name_count = 0;
  vs_function_count = 0;
  if (section[SECTION_FUNCTIONS]) parse_script_vs_functions(section[SECTION_FUNCTIONS]);

  // Line counts of the vertex list at the start of each section; the twelfth entry takes
  // the count after the last one.
  int* counts = gl_section_lines[t][p];
  counts[0] = gl_vs_lines[p].Count();
  for (int k = SECTION_POSITION; k <= SECTION_MAPPING0 + 7; ++k) {
    if (section[k]) compile_script(section[k], &gl_vs_lines[p]);
    counts[k + 1] = gl_vs_lines[p].Count();
  }
  unused_variables();
  if (!pixel_model) RefuseUndeclared(this, &gl_vs_lines[p]);

  for (int r = 29; r < 32; ++r) register_touched[r] = 1;
  for (int r = 0; r < MAX_REGISTERS; ++r)
    if (register_touched[r]) emit_raw(&gl_vs_entry_lines[p], "vec4 r%d;", r);

  if (section[SECTION_FUNCTIONS] && pixel_model) {
    emit_raw(&gl_vs_declaration_lines, "%s", "");
    for (int i = 0; i < vs_function_count; ++i) {
      temp_base = temp_mark = 0;
      defined_name_count = 0;
      compile_function(vs_functions.At(i), &gl_vs_declaration_lines);
      unused_variables();
      emit_raw(&gl_vs_declaration_lines, "%s", "");
    }
  }
  if (!pixel_model)
    for (int r = 0; r <= kArbLastRegister; ++r) emit_raw(&gl_vs_prologue_lines[p], "TEMP r%d", r);
  emit_raw(&gl_vs_prologue_lines[p], "%s", "");
}

void CVertexProgram::compile_gl_pixel_pass(ShaderSections* s, int t, int p) {
  char** section = s->text[t][p];
  if (!section[SECTION_SHADER]) return;
  defined_name_count = 0;
  uses_shaders = (s->flags[t] & TECHNIQUE_MODEL2X) ? 1 : 0;
  count_texld = 1;
  variables.Free();
  temp_base = temp_mark = 0;
  memset(register_used, 0, sizeof register_used);
  memset(temp_used, 0, sizeof temp_used);
  memset(register_touched, 0, sizeof register_touched);
  ps_function_count = 0;
  if (section[SECTION_PSFUNCTIONS]) parse_script_ps_functions(section[SECTION_PSFUNCTIONS]);

  CList<Code>* list = &gl_ps_lines[p];
  compile_script(section[SECTION_SHADER], list);
  unused_variables();
  count_texld = 0;

  if (pixel_model) {
    if (RS.alpha_test == 508) {
      double threshold = RS_AlphaThreshold(RS.alpha_ref, RS.alpha_func);
      const char* format = "if (%s.a<%3.3f)";
      if (RS.alpha_func == 558) format = "if (%s.a>=%3.3f)";
      else if (RS.alpha_func == 560) format = "if (%s.a>%3.3f)";
      else if (RS.alpha_func == 561) format = "if (%s.a<=%3.3f)";
      char out[STATEMENT_SIZE];
      str_copy(out, sizeof out, var("Out", 0));
      emit_raw(list, format, out, threshold);
      emit_raw(list, "%s", "{");
      emit_raw(list, "%s", discard_text);
      emit_raw(list, "%s", "}");
    }
    emit_raw(list, "gl_FragColor = %s", var("Out", 0));
  } else {
    RefuseUndeclared(this, list);
  }

  prepend(list, "%s", "");
  for (int r = MAX_REGISTERS - 1; r >= 0; --r) {
    if (!register_touched[r]) continue;
    if (pixel_model) prepend(list, "vec4 r%d", r);
    else if (r <= kArbLastRegister) prepend(list, "TEMP r%d", r);
  }
  prepend(list, "%s", "");

  if (section[SECTION_PSFUNCTIONS] && pixel_model) {
    emit_raw(&gl_ps_declaration_lines, "%s", "");
    count_texld = 1;
    for (int i = 0; i < ps_function_count; ++i) {
      temp_base = temp_mark = 0;
      defined_name_count = 0;
      compile_function(ps_functions.At(i), &gl_ps_declaration_lines);
      unused_variables();
      emit_raw(&gl_ps_declaration_lines, "%s", "");
    }
    count_texld = 0;
  }
}
