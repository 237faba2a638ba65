// Function body reader: statements read one at a time, blocks of if, else,
// while, for and switch tracked on a stack, each statement turned into
// operations of kinds 1 to 14.
#include <stdio.h>   // Required for: snprintf()
#include <stdlib.h>  // Required for: calloc(), free()
#include <string.h>  // Required for: strlen(), strchr(), strstr(), memcpy()

#include <new>  // Required for: std::nothrow

#include "script/program.h"
#include "script/scriptlog.h"
#include "script/virtualtextfile.h"
#include "script/wordscan.h"

namespace {

// The statement keywords a text holds as whole words outside strings and
// character literals, one bit each in the order of kKeywords.
const char* const kKeywords[] = {"switch", "case", "break", "for", "while", "else", "if", "return"};
enum { KW_SWITCH = 1, KW_CASE = 2, KW_BREAK = 4, KW_FOR = 8, KW_WHILE = 16, KW_ELSE = 32, KW_IF = 64, KW_RETURN = 128 };

int keywords(const char* s) {
  int found = 0;
  bool str = false, lit = false;
  for (size_t i = 0; s[i]; i++) {
    char c = s[i];
    if (c == '\\' && (s[i + 1] == '"' || s[i + 1] == '\'')) {
      i++;
      continue;
    }
    if (!str && !lit && c >= 'a' && c <= 'w' && (i == 0 || !ScriptWordChar(s[i - 1]))) {
      size_t n = 1;
      while (ScriptWordChar(s[i + n])) n++;
      for (int k = 0; k < 8; k++)
        if (strlen(kKeywords[k]) == n && strncmp(s + i, kKeywords[k], n) == 0) found |= 1 << k;
    }
    if (c == '"' && !lit) str = !str;
    else if (c == '\'' && !str) lit = !lit;
  }
  return found;
}

// Staging table of the locals of the function being read.
struct LocalTable {
  Variable* records = nullptr;
  int capacity = 0;
  bool busy = false;
  bool Reserve(int n) {
    if (n <= capacity) return true;
    Variable* more = static_cast<Variable*>(::operator new[](sizeof(Variable) * size_t(n), std::nothrow));
    if (!more) return false;
    ::operator delete[](records);
    records = more;
    capacity = n;
    return true;
  }
  ~LocalTable() { ::operator delete[](records); }
};
thread_local LocalTable local_table;

void cut_comments(char* s) {
  int h = ScriptOutsideQuotes(s, '#');
  if (h >= 0) s[h] = 0;
  int sl = ScriptOutsideQuotes(s, '/');
  if (sl >= 0 && s[sl + 1] == '/') s[sl] = 0;
}

char* text_256(const char* s) {
  size_t n = strlen(s);
  if (n > LINE_CAPACITY - 1) return nullptr;
  char* t = static_cast<char*>(calloc(LINE_CAPACITY, 1));
  if (t) memcpy(t, s, n);
  return t;
}

void remove_blanks(char* s) { RSScript::rs_str_clean(s); }

// The function's name followed by '(' at the start of the text or after one
// of the characters of set.
bool calls_itself(const char* text, const char* name, const char* set) {
  size_t n = strlen(name);
  if (!n) return false;
  for (const char* f = strstr(text, name); f; f = strstr(f + 1, name))
    if (f[n] == '(' && (f == text || strchr(set, f[-1]))) return true;
  return false;
}

}  // namespace

bool rs_next(VirtualTextFile* f, char separator, char* out, int capacity) {
  f->mark = f->position;
  f->mark_lines = f->lines;
  if (f->kind != VTF_MEMORY || !f->text || f->position >= f->size) return false;
  bool dq = false, ap = false;
  int depth = 0, taken = 0, stored = 0;
  char stop = 0;
  for (;;) {
    if (f->position >= f->size) return false;
    char c = f->text[f->position++];
    taken++;
    if (c == 0) return false;
    if (c == '\r') f->lines++;
    if (c == '"' && !ap) dq = !dq;
    else if (c == '\'' && !dq) ap = !ap;
    else if (!dq && !ap) {
      if (c == '(') depth++;
      else if (c == ')') depth--;
    }
    if (taken >= LINE_CAPACITY) return false;
    if (depth < 1 && (c == '\r' || c == '\n' || c == separator || f->position >= f->size)) {
      stop = c;
      break;
    }
    if (stored < capacity - 1) out[stored++] = c;
  }
  if (stop == separator && stored < capacity - 1) out[stored++] = separator;
  out[stored] = 0;
  return true;
}

