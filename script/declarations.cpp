// Declarations: local and global variable statements with their array sizes
// and initialisers, statements that run over several lines, and the two line
// tests of the readers.
#include <stdio.h>   // Required for: sscanf(), snprintf()
#include <stdlib.h>  // Required for: malloc(), calloc(), free()
#include <string.h>  // Required for: strlen(), strchr(), strstr(), memcpy()

#include <string>

#include "script/program.h"
#include "script/scriptlog.h"
#include "script/virtualtextfile.h"
#include "script/wordscan.h"

namespace {

bool has_word_tab(const char* s, const char* word) {
  std::string w = std::string(word) + "\t";
  return ScriptHasWord(s, w.c_str());
}

char* dup_text(const std::string& s) {
  char* t = static_cast<char*>(malloc(s.size() + 1));
  if (t) memcpy(t, s.c_str(), s.size() + 1);
  return t;
}

// A 256-byte operand text; null when the text is longer.
char* operand(const std::string& s) {
  if (s.size() > LINE_CAPACITY - 1) return nullptr;
  char* t = static_cast<char*>(calloc(LINE_CAPACITY, 1));
  if (t) memcpy(t, s.c_str(), s.size());
  return t;
}

// A value read as it stands rather than as an expression: digits and points
// after at most a leading minus ("10-2" is an expression). Empty counts, as
// for isnumb.
bool plain_number(const std::string& s) {
  const char* p = s.c_str();
  if (*p == '-') p++;
  return RSScript::isnumb(p) && !strchr(p, '-');
}

// First c outside strings and character literals, or -1.
int find_outside(const std::string& s, char c) { return RSScript::rs_str_char_gui(s.c_str(), c); }

void clean(std::string& s) {
  std::string t = s;
  t.push_back(0);
  RSScript::rs_str_clean(&t[0]);
  s = t.c_str();
}

void trim_right(std::string& s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
}

// Cuts a line at its first number sign outside quotes, and at its first slash
// outside quotes when a second slash follows.
void cut_comments(std::string& line) {
  int h = find_outside(line, '#');
  if (h >= 0) line.resize(size_t(h));
  int s = find_outside(line, '/');
  if (s >= 0 && size_t(s + 1) < line.size() && line[size_t(s) + 1] == '/') line.resize(size_t(s));
}

void skip_rest_of_line(VirtualTextFile* f) {
  while (f->position < f->size && f->text[f->position] != '\r') f->position++;
  if (f->position < f->size) {
    f->position++;
    f->lines++;
  }
  while (f->position < f->size && f->text[f->position] == '\n') f->position++;
}

// Size of an array from the text of one bracket pair; 0 when refused (-1 for
// a refused second dimension). A size text of operators is evaluated only
// when evaluate is set.
int array_size(const char* text, bool second, bool evaluate) {
  if (!validdefarray(text)) return second ? -1 : 0;
  if (evaluate && strpbrk(text, "+-*/")) return RSScript::evalueexpressionsimple(text, 0, int(strlen(text)));
  if (text[0] < '0' || text[0] > '9') return 1;
  long long v = 0;
  for (const char* p = text; *p >= '0' && *p <= '9'; p++) {
    v = v * 10 + (*p - '0');
    if (v > MAX_ARRAY_ELEMENTS) return MAX_ARRAY_ELEMENTS + 1;
  }
  return int(v);
}

// Number of values of a brace initialiser that starts at the text's mark.
int count_auto_values(VirtualTextFile* f) {
  int p = f->mark;
  while (p < f->size && f->text[p] != '{') p++;
  if (p >= f->size) return 1;
  int commas = 0;
  for (p++; p < f->size && f->text[p] != '}'; p++)
    if (f->text[p] == ',') commas++;
  return commas + 1;
}

int char_code(const std::string& v) {
  size_t a = v.find('\'');
  if (a == std::string::npos || a + 1 >= v.size()) return 0;
  return (unsigned char)v[a + 1];
}

enum Kind { K_NONE, K_HASH, K_PTR_FLOAT, K_PTR_INT, K_VECTOR, K_PIXEL, K_MATRIX, K_QUATERNION, K_FLOAT, K_INT, K_STRING, K_CHAR };

// The first type keyword of the line, in the order of the table.
Kind line_kind(const char* line, bool global) {
  if (!global && ScriptHasWord(line, "hash ")) return K_HASH;
  if (ScriptHasWord(line, "float *") || ScriptHasWord(line, "float* ")) return K_PTR_FLOAT;
  if (ScriptHasWord(line, "int *") || ScriptHasWord(line, "int* ")) return K_PTR_INT;
  if (ScriptHasWord(line, "vector ")) return K_VECTOR;
  if (ScriptHasWord(line, "pixel ")) return K_PIXEL;
  if (ScriptHasWord(line, "matrix ")) return K_MATRIX;
  if (ScriptHasWord(line, "quaternion ")) return K_QUATERNION;
  if (ScriptHasWord(line, "float ")) return K_FLOAT;
  if (ScriptHasWord(line, "int ")) return K_INT;
  if (ScriptHasWord(line, "string ") || ScriptHasWord(line, "char* ") || ScriptHasWord(line, "char *") || ScriptHasWord(line, "char * "))
    return K_STRING;
  if (ScriptHasWord(line, "char ")) return K_CHAR;
  return K_NONE;
}

// One declaration statement, local (fn set) or global.
class Declaration {
 public:
  Declaration(VirtualTextFile* file, Fonction* fn, Program* prog) : f(file), fn(fn), prog(prog), global(fn == nullptr) {}

