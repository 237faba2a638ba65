// The [DEFINES] declarations of an effect text, the five built-in constants of the
// trigonometric functions, and the declaration lines each target needs in front of its
// programs: effect declarations, GLSL uniforms and ARB parameters.
#include <ctype.h>   // Required for: isalnum(), isdigit()
#include <stdarg.h>  // Required for: va_list
#include <stdio.h>   // Required for: snprintf(), vsnprintf(), sscanf()
#include <stdlib.h>  // Required for: free()
#include <string.h>  // Required for: strcmp(), strchr(), strlen(), memcpy()

#include "foundation/text.h"
#include "shader/shadertext.h"
#include "shader/vertexprogram.h"

namespace {

enum {
  BODY_MAX = 256,      // characters from a keyword to its ";"
  BUILTIN_SLOTS = 5,   // kept free for the built-in constants
  VALUE_TEXT = 1024,   // sixteen numbers with their separators
};

int Refuse(CVertexProgram* vp, const char* what) {
  vp->syntax_error = 1;
  str_copy(vp->statement, sizeof vp->statement, what);
  return 0;
}

// Stores the values of entry i (as many as an entry holds); 0 and refused without memory.
template <class T>
int SetValues(CVertexProgram* vp, GrowTable<T, CVertexProgram::MAX_CONSTANTS>* table, int i, const float* v) {
  T* slot = table->At(i);
  if (!slot) return Refuse(vp, "out of memory");
  memcpy(*slot, v, sizeof *slot);
  return 1;
}

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// CONST, PSCONST and PSMATRIX: letters, digits and "_" before the "=", digits, ",", "-"
// and "." after it. Bodies without "=" or with "[" are not checked.
bool ValidValueBody(const char* body) {
  const char* eq = strchr(body, '=');
  if (!eq || strchr(body, '[')) return true;
  for (const char* c = body; c < eq; ++c)
    if (!isalnum(static_cast<unsigned char>(*c)) && *c != '_') return false;
  for (const char* c = eq + 1; *c; ++c)
    if (!isdigit(static_cast<unsigned char>(*c)) && *c != ',' && *c != '-' && *c != '.') return false;
  return true;
}

// The text before the first "=" (the whole body without one) into name.
void NameOf(const char* body, char* name) {
  const char* eq = strchr(body, '=');
  size_t n = eq ? static_cast<size_t>(eq - body) : strlen(body);
  memcpy(name, body, n);
  name[n] = 0;
}

void VectorText(unsigned int flags, const float* v, char* out) {
  const char* format = (flags & 0x2) ? "%3.8ff,%3.8ff,%3.8ff,%3.8ff" : "%3.8f,%3.8f,%3.8f,%3.8f";
  snprintf(out, VALUE_TEXT, format, v[0], v[1], v[2], v[3]);
}

void MatrixText(unsigned int flags, int duzod, const float* v, char* out) {
  int n = 0;
  for (int i = 0; i < 16; ++i) {
    const char* lead = "";
    if (!(flags & 0x2) && duzod && i % 4 == 0) lead = i ? ",float4(" : "float4(";
    else if (i) lead = ",";
    n += snprintf(out + n, static_cast<size_t>(VALUE_TEXT - n), (flags & 0x2) ? "%s%3.8ff" : "%s%3.8f", lead, v[i]);
    if (!(flags & 0x2) && duzod && i % 4 == 3) n += snprintf(out + n, static_cast<size_t>(VALUE_TEXT - n), ")");
  }
}

struct Builtin {
  const char* name;
  float v[4];
};

const Builtin kBuiltins[BUILTIN_SLOTS] = {
    {"trigo_mod", {3.14159274f, 0.159154937f, 6.28318548f, 4.71238899f}},
    {"trigo_cst", {0.0f, 1.57079637f, 1.0f, 3.14159274f}},
    {"trigo_cst2", {0.166666672f, 0.00833333377f, 0.000198412701f, 0.5f}},
    {"trigo_cst3", {0.333333343f, 0.13333334f, 0.0539682545f, 0.100000001f}},
    {"trigo_cst4", {-0.333333343f, 0.200000003f, -0.142857149f, 0.25f}},
};

// One declaration line at the end of list; refused when it does not fit a line.
int Line(CVertexProgram* vp, CList<Code>* list, const char* format, ...) __attribute__((format(printf, 3, 4)));
int Line(CVertexProgram* vp, CList<Code>* list, const char* format, ...) {
  Code c;
  va_list args;
  va_start(args, format);
  int n = vsnprintf(c.text, sizeof c.text, format, args);
  va_end(args);
  if (n < 0 || n >= static_cast<int>(sizeof c.text)) return Refuse(vp, "declaration line longer than 255 characters");
  vp->AddInst00(list, &c);
  return 1;
}

// Registers a vertex constant of kind (1, 2, 3) and count slots groups (0: a plain one);
// refused when the table, less the built-in slots, has no room.
int Register(CVertexProgram* vp, const char* name, int kind, int count) {
  int slots = LENGTH_VAR[kind] * (count ? count : 1);
  if (vp->constant_count + slots > CVertexProgram::MAX_CONSTANTS - BUILTIN_SLOTS) {
    char what[CVertexProgram::STATEMENT_SIZE];
    snprintf(what, sizeof what, "too many constants: %.200s", name);
    return Refuse(vp, what);
  }
  if (count) vp->new_constant(name, kind, count);
  else vp->new_constant(name, kind);
  return 1;
}

}  // namespace

