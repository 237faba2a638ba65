// Finished pass texts: the joined Duzod or HLSL source of every pass, the Direct3D
// effect file, and the OpenGL vertex and fragment programs of one pass, assembled line
// by line in output_lines and flattened into one text with brace indentation.
#include <stdlib.h>  // Required for: malloc()
#include <string.h>  // Required for: memcpy(), strlen()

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

}  // namespace

char* FlattenCodeLines(CList<Code>& lines) { return Flatten(lines); }

char* CVertexProgram::get_string_vsh(int p) {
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
  if (!pixel_shaders) return nullptr;
  if (target == 0 && !model3) return get_string_vsh(p);  // the effect file holds both stages
  if (target == 0) output_lines.Free();  // get_ps builds nothing there
  get_ps(p);
  if (output_lines.Count() <= 2) return nullptr;
  return Flatten(output_lines);
}

void CVertexProgram::get_vp(int p) {
  if (target == 0) return;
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
  if (target == 0) return;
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