  void Read();

 private:
  VirtualTextFile* f;
  Fonction* fn;
  Program* prog;
  bool global;
  std::string line;  // the prepared line (the whole statement once joined)
  std::string copy;  // the line for messages
  bool is_array = false;
  int size = 1, dim2 = 1;
  bool joined = false;

  void Msg2(const char* message, const std::string& text) { AddDebug2(message, text.c_str()); }
  void Msg(const char* message, const std::string& text) { AddDebug(message, text.c_str()); }
  bool LocalExists(const std::string& name) { return fn && fn->FindVar(name.c_str()) >= 0; }
  bool GlobalExists(const std::string& name) {
    Program* p = global ? prog : fn->program;
    return p && p->FindGlobal(name.c_str()) >= 0;
  }
  bool Redefined(const std::string& name);
  Variable* Create(Kind kind, const std::string& name);
  void AppendAssignment(const std::string& target, const std::string& value);
  void ScalarValue(Variable* v, Kind kind, const std::string& name);
  void BraceVector(Variable* v, Kind kind, const std::string& name);
  void ValueList(Variable* v, Kind kind, const std::string& name);
  void ReadList(Kind kind);
  bool ArrayPart();
  bool IsFloatLine() const { return ScriptHasWord(line.c_str(), "float "); }
};

bool Declaration::Redefined(const std::string& name) {
  if (global) {
    if (GlobalExists(name)) {
      Msg2("redefinition of global variable", name);
      return true;
    }
    return false;
  }
  if (LocalExists(name)) {
    Msg("redefinition of variable", name);
    return true;
  }
  if (GlobalExists(name)) {
    Msg("redefinition of variable (conflict)", name);
    return true;
  }
  return false;
}

Variable* Declaration::Create(Kind kind, const std::string& name) {
  char* n = dup_text(name);
  int count2 = is_array && dim2 > 1 ? dim2 : 0;
  const char* structure = kind == K_VECTOR ? "vector" : kind == K_PIXEL ? "pixel" : kind == K_MATRIX ? "matrix" : "quaternion";
  switch (kind) {
    case K_HASH: {
      Variable* v = fn->NewVar(n, VAR_HASH);
      if (v) v->ival0 = -1;
      return v;
    }
    case K_PTR_FLOAT:
    case K_PTR_INT:
      free(n);
      if (global) Msg2(kind == K_PTR_FLOAT ? "'float' pointer unsupported" : "'int' pointer unsupported", name);
      else Msg(kind == K_PTR_FLOAT ? "'float' pointer unsupported" : "'int' pointer unsupported", name);
      return nullptr;
    case K_VECTOR:
    case K_PIXEL:
    case K_MATRIX:
    case K_QUATERNION: {
      if (kind == K_QUATERNION && is_array) {
        free(n);
        return nullptr;
      }
      int count = is_array ? size : 1;
      Variable* v;
      if (global) {
        v = count2 ? prog->NewStruct1(n, structure, count, count2) : prog->NewStruct(n, structure, count);
        free(n);
      } else {
        v = count2 ? fn->NewStruct1(n, structure, count, count2) : fn->NewStruct(n, structure, count);
      }
      if (!v) Msg2("error defining array...", copy);
      return v;
    }
    case K_FLOAT:
    case K_INT: {
      int scalar = kind == K_FLOAT ? VAR_FLOAT : VAR_INT;
      int array = kind == K_FLOAT ? VAR_FLOAT_ARRAY : VAR_INT_ARRAY;
      if (!is_array) return global ? prog->NewVarGlobale(n, scalar) : fn->NewVar(n, scalar);
      Variable* v = global ? prog->NewVarGlobale1(n, array, size, dim2) : fn->NewVar1(n, array, size, dim2);
      if (!v) {
        int room = global ? prog->nglobals < prog->max_globals : fn->nvars < (fn->program ? fn->program->max_locals : 0);
        if (room) Msg2("error defining array...", copy);
      }
      return v;
    }
    case K_STRING: {
      Variable* v = global ? prog->NewVarGlobale(n, VAR_STRING) : fn->NewVar(n, VAR_STRING);
      return v;
    }
    case K_CHAR: {
      if (!is_array) {
        free(n);
        return nullptr;
      }
      if (size > MAX_ARRAY_ELEMENTS) {
        free(n);
        Msg2("error defining array...", copy);
        return nullptr;
      }
      Variable* v = global ? prog->NewVarGlobale(n, VAR_STRING) : fn->NewVar(n, VAR_STRING);
      if (!v) return nullptr;
      // The buffer starts cleared.
      v->text = static_cast<char*>(calloc(size_t(size), 1));
      v->size = size;
      v->dim2 = 0;
      return v;
    }
    default: free(n); return nullptr;
  }
}

void Declaration::AppendAssignment(const std::string& target, const std::string& value) {
  char* a = operand(target);
  char* b = operand("=");
  char* c = operand(value);
  if (!a || !c) {
    free(a);
    free(b);
    free(c);
    Msg("statement too long...", value.substr(0, 200));
    return;
  }
  fn->AddOperation(TYPE_OPERATION, a, b, c);
}

bool Declaration::ArrayPart() {
  int bracket = find_outside(line, '[');
  if (bracket < 0) return true;
  int eq = find_outside(line, '=');
  is_array = global || eq < 0 || eq > bracket;
  if (!is_array) return true;
  RSScript& r = global ? static_cast<RSScript&>(*prog) : static_cast<RSScript&>(*fn);
  char* inside = r.rs_str_return_crochets(line.c_str());
  std::string first = inside ? inside : "";
  clean(first);
  char* inside2 = r.rs_str_return_crochets_dim2(line.c_str());
  bool has_second = inside2 != nullptr;
  std::string second = inside2 ? inside2 : "";
  clean(second);
  if (first == "auto") {
    if (eq < 0) {
      Msg2("error defining array, 'auto' needs values...", copy);
      return false;
    }
    size = count_auto_values(f);
  } else {
    size = array_size(first.c_str(), false, !has_second);
  }
  if (has_second) dim2 = array_size(second.c_str(), true, false);
  if (dim2 < 1 || size < 1 || int64_t(size) * dim2 > MAX_ARRAY_ELEMENTS) {
    Msg2("error defining array...", copy);
    return false;
  }
  return true;
}

void Declaration::ScalarValue(Variable* v, Kind kind, const std::string& name) {
  size_t semi = line.find(';');
  size_t eq = line.find('=');
  if (eq == std::string::npos || (semi != std::string::npos && semi < eq)) {
    Msg("error in definition...", copy);
    return;
  }
  std::string value = line.substr(eq + 1, semi == std::string::npos ? std::string::npos : semi - eq - 1);
  clean(value);
  if (value.empty()) {
    Msg("error in definition...", copy);
    return;
  }
  bool is_float = kind == K_FLOAT;
  if (value.find('\'') != std::string::npos) {
    if (is_float) v->fval0 = float(char_code(value));
    else v->ival0 = char_code(value);
  } else if (plain_number(value) || global) {
    if (is_float) sscanf(value.c_str(), "%f", &v->fval0);
    else sscanf(value.c_str(), "%d", &v->ival0);
  } else {
    size_t inner = value.find('=');
    AppendAssignment(name, inner == std::string::npos ? value : value.substr(inner + 1));
  }
  if (global) v->keep_init = 1;
}

void Declaration::BraceVector(Variable* v, Kind kind, const std::string& name) {
  RSScript& r = global ? static_cast<RSScript&>(*prog) : static_cast<RSScript&>(*fn);
  size_t open = line.find('{');
  if (open == std::string::npos) {
    if (global) {
      Msg("error in definition...", copy);
      return;
    }
    size_t eq = line.find('=');
    size_t semi = line.find(';', eq);
    std::string value = line.substr(eq + 1, semi == std::string::npos ? std::string::npos : semi - eq - 1);
    clean(value);
    AppendAssignment(name, value);
    return;
  }
  size_t close = line.find('}', open);
  if (close == std::string::npos) {
    Msg("error in definition...", copy);
    return;
  }
  std::string values = line.substr(open + 1, close - open - 1);
  RSVector* got = kind == K_VECTOR ? r.rs_str_get_vector(values.c_str()) : r.rs_str_get_pixel(values.c_str());
  if (v->fdata) {
    v->fdata[0] = got->x;
    v->fdata[1] = got->y;
    if (kind == K_VECTOR) v->fdata[2] = got->z;
  }
  v->keep_init = 1;
}

void Declaration::ValueList(Variable* v, Kind kind, const std::string& name) {
  RSScript& r = global ? static_cast<RSScript&>(*prog) : static_cast<RSScript&>(*fn);
  size_t open = line.find('{');
  if (open == std::string::npos) {
    Msg("error in definition...", copy);
    return;
  }
  int capacity = kind == K_CHAR ? v->size : size;
  int index = 0;
  size_t p = open + 1;
  for (;;) {
    size_t end = p;
    while (end < line.size() && line[end] != ',' && line[end] != '}') end++;
    if (end >= line.size()) {
      Msg("error in definition...", copy);
      return;
    }
    bool last = line[end] == '}';
    std::string value = line.substr(p, end - p);
    clean(value);
    if (!last && index >= capacity) {
      Msg2("wrong sized array", name);
      return;
    }
    if (index < capacity) {
      bool literal = value.find('\'') != std::string::npos;
      bool number = plain_number(value);
      bool expression = global && !literal && strpbrk(value.c_str(), "+-*/") && !number;
      if (literal || number || global) {
        float fv = 0;
        int iv = 0;
        if (literal) {
          fv = float(char_code(value));
          iv = char_code(value);
        } else if (expression) {
          fv = r.evalueexpressionsimplefloat(value.c_str(), 0, int(value.size()));
          iv = (fv > -2147483648.0f && fv < 2147483648.0f) ? int(fv) : 0;
        } else {
          sscanf(value.c_str(), "%f", &fv);
          sscanf(value.c_str(), "%d", &iv);
        }
        if (kind == K_FLOAT && v->fdata) v->fdata[index] = fv;
        else if (kind == K_INT && v->idata) v->idata[index] = iv;
        else if (kind == K_CHAR && v->text) v->text[index] = char(iv & 255);
      } else {
        char target[64];
        snprintf(target, sizeof target, "%s[%d]", "", index);
        AppendAssignment(name + target, value);
      }
    }
    index++;
    if (last) break;
    p = end + 1;
  }
  if (global) {
    v->keep_init = 1;
    return;
  }
  if (index == capacity) {
    if (kind != K_CHAR) {
      size_t bytes = size_t(capacity) * 4;
      v->init_data = malloc(bytes);
      if (v->init_data) memcpy(v->init_data, kind == K_FLOAT ? static_cast<void*>(v->fdata) : static_cast<void*>(v->idata), bytes);
      v->init_len = int32_t(bytes);
    }
    v->keep_init = 1;
  } else {
    Msg("number of data do not match definition...", copy);
  }
}

void Declaration::ReadList(Kind kind) {
  // Items up to the next comma outside quotes, the last one up to the ';'.
  std::string body = line;
  size_t semi = body.find(';');
  if (semi != std::string::npos) body.resize(semi);
  size_t p = 0;
  for (;;) {
    int comma = find_outside(body.substr(p), ',');
    std::string item = comma < 0 ? body.substr(p) : body.substr(p, size_t(comma));
    size_t eq = item.find('=');
    std::string left = eq == std::string::npos ? item : item.substr(0, eq);
    while (!left.empty() && (left.back() == ' ' || left.back() == '\t' || left.back() == '\r' || left.back() == '\n'))
      left.pop_back();
    std::string name = left.substr(size_t(RSScript::rs_str_getpos_last_string(left.c_str())));
    clean(name);
    if (global && name.empty()) Msg("snew = \"\"", "");
    if (Redefined(name)) return;
    Variable* v = Create(kind, name);
    if (!v) {
      if (kind == K_PTR_FLOAT || kind == K_PTR_INT) return;
    } else if (eq != std::string::npos) {
      std::string value = item.substr(eq + 1);
      clean(value);
      if (kind == K_FLOAT || kind == K_INT) {
        if (value.find('\'') != std::string::npos) {
          if (kind == K_FLOAT) v->fval0 = float(char_code(value));
          else v->ival0 = char_code(value);
        } else if (kind == K_FLOAT) {
          sscanf(value.c_str(), "%f", &v->fval0);
        } else {
          sscanf(value.c_str(), "%d", &v->ival0);
        }
        if (global) v->keep_init = 1;
      } else {
        Msg("impossible initialisation of variable", name);
        return;
      }
    }
    if (comma < 0) break;
    p += size_t(comma) + 1;
  }
  if (RSScript::rs_str_char_count(line.c_str(), '[') != RSScript::rs_str_char_count(line.c_str(), ']'))
    Msg2("missing or failed hooks...", copy);
  else if (line.find(';') == std::string::npos)
    Msg2("missing semicolon...", copy);
}

void Declaration::Read() {
  f->position = f->mark;
  f->lines = f->mark_lines;
  char buf[512];
  buf[0] = 0;
  f->GetS(buf, sizeof buf);
  {
    char probe[512];
    memcpy(probe, buf, sizeof probe);
    RSScript::rs_str_clean(probe);
    if (!probe[0]) return;
  }
  RSScript::rs_str_clean2(buf);
  line = buf;
  cut_comments(line);
  copy = line;
  if (!ArrayPart()) return;
  Kind kind = line_kind(line.c_str(), global);
  if (RSScript::rs_str_char_gui2(line.c_str(), ',') >= 0) {
    if (line.find(';') == std::string::npos) {
      char* whole = regetaffectation(f, is_array);
      if (!whole) return;
      line = whole;
      free(whole);
      copy = line;
      skip_rest_of_line(f);
      joined = true;
    }
    ReadList(kind);
    return;
  }
  if (line.find(';') == std::string::npos) {
    char* whole = regetaffectation(f, is_array);
    if (whole) {
      line = whole;
      free(whole);
      copy = line;
      skip_rest_of_line(f);
      joined = true;
    } else {
      if (global) return;
      line = ";";
    }
  }
  // The name.
  std::string head = line;
  int bracket = is_array ? find_outside(head, '[') : -1;
  size_t eq = head.find('=');
  if (bracket >= 0) head.resize(size_t(bracket));
  else if (eq == std::string::npos) {
    int semi = find_outside(head, ';');
    if (semi >= 0) head.resize(size_t(semi));
  } else {
    head.resize(eq);
  }
  trim_right(head);
  std::string name = head.substr(size_t(RSScript::rs_str_getpos_last_string(head.c_str())));
  clean(name);
  if (global && name.empty()) Msg("snew = \"\"", "");
  if (Redefined(name)) return;
  Variable* v = Create(kind, name);
  if (!v) return;
  if (line.find('=') == std::string::npos) {
    if (RSScript::rs_str_char_count(line.c_str(), '[') != RSScript::rs_str_char_count(line.c_str(), ']'))
      Msg2("missing or failed hooks...", copy);
    else if (line.find(';') == std::string::npos)
      Msg2("missing semicolon...", copy);
    return;
  }
  if (line.find(';') == std::string::npos) Msg2("missing semicolon...", copy);
  switch (kind) {
    case K_VECTOR:
    case K_PIXEL:
      // The initialiser of a structure array is skipped.
      if (is_array) return;
      BraceVector(v, kind, name);
      return;
    case K_FLOAT:
    case K_INT:
      if (is_array) {
        if (dim2 == 1) ValueList(v, kind, name);
        return;
      }
      ScalarValue(v, kind, name);
      if (!global && !joined) {
        // A local scalar initialiser goes on right after its ';'.
        int p = f->mark;
        while (p < f->size && f->text[p] != ';') {
          if (f->text[p] == '\r') f->lines++;
          p++;
        }
        if (p < f->size) {
          f->lines = f->mark_lines;
          f->position = p + 1;
        }
      }
      return;
    case K_CHAR: ValueList(v, kind, name); return;
    case K_STRING: {
      RSScript& r = global ? static_cast<RSScript&>(*prog) : static_cast<RSScript&>(*fn);
      char* g = r.rs_str_return_guillemet(line.c_str());
      if (!g) {
        Msg2("problem in initialisation...", "");
        return;
      }
      size_t n = strlen(g);
      v->text = static_cast<char*>(malloc(n + 1));
      if (v->text) memcpy(v->text, g, n + 1);
      v->size = int32_t(n + 1);
      v->keep_init = 1;
      return;
    }
    default: return;
  }
}

}  // namespace