namespace {

// From the mark: whether a semicolon (true) or an opening brace (false) comes
// first at parenthesis depth 0; quotes only suspend the counting. The position
// goes back to the mark.
bool semicolon_first(VirtualTextFile* f) {
  bool dq = false, ap = false;
  int depth = 0;
  bool result = true;
  for (int p = f->mark; p < f->size; p++) {
    char c = f->text[p];
    if (c == '"' && !ap) dq = !dq;
    else if (c == '\'' && !dq) ap = !ap;
    else if (!dq && !ap) {
      if (c == '(') depth++;
      else if (c == ')') depth--;
    }
    if (depth < 1 && c == ';') break;
    if (depth < 1 && c == '{') {
      result = false;
      break;
    }
  }
  f->position = f->mark;
  f->lines = f->mark_lines;
  return result;
}

// Moves from the mark to just past the first c.
void past_first(VirtualTextFile* f, char c) {
  f->position = f->mark;
  f->lines = f->mark_lines;
  while (f->position < f->size) {
    char x = f->text[f->position++];
    if (x == '\r') f->lines++;
    if (x == c) break;
  }
}

}  // namespace

bool rs_single_op_following(VirtualTextFile* f) { return semicolon_first(f); }

void rs_seek_end_condition(VirtualTextFile* f) {
  past_first(f, '(');
  int depth = 1;
  while (f->position < f->size && depth > 0) {
    char x = f->text[f->position++];
    if (x == '\r') f->lines++;
    if (x == '(') depth++;
    else if (x == ')') depth--;
  }
}

void rs_seek_end_else(VirtualTextFile* f) {
  f->position = f->mark;
  f->lines = f->mark_lines;
  while (f->position < f->size) {
    int p = f->position;
    if (p + 4 <= f->size && strncmp(f->text + p, "else", 4) == 0 && (p == 0 || !ScriptWordChar(f->text[p - 1])) &&
        (p + 4 >= f->size || !ScriptWordChar(f->text[p + 4]))) {
      f->position += 4;
      return;
    }
    if (f->text[f->position] == '\r') f->lines++;
    f->position++;
  }
}

void cnv_char_from_apostrophes(char* s, int) {
  bool str = false;
  int w = 0;
  for (int i = 0; s[i];) {
    if (s[i] == '\\' && s[i + 1] == '"') {
      s[w++] = s[i++];
      s[w++] = s[i++];
      continue;
    }
    if (s[i] == '"') str = !str;
    if (!str && s[i] == '\'' && s[i + 1] && s[i + 2] == '\'') {
      char code[8];
      int n = snprintf(code, sizeof code, "%d", (unsigned char)s[i + 1]);
      memcpy(s + w, code, size_t(n));
      w += n;
      i += 3;
      continue;
    }
    s[w++] = s[i++];
  }
  s[w] = 0;
}

namespace {

struct Block {
  int kind;
  char* text;
  int single;
};

class BodyReader {
 public:
  BodyReader(Fonction* fn, VirtualTextFile* f) : fn(fn), f(f) {}
  ~BodyReader() {
    for (int i = 1; i <= n; i++) free(stack[i].text);
  }
  bool Read(const char* parameters);

 private:
  Fonction* fn;
  VirtualTextFile* f;
  Block stack[MAX_BLOCKS + 1] = {};
  int n = 0;
  char pending[LINE_CAPACITY] = {};
  bool has_pending = false;
  char current[LINE_CAPACITY] = {};