int CVertexProgram::read_defines(const char* source, int* pos, int whole_arrays, unsigned int flags) {
  for (;;) {
    int before = *pos;
    char* w = str_parse(source, pos);
    if (!w) return 1;
    char keyword[BODY_MAX + 1];
    str_copy(keyword, sizeof keyword, w);
    str_upcase(keyword);
    if (keyword[0] == '[') {
      *pos = before;
      return 1;
    }
    static const char* const kKeywords[] = {"MATRIX",   "VECTOR",  "DWORD",     "CONST",  "PSVECTOR",
                                            "PSCONST",  "PSMATRIX", "TEXTUREVS", "TEXTURE"};
    int which = -1;
    for (int k = 0; k < 9; ++k)
      if (!strcmp(keyword, kKeywords[k])) which = k;
    if (which < 0) {
      str_clean(keyword);
      if (!keyword[0]) continue;
      return Refuse(this, keyword);
    }

    // The body: up to the first ";", at most 256 characters away, blanks removed.
    const char* start = source + *pos;
    const char* semicolon = strchr(start, ';');
    if (!semicolon) {
      // The declaration as written on its line names it in the message.
      char what[STATEMENT_SIZE];
      int n = snprintf(what, sizeof what, "%s", keyword);
      for (const char* c = start; *c && *c != '\n' && n < STATEMENT_SIZE - 1; ++c)
        if (!Blank(*c)) what[n++] = *c;
      what[n] = 0;
      return Refuse(this, what);
    }
    if (semicolon - start > BODY_MAX) return Refuse(this, "declaration longer than 256 characters");
    char body[BODY_MAX + 1];
    int n = 0;
    for (const char* c = start; c < semicolon; ++c)
      if (!Blank(*c)) body[n++] = *c;
    body[n] = 0;
    *pos = static_cast<int>(semicolon + 1 - source);

    const char* name_kw = kKeywords[which];
    // Every declaration names something.
    if (!body[0] || body[0] == '=' || body[0] == '[') return Refuse(this, keyword);
    if ((which == 3 || which == 5 || which == 6) && !ValidValueBody(body)) return Refuse(this, body);
    if (!strcmp(name_kw, "MATRIX") || !strcmp(name_kw, "VECTOR")) {
      int kind = name_kw[0] == 'M' ? 1 : 2;
      char* open = strchr(body, '[');
      if (!open) {
        if (!Register(this, body, kind, 0)) return 0;
        continue;
      }
      // name[n]: the count between "[" and the "]" that closes it.
      int depth = 0;
      char* close = nullptr;
      for (char* c = open; *c && !close; ++c) {
        if (*c == '[') ++depth;
        if (*c == ']' && --depth == 0) close = c;
      }
      if (!open[1] || !close) {
        syntax_error = 1;
        return 0;
      }
      char number[BODY_MAX + 1];
      size_t digits = static_cast<size_t>(close - open - 1);
      memcpy(number, open + 1, digits);
      number[digits] = 0;
      int count = 0;
      char rest = 0;
      if (sscanf(number, "%d%c", &count, &rest) != 1 || count < 1 || count > MAX_CONSTANTS) return Refuse(this, body);
      *open = 0;
      if (whole_arrays) {
        if (!Register(this, body, kind, count)) return 0;
        continue;
      }
      if (constant_count + count * LENGTH_VAR[kind] > MAX_CONSTANTS - BUILTIN_SLOTS) {
        char what[STATEMENT_SIZE];
        snprintf(what, sizeof what, "too many constants: %.200s", body);
        return Refuse(this, what);
      }
      char entry[BODY_MAX + 16];
      for (int i = 0; i < count; ++i) {
        snprintf(entry, sizeof entry, "%s%d", body, i);
        Register(this, entry, kind, 0);
      }
    } else if (!strcmp(name_kw, "DWORD")) {
      if (!Register(this, body, 3, 0)) return 0;
    } else if (!strcmp(name_kw, "CONST")) {
      char name[BODY_MAX + 1];
      NameOf(body, name);
      if (!Register(this, name, 2, 0)) return 0;
      const char* eq = strchr(body, '=');
      float v[4] = {0, 0, 0, 0};
      if (eq) memcpy(v, str_get_vector(eq + 1), sizeof v);
      char value[VALUE_TEXT];
      VectorText(flags, v, value);
      // The first slot bearing the name receives the value.
      if (is_constant(name)) {
        int slot = found_index;
        set_translate_constant(name, value);
        if (!(flags & 0x2) && !SetValues(this, &constant_values, slot, v)) return 0;
      }
    } else if (!strcmp(name_kw, "PSCONST") || !strcmp(name_kw, "PSMATRIX")) {
      int matrix = name_kw[2] == 'M';
      char name[BODY_MAX + 1];
      NameOf(body, name);
      if (ps_constant_count >= MAX_CONSTANTS) {
        char what[STATEMENT_SIZE];
        snprintf(what, sizeof what, "too many pixel constants: %.200s", name);
        return Refuse(this, what);
      }
      if (matrix) new_ps_matrix(name);
      else new_ps_constant(name);
      const char* eq = strchr(body, '=');
      float v[16] = {};
      if (matrix && eq) memcpy(v, str_get_matrix(eq + 1), sizeof v);
      if (!matrix && eq) memcpy(v, str_get_vector(eq + 1), 4 * sizeof(float));
      char value[VALUE_TEXT];
      if (matrix) MatrixText(flags, duzod, v, value);
      else VectorText(flags, v, value);
      // The last pixel slot bearing the name receives the value.
      if (find_ps_constant(name, matrix ? 4 : 1)) {
        int slot = found_index;
        if (matrix) set_translate_ps_matrix(name, value);
        else set_translate_ps_constant(name, value);
        if (!(flags & 0x2) && !SetValues(this, &ps_constant_values, slot, v)) return 0;
      }
    } else if (!strcmp(name_kw, "PSVECTOR")) {
      if (strchr(body, '[')) continue;  // arrays of pixel vectors are skipped
      if (ps_vector_count >= MAX_CONSTANTS) {
        char what[STATEMENT_SIZE];
        snprintf(what, sizeof what, "too many pixel vectors: %.200s", body);
        return Refuse(this, what);
      }
      new_psvector(body);
    } else {
      int vs = !strcmp(name_kw, "TEXTUREVS");
      char** names = vs ? vs_texture_names : texture_names;
      int& count = vs ? vs_texture_count : texture_count;
      if (count >= MAX_TEXTURES) {
        char what[STATEMENT_SIZE];
        snprintf(what, sizeof what, "too many textures: %.200s", body);
        return Refuse(this, what);
      }
      free(names[count]);
      size_t len = strlen(body);
      names[count] = static_cast<char*>(malloc(len + 1));
      if (names[count]) memcpy(names[count], body, len + 1);
      ++count;
    }
  }
}

