// The statement front end: the block readers, the two sweeps over a block, control
// flow (rep, while, #if, one-line jumps) written as target lines, assignments handed
// to the statement compiler, and the end-of-block checks.
#include <stdio.h>   // Required for: snprintf(), sscanf()
#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>  // Required for: strlen(), strchr(), strstr(), strcmp(), memcpy()

#include "shader/analysis.h"
#include "shader/emulator.h"
#include "shader/shadertext.h"
#include "shader/vertexprogram.h"

namespace {

enum { WORD = 256 };

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The next blank-separated word at *pos into word; 0 at the end, -1 for a word longer
// than 256 characters.
int NextWord(const char* text, int* pos, char* word) {
  int p = *pos;
  while (text[p] && Blank(text[p])) ++p;
  if (!text[p]) return 0;
  int n = 0;
  while (text[p] && !Blank(text[p])) {
    if (n >= WORD) {
      word[n] = 0;  // the word's first 256 characters, for the message
      return -1;
    }
    word[n++] = text[p++];
  }
  word[n] = 0;
  *pos = p;
  return 1;
}

// A growing text of at most BLOCK_SIZE - 1 characters.
struct Block {
  char* text;
  size_t used;
  bool Append(const char* s, size_t n) {
    if (used + n >= CVertexProgram::BLOCK_SIZE) return false;
    memcpy(text + used, s, n);
    used += n;
    text[used] = 0;
    return true;
  }
};

// Copies src without blanks into dst (size bytes); the length, or -1 when it does not fit.
int WithoutBlanks(const char* src, size_t n, char* dst, size_t size) {
  size_t o = 0;
  for (size_t i = 0; i < n; ++i) {
    if (Blank(src[i])) continue;
    if (o + 1 >= size) return -1;
    dst[o++] = src[i];
  }
  dst[o] = 0;
  return static_cast<int>(o);
}

// The value was written into components of the destination itself (the result is the
// destination with a component suffix). High-level text writes no move then: it would
// be a narrowing assignment, which GLSL rejects; assembly keeps its replicating move.
bool Masked(const char* result, const char* destination) {
  size_t n = strlen(destination);
  return !strncmp(result, destination, n) && result[n] == '.' && !strchr(destination, '.');
}

char getfnname_str[1024];

// The head of the function whose body opens at pos: from the name before the last
// "(" to the ")" before pos, blanks removed.
const char* getfnname(const char* text, int pos) {
  int close = pos - 1;
  while (close >= 0 && text[close] != ')') --close;
  int open = close;
  while (open >= 0 && text[open] != '(') --open;
  int name = open - 1;
  while (name >= 0 && Blank(text[name])) --name;
  while (name >= 0 && !Blank(text[name])) --name;
  if (close < 0 || open < 0 || name + 1 >= open) return "<Unknown space-time>";
  if (WithoutBlanks(text + name + 1, static_cast<size_t>(close - name), getfnname_str, sizeof getfnname_str) < 0)
    return "<Unknown space-time>";
  return getfnname_str;
}

}  // namespace

char* CVertexProgram::str_get_script(const char* source, int* pos) {
  Block b{static_cast<char*>(malloc(BLOCK_SIZE)), 0};
  if (!b.text) return nullptr;
  b.text[0] = 0;
  int p = *pos;
  for (;;) {
    const char* semi = strchr(source + p, ';');
    // A heading ends the block even without a ";" before it.
    int start = p;
    while (source[start] && Blank(source[start])) ++start;
    if (source[start] == '[' || !semi) {
      *pos = start;
      break;
    }
    char piece[WORD + 1];
    int n = WithoutBlanks(source + p, static_cast<size_t>(semi - (source + p)), piece, sizeof piece);
    if (n < 0) {
      fail_too_long(source + p, static_cast<size_t>(semi - (source + p)));
      break;
    }
    if (!b.Append(piece, static_cast<size_t>(n)) || !b.Append(";", 1)) {
      fail("block too long");
      break;
    }
    p = static_cast<int>(semi - source) + 1;
    *pos = p;
  }
  char* addsub = str_parse_addsub(b.text);
  free(b.text);
  if (!addsub) return nullptr;
  char* out = str_if_else_virg_treatment(addsub);
  free(addsub);
  return out;
}