bool Definition(const char* line) {
  static const char* const words[] = {"float ", "int ", "vector ", "pixel ", "matrix ", "quaternion ", "char * ",
                                      "string ", "char* ", "char *", "char ", "hash "};
  // Each word starts with a letter and ends with no name character: it stands
  // as a word where it begins after no name character. One pass over those.
  for (size_t i = 0; line[i]; i++) {
    char c = line[i];
    if ((i > 0 && ScriptWordChar(line[i - 1])) || !strchr("fivpmqcsh", c)) continue;
    for (const char* w : words)
      if (w[0] == c && strncmp(line + i, w, strlen(w)) == 0) return true;
  }
  if (!strchr(line, '\t')) return false;
  static const char* const tabbed[] = {"float", "int", "vector", "pixel", "matrix", "quaternion", "char *", "char*", "char ", "hash"};
  for (const char* w : tabbed)
    if (has_word_tab(line, w)) return true;
  return false;
}

bool IsAFonctionDefined(const char* line) {
  if (strchr(line, '=') || !strstr(line, "()")) return false;
  for (const char* w : {"void", "int", "float"}) {
    size_t n = strlen(w);
    for (const char* f = strstr(line, w); f; f = strstr(f + 1, w)) {
      bool before = f == line || f[-1] == ' ' || f[-1] == '\t';
      bool after = f[n] == ' ' || f[n] == '\t';
      if (before && after) return true;
    }
  }
  return false;
}