int CVertexProgram::add_builtin_constants(unsigned int flags) {
  for (const Builtin& b : kBuiltins) {
    if (constant_count + 1 > MAX_CONSTANTS) return Refuse(this, "too many constants: built-in constants");
    new_constant(b.name, 2);
    char value[VALUE_TEXT];
    VectorText(flags, b.v, value);
    if (is_constant(b.name)) {
      int slot = found_index;
      set_translate_constant(b.name, value);
      if (!(flags & 0x2) && !SetValues(this, &constant_values, slot, b.v)) return 0;
    }
  }
  return 1;
}

int CVertexProgram::write_effect_declarations() {
  if (!model3)
    for (int i = 0; i < MAX_TEXTURES; ++i)
      if (texture_names[i] && !Line(this, &output_lines, "TEXTURE %s;", texture_names[i])) return 0;
  static const char* const kKinds[] = {nullptr, "MATRIX", "VECTOR", "DWORD"};
  for (int i = 0; i < constant_count && i < MAX_CONSTANTS; ++i) {
    int kind = constant_kinds[i] & 0xffff;
    if (constant_texts[i] || kind < 1 || kind > 3 || !constant_names[i]) continue;
    if (!Line(this, &output_lines, "%s %s;", kKinds[kind], constant_names[i])) return 0;
  }
  return 1;
}