char* CVertexProgram::str_get_scriptm(const char* source, int* pos) {
  Block b{static_cast<char*>(malloc(BLOCK_SIZE)), 0};
  if (!b.text) return nullptr;
  b.text[0] = 0;
  int p = *pos;
  while (source[p]) {
    const char* nl = strchr(source + p, '\n');
    size_t len = nl ? static_cast<size_t>(nl - (source + p)) : strlen(source + p);
    char piece[WORD + 1];
    int n = WithoutBlanks(source + p, len, piece, sizeof piece);
    if (n < 0) {
      fail_too_long(source + p, len);
      break;
    }
    if (n > 0 && piece[0] == '[') break;
    if (n > 0 && !b.Append(piece, static_cast<size_t>(n))) {
      fail("block too long");
      break;
    }
    p += static_cast<int>(len) + (nl ? 1 : 0);
  }
  *pos = p;
  char* out = str_if_else_virg_treatment(b.text);
  free(b.text);
  return out;
}

char* CVertexProgram::str_get_scriptfns(const char* source, int* pos) {
  Block b{static_cast<char*>(malloc(BLOCK_SIZE)), 0};
  if (!b.text) return nullptr;
  b.text[0] = 0;
  int p = *pos;
  int level = 0;
  while (source[p]) {
    int e = p;
    while (source[e] && source[e] != ';' && source[e] != '\n' && source[e] != '\r') ++e;
    if (!source[e]) break;  // a final piece without its end is dropped
    size_t len = static_cast<size_t>(e - p) + (source[e] == ';' ? 1 : 0);
    char piece[WORD + 2];
    int n = WithoutBlanks(source + p, len, piece, sizeof piece);
    if (n < 0) {
      fail_too_long(source + p, len);
      break;
    }
    if (n > 0 && piece[0] == '[') break;
    if (strchr(piece, '{')) {
      if (level == 0) {
        const char* brace = strchr(source + p, '{');
        str_copy(statement, sizeof statement, getfnname(source, static_cast<int>(brace - source)));
      }
      ++level;
    }
    if (strchr(piece, '}')) {
      if (--level == 0 && !strchr(piece, ';')) {
        free(b.text);
        *pos = p;
        return nullptr;
      }
    }
    if (n > 0 && !b.Append(piece, static_cast<size_t>(n))) {
      fail("block too long");
      break;
    }
    p = e + 1;
  }
  *pos = p;
  char* addsub = str_parse_addsub(b.text);
  free(b.text);
  if (!addsub) return nullptr;
  char* out = str_if_else_virg_treatment(addsub);
  free(addsub);
  return out;
}

void CVertexProgram::compile_script(const char* block, CList<Code>* list) {
  loop_depth = 0;
  if_depth = 0;
  in_macro = 0;
  current_list = list;
  if (!block) return;
  char word[WORD + 1];
  int pos = 0, r;
  while ((r = NextWord(block, &pos, word)) > 0) {
    nstrings = 0;
    compile_init_variables(word, list);
  }
  if (r < 0) {
    // The statements from the overlong one on are not compiled.
    fail_too_long(word, strlen(word));
  }
  pos = 0;
  bool look_ahead = target == 1 && count_texld;
  char next[WORD + 1];
  r = NextWord(block, &pos, word);
  while (r > 0) {
    int r2 = NextWord(block, &pos, next);
    if (!syntax_error && !statement_error && !undefined_error) str_copy(statement, sizeof statement, word);
    nstrings = 0;
    compile_code(word, list, look_ahead && r2 == 0 ? 1 : 0);
    if (strings_exhausted) {
      strings_exhausted = 0;
      fail("statement too complex");
    }
    if (r2 < 0) break;
    memcpy(word, next, sizeof word);
    r = r2;
  }
}

void CVertexProgram::compile_init_variables(const char* statement_text, CList<Code>* list) {
  (void)list;
  if (!strncmp(statement_text, "#if", 3) || !strncmp(statement_text, "#else", 5) ||
      !strncmp(statement_text, "#endif", 6) || !strchr(statement_text, '='))
    return;
  char s[WORD + 1];
  if (WithoutBlanks(statement_text, strlen(statement_text), s, sizeof s) < 0) {
    fail_too_long(statement_text, strlen(statement_text));
    return;
  }
  char* eq = strchr(s, '=');
  if (strstr(eq + 1, "mat")) return;
  *eq = 0;
  size_t n = strlen(s);
  if (n && (s[n - 1] == '+' || s[n - 1] == '-')) s[n - 1] = 0;
  str_copy(init_statement, sizeof init_statement, statement_text);
  unsigned char failed = syntax_error;
  var(s, 1);
  // A name that finds no register fails here, before its statement compiles.
  if (!failed && syntax_error) str_copy(statement, sizeof statement, statement_text);
}

