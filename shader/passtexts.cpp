// Finished pass texts: the joined Duzod or HLSL source of every pass, the Direct3D
// effect file, and the OpenGL vertex and fragment programs of one pass, assembled line
// by line in output_lines and flattened into one text with brace indentation.
#include <stdlib.h>  // Required for: malloc()
#include <string.h>  // Required for: memcpy(), strlen(), strcmp()

#include "shader/fsrtexts.h"
#include "shader/vertexprogram.h"

namespace {

const int kBlend = 0x8000;
const int kMorph = 0x20000;

void Copy(CList<Code>* to, CList<Code>& from) {
  for (CElement<Code>* e = from.First; e; e = e->next) to->Add(e->data);
}

void Add(CList<Code>* to, const char* text) {
  Code c;
  size_t n = strlen(text);
  if (n >= sizeof c.text) n = sizeof c.text - 1;
  memcpy(c.text, text, n);
  c.text[n] = 0;
  to->Add(c);
}

// Copies the statements of from, each ended by ";" unless it is empty or a control line.
void CopyStatements(CList<Code>* to, CList<Code>& from) {
  for (CElement<Code>* e = from.First; e; e = e->next) {
    Code c = e->data;
    size_t n = strlen(c.text);
    if (n && !ControlLine(c.text) && n + 1 < sizeof c.text) {
      c.text[n] = ';';
      c.text[n + 1] = 0;
    }
    to->Add(c);
  }
}

// One text of the lines, indented by two blanks for each open brace line.
char* Flatten(CList<Code>& lines) {
  size_t size = 1;
  int depth = 0;
  for (CElement<Code>* e = lines.First; e; e = e->next) {
    const char first = e->data.text[0];
    if (first == '}') --depth;
    size += (depth > 0 ? 2 * static_cast<size_t>(depth) : 0) + strlen(e->data.text) + 1;
    if (first == '{') ++depth;
  }
  char* out = static_cast<char*>(malloc(size));
  if (!out) return nullptr;
  char* w = out;
  depth = 0;
  for (CElement<Code>* e = lines.First; e; e = e->next) {
    const char first = e->data.text[0];
    if (first == '}') --depth;
    for (int i = 0; i < 2 * depth; ++i) *w++ = ' ';
    size_t n = strlen(e->data.text);
    memcpy(w, e->data.text, n);
    w += n;
    *w++ = '\n';
    if (first == '{') ++depth;
  }
  *w = 0;
  return out;
}

bool InPasses(int p) { return p >= 0 && p < CVertexProgram::MAX_PASSES; }

// A heap copy of a kept text; null for none or without memory.
char* CopyKept(const char* s) {
  if (!s) return nullptr;
  size_t n = strlen(s) + 1;
  char* c = static_cast<char*>(malloc(n));
  if (c) memcpy(c, s, n);
  return c;
}

}  // namespace

char* FlattenCodeLines(CList<Code>& lines) { return Flatten(lines); }

void CVertexProgram::free_kept_texts() {
  char* shared = kept_vsh[0];
  for (int p = 0; p < MAX_PASSES; ++p) {
    if (kept_vsh[p] != shared) free(kept_vsh[p]);
    if (kept_psh[p] != shared) free(kept_psh[p]);
    kept_vsh[p] = kept_psh[p] = nullptr;
  }
  free(shared);
  texts_kept = 0;
}

int CVertexProgram::keep_texts() {
  if (texts_kept) return 1;
  for (int p = 0; p < passes && p < MAX_PASSES; ++p) {
    kept_vsh[p] = get_string_vsh(p);
    kept_psh[p] = get_string_psh(p);
    // A pixel text is null by design; a vertex text only without memory.
    if (!kept_vsh[p]) {
      free_kept_texts();
      return 0;
    }
    // One source that holds every pass (Duzod, HLSL, the effect file) is kept once.
    char** texts[2] = {&kept_vsh[p], &kept_psh[p]};
    for (char** t : texts) {
      if (*t && *t != kept_vsh[0] && !strcmp(*t, kept_vsh[0])) {
        free(*t);
        *t = kept_vsh[0];
      }
    }
  }
  texts_kept = 1;
  cleanbuffs();
  variables.Free();
  ps_variables.Free();
  macros.Free();
  vs_functions.Release();
  ps_functions.Release();
  vs_function_count = ps_function_count = 0;
  function_texts.Release();
  local_names.Release();
  declared_names.Release();
  defined_names.Release();
  local_name_count = declared_name_count = defined_name_count = 0;
  release_compile_tables();
  return 1;
}