int CVertexProgram::write_technique_declarations(unsigned int flags, int technique_flags) {
  // Constants of the Direct3D pixel programs.
  if ((flags & 0x2) && (technique_flags & 0x8)) {
    static const char* const kPixel[3][2] = {
        {"sc1", "-1.5500992e-006f, -2.1701389e-005f,  0.0026041667f, 0.00026041668f"},
        {"sc2", "-0.020833334f, -0.12500000f, 1.0f, 0.50000000f"},
        {"zerocinq", "0.5f,0.5f,0.5f,0.0f"},
    };
    for (int k = model3 ? 2 : 0; k < 3; ++k) {
      if (ps_constant_count >= MAX_CONSTANTS) return Refuse(this, "too many pixel constants: built-in constants");
      new_ps_constant(kPixel[k][0]);
      set_translate_ps_constant(kPixel[k][0], kPixel[k][1]);
      found_size = 1;
    }
  }
  if (target != 1) return 1;

  if (pixel_model) {
    for (int i = 0; i < MAX_TEXTURES; ++i)
      if (vs_texture_names[i] && !Line(this, &gl_common_lines, "uniform sampler2D %s;", vs_texture_names[i]))
        return 0;
    for (int i = 0; i < constant_count && i < MAX_CONSTANTS; ++i) {
      const char* name = constant_names[i];
      if (!name) continue;
      int kind = constant_kinds[i] & 0xffff, count = constant_kinds[i] >> 16;
      int ok = 1;
      if (constant_texts[i]) ok = Line(this, &gl_common_lines, "const vec4 %s = vec4( %s );", name, constant_texts[i]);
      // GLSL 1.10 has no unsigned integers.
      else if (kind == 3) ok = Line(this, &gl_common_lines, "uniform int %s;", name);
      else if (kind == 2 && count) ok = Line(this, &gl_common_lines, "uniform vec4 %s[%d];", name, count);
      else if (kind == 2) ok = Line(this, &gl_common_lines, "uniform vec4 %s;", name);
      else if (kind == 1 && count) ok = Line(this, &gl_common_lines, "uniform mat4 %s[%d];", name, count);
      else if (kind == 1) ok = Line(this, &gl_common_lines, "uniform mat4 %s;", name);
      if (!ok) return 0;
    }
    for (int i = 0; i < MAX_TEXTURES; ++i)
      if (texture_names[i] && !Line(this, &gl_ps_common_lines, "uniform sampler2D %s;", texture_names[i])) return 0;
    for (int i = 0; i < ps_constant_count && i < MAX_CONSTANTS; ++i) {
      const char* text = ps_constant_texts[i] ? ps_constant_texts[i] : "";
      const char* type = ps_constant_kinds[i] == 1 ? "vec4" : "mat4";
      if (ps_constant_names[i] &&
          !Line(this, &gl_ps_common_lines, "%s %s = %s ( %s );", type, ps_constant_names[i], type, text))
        return 0;
    }
    for (int i = 0; i < ps_vector_count && i < MAX_CONSTANTS; ++i)
      if (ps_vector_names[i] && !Line(this, &gl_ps_common_lines, "uniform vec4 %s;", ps_vector_names[i])) return 0;
    return 1;
  }

  // ARB programs: environment parameters and program matrices in declaration order.
  int e = 0, m = 0;
  for (int i = 0; i < constant_count && i < MAX_CONSTANTS; ++i) {
    const char* name = constant_names[i];
    if (!name) continue;
    int kind = constant_kinds[i] & 0xffff, count = constant_kinds[i] >> 16;
    int ok = 1;
    if (kind == 3) {
      ok = Line(this, &gl_common_lines, "PARAM %s;", name);
    } else if (kind == 2 && constant_texts[i]) {
      ok = Line(this, &gl_common_lines, "PARAM %s = { %s };", name, constant_texts[i]);
    } else if (kind == 2 && count) {
      ok = Line(this, &gl_common_lines, "PARAM %s[%d] = { program.env[%d..%d] };", name, count, e, e + count - 1);
      e += count;
    } else if (kind == 2) {
      ok = Line(this, &gl_common_lines, "PARAM %s = program.env[%d];", name, e);
      e += 1;
    } else if (kind == 1 && count) {
      ok = Line(this, &gl_common_lines, "PARAM %s[%d] = { program.env[%d..%d] };", name, 4 * count, e,
                e + 4 * count - 1);
      e += 4 * count;
    } else if (kind == 1) {
      ok = Line(this, &gl_common_lines, "PARAM %s[4] = { state.matrix.program[%d] };", name, m);
      m += 1;
    }
    if (!ok) return 0;
  }
  for (int i = 0; i < ps_constant_count && i < MAX_CONSTANTS; ++i)
    if (ps_constant_names[i] && !Line(this, &gl_ps_common_lines, "PARAM %s = { %s };", ps_constant_names[i],
                                      ps_constant_texts[i] ? ps_constant_texts[i] : ""))
      return 0;
  return Line(this, &gl_ps_common_lines, "PARAM zerocinq = { 0.5,0.5,0.5,0.0 };");
}