void CVertexProgram::compile_code(const char* statement_text, CList<Code>* list, int last) {
  // A statement of a macro body compiles inside the caller's expression: its own
  // destination is no read, and the caller's mode comes back afterwards.
  struct Restore {
    unsigned char& field;
    unsigned char value;
    ~Restore() { field = value; }
  } restore{expression_mode, expression_mode};
  expression_mode = 0;
  char s[WORD + 1];
  if (!str_copy(s, sizeof s, statement_text)) {
    fail_too_long(statement_text, strlen(statement_text));
    return;
  }
  // ARB programs and the emulator have no loops or jumps.
  bool no_flow = (target == 1 && !pixel_model) || target == 2;
  auto refuse = [&] {
    if (!syntax_error) str_copy(statement, sizeof statement, s);
    fail("no flow control on this target");
  };
  auto suspended = [&](const char* text) {
    unsigned char noted = semicolons;
    semicolons = 0;
    emit(list, "%s", text);
    semicolons = noted;
  };
  // The condition between the first "(" and its closing ")"; empty when unclosed.
  char condition[WORD + 1] = "";
  const char* open = strchr(s, '(');
  if (open) {
    int close = str_close_paren(s, static_cast<int>(open - s));
    if (close > 0) {
      memcpy(condition, open + 1, static_cast<size_t>(close - (open - s) - 1));
      condition[close - (open - s) - 1] = 0;
    }
  }
  // One comparison below model 3: its operator and translated sides.
  char a[STRING_SLOT_SIZE] = "", b[STRING_SLOT_SIZE] = "", cmp[3] = "";
  auto comparison = [&]() -> bool {
    char* at = strchr(condition, '>');
    if (!at) at = strchr(condition, '<');
    if (!at) {
      condition_error = 1;
      str_copy(statement, sizeof statement, s);
      return false;
    }
    cmp[0] = *at;
    cmp[1] = at[1] == '=' ? '=' : 0;
    cmp[2] = 0;
    char left[WORD + 1];
    memcpy(left, condition, static_cast<size_t>(at - condition));
    left[at - condition] = 0;
    const char* right = at + (cmp[1] ? 2 : 1);
    local_context = expression_mode = 1;
    str_copy(a, sizeof a, var(left, 0));
    str_copy(b, sizeof b, var(right, 0));
    local_context = expression_mode = 0;
    return true;
  };

  if (strstr(s, "break") && model3) {
    if (no_flow) return refuse();
    emit(list, "break");
  } else if (strstr(s, "continue") && model3) {
    if (no_flow) return refuse();
    emit(list, "continue");
  } else if (strstr(s, "discard") && model3) {
    if (no_flow) return refuse();
    emit(list, "%s", discard_text);
  } else if (strstr(s, "#endif") && if_depth >= 1) {
    emit_raw(list, "}");
    --if_depth;
  } else if (strstr(s, "#else")) {
    emit_raw(list, "}");
    emit_raw(list, "else");
    emit_raw(list, "{");
  } else if (strstr(s, "#if(")) {
    if (model3) {
      local_context = expression_mode = 1;
      const char* c = result_parse_condition(condition);
      local_context = expression_mode = 0;
      emit_raw(list, "if (%s)", c);
    } else {
      if (!comparison()) return;
      emit_raw(list, "if (%s%s%s)", a, cmp, b);
    }
    emit_raw(list, "{");
    ++if_depth;
  } else if (strstr(s, "if(")) {
    const char* jump = strstr(s, "break") ? "break" : strstr(s, "continue") ? "continue"
                       : strstr(s, "discard") ? discard_text : nullptr;
    if (!jump) return;
    if (no_flow) return refuse();
    if (!comparison()) return;
    emit(list, "if (%s%s%s) %s", a, cmp, b, jump);
  } else if (strstr(s, "endrep") || strstr(s, "endwhile")) {
    if (no_flow) return refuse();
    suspended("}");
    --loop_depth;
    --open_loops;
  } else if (strstr(s, "rep") || strstr(s, "while")) {
    if (no_flow) return refuse();
    bool rep = strstr(s, "rep") != nullptr;
    str_copy(loop_error_text, sizeof loop_error_text, s);
    if (loop_depth >= MAX_LOOPS || loop_depth < 0) {
      loop_error = 1;
      return;
    }
    ++open_loops;
    const char* tag = target == 0 && !duzod ? "[loop] " : "";
    char head[WORD * 2];
    if (rep) {
      int count = 0;
      sscanf(condition, "%d", &count);
      char c = "abcd"[loop_depth];
      snprintf(head, sizeof head, "%sfor (int %c%d=0;%c%d<%d;%c%d++)", tag, c, loop_depth, c, loop_depth, count, c,
               loop_depth);
    } else if (model3) {
      local_context = expression_mode = 1;
      const char* c = result_parse_condition(condition);
      local_context = expression_mode = 0;
      snprintf(head, sizeof head, "%swhile (%s)", tag, c);
    } else {
      if (!comparison()) return;
      snprintf(head, sizeof head, "%swhile (%s%s%s)", tag, a, cmp, b);
    }
    suspended(head);
    suspended("{");
    ++loop_depth;
  } else {
    // An assignment.
    if (!strchr(s, '=')) {
      if (!strcmp(s, "phase") && !pixel_model && target == 0) {
        emit(list, "phase");
        phase_seen = 1;
        return;
      }
      str_copy(statement, sizeof statement, s);
      syntax_error = 1;
      return;
    }
    str_copy(init_statement, sizeof init_statement, s);
    char D[STRING_SLOT_SIZE];
    char* eq = strchr(s, '=');
    *eq = 0;
    if (!str_copy(D, sizeof D, s)) {
      fail("operand too long");
      return;
    }
    const char* E = eq + 1;
    int opens = 0, closes = 0;
    for (const char* c = E; *c; ++c) opens += *c == '(', closes += *c == ')';
    int tm = in_macro ? macro_temp_base : temp_base;
    // The low-level targets declare no typed locals: a constructor there is compiled as
    // any other expression.
    const bool low_constructor = !pixel_model && HasConstructorCall(E);
    if (!low_constructor && strstr(E, "mat") && opens == 1 && closes == 1 && !strstr(E, "_mat")) {
      result_width = 4;
      if (!pixel_model) return;
      bool present = false;
      for (int i = 0; i < local_name_count && i < MAX_CONSTANTS; ++i) present = present || !strcmp(local_names[i], D);
      if (!present) {
        char(*name)[NAME_SIZE] = local_names.At(local_name_count);
        if (!name) return fail(local_name_count >= MAX_CONSTANTS ? "too many names" : "out of memory");
        str_copy(*name, NAME_SIZE, D);
        ++local_name_count;
      }
      expression_mode = 1;
      compile(E, D, list);
      expression_mode = 0;
      if (isdefined(D) < 0) registerdefine(D);
      return;
    }
    if (!low_constructor && (strstr(E, "float") || (floating(E) && !strchr(D, '.')))) {
      result_width = 1;
      if (!pixel_model) return;
      if (!is_declared_name(D)) {
        // A float constructor writes the declaring form itself ("float x = float( v )").
        if (strncmp(E, "float(", 6)) emit(list, target == 1 ? "float %s" : "float %s;", D);
        char(*name)[NAME_SIZE] = declared_names.At(declared_name_count);
        if (!name) return fail(declared_name_count >= MAX_CONSTANTS ? "too many names" : "out of memory");
        str_copy(*name, NAME_SIZE, D);
        ++declared_name_count;
        fresh_local = 1;
      } else {
        fresh_local = 0;
      }
      floating(E);
      temp_mark = tm;
      expression_mode = local_context = 1;
      const char* R = compile(E, D, list);
      expression_mode = local_context = fresh_local = 0;
      if (!in_macro) close_temp_register();
      if (R && strcmp(R, D) && !(high_level() && Masked(R, D))) emit(list, "%s = %s", D, R);
      if (isdefined(D) < 0) registerdefine(D);
      return;
    }
    dest_conflict = (strlen(E) >= strlen(D) && strstr(E, D)) ? 1 : static_cast<unsigned char>(register_writeonly(D));
    output_statement = !strcmp(D, "Out") || !strcmp(D, "Depth");
    if (!numb(D) && is_declared_name(D)) local_context = 1;
    if (strchr(D, '.') && !CorrectModifiers(D)) statement_error = 1;
    char T[STRING_SLOT_SIZE];
    str_copy(T, sizeof T, var(D, 0));
    if (T[0] == 'n') str_copy(T, sizeof T, var(D, 0));
    temp_mark = tm;
    if (!last || pixel_model) {
      const char* dot = strrchr(T, '.');
      if (numb(T)) result_width = 0;
      else if (!dot || dot[1] == 'v') result_width = 4;
      else result_width = static_cast<int>(strlen(dot + 1));
      expression_mode = 1;
      const char* R = compile(E, T, list);
      expression_mode = 0;
      if (!in_macro) close_temp_register();
      if (R && strcmp(R, T) && !(high_level() && Masked(R, T))) {
        if (high_level()) emit(list, "%s = %s", T, R);
        else if (target == 2) emulate(EMU_MOV, T, R, "");
        else emit(list, "%s %s,%s", Inst[I_MOV][target == 1 ? 1 : 0], T, R);
      }
      if (isdefined(D) < 0) registerdefine(D);
    } else {
      char color[STRING_SLOT_SIZE] = "result.color";
      expression_mode = 1;
      const char* R = compile(E, color, list);
      expression_mode = 0;
      close_temp_register();
      if (R && strcmp(R, "result.color")) emit(list, "MOV result.color,%s", R);
    }
    local_context = 0;
  }
}