char* CVertexProgram::get_string_vsh(int p) {
  if (texts_kept) return p >= 0 && p < passes && InPasses(p) ? CopyKept(kept_vsh[p]) : nullptr;
  if (target == 0 && model3) {
    output_lines.Free();
    Copy(&output_lines, declaration_lines);
    Add(&output_lines, "");
    Copy(&output_lines, ps_declaration_lines);
    Add(&output_lines, "");
    Copy(&output_lines, input_struct_lines);
    Add(&output_lines, "");
    const bool hlsl = !duzod;
    for (int k = 0; k < passes && k < MAX_PASSES; ++k) {
      if (hlsl) {
        Copy(&output_lines, vs_prologue_lines[k]);
        Add(&output_lines, "");
      }
      Copy(&output_lines, vs_lines[k]);
      Add(&output_lines, "");
      if (hlsl) {
        Copy(&output_lines, ps_prologue_lines[k]);
        Add(&output_lines, "");
      }
      Copy(&output_lines, ps_lines[k]);
      Add(&output_lines, "");
    }
    Add(&output_lines, "");
    if (hlsl) hlsl_technique_lines();
  } else {
    get_vp(p);
  }
  return Flatten(output_lines);
}

char* CVertexProgram::get_string_psh(int p) {
  if (texts_kept) return p >= 0 && p < passes && InPasses(p) ? CopyKept(kept_psh[p]) : nullptr;
  if (!pixel_shaders) return nullptr;
  if (target == 0 && !model3) return get_string_vsh(p);  // the effect file holds both stages
  if (target == 0) output_lines.Free();  // get_ps builds nothing there
  get_ps(p);
  if (output_lines.Count() <= 2) return nullptr;
  return Flatten(output_lines);
}

void CVertexProgram::get_vp(int p) {
  if (target == 0 || texts_kept) return;
  output_lines.Free();
  if (!InPasses(p)) return;
  const int f = vertex_format;
  if (!pixel_model) {
    Add(&output_lines, "!!ARBvp1.0");
    Copy(&output_lines, gl_common_lines);
    Add(&output_lines, "");
    CopyStatements(&output_lines, gl_vs_prologue_lines[p]);
    CopyStatements(&output_lines, gl_vs_lines[p]);
    Add(&output_lines, "END");
    return;
  }
  Copy(&output_lines, gl_common_lines);
  Add(&output_lines, "attribute vec4 VertexPosition;");
  if (f & (0x8 | kMorph)) Add(&output_lines, "attribute vec3 VertexNormal;");
  if (f & kMorph) {
    Add(&output_lines, "attribute vec4 VertexPosition2;");
    Add(&output_lines, "attribute vec3 VertexNormal2;");
  }
  if (f & 0x10) Add(&output_lines, "attribute vec4 VertexColor;");
  if (f & 0x20) Add(&output_lines, "attribute vec4 VertexSecondaryColor;");
  if (f & (0x40 | kMorph)) Add(&output_lines, "attribute vec2 MultiTexCoord0;");
  if (f & 0x80) Add(&output_lines, "attribute vec2 MultiTexCoord1;");
  if (f & 0x100) Add(&output_lines, "attribute vec2 MultiTexCoord2;");
  if (f & 0x200) Add(&output_lines, "attribute vec2 MultiTexCoord3;");
  if (f & kBlend) Add(&output_lines, "attribute vec4 IWeights;");
  Add(&output_lines, "");
  if (f & kBlend) {
    Add(&output_lines, "vec4 Weights;");
    Add(&output_lines, "ivec4 WIndices;");
    Add(&output_lines, "");
  }
  Copy(&output_lines, gl_vs_declaration_lines);
  Add(&output_lines, "void main(void)");
  Add(&output_lines, "{");
  Copy(&output_lines, gl_vs_entry_lines[p]);
  if (f & kBlend) {
    static const char* const kUnpack[] = {
        "WIndices.x  = int(IWeights.x/2.0);", "Weights.x = IWeights.x - (float(WIndices.x)*2.0);",
        "WIndices.y  = int(IWeights.y/2.0);", "Weights.y = IWeights.y - (float(WIndices.y)*2.0);",
        "WIndices.z  = int(IWeights.z/2.0);", "Weights.z = IWeights.z - (float(WIndices.z)*2.0);",
        "WIndices.w  = int(IWeights.w/2.0);", "Weights.w = IWeights.w - (float(WIndices.w)*2.0);",
    };
    for (const char* l : kUnpack) Add(&output_lines, l);
    Add(&output_lines, "");
  }
  Add(&output_lines, "");
  CopyStatements(&output_lines, gl_vs_prologue_lines[p]);
  CopyStatements(&output_lines, gl_vs_lines[p]);
  Add(&output_lines, "}");
}

void CVertexProgram::get_ps(int p) {
  if (target == 0 || texts_kept) return;
  output_lines.Free();
  if (!InPasses(p)) return;
  if (!pixel_model) {
    Add(&output_lines, "!!ARBfp1.0");
    Copy(&output_lines, gl_ps_common_lines);
    Copy(&output_lines, gl_ps_declaration_lines);
    Add(&output_lines, "");
    CopyStatements(&output_lines, gl_ps_lines[p]);
    Add(&output_lines, "END");
    return;
  }
  Copy(&output_lines, gl_ps_common_lines);
  Copy(&output_lines, gl_ps_declaration_lines);
  Add(&output_lines, "");
  SpliceFsrTexts(&output_lines, fsr_mode, 1);
  Add(&output_lines, "");
  Add(&output_lines, "void main(void)");
  Add(&output_lines, "{");
  CopyStatements(&output_lines, gl_ps_lines[p]);
  Add(&output_lines, "}");
}
