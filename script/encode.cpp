// Expression encoding of the script compiler: names resolved into one-letter
// codes with index bytes, calls with their encoded argument lists, conditions
// with one-letter comparisons, and character constants turned into numbers.
#include <float.h>   // Required for: FLT_MAX
#include <stdio.h>   // Required for: snprintf()
#include <stdlib.h>  // Required for: free()
#include <string.h>  // Required for: strlen(), strcmp(), strstr(), memcpy(), memmove()

#include <initializer_list>

#include "script/exprscan.h"
#include "script/program.h"
#include "script/scriptlog.h"
#include "script/wordscan.h"

namespace {

const char kTooLong[] = "expression too long...";
const char kUnknownOperand[] = "unknown operand or variable not defined...";
const char kUnknownFunction[] = "unknown use of function...";
const char kUnknownField[] = "unknown field for structure...";
const char kArrayAsSingle[] = "invalid expression...array used as single";
const char kStructAsSingle[] = "invalid expression...structure used as single";
const char kSingleStructAsArray[] = "invalid expression...single struct used as an array";
const char kSingleAsArray[] = "invalid expression...single used as an array";
const char kParameterCount[] = "invalid call of function, invalid number of parameters...";

// Operands nest far less deeply than this in a 256-character statement.
const int kMaxDepth = 256;
// Function positions that two index bytes can carry.
const int kMaxFunctionPosition = 127 * 127 - 1 + 127;

struct MathName {
  const char* name;
  char letter;
};
const MathName kMath[] = {{"cosq", 'Q'}, {"sinq", 'R'}, {"tan", 'S'},  {"abs", 'U'},  {"sin", 'W'},  {"sqrt", 'Y'},
                          {"cos", 'Z'},  {"cosp", 'q'}, {"sinp", 'r'}, {"atan", 's'}, {"asin", 'w'}, {"acos", 'z'}};

char empty_text[1];

// The offending text is cut so that the message still fits the log line.
void TooLong(const char* context) {
  char cut[96];
  snprintf(cut, sizeof cut, "%.95s", context);
  AddDebug(kTooLong, cut);
}

char* Empty(Fonction* f) {
  char* t = f->memstring();
  if (t) return t;
  empty_text[0] = 0;
  return empty_text;
}

// The parts joined in a new pool text; too long (or a full pool) is reported
// against context and gives the empty text.
char* Join(Fonction* f, const char* context, std::initializer_list<const char*> parts) {
  size_t n = 0;
  for (const char* p : parts) n += strlen(p);
  char* t = n < RS_POOL_TEXT ? f->memstring() : nullptr;
  if (!t) {
    TooLong(context);
    return Empty(f);
  }
  size_t w = 0;
  for (const char* p : parts) {
    size_t k = strlen(p);
    memcpy(t + w, p, k);
    w += k;
  }
  t[w] = 0;
  return t;
}

// Position of the bracket closing the one at open ('(' or '['), or -1.
int Matching(const char* s, int open) {
  char o = s[open], c = o == '(' ? ')' : ']';
  int depth = 0;
  for (int i = open; s[i]; i++) {
    if (s[i] == o) depth++;
    else if (s[i] == c && --depth == 0) return i;
  }
  return -1;
}

bool Encloses(const char* s) { return s[0] == '(' && Matching(s, 0) == int(strlen(s)) - 1; }

// Copies s[from, from + n) into out (RS_TOKEN bytes); false when it does not fit.
bool Piece(const char* s, int from, int n, char* out) {
  if (n < 0 || n >= RS_TOKEN) return false;
  memcpy(out, s + from, size_t(n));
  out[n] = 0;
  return true;
}

bool OperatorOutsideParentheses(const char* s) {
  int depth = 0;
  for (int i = 0; s[i]; i++) {
    char c = s[i];
    if (c == '(') depth++;
    else if (c == ')') depth--;
    else if (depth == 0 && strchr("^|+-*/%", c)) return true;
  }
  return false;
}

// A minus written right after * / % is the sign of what follows.
bool SignMinus(const char* s, int i) { return s[i] == '-' && i > 0 && strchr("*/%", s[i - 1]); }

const Fonction* ListAt(const Fonction* f, int n) {
  const Fonction* g = f->list_head;
  for (int i = 0; g && i < n; i++) g = g->next;
  return g;
}

class Encoder {
 public:
  explicit Encoder(Fonction* f) : f_(f) {}
  char* Expression(const char* text, int depth);
  char* Condition(const char* text, int depth);
  char* Arguments(int n, char* args, int mode, int depth);