void CVertexProgram::unused_variables() {
  bool first = true;
  for (ShaderVar* v = variables.GetFirst(); v; v = variables.GetNext()) {
    // Inputs, outputs and constants are bound when a statement names them: used by
    // definition (the emulator spells constants by register, which no name test knows).
    if (v->kind == 1 || v->kind == 3 || v->kind == 4) continue;
    if (isbasicdefined(v->value) == 666) continue;
    if ((numb(v->value) || !is_declared_name(v->value)) && v->uses == 0) {
      // An earlier failure keeps its detail.
      if (first && !unused_error) {
        str_copy(unused_name, sizeof unused_name, v->text);
        if (!error_detail[0]) str_copy(error_detail, sizeof error_detail, v->value);
      }
      first = false;
      unused_error = 1;
    }
  }
  if (open_loops > 0) loop_error = 1;
  open_loops = 0;
}

int CVertexProgram::isbasicdefined(const char* name) {
  if (!name) return -1;
  char nm[512];
  str_copy(nm, sizeof nm, name);
  if (numb(nm)) return 666;
  if (char* dot = strchr(nm, '.')) *dot = 0;
  if (char* bracket = strchr(nm, '[')) *bracket = 0;
  for (int i = 0; i < MAX_PARAMETERS; ++i)
    if (parameter_names[i][0] && !strcmp(parameter_names[i], nm)) return 666;
  if (is_constant(nm) || is_ps_constant(nm) || is_output(nm) || is_input(nm) || !strncmp(nm, "Out", 3)) return 666;
  if (name[0] == 'S') {
    static const char* const words[] = {"SCALAR_1DIV3", "SCALAR_1DIV5", "SCALAR_1DIV10", "SCALAR_1DIV4", "SCALAR_HALF",
                                        "SCALAR_ZERO",  "SCALAR_ONE",   "SCALAR_PI",     "SPRITEZVALUE", "ZSCALE"};
    for (const char* w : words)
      if (!strcmp(name, w)) return 666;
    return -1;
  }
  if (!strcmp(name, "ZSCALE") || (name[0] == 'r' && name[1] >= '0' && name[1] <= '9')) return 666;
  return -1;
}

