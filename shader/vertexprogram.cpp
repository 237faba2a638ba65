// The compiler record's construction, reset and release, and the stand-in reader: it reads
// an effect text's sections, counts the passes of its first technique and registers the
// [DEFINES] declarations, so that effects can be attached to buffers and given named
// parameters before the pass driver exists.
#include "shader/vertexprogram.h"

#include <ctype.h>   // Required for: isalnum(), isdigit(), toupper()
#include <stdio.h>   // Required for: snprintf()
#include <stdlib.h>  // Required for: malloc(), free(), strtof(), strtol()
#include <string.h>  // Required for: strcmp(), strlen(), memcpy(), strchr(), strstr()

#include "render/shaderhooks.h"
#include "shader/emulator.h"

namespace {

// Slots taken by each kind: matrix 4, vector 1, integer word 1.
const int kLengthVar[4] = {0, 4, 1, 1};
// Room kept for the five built-in constants added after the text.
const int kBuiltinSlots = 5;
// Words and declaration bodies longer than this end the reading.
const int kWordMax = 256;

char* CopyText(const char* s, size_t n) {
  char* c = static_cast<char*>(malloc(n + 1));
  if (!c) return nullptr;
  memcpy(c, s, n);
  c[n] = 0;
  return c;
}

char* CopyText(const char* s) { return CopyText(s, strlen(s)); }

// Copies as much of src as fits, always terminated.
void CopyCut(char* dst, size_t size, const char* src) {
  size_t n = strlen(src);
  if (n >= size) n = size - 1;
  memcpy(dst, src, n);
  dst[n] = 0;
}

void FreeText(char*& s) {
  free(s);
  s = nullptr;
}

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A copy of the text with "//" and "#" comments removed up to the line end.
char* WithoutComments(const char* text) {
  size_t n = strlen(text);
  char* out = static_cast<char*>(malloc(n + 1));
  if (!out) return nullptr;
  size_t o = 0;
  for (size_t i = 0; i < n;) {
    if (text[i] == '#' || (text[i] == '/' && i + 1 < n && text[i + 1] == '/')) {
      while (i < n && text[i] != '\n') ++i;
      continue;
    }
    out[o++] = text[i++];
  }
  out[o] = 0;
  return out;
}

// The next blank-separated word at *pos, upper-cased into word; false at the end
// of the text or for a word that does not fit.
bool NextWord(const char* text, int* pos, char* word, int size, int* start) {
  int p = *pos;
  while (text[p] && Blank(text[p])) ++p;
  if (!text[p]) return false;
  int n = 0;
  *start = p;
  while (text[p] && !Blank(text[p])) {
    if (n >= size - 1) return false;
    word[n++] = static_cast<char>(toupper(static_cast<unsigned char>(text[p++])));
  }
  word[n] = 0;
  *pos = p;
  return true;
}

enum Heading { kUnknown, kVertexFormat, kDefines, kTechnique, kPass, kContent, kEnd };

Heading Classify(const char* w, int* pass) {
  static const char* const content[] = {"[POSITION]", "[DIFFUSE]",  "[SPECULAR]",    "[MAPPING0]", "[MAPPING1]",
                                        "[MAPPING2]", "[MAPPING3]", "[MAPPING4]",    "[MAPPING5]", "[MAPPING6]",
                                        "[MAPPING7]", "[SHADER]",   "[FUNCTIONS]",   "[PSFUNCTIONS]",
                                        "[MACROS]",   "[RENDER_STATE]"};
  if (!strcmp(w, "[VERTEXFORMAT]")) return kVertexFormat;
  if (!strcmp(w, "[DEFINES]")) return kDefines;
  if (!strcmp(w, "[TECHNIQUE]")) return kTechnique;
  if (!strcmp(w, "[END]")) return kEnd;
  if (!strncmp(w, "[PASS", 5) && w[5] >= '0' && w[5] <= '3' && w[6] == ']' && !w[7]) {
    *pass = w[5] - '0';
    return kPass;
  }
  for (const char* c : content)
    if (!strcmp(w, c)) return kContent;
  return kUnknown;
}

// Up to four comma-separated numbers; missing ones are 0.
void ReadVector(const char* s, float v[4]) {
  for (int i = 0; i < 4; ++i) v[i] = 0;
  for (int i = 0; i < 4 && s && *s; ++i) {
    v[i] = strtof(s, nullptr);
    s = strchr(s, ',');
    if (s) ++s;
  }
}

// CONST-like bodies: letters, digits and "_" before "=", only digits, ",", "-"
// and "." after it.
bool ValidValueBody(const char* body) {
  const char* eq = strchr(body, '=');
  if (!eq || strchr(body, '[')) return true;
  for (const char* c = body; c < eq; ++c)
    if (!isalnum(static_cast<unsigned char>(*c)) && *c != '_') return false;
  for (const char* c = eq + 1; *c; ++c)
    if (!isdigit(static_cast<unsigned char>(*c)) && *c != ',' && *c != '-' && *c != '.') return false;
  return true;
}

class Reader {
 public:
  Reader(CVertexProgram* vp, unsigned int flags) : vp_(vp), flags_(flags) {
    // Duzod, OpenGL and the forced model-3 words keep arrays whole.
    whole_arrays_ = (flags & (0x1 | 0x1000000 | 0x80000 | 0x800000)) != 0;
  }