 private:
  char* Operand(char* s, bool op_in_brackets, bool wrapped, int depth);
  char* Call(const char* s, int open, bool wrapped, int depth);
  char* Variable(const char* s, bool op_in_brackets, bool wrapped, int depth);
  bool Checks(const char* s, const char* base, bool indexed, bool field);
  Fonction* f_;
};

char* Encoder::Expression(const char* text, int depth) {
  if (depth > kMaxDepth || strlen(text) >= RS_TOKEN) {
    TooLong(text);
    return Empty(f_);
  }
  char s[RS_TOKEN];
  ScriptCopyText(s, sizeof s, text);

  // A hash read stands alone in its expression: object.Peek(arguments).
  if (const char* peek = strstr(s, ".Peek")) {
    int point = int(peek - s);
    int from = 0;
    for (int i = point - 1; i >= 0; i--)
      if (strchr("&)*+,-/=^|", s[i])) {
        from = i + 1;
        break;
      }
    int open = point + 5;
    int close = s[open] == '(' ? Matching(s, open) : -1;
    char object[RS_TOKEN], args[RS_TOKEN];
    if (close < 0 || !Piece(s, from, point - from, object) || !Piece(s, open + 1, close - open - 1, args)) {
      AddDebug(kUnknownOperand, s);
      return Empty(f_);
    }
    char* code = Expression(object, depth + 1);
    char* list = Arguments(-1, args, 2, depth + 1);
    return Join(f_, s, {"H\x81:", code, "(", list, ")"});
  }

  if (!s[0]) return Empty(f_);
  bool wrapped = Encloses(s);
  if (wrapped) {
    size_t n = strlen(s);
    memmove(s, s + 1, n - 2);
    s[n - 2] = 0;
    if (!s[0]) return Empty(f_);
  }
  if (s[0] == '"') {
    char* t = Join(f_, s, {s});
    RSScript::rs_str_clean_gui(t);
    return t;
  }
  if (OperatorOutsideParentheses(s)) {
    for (const char* ops : {"+-", "%*/^|"}) {
      for (int i = 0; s[i]; i++) {
        if (!strchr(ops, s[i]) || SignMinus(s, i) || !BalancedAround(s, i)) continue;
        char left[RS_TOKEN], right[RS_TOKEN];
        Piece(s, 0, i, left);
        ScriptCopyText(right, sizeof right, s + i + 1);
        char op[2] = {s[i] == '%' ? '#' : s[i], 0};
        char* a = Expression(left, depth + 1);
        char* b = Expression(right, depth + 1);
        return wrapped ? Join(f_, s, {"(", a, op, b, ")"}) : Join(f_, s, {a, op, b});
      }
    }
    return Operand(s, true, wrapped, depth);
  }
  return Operand(s, false, wrapped, depth);
}

char* Encoder::Operand(char* s, bool op_in_brackets, bool wrapped, int depth) {
  if (!f_->IndexageTableauDim2(s, RS_TOKEN)) {
    TooLong(s);
    return Empty(f_);
  }
  if (RSScript::str_is_value(s)) return wrapped ? Join(f_, s, {"(", s, ")"}) : Join(f_, s, {s});
  int special = int(strcspn(s, "([."));
  if (s[special] == '(') return Call(s, special, wrapped, depth);
  if ((s[0] >= '0' && s[0] <= '9') || s[0] == '.' || s[0] == '-') {
    AddDebug(kUnknownOperand, s);
    return Empty(f_);
  }
  return Variable(s, op_in_brackets, wrapped, depth);
}

char* Encoder::Call(const char* s, int open, bool wrapped, int depth) {
  int close = Matching(s, open);
  char name[RS_TOKEN], args[RS_TOKEN];
  if (close < 0 || !Piece(s, 0, open, name) || !Piece(s, open + 1, close - open - 1, args)) {
    AddDebug(kUnknownFunction, s);
    return Empty(f_);
  }
  int n = name[0] ? f_->QuelleFonctionCall(name, ScriptArgumentCount(args)) : -1;
  if (n >= 0) {
    if (n > kMaxFunctionPosition) {
      TooLong(s);
      return Empty(f_);
    }
    const Fonction* callee = ListAt(f_, n);
    char* list = Arguments(n, args, callee && callee->variadic ? 2 : 0, depth + 1);
    char code[4] = {'F', char(n / 127 + 128), char(n % 127 + 128), 0};
    return Join(f_, s, {code, "(", list, ")"});
  }
  int x = name[0] ? Fonction::QuelleCharPtrFonction(name) : -1;
  if (x >= 0) {
    char* list = Arguments(x, args, 1, depth + 1);
    char code[3] = {'X', char(x + 128), 0};
    return wrapped ? Join(f_, s, {"(", code, "(", list, "))"}) : Join(f_, s, {code, "(", list, ")"});
  }
  for (const MathName& m : kMath) {
    if (strcmp(name, m.name) != 0) continue;
    char* arg = Expression(args, depth + 1);
    char code[2] = {m.letter, 0};
    return wrapped ? Join(f_, s, {"(", code, "(", arg, "))"}) : Join(f_, s, {code, "(", arg, ")"});
  }
  AddDebug(kUnknownFunction, s);
  return Empty(f_);
}

// The compile-time type checks of a variable access; false after a message.
bool Encoder::Checks(const char* s, const char* base, bool indexed, bool field) {
  const ::Variable* v = nullptr;
  if (int l = f_->QuelleVariable(base); l >= 0) v = &f_->vars[l];
  else if (int g = f_->QuelleVariableGlobale(base); g >= 0) v = &f_->globals[g];
  if (!v) return true;
  int elements = v->type == VAR_STRUCT ? v->init_len : v->size * (v->dim2 > 0 ? v->dim2 : 1);
  bool array = (v->type == VAR_INT_ARRAY || v->type == VAR_FLOAT_ARRAY || v->type == VAR_STRUCT) && elements > 1;
  const char* message = nullptr;
  if (array && !indexed) message = kArrayAsSingle;
  else if (!field && indexed && v->type == VAR_STRUCT && !f_->struct_mode) message = kStructAsSingle;
  else if (indexed && v->type == VAR_STRUCT && elements <= 1) message = kSingleStructAsArray;
  else if (!field && indexed && v->type != VAR_STRING && v->type != VAR_INT_ARRAY && v->type != VAR_FLOAT_ARRAY &&
           v->type != VAR_STRUCT)
    message = kSingleAsArray;
  if (!message) return true;
  AddDebug(message, s);
  return false;
}

char* Encoder::Variable(const char* s, bool op_in_brackets, bool wrapped, int depth) {
  // name, name[i], name.f, name[i].f, name.f[k], name[i].f[k]
  char base[RS_TOKEN], index[RS_TOKEN], field[RS_TOKEN], inner[RS_TOKEN];
  index[0] = field[0] = inner[0] = 0;
  bool indexed = false, has_field = false, field_indexed = false;
  int a, b;
  RSScript::rs_str_interval_get(s, &a, &b);
  int end_base = a >= 0 ? a : b >= 0 ? b : int(strlen(s));
  Piece(s, 0, end_base, base);
  if (a >= 0) {
    int close = Matching(s, a);
    if (close < 0 || !Piece(s, a + 1, close - a - 1, index)) {
      AddDebug(kUnknownOperand, s);
      return Empty(f_);
    }
    indexed = true;
  }
  if (b >= 0) {
    has_field = true;
    ScriptCopyText(field, sizeof field, s + b + 1);
    int open = int(strcspn(field, "["));
    if (field[open] == '[') {
      int close = Matching(field, open);
      if (close < 0 || !Piece(field, open + 1, close - open - 1, inner)) {
        AddDebug(kUnknownOperand, s);
        return Empty(f_);
      }
      field[open] = 0;
      field_indexed = true;
    }
  }

  if (!op_in_brackets && f_->QuelleTranslation(s) < 0 && f_->QuelleTranslationClass(s) < 0 &&
      !Checks(s, base, indexed, has_field))
    return Empty(f_);

  char letter = 0;
  int slot = -1;
  const ::Variable* var = nullptr;
  auto try_local = [&] {
    if (letter) return;
    if ((slot = f_->QuelleVariable(base)) >= 0) letter = 'V', var = &f_->vars[slot];
  };
  auto try_param = [&] {
    if (letter) return;
    if ((slot = f_->QuelParametre(base)) >= 0) letter = 'P', var = &f_->params[slot];
  };
  auto try_global = [&] {
    if (letter) return;
    if ((slot = f_->QuelleVariableGlobale(base)) >= 0) letter = 'G', var = &f_->globals[slot];
  };
  // Entry 0 cannot be carried: its byte would end the text.
  auto try_api = [&] {
    if (letter) return;
    int t = f_->QuelleTranslation(base);
    if (t > 0 && t < 256) letter = 'T', slot = t;
  };
  auto try_class = [&] {
    if (letter) return;
    int c = f_->QuelleTranslationClass(base);
    if (c >= 0 && c < 128) letter = 'C', slot = c;
  };
  if (op_in_brackets) {
    try_global();
    try_local();
    try_param();
    try_api();
  } else {
    try_api();
    try_class();
    try_local();
    try_param();
    try_global();
  }
  // Entry 0 has no index byte: a plain constant there is written as its value.
  if (!letter && !indexed && !has_field) {
    const int t = f_->QuelleTranslation(base);
    // Only values that read back as one plain number.
    if (t == 0 && f_->api[0].kind == TR_FLOAT_CONSTANT && f_->api[0].float_ptr && *f_->api[0].float_ptr >= 0 &&
        *f_->api[0].float_ptr <= FLT_MAX) {
      char number[32];
      snprintf(number, sizeof number, "%.9g", (double)*f_->api[0].float_ptr);
      if (strchr(number, '.') == nullptr && strchr(number, 'e') == nullptr) strcat(number, ".0");
      return Join(f_, s, {number});
    }
    if (t == 0 && f_->api[0].kind == TR_INT_CONSTANT && f_->api[0].int_ptr && *f_->api[0].int_ptr >= 0) {
      char number[16];
      snprintf(number, sizeof number, "%d", *f_->api[0].int_ptr);
      return Join(f_, s, {number});
    }
  }
  if (!letter || (letter != 'T' && slot > 127)) {
    AddDebug(kUnknownOperand, s);
    return Empty(f_);
  }

  char head[3] = {letter, char(letter == 'T' ? slot : slot + 128), 0};
  if (letter == 'C') return Join(f_, s, {head});
  const char* index_code = indexed ? Expression(index, depth + 1) : "";
  if (letter == 'T') return indexed ? Join(f_, s, {head, ":(", index_code, ")"}) : Join(f_, s, {head});

  char field_code[3] = {0, 0, 0};
  const char* inner_code = "";
  if (has_field) {
    // The structure type of the last variable of that name decides.
    const ::Variable* typed = nullptr;
    if (int l = f_->QuelleVariable(base); l >= 0) typed = &f_->vars[l];
    if (int p = f_->QuelParametre(base); p >= 0) typed = &f_->params[p];
    if (int g = f_->QuelleVariableGlobale(base); g >= 0) typed = &f_->globals[g];
    if (!typed) typed = var;
    int number = 0;
    if (typed && typed->type == VAR_STRUCT && f_->structs && f_->nstructs && typed->struct_type >= 0 &&
        typed->struct_type < *f_->nstructs) {
      number = f_->structs[typed->struct_type].GetPtr(field);
      if (number < 0 || number > 255) {
        AddDebug(kUnknownField, field);
        return Empty(f_);
      }
    }
    field_code[0] = number < 128 ? '~' : '@';
    field_code[1] = char(number < 128 ? number + 128 : number);
    if (field_indexed) inner_code = Expression(inner, depth + 1);
  }
  const char* open_index = indexed ? ":(" : "";
  const char* close_index = indexed ? ")" : "";
  const char* open_inner = field_indexed ? ":(" : "";
  const char* close_inner = field_indexed ? ")" : "";
  const char* lead = op_in_brackets && wrapped ? "(" : "";
  const char* tail = op_in_brackets && wrapped ? ")" : "";
  return Join(f_, s,
              {lead, head, open_index, index_code, close_index, field_code, open_inner, inner_code, close_inner, tail});
}

// mode 0: count checked against the callee; 1: intrinsic; 2: no check.
char* Encoder::Arguments(int n, char* args, int mode, int depth) {
  RSScript::rs_str_clean_gui(args);
  if (mode == 1) f_->has_intrinsic = 1;
  int level = f_->scratch_depth;
  if (depth > kMaxDepth || level < 0 || level >= RS_SCRATCH || !f_->scratch_text[level]) {
    TooLong(args);
    return Empty(f_);
  }
  char* out = f_->scratch_text[level];
  f_->scratch_depth = level + 1;
  out[0] = 0;
  size_t used = 0;
  int count = 0;
  bool failed = false;
  for (char* p = args; *p;) {
    int cut = RSScript::rs_str_char_prths_guil(p, ',');
    int len = cut < 0 ? int(strlen(p)) : cut;
    char piece[RS_TOKEN];
    if (!Piece(p, 0, len, piece)) {
      TooLong(args);
      failed = true;
      break;
    }
    const char* code;
    if (len >= 2 && piece[0] == '"' && piece[len - 1] == '"') {
      code = piece;
    } else {
      f_->struct_mode = 1;
      code = Expression(piece, depth + 1);
      f_->struct_mode = 0;
    }
    size_t k = strlen(code);
    if (used + k + (count ? 1 : 0) >= RS_SCRATCH_TEXT) {
      TooLong(args);
      failed = true;
      break;
    }
    if (count) out[used++] = ',';
    memcpy(out + used, code, k);
    used += k;
    out[used] = 0;
    count++;
    if (cut < 0) break;
    p += cut + 1;
    if (!*p) count++;  // a trailing comma leaves one empty argument
  }
  f_->scratch_depth = level;
  if (failed) {
    out[0] = 0;
    return out;
  }
  if (mode == 0 && n >= 0 && n < MAX_FUNCTIONS && f_->table && f_->table[n] && count != f_->table[n]->nparams)
    AddDebug2(kParameterCount, f_->table[n]->name ? f_->table[n]->name : "");
  return out;
}

char* Encoder::Condition(const char* text, int depth) {
  if (depth > kMaxDepth || strlen(text) >= RS_TOKEN) {
    TooLong(text);
    return nullptr;
  }
  char s[RS_TOKEN];
  ScriptCopyText(s, sizeof s, text);
  bool wrapped = Encloses(s);
  if (wrapped) {
    size_t n = strlen(s);
    memmove(s, s + 1, n - 2);
    s[n - 2] = 0;
  }
  if (ScriptOutsideQuotes(s, '&') < 0 && ScriptOutsideQuotes(s, '|') < 0) {
    int op = RSScript::rs_str_return_operator_if(s);
    char* code;
    if (op < 0) {
      char* e = Expression(s, depth + 1);
      code = Join(f_, s, {e, "a0"});
    } else {
      static const char kLetters[] = "abcdef";  // != == <= >= < >
      char* left = RSScript::rs_str_return_operator_left2(s);
      char* right = RSScript::rs_str_return_operator_right2(s);
      char* a = left ? Expression(left, depth + 1) : Empty(f_);
      char* b = right ? Expression(right, depth + 1) : Empty(f_);
      free(left);
      free(right);
      char letter[2] = {kLetters[op], 0};
      code = Join(f_, s, {a, letter, b});
    }
    return wrapped ? Join(f_, s, {"(", code, ")"}) : code;
  }
  for (int i = 0; s[i] && s[i + 1]; i++) {
    bool pair = (s[i] == '&' && s[i + 1] == '&') || (s[i] == '|' && s[i + 1] == '|');
    if (!pair) continue;
    char left[RS_TOKEN], right[RS_TOKEN];
    Piece(s, 0, i, left);
    ScriptCopyText(right, sizeof right, s + i + 2);
    if (!RSScript::rs_str_test_if_valid(left) || !RSScript::rs_str_test_if_valid(right)) continue;
    char* a = Condition(left, depth + 1);
    char* b = a ? Condition(right, depth + 1) : nullptr;
    if (!a || !b) return nullptr;
    char op[2] = {s[i], 0};
    return wrapped ? Join(f_, s, {"(", a, op, b, ")"}) : Join(f_, s, {a, op, b});
  }
  return nullptr;
}

}  // namespace

