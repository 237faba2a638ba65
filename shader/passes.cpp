// The pass driver: read_shader reads the effect text's sections, fills the target's name
// tables and compiles every pass of the chosen technique into the pass lists of its
// target (emulated programs, OpenGL programs or the Duzod source), then turns the error
// flags into its result.
#include <stdarg.h>  // Required for: va_list, va_start(), va_end()
#include <stdio.h>   // Required for: vsnprintf()
#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>  // Required for: memcpy(), strlen()

#include "shader/emulator.h"
#include "shader/reader.h"
#include "shader/shadertext.h"
#include "shader/vertexprogram.h"

unsigned char STRICTSHADER = 0;

namespace {

// Bits of the pass section mask, by section.
const unsigned int kSectionBits[SECTION_MAPPING0 + 8] = {
    0x4, 0x10, 0x20, 0x40, 0x80, 0x100, 0x200, 0x400, 0x100000, 0x200000, 0x400000,
};

unsigned int SectionMask(const ShaderSections* s, int t, int p) {
  unsigned int mask = 0;
  for (int k = 0; k < SECTION_MAPPING0 + 8; ++k)
    if (s->text[t][p][k]) mask |= kSectionBits[k];
  return mask;
}

char* CopyText(const char* s) {
  size_t n = strlen(s);
  char* c = static_cast<char*>(malloc(n + 1));
  if (c) memcpy(c, s, n + 1);
  return c;
}

}  // namespace

void CVertexProgram::prepend(CList<Code>* list, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = vsnprintf(line.text, sizeof line.text, format, args);
  va_end(args);
  if (n < 0 || n >= static_cast<int>(sizeof line.text)) fail("line too long");
  list->Current = nullptr;
  list->InsertCurrent(line);
}

int CVertexProgram::read_shader(const char* source, unsigned int flags) {
  free_kept_texts();
  free(text);
  text = source ? CopyText(source) : nullptr;
  if (!text) {
    syntax_error = 1;
    str_copy(statement, sizeof statement, "Illegal call of function.");
    return 0;
  }
  ShaderSections sections;  // owns the section texts and frees them on every path
  if (!read_sections(source, flags, &sections)) return 0;

  const int t = sections.chosen;
  pixel_shaders = t >= 0 && (sections.flags[t] & (TECHNIQUE_SHADERS | TECHNIQUE_MODEL2X)) ? 1 : 0;
  // The level-2 assembly declarations put NORMAL and DIFFUSE on one register.
  if (t >= 0 && target == 0 && !duzod && !model3 && pixel_model && (sections.high_level & 0x10000) &&
      (vertex_format & 0x8) && (vertex_format & 0x10)) {
    syntax_error = 1;
    str_copy(statement, sizeof statement, "VERTEXFORMAT NORMAL DIFFUSE");
    return 0;
  }
  // The Direct3D effect file holds every pass in one text.
  const bool effect_file = target == 0 && !model3;

  if (t >= 0) {
    // Name tables and the technique block.
    if (duzod) setIO(0x1000000);
    else setIO(target == 0 ? 2 : target == 1 ? 1 : 0x4000);
    if (target == 0) {
      emit_raw(&output_lines, "%s", "");
      emit_raw(&output_lines, "%s", "TECHNIQUE T0");
      emit_raw(&output_lines, "%s", "{");
    }
    int pass_total = sections.pass_count[t];
    if (pass_total > SECTION_PASSES) pass_total = SECTION_PASSES;
    passes = effect_file ? 1 : pass_total;
    const unsigned int header_flags =
        static_cast<unsigned int>(vertex_format) | static_cast<unsigned int>(sections.high_level) |
        (target == 1 ? 0x1u : 0x2u);

    for (int p = 0; p < pass_total; ++p) {
      pass = p;
      memset(builtin_uses[p], 0, sizeof builtin_uses[p]);
      RS_Copy(&RS, &render_states[t * 4 + p]);
      local_name_count = declared_name_count = 0;
      variables.Free();
      ps_variables.Free();
      temp_base = 0;
      memset(register_used, 0, sizeof register_used);
      memset(temp_used, 0, sizeof temp_used);

      if (effect_file) {
        emit_raw(&output_lines, "%s", "");
        header_open_pass(p);
        compile_render_state(t, p, &output_lines);
      }
      const unsigned int mask = SectionMask(&sections, t, p);
      if (target == 0 && model3) {
        if (p == 0) header_open_vsh(0, header_flags, mask);
      } else if (target != 2) {
        header_open_vsh(p, header_flags, mask);
      }
      pass_format[p] = static_cast<int>(mask);

      if (target == 2) {
        compile_emulated_pass(&sections, t, p);
      } else if (target == 1) {
        compile_gl_vertex_pass(&sections, t, p);
        compile_gl_pixel_pass(&sections, t, p);
      } else if (effect_file) {
        compile_direct3d_pass(&sections, t, p, header_flags, mask);
      } else {
        compile_render_state(t, p, &render_state_lines[p]);
        count_texld = 0;
        semicolons = 1;
        if (duzod) {
          compile_duzod_vertex_pass(&sections, t, p, mask);
          compile_duzod_pixel_pass(&sections, t, p, mask);
        } else {
          compile_hlsl_vertex_pass(&sections, t, p, mask);
          compile_hlsl_pixel_pass(&sections, t, p, mask);
        }
        semicolons = 0;
      }
    }
  }

  // End steps.
  if (target == 0) {
    if (t >= 0) emit_raw(&output_lines, "%s", "}");
    emit_raw(&output_lines, "%s", "");
  } else if (target == 1) {
    emit_raw(&gl_common_lines, "%s", "");
  }
  sections.Free();

  if (loop_error || statement_error || syntax_error || undefined_error) return 0;
  if (unused_error && STRICTSHADER) return 0;
  return parameters_error ? 0 : 1;
}

void CVertexProgram::compile_emulated_pass(ShaderSections* s, int t, int p) {
  CEmulatedVertexProgram* e = new CEmulatedVertexProgram();
  delete emulated[p];
  emulated[p] = e;
  emulator = e;
  if (!e->Init()) {
    syntax_error = 1;
    str_copy(statement, sizeof statement, "out of memory");
  }
  // Constant registers with declared values, and vectors without, start known.
  for (int i = 0; i < constant_count && i < MAX_CONSTANTS; ++i) {
    if (constant_texts[i]) {
      const float* v = constant_values[i];
      e->Set(i, v[0], v[1], v[2], v[3]);
    } else if ((constant_kinds[i] & 0xffff) == 2 && constant_names[i]) {
      e->Set(i, 0.0f, 0.0f, 0.0f, 0.0f);
    }
  }
  defined_name_count = 0;
  for (int k = 0; k < SECTION_MAPPING0 + 8; ++k)
    if (s->text[t][p][k]) compile_script(s->text[t][p][k], &output_lines);
  unused_variables();
  if (!e->valid && !syntax_error) {
    // An instruction the emulator has no form or register for.
    syntax_error = 1;
    str_copy(statement, sizeof statement, e->error);
  }
  emulator = nullptr;
}