bool CVertexProgram::IsRegisterIn(int n, CList<Code>& list) {
  char want[16];
  snprintf(want, sizeof want, "r%d", n);
  for (CElement<Code>* e = list.First; e; e = e->next) {
    const char* t = e->data.text;
    const char* eq = strchr(t, '=');
    if (!eq) continue;
    const char* dot = strchr(t, '.');
    const char* end = dot && dot < eq ? dot : eq;
    char name[256];
    size_t k = 0;
    for (const char* c = t; c < end && k + 1 < sizeof name; ++c)
      if (!Blank(*c)) name[k++] = *c;
    name[k] = 0;
    if (!strcmp(name, want)) return true;
  }
  return false;
}

char* CVertexProgram::test_force_register(const char* operand) {
  static char result[8];
  char s[WORD + 1];
  if (!str_copy(s, sizeof s, operand)) return nullptr;
  size_t n = strlen(s);
  if (n >= 2 && s[0] == '(' && str_close_paren(s, 0) == static_cast<int>(n) - 1) {
    memmove(s, s + 1, n - 2);
    s[n - 2] = 0;
  }
  if (strncmp(s, "sample(", 7)) return nullptr;
  int v = 0;
  sscanf(s + 7, "%d", &v);
  if (target != 0) return nullptr;
  snprintf(result, sizeof result, "r%d", v >= 1 && v <= 5 ? v : 0);
  return result;
}