  bool Fail(const char* message, const char* text) {
    AddDebug(message, text);
    return false;
  }
  bool Push(int kind, char* text, int single) {
    if (n >= MAX_BLOCKS) {
      free(text);
      return Fail("too many nested blocks...", "");
    }
    n++;
    stack[n] = Block{kind, text, single};
    return true;
  }
  void CloseOne() {
    Block& b = stack[n];
    char* op2 = (b.kind == TYPE_NEXT || b.kind == TYPE_ENDWHILE) ? b.text : nullptr;
    if (!op2) free(b.text);
    b.text = nullptr;
    int before = fn->nops;
    fn->AddOperation(uint8_t(b.kind), nullptr, op2, nullptr);
    if (fn->nops > before && b.kind == TYPE_FINCONDITION) fn->program->scratch_ops[fn->nops - 1].single_statement = uint8_t(b.single);
    n--;
  }
  void CompleteSingles() {
    while (n >= 1 && stack[n].single) CloseOne();
  }
  bool ReadStatement(char* out) {
    if (rs_next(f, ';', out, LINE_CAPACITY)) return true;
    out[0] = 0;
    // A failure inside the text is a statement of 256 characters or more (or
    // a zero character); the end of the text is found by the end test.
    if (f->position < f->size) return Fail("statement too long...", "");
    return true;
  }
  bool OpenBlock(int kind, char* text);
  bool ClosingBraces(char* statement);
  bool Else(const char* statement);
  bool OtherStatement(char* statement);
  bool Assignment(char* statement);
  bool ParenText(const char* statement, char* out);
};

bool BodyReader::ParenText(const char* statement, char* out) {
  char* inside = fn->rs_str_return_parentheses(statement);
  if (!inside || strlen(inside) > LINE_CAPACITY - 1) return false;
  ScriptCopyText(out, LINE_CAPACITY, inside);
  remove_blanks(out);
  return true;
}

bool BodyReader::OpenBlock(int kind, char* text) {
  if (semicolon_first(f)) {
    rs_seek_end_condition(f);
    f->mark = f->position;
    f->mark_lines = f->lines;
    if (!Push(kind, text, 1)) return false;
    if (!ReadStatement(pending)) return false;
    has_pending = true;
    return true;
  }
  if (!Push(kind, text, 0)) return false;
  past_first(f, '{');
  f->mark = f->position;
  f->mark_lines = f->lines;
  if (!ReadStatement(pending)) return false;
  has_pending = true;
  return true;
}

bool BodyReader::ClosingBraces(char* statement) {
  for (;;) {
    CloseOne();
    CompleteSingles();
    past_first(f, '}');
    f->mark = f->position;
    f->mark_lines = f->lines;
    if (!ReadStatement(statement)) return false;
    if (RSScript::rs_str_is_end(statement) && n >= 1) continue;
    current[0] = 0;
    ScriptCopyText(pending, sizeof pending, statement);
    has_pending = true;
    return true;
  }
}

bool BodyReader::Else(const char* statement) {
  OperationScaned* ops = fn->program->scratch_ops;
  if (fn->nops < 1 || ops[fn->nops - 1].kind != TYPE_FINCONDITION) return Fail("no if matching else...", statement);
  int e = fn->nops - 1;
  if (ops[e].single_statement == 1 && e >= 1 && ops[e - 1].kind == TYPE_FINCONDITION && ops[e - 1].single_statement == 1) {
    int first = e;
    while (first >= 1 && ops[first - 1].kind == TYPE_FINCONDITION && ops[first - 1].single_statement == 1) first--;
    for (int k = first + 1; k <= e; k++)
      if (!Push(TYPE_FINCONDITION, nullptr, 1)) return false;
    e = first;
  }
  ops[e].kind = TYPE_ELSE;
  fn->nops = e + 1;
  if (semicolon_first(f)) {
    if (!Push(TYPE_FINCONDITION, nullptr, 1)) return false;
    rs_seek_end_else(f);
    f->mark = f->position;
    f->mark_lines = f->lines;
  } else {
    if (!Push(TYPE_FINCONDITION, nullptr, 0)) return false;
    past_first(f, '{');
    f->mark = f->position;
    f->mark_lines = f->lines;
  }
  if (!ReadStatement(pending)) return false;
  has_pending = true;
  return true;
}

bool BodyReader::OtherStatement(char* s) {
  if (strstr(s, "struct ")) {
    int semi = RSScript::rs_str_char(s, ';');
    if (semi < 0) return Fail("structure definition inside function...", s);
    s[semi + 1] = 0;
    int start = RSScript::rs_str_return_ptr_left_char_nostar(s, ';');
    char var[LINE_CAPACITY];
    snprintf(var, sizeof var, "%.*s", semi - start, s + start);
    int count = 1;
    char* bracket = strchr(var, '[');
    if (bracket) {
      if (sscanf(bracket, "[%d]", &count) != 1 || count < 1) {
        AddDebug2("error defining struct array...", s);
        return true;
      }
      *bracket = 0;
    }
    remove_blanks(var);
    if (fn->FindVar(var) >= 0) return Fail("redefinition of variable", var);
    for (int i = 0; i < fn->nglobals && fn->globals; i++)
      if (fn->globals[i].name && strcmp(fn->globals[i].name, var) == 0) return Fail("redefinition of variable (conflict)", var);
    // The type name: the last word before the variable part.
    char head[LINE_CAPACITY];
    snprintf(head, sizeof head, "%.*s", start, s);
    int end = int(strlen(head));
    while (end > 0 && (head[end - 1] == ' ' || head[end - 1] == '\t')) end--;
    head[end] = ';';
    head[end + 1] = 0;
    int tstart = RSScript::rs_str_return_ptr_left_char(head, ';');
    char type_name[LINE_CAPACITY];
    snprintf(type_name, sizeof type_name, "%.*s", end - tstart, head + tstart);
    char* name = strdup(var);
    fn->NewStruct(name, type_name, count);
    return true;
  }
  if (RSScript::rs_str_text_void(s) || RSScript::rs_str_is_end(s) || RSScript::rs_str_is_begin(s) || strcmp(s, ";") == 0)
    return true;
  AddDebug2("definition syntax error...", s);
  return true;
}

bool BodyReader::Assignment(char* s) {
  if (calls_itself(s, fn->name, "=+-/*%|^<>!\t()~ ")) fn->recursive = 1;
  remove_blanks(s);
  int op = RSScript::rs_str_return_operator(s);
  if (op < 0) {
    AddDebug2("definition syntax error...", s);
    return true;
  }
  char* left = RSScript::rs_str_return_operator_left(s);
  char* right = (op == OP_INC || op == OP_DEC) ? text_256("") : RSScript::rs_str_return_operator_right(s);
  char* opt = text_256(sOP[op]);
  if (op == OP_TILDE) {
    free(left);
    free(right);
    free(opt);
  } else {
    fn->AddOperation(TYPE_OPERATION, left, opt, right);
  }
  CompleteSingles();
  return true;
}

bool BodyReader::Read(const char* parameters) {
  Program* prog = fn->program;
  // Storage only: append() makes each record as a local is declared.
  if (!fn->vars) fn->vars = static_cast<Variable*>(::operator new[](sizeof(Variable) * size_t(prog->max_locals)));
  // Only the records written since the last clearing hold anything.
  for (int i = 0; i < prog->scratch_high; i++) prog->scratch_ops[i] = OperationScaned();
  prog->scratch_high = 0;
  SetFnDebug(fn->name);
  fn->nparams = 0;
  if (parameters && parameters[0] && !TraitementDefinitionDeParametres(fn, parameters))
    return Fail("error defining function...", fn->name);
  fn->nops = 0;
  char line[LINE_CAPACITY];
  while (f->position < f->size) {
    line[0] = 0;
    f->GetS(line, sizeof line);
    if (RSScript::rs_str_is_begin(line)) break;
  }
  char s[LINE_CAPACITY];
  for (;;) {
    if (RSScript::rs_str_is_end(current) && n == 0) break;
    if (f->position >= f->size && !has_pending) return Fail("syntax error...", current);
    if (has_pending) {
      memcpy(s, pending, sizeof s);
      has_pending = false;
    } else {
      position_in_script_debug = f->lines;
      if (!ReadStatement(s)) return false;
    }
    cut_comments(s);
    cnv_char_from_apostrophes(s, LINE_CAPACITY);
    memcpy(current, s, sizeof current);
    if (s[0]) {
      int bad = RSScript::BadUseFunction(s);
      if (bad) {
        const char* m = RSScript::BadUseMessage(bad);
        if (m) AddDebug(m, "");
        return false;
      }
    }
    if (IsAFonctionDefined(s)) return Fail("brace missing ???", s);
    if (RSScript::rs_str_is_end(s) && n >= 1) {
      if (!ClosingBraces(s)) return false;
      continue;
    }
    char text[LINE_CAPACITY];
    const int kw = keywords(s);
    if (kw & KW_SWITCH) {
      if (!ParenText(s, text)) {
        AddDebug("bad argument...", s);
        continue;
      }
      fn->AddOperation(TYPE_SWITCH, nullptr, text_256(text), nullptr);
      if (!Push(TYPE_ENDSWITCH, nullptr, 0)) return false;
    } else if (kw & KW_CASE) {
      int colon = RSScript::rs_str_char(s, ':');
      if (colon < 0) {
        AddDebug("syntax error...", s);
        continue;
      }
      char cut[LINE_CAPACITY];
      snprintf(cut, sizeof cut, "%.*s", colon + 1, s);
      int start = RSScript::rs_str_return_ptr_left_char(cut, ':');
      snprintf(text, sizeof text, "%.*s", colon - start, cut + start);
      remove_blanks(text);
      fn->AddOperation(TYPE_CASE, nullptr, text_256(text), nullptr);
    } else if (kw & KW_BREAK) {
      fn->AddOperation(TYPE_BREAK, nullptr, nullptr, nullptr);
      CompleteSingles();
    } else if (kw & KW_FOR) {
      if (!ParenText(s, text)) return Fail("syntax error...", s);
      char *var = nullptr, *start = nullptr, *cond = nullptr, *step = nullptr;
      if (!rs_scan_fornext(text, &var, &start, &cond, &step)) {
        bool step_refused = var && start && cond && !step;
        free(var);
        free(start);
        free(cond);
        free(step);
        return Fail(step_refused ? "invalid for step..." : "syntax error...", s);
      }
      char* closing = text_256(var);
      fn->AddOperation2(TYPE_FOR, step, var, start, cond);
      if (!OpenBlock(TYPE_NEXT, closing)) return false;
    } else if (kw & KW_WHILE) {
      if (!ParenText(s, text)) return Fail("syntax error...", s);
      fn->AddOperation(TYPE_WHILE, nullptr, text_256(text), nullptr);
      if (!OpenBlock(TYPE_ENDWHILE, text_256(text))) return false;
    } else if (kw & KW_ELSE) {
      if (!Else(s)) return false;
    } else if (kw & KW_IF) {
      char* inside = fn->rs_str_return_parentheses(s);
      if (!inside || strlen(inside) > LINE_CAPACITY - 1) return Fail("syntax error...", s);
      ScriptCopyText(text, sizeof text, inside);
      if (calls_itself(text, fn->name, "=+-/*%|^<>!\t() ")) fn->recursive = 1;
      remove_blanks(text);
      fn->AddOperation(TYPE_CONDITION, nullptr, text_256(text), nullptr);
      if (!OpenBlock(TYPE_FINCONDITION, nullptr)) return false;
    } else if (kw & KW_RETURN) {
      if (fn->parallel) return Fail("parallels can not return a value", s);
      const char* r = strstr(s, "return") + 6;
      if (*r == ' ' || *r == '\t' || *r == ';') r++;
      const char* semi = strchr(r, ';');
      snprintf(text, sizeof text, "%.*s", semi ? int(semi - r) : int(strlen(r)), r);
      if (calls_itself(text, fn->name, "=+-/*%|^<>!\t() ")) fn->recursive = 1;
      remove_blanks(text);
      fn->AddOperation(TYPE_RETOUR, nullptr, nullptr, text_256(text));
      CompleteSingles();
    } else if (ScriptOutsideQuotes(s, '(') >= 0 && RSScript::rs_str_test_operateur(s) == -1) {
      if (!strchr(s, ';')) {
        AddDebug2("missing semicolon...", s);
        return false;
      }
      if (fn->name && fn->name[0] && strstr(s, fn->name)) fn->recursive = 1;
      fn->AddOperation(TYPE_ACTION, nullptr, text_256(s), nullptr);
      CompleteSingles();
    } else if (Definition(s)) {
      if (strstr(s, "sizeof")) AddDebug2("you can not use 'sizeof' here...", s);
      else rs_function_get_def(f, fn);
      current[0] = 0;
    } else if (RSScript::rs_str_test_operateur(s) == -1) {
      if (!OtherStatement(s)) return false;
    } else {
      if (!Assignment(s)) return false;
    }
  }
  if (fn->nops > 0 && !fn->ops) {
    fn->ops = new OperationScaned[size_t(fn->nops)];
    for (int i = 0; i < fn->nops; i++) {
      fn->ops[i] = prog->scratch_ops[i];
      prog->scratch_ops[i] = OperationScaned();
    }
  }
  if (fn->recursive) fn->AllocateFrames();
  return true;
}

}  // namespace

bool Fonction::ReadFonctionFromFile(VirtualTextFile* file, const char* parameters) {
  if (!program || !program->scratch_ops) return false;
  // The locals are declared into a table of full capacity kept for the
  // thread's reads, and keep a table of their own size afterwards.
  LocalTable& table = local_table;
  bool staged = !vars && !table.busy && table.Reserve(program->max_locals) && table.records;
  if (staged) {
    vars = table.records;
    table.busy = true;
  }
  BodyReader reader(this, file);
  bool ok = reader.Read(parameters);
  if (staged) {
    table.busy = false;
    Variable* own = nvars > 0 ? static_cast<Variable*>(::operator new[](sizeof(Variable) * size_t(nvars))) : nullptr;
    if (own) memcpy(static_cast<void*>(own), table.records, sizeof(Variable) * size_t(nvars));
    vars = own;
  }
  if (!ok) {
    // The staged operations of a refused body are given back.
    for (int i = 0; i < program->scratch_high; i++) {
      program->scratch_ops[i].release();
      program->scratch_ops[i] = OperationScaned();
    }
    program->scratch_high = 0;
    nops = 0;
  }
  return ok;
}