char* Fonction::RecursCompileSymbolicExpression(const char* text) { return Encoder(this).Expression(text ? text : "", 0); }

char* Fonction::RecursCompileSymbolicExpressionStruct(const char* text) {
  struct_mode = 1;
  char* code = RecursCompileSymbolicExpression(text);
  struct_mode = 0;
  return code;
}

char* Fonction::CompileParametres(int n, char* args) { return Encoder(this).Arguments(n, args, 0, 0); }

char* Fonction::CompileParametresX(int code, char* args) { return Encoder(this).Arguments(code, args, 1, 0); }

char* Fonction::CompileParametresArgs(int n, char* args) { return Encoder(this).Arguments(n, args, 2, 0); }

char* Fonction::RecursCompileBooleanExpression(const char* text) { return Encoder(this).Condition(text ? text : "", 0); }

bool RSScript::ConvertApostrophesToNumber(char* s, int capacity) {
  char out[4 * RS_TOKEN];
  int w = 0;
  bool str = false;
  const int room = int(sizeof out) - 8;
  for (int i = 0; s[i]; i++) {
    if (w >= room) return false;
    char c = s[i];
    if (c == '\\' && (s[i + 1] == '"' || s[i + 1] == '\'' || s[i + 1] == 'n')) {
      out[w++] = c;
      out[w++] = s[++i];
      continue;
    }
    if (c == '"') str = !str;
    if (str || c != '\'') {
      out[w++] = c;
      continue;
    }
    // A character constant: its escapes mean what they mean in C.
    int close = i + 1;
    while (s[close] && s[close] != '\'') close += s[close] == '\\' && s[close + 1] ? 2 : 1;
    int value = 0;
    if (close > i + 1) {
      value = (signed char)s[i + 1];
      if (s[i + 1] == '\\') {
        switch (s[i + 2]) {
          case '0': value = 0; break;
          case 'n': value = 10; break;
          case 't': value = 9; break;
          case 'r': value = 13; break;
          default: value = (signed char)s[i + 2]; break;
        }
      }
    }
    w += snprintf(out + w, sizeof out - size_t(w), "%d", value);
    if (!s[close]) break;
    i = close;
  }
  if (w >= capacity) return false;
  memcpy(s, out, size_t(w));
  s[w] = 0;
  return true;
}