  int Read(const char* text) {
    int pos = 0, start = 0, technique = 0, techniques = 0, pass = 0, first_passes = 0;
    char word[kWordMax + 1];
    bool in_defines = false;
    while (NextWord(text, &pos, word, sizeof word, &start)) {
      if (word[0] != '[') {
        if (in_defines && !Declaration(text, word, &pos)) return 0;
        continue;
      }
      in_defines = false;
      if (technique == 0 && pass + 1 > first_passes) first_passes = pass + 1;
      int n = 0;
      switch (Classify(word, &n)) {
        case kTechnique:
          if (techniques >= 4) return Fail(word);
          technique = techniques++;
          break;
        case kPass:
          pass = n;
          if (technique == 0 && pass + 1 > first_passes) first_passes = pass + 1;
          break;
        case kDefines:
          in_defines = true;
          break;
        case kVertexFormat:
        case kContent:
        case kEnd:
          break;
        case kUnknown:
          return Fail(word);
      }
    }
    vp_->passes = first_passes > 0 ? first_passes : 1;
    AddBuiltins();
    return 1;
  }

 private:
  int Fail(const char* what) {
    vp_->syntax_error = 1;
    CopyCut(vp_->statement, sizeof vp_->statement, what);
    return 0;
  }
  bool Refuse(const char* what) { return Fail(what) != 0; }

  // One declaration: the keyword (already read, upper case) and its body up to ";".
  bool Declaration(const char* text, const char* keyword, int* pos) {
    static const char* const keywords[] = {"MATRIX",   "VECTOR",  "DWORD",     "CONST",  "PSVECTOR",
                                           "PSCONST",  "PSMATRIX", "TEXTUREVS", "TEXTURE"};
    bool known = false;
    for (const char* k : keywords) known = known || !strcmp(keyword, k);
    if (!known) return Refuse(keyword);

    const char* semicolon = strchr(text + *pos, ';');
    if (!semicolon || semicolon - (text + *pos) > kWordMax) return Refuse(keyword);
    char body[kWordMax + 1];
    int n = 0;
    for (const char* c = text + *pos; c < semicolon; ++c)
      if (!Blank(*c)) body[n++] = *c;
    body[n] = 0;
    *pos = static_cast<int>(semicolon + 1 - text);
    if (!n) return Refuse(keyword);

    if (!strcmp(keyword, "MATRIX")) return Register(body, 1);
    if (!strcmp(keyword, "VECTOR")) return Register(body, 2);
    if (!strcmp(keyword, "DWORD")) return Register(body, 3);
    if (!strcmp(keyword, "CONST")) return Constant(body);
    if (!strcmp(keyword, "PSCONST") || !strcmp(keyword, "PSMATRIX")) {
      // Pixel constants hold fixed values: nothing the buffers set.
      if (!ValidValueBody(body)) return Refuse(body);
      return true;
    }
    if (!strcmp(keyword, "PSVECTOR")) {
      if (strchr(body, '[')) return true;  // arrays of pixel vectors are skipped
      if (vp_->ps_vector_count >= CVertexProgram::MAX_CONSTANTS) return Refuse(body);
      vp_->ps_vector_names[vp_->ps_vector_count++] = CopyText(body);
      return true;
    }
    bool vs = !strcmp(keyword, "TEXTUREVS");
    char** names = vs ? vp_->vs_texture_names : vp_->texture_names;
    int& count = vs ? vp_->vs_texture_count : vp_->texture_count;
    if (count >= CVertexProgram::MAX_TEXTURES) return Refuse(body);
    names[count++] = CopyText(body);
    return true;
  }