bool validdefarray(const char* text) {
  int n = int(strlen(text));
  for (int i = 0; i < n; i++) {
    char c = text[i];
    if (!strchr("0123456789-+/*()", c)) return false;
    if (strchr("-+/*", c) && i > 0 && i < n - 1) {
      auto ok = [](char x) { return (x >= '0' && x <= '9') || x == '(' || x == ')'; };
      if (!ok(text[i - 1]) || !ok(text[i + 1])) return false;
    }
  }
  return true;
}

void rs_function_get_def(VirtualTextFile* file, Fonction* fn) {
  Declaration d(file, fn, fn->program);
  d.Read();
}

void rs_program_get_def(VirtualTextFile* file, Program* program) {
  Declaration d(file, nullptr, program);
  d.Read();
}

char* regetaffectation(VirtualTextFile* file, bool array_mode) {
  std::string statement, left;
  bool str = false, braces = false, comment = false, equals = false;
  int lines = file->mark_lines;
  int p = file->mark;
  for (; p < file->size; p++) {
    char c = file->text[p];
    if (c == '\r') {
      lines++;
      comment = false;
      continue;
    }
    if (c == '\n') {
      comment = false;
      continue;
    }
    if (comment) continue;
    if (!str && (c == '#' || (c == '/' && p + 1 < file->size && file->text[p + 1] == '/'))) {
      comment = true;
      continue;
    }
    if (c == '"') str = !str;
    else if (!str && c == '{') braces = true;
    else if (!str && c == '}') braces = false;
    if (equals) {
      bool bad = false;
      if (array_mode) bad = braces && !strchr("0123456789\t\n\r ,-.;={}", c);
      else bad = !str && !braces && !strchr("\t\n\r \"=;", c);
      if (bad) {
        char msg[LINE_CAPACITY];
        snprintf(msg, sizeof msg, "%s", left.c_str());
        RSScript::rs_str_clean21(msg);
        AddDebug(array_mode ? "missing semi-colon or erronous array content definition"
                            : "missing semi-colon or erronous string content definition",
                 msg);
        // Recovery: on to the next line that holds a parenthesis or a brace
        // and no double quote, from the line after the faulty character (so
        // that reading always moves on).
        file->position = p;
        file->lines = lines;
        while (file->position < file->size && file->text[file->position] != '\r') file->position++;
        if (file->position < file->size) {
          file->position++;
          file->lines++;
        }
        while (file->position < file->size && file->text[file->position] == '\n') file->position++;
        char buf[512];
        for (;;) {
          int at = file->position, at_lines = file->lines;
          if (at >= file->size) break;
          buf[0] = 0;
          file->GetS(buf, sizeof buf);
          if (strpbrk(buf, "(){}") && !strchr(buf, '"')) {
            file->position = at;
            file->lines = at_lines;
            break;
          }
        }
        return nullptr;
      }
    }
    if (!equals && c == '=') equals = true;
    if (!equals) left.push_back(c);
    statement.push_back(c);
    if (statement.size() > MAX_SCRIPT_TEXT) return nullptr;
    if (c == ';' && !str) {
      std::string t = statement;
      t.push_back(0);
      RSScript::rs_str_clean00(&t[0]);
      std::string s = t.c_str();
      // Joins quoted pieces: "a" "b" becomes "ab".
      std::string out;
      for (size_t i = 0; i < s.size(); i++) {
        if (s[i] == '"' && i + 1 < s.size() && s[i + 1] == '"' && !(i > 0 && s[i - 1] == '\\')) {
          i++;
          continue;
        }
        out.push_back(s[i]);
      }
      file->position = p + 1;
      file->lines = lines;
      return dup_text(out);
    }
  }
  file->position = p;
  file->lines = lines;
  return nullptr;
}