  bool Slot(const char* name, int kind, int slots) {
    if (vp_->constant_count + slots > CVertexProgram::MAX_CONSTANTS - kBuiltinSlots) return false;
    vp_->constant_names[vp_->constant_count] = CopyText(name);
    vp_->constant_kinds[vp_->constant_count] = kind;
    vp_->constant_count += slots;
    return true;
  }

  // MATRIX and VECTOR (name or name[n]) and DWORD.
  bool Register(const char* body, int kind) {
    const char* open = kind == 3 ? nullptr : strchr(body, '[');
    if (!open) return Slot(body, kind, kLengthVar[kind]) || Refuse(body);
    const char* close = strrchr(open, ']');
    char* end = nullptr;
    long count = close ? strtol(open + 1, &end, 10) : 0;
    if (!close || end != close || count < 1 || count > CVertexProgram::MAX_CONSTANTS) return Refuse(body);
    size_t len = static_cast<size_t>(open - body);
    if (len == 0) return Refuse(body);
    char name[kWordMax + 16];
    memcpy(name, body, len);
    name[len] = 0;
    int n = static_cast<int>(count);
    if (whole_arrays_) return Slot(name, (n << 16) + kind, n * kLengthVar[kind]) || Refuse(body);
    if (vp_->constant_count + n * kLengthVar[kind] > CVertexProgram::MAX_CONSTANTS - kBuiltinSlots)
      return Refuse(body);
    for (int i = 0; i < n; ++i) {
      snprintf(name + len, sizeof name - len, "%d", i);
      Slot(name, kind, kLengthVar[kind]);
    }
    return true;
  }

  // The first slot bearing the name receives the value text.
  void GiveValue(const char* name, const float v[4]) {
    const char* format = (flags_ & 0x2) ? "%3.8ff,%3.8ff,%3.8ff,%3.8ff" : "%3.8f,%3.8f,%3.8f,%3.8f";
    char value[160];
    snprintf(value, sizeof value, format, v[0], v[1], v[2], v[3]);
    for (int i = 0; i < vp_->constant_count; ++i) {
      if (vp_->constant_names[i] && !strcmp(vp_->constant_names[i], name)) {
        FreeText(vp_->constant_texts[i]);
        vp_->constant_texts[i] = CopyText(value);
        return;
      }
    }
  }

  bool Constant(const char* body) {
    if (!ValidValueBody(body)) return Refuse(body);
    const char* eq = strchr(body, '=');
    size_t len = eq ? static_cast<size_t>(eq - body) : strlen(body);
    char name[kWordMax + 1];
    memcpy(name, body, len);
    name[len] = 0;
    if (!len || !Slot(name, 2, 1)) return Refuse(body);
    float v[4];
    ReadVector(eq ? eq + 1 : nullptr, v);
    GiveValue(name, v);
    return true;
  }

  void AddBuiltins() {
    static const struct {
      const char* name;
      float v[4];
    } builtins[] = {
        {"trigo_mod", {3.14159274f, 0.159154937f, 6.28318548f, 4.71238899f}},
        {"trigo_cst", {0.0f, 1.57079637f, 1.0f, 3.14159274f}},
        {"trigo_cst2", {0.166666672f, 0.00833333377f, 0.000198412701f, 0.5f}},
        {"trigo_cst3", {0.333333343f, 0.13333334f, 0.0539682545f, 0.100000001f}},
        {"trigo_cst4", {-0.333333343f, 0.200000003f, -0.142857149f, 0.25f}},
    };
    for (const auto& b : builtins) {
      vp_->constant_names[vp_->constant_count] = CopyText(b.name);
      vp_->constant_kinds[vp_->constant_count] = 2;
      ++vp_->constant_count;
      GiveValue(b.name, b.v);
    }
  }

  CVertexProgram* vp_;
  unsigned int flags_;
  bool whole_arrays_;
};

// The line (from 0) of the text whose blank-free, upper-case form holds the
// statement's; -1 when none does or a line is longer than 256 characters.
int StatementLine(const char* text, const char* statement) {
  char want[CVertexProgram::STATEMENT_SIZE];
  int w = 0;
  for (const char* c = statement; *c && w < static_cast<int>(sizeof want) - 1; ++c)
    if (!Blank(*c)) want[w++] = static_cast<char>(toupper(static_cast<unsigned char>(*c)));
  want[w] = 0;
  if (!w || !text) return -1;
  int line = 0;
  for (const char* p = text; *p; ++line) {
    char have[kWordMax + 1];
    int h = 0;
    while (*p && *p != '\n') {
      if (h >= kWordMax) return -1;
      if (!Blank(*p)) have[h++] = static_cast<char>(toupper(static_cast<unsigned char>(*p)));
      ++p;
    }
    have[h] = 0;
    if (char* hash = strchr(have, '#')) *hash = 0;
    if (strstr(have, want)) return line;
    if (*p == '\n') ++p;
  }
  return -1;
}

// The functions the rendering interface calls.
CVertexProgram* Create() { return new CVertexProgram(); }
void Delete(CVertexProgram* p) { delete p; }
void Reset(CVertexProgram* p, int option) { p->reset(option); }
int ReadShader(CVertexProgram* p, const char* text, unsigned int flags) { return p->read_shader(text, flags); }
void ErrorMessage(CVertexProgram* p, char* message) { ErrorManagement(p, p->text, message); }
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
  output_statement = 0;
  statement[0] = render_state_name[0] = parameters_statement[0] = error_detail[0] = unused_name[0] = 0;
  init_statement[0] = loop_error_text[0] = 0;
  for (int i = 0; i < MAX_FUNCTIONS; ++i) vs_functions[i].name[0] = ps_functions[i].name[0] = 0;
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
  for (int i = 0; i < MAX_REGISTERS; ++i) FreeText(register_names[i]);
  FreeNames(inputs, &input_count);
  FreeNames(outputs, &output_count);
  FreeNames(outputs2, &output2_count);
  for (int i = 0; i < MAX_CONSTANTS; ++i) {
    FreeText(constant_names[i]);
    FreeText(constant_texts[i]);
    FreeText(ps_constant_names[i]);
    FreeText(ps_constant_texts[i]);
    FreeText(ps_vector_names[i]);
    constant_kinds[i] = 0;
    ps_constant_kinds[i] = 0;
  }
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

int CVertexProgram::read_shader(const char* source, unsigned int flags) {
  FreeText(text);
  if (!source) {
    syntax_error = 1;
    CopyCut(statement, sizeof statement, "Illegal call of function.");
    return 0;
  }
  text = CopyText(source);
  char* work = WithoutComments(source);
  if (!text || !work) {
    free(work);
    syntax_error = 1;
    CopyCut(statement, sizeof statement, "Illegal call of function.");
    return 0;
  }
  Reader reader(this, flags);
  int ok = reader.Read(work);
  free(work);
  return ok;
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

void ErrorManagement(CVertexProgram* program, const char* text, char* message) {
  program->error_line = StatementLine(text, program->statement);
  char full[CVertexProgram::STATEMENT_SIZE + 64];
  snprintf(full, sizeof full, "Syntax error in line : %d : \"%s\"", program->error_line, program->statement);
  CopyCut(message, 128, full);  // long statements are cut
}

void ShaderInstallStandIn() {
  static const ShaderProgramFunctions functions = {
      Create,       Delete,       Reset,        ReadShader,       ErrorMessage,    PassCount,
      IsValueCoef,  IsConstant,   ConstantCount, ConstantName,    ConstantText,    ConstantKind,
      PixelVectorCount, PixelVectorName, Parameters, TextureStage,
  };
  ShaderInstall(&functions);
}
