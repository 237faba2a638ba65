// Script text helpers: cleaners, finders, extractors, operator pickers and the
// encoded-text range scanners of RSScript, with its scratch texts and pool.
#include "script/rsscript.h"
#include "script/wordscan.h"

#include <stdlib.h>  // Required for: malloc(), calloc(), free(), atof()
#include <string.h>  // Required for: strlen(), strstr(), memcpy(), strncmp()

const char* const sOP[14] = {"", "==", "<=", ">=", "<", ">", "++", "--", "+=", "-=", "*=", "/=", "=", "~"};

thread_local RSScript RSS;

namespace {

// Quote states while walking forwards. A double quote toggles the string state;
// an apostrophe toggles the literal state outside strings.
struct Quotes {
  bool str = false;
  bool lit = false;
  bool outside() const { return !str && !lit; }
  void step(char c) {
    if (c == '"' && !lit) str = !str;
    else if (c == '\'' && !str) lit = !lit;
  }
};

// Escape rewriting shared by the cleaners: returns the characters written at
// out (0, 1 or 2) for the escape at s[i], and sets *used to the input consumed;
// -1 when s[i] starts no escape.
int clean_escape(const char* s, int i, char* out, int* used) {
  if (s[i] != '\\') return -1;
  char n = s[i + 1];
  if (n == 'n') {
    out[0] = '\r';
    out[1] = '\n';
    *used = 2;
    return 2;
  }
  if (n == 't') {
    out[0] = '\t';
    *used = 2;
    return 1;
  }
  if (n == '"' || n == '\'') {
    out[0] = '\\';
    out[1] = n;
    *used = 2;
    return 2;
  }
  return -1;
}

// Copies a range into a result text; null when it does not fit.
char* put_result(char* dst, int cap, const char* src, int n) {
  if (!dst || n < 0 || n >= cap) return nullptr;
  memcpy(dst, src, n);
  dst[n] = 0;
  return dst;
}

char* new_text_256(const char* src, int n) {
  char* t = static_cast<char*>(calloc(RS_POOL_TEXT, 1));
  if (!t) return nullptr;
  if (n > RS_POOL_TEXT - 1) n = RS_POOL_TEXT - 1;
  if (n > 0) memcpy(t, src, n);
  t[n] = 0;
  return t;
}

// Closing parenthesis of the one at position open, counted outside strings and
// character literals (escaped quotes stepped over when escapes is set), or
// outside strings only when literals is false; -1 when it is not closed.
int closing_paren(const char* s, int open, bool literals, bool escapes) {
  int level = 0;
  bool str = false, lit = false;
  for (int i = open; s[i]; i++) {
    char c = s[i];
    if (escapes && c == '\\' && (s[i + 1] == '"' || s[i + 1] == '\'')) {
      i++;
      continue;
    }
    if (c == '"' && !lit) {
      str = !str;
      continue;
    }
    if (literals && c == '\'' && !str) {
      lit = !lit;
      continue;
    }
    if (str || lit) continue;
    if (c == '(') level++;
    else if (c == ')') {
      level--;
      if (level == 0) return i;
    }
  }
  return -1;
}

// First opening parenthesis outside strings (and literals when asked).
int first_open_paren(const char* s, bool literals, bool escapes) {
  bool str = false, lit = false;
  for (int i = 0; s[i]; i++) {
    char c = s[i];
    if (escapes && c == '\\' && (s[i + 1] == '"' || s[i + 1] == '\'')) {
      i++;
      continue;
    }
    if (c == '"' && !lit) str = !str;
    else if (literals && c == '\'' && !str) lit = !lit;
    else if (c == '(' && !str && !lit) return i;
  }
  return -1;
}

int closing_bracket(const char* s, int open) {
  int level = 0;
  for (int i = open; s[i]; i++) {
    if (s[i] == '[') level++;
    else if (s[i] == ']') {
      level--;
      if (level == 0) return i;
    }
  }
  return -1;
}

}  // namespace

RSScript::RSScript()
    : owns_buffers(1),
      shared_buffers(0),
      short_result(nullptr),
      token(nullptr),
      vector_value{0, 0, 0},
      long_result(nullptr),
      long_result2(nullptr),
      work_text{},
      tab_strings(nullptr),
      tab_strings_count(0),
      scratch_text{},
      scratch_depth(0),
      extra_long(nullptr),
      extra_short(nullptr),
      angle_factor(1.0f) {
  AllocateBuffers();
}

RSScript::RSScript(NoBuffers)
    : owns_buffers(0),
      shared_buffers(-1),
      short_result(nullptr),
      token(nullptr),
      vector_value{0, 0, 0},
      long_result(nullptr),
      long_result2(nullptr),
      work_text{},
      tab_strings(nullptr),
      tab_strings_count(0),
      scratch_text{},
      scratch_depth(0),
      extra_long(nullptr),
      extra_short(nullptr),
      angle_factor(1.0f) {}

RSScript::~RSScript() {
  if (owns_buffers) {
    FreeBuffers();
    owns_buffers = 0;
  }
}

void RSScript::AllocateBuffers() {
  if (short_result) return;
  short_result = static_cast<char*>(calloc(RS_SHORT, 1));
  token = static_cast<char*>(calloc(RS_TOKEN, 1));
  long_result = static_cast<char*>(calloc(RS_LONG, 1));
  long_result2 = static_cast<char*>(calloc(RS_LONG, 1));
  for (char*& w : work_text) w = static_cast<char*>(calloc(RS_WORK, 1));
  tab_strings = static_cast<char**>(calloc(RS_POOL, sizeof(char*)));
  for (char*& w : scratch_text) w = static_cast<char*>(calloc(RS_SCRATCH_TEXT, 1));
  extra_long = static_cast<char*>(calloc(RS_EXTRA_LONG, 1));
  extra_short = static_cast<char*>(calloc(RS_EXTRA_SHORT, 1));
  tab_strings_count = 0;
  scratch_depth = 0;
}

void RSScript::FreeBuffers() {
  if (tab_strings) FreeTabStrings();
  free(short_result);
  free(token);
  free(long_result);
  free(long_result2);
  for (char*& w : work_text) {
    free(w);
    w = nullptr;
  }
  free(tab_strings);
  for (char*& w : scratch_text) {
    free(w);
    w = nullptr;
  }
  free(extra_long);
  free(extra_short);
  short_result = token = long_result = long_result2 = extra_long = extra_short = nullptr;
  tab_strings = nullptr;
  tab_strings_count = 0;
}

void RSScript::BorrowBuffers(const RSScript& owner) {
  short_result = owner.short_result;
  token = owner.token;
  long_result = owner.long_result;
  long_result2 = owner.long_result2;
  for (int i = 0; i < RS_WORKS; i++) work_text[i] = owner.work_text[i];
  tab_strings = owner.tab_strings;
  tab_strings_count = 0;
  for (int i = 0; i < RS_SCRATCH; i++) scratch_text[i] = owner.scratch_text[i];
  scratch_depth = 0;
  extra_long = owner.extra_long;
  extra_short = owner.extra_short;
  owns_buffers = 0;
  shared_buffers = 1;
}

// ---- Cleaning ----

namespace {

// Rewrites s in place: each escape as clean_escape turns it (after on_escape), every
// other character through keep, which gives the character to write or 0 to drop it.
template <class Keep, class OnEscape>
void clean_walk(char* s, Keep keep, OnEscape on_escape) {
  int w = 0;
  for (int i = 0; s[i];) {
    int used = 0;
    char esc[2];
    int n = clean_escape(s, i, esc, &used);
    if (n >= 0) {
      on_escape();
      for (int k = 0; k < n; k++) s[w++] = esc[k];
      i += used;
      continue;
    }
    char c = keep(s[i++]);
    if (c) s[w++] = c;
  }
  s[w] = 0;
}

template <class Keep>
void clean_walk(char* s, Keep keep) {
  clean_walk(s, keep, [] {});
}

}  // namespace

void RSScript::rs_str_clean(char* s) {
  Quotes q;
  clean_walk(s, [&](char c) -> char {
    if (c == '\r' || c == '\n') return 0;
    if ((c == ' ' || c == '\t') && q.outside()) return 0;
    q.step(c);
    return c;
  });
}

void RSScript::rs_str_clean_gui(char* s) {
  Quotes q;
  clean_walk(s, [&](char c) -> char {
    if (c == ' ' && q.outside()) return 0;
    if ((c == '\t' || c == '\r' || c == '\n') && !q.str) return 0;
    q.step(c);
    return c;
  });
}

void RSScript::rs_str_clean2(char* s) {
  clean_walk(s, [](char c) -> char {
    if (c == '\r' || c == '\n') return 0;
    return c == '\t' ? ' ' : c;
  });
}

void RSScript::rs_str_clean21(char* s) {
  bool seen = false;
  clean_walk(
      s,
      [&](char c) -> char {
        if (c == '\r' || c == '\n') return 0;
        if (c == '\t') return seen ? ' ' : 0;
        seen = true;
        return c;
      },
      [&] { seen = true; });
}

void RSScript::rs_str_clean00(char* s) {
  Quotes q;
  bool equals = false;
  clean_walk(s, [&](char c) -> char {
    if (c == '\r' || c == '\n') return 0;
    if (equals && (c == ' ' || c == '\t') && q.outside()) return 0;
    if (c == '=') equals = true;
    q.step(c);
    return c;
  });
}

void RSScript::rs_str_upcase(char* s) {
  for (; *s; s++)
    if (*s >= 'a' && *s <= 'z') *s = char(*s - 'a' + 'A');
}

char* RSScript::rs_str_add_parentheses(char* s) {
  int n = int(strlen(s));
  if (n > 517) return nullptr;
  memmove(s + 1, s, n);
  s[0] = '(';
  s[n + 1] = ')';
  s[n + 2] = 0;
  return s;
}

// ---- Finding ----

int RSScript::rs_str_char(const char* s, char c) {
  for (int i = 0; s[i]; i++)
    if (s[i] == c) return i;
  return -1;
}

int RSScript::rs_str_char_count(const char* s, char c) {
  int n = 0;
  for (; *s; s++)
    if (*s == c) n++;
  return n;
}

int RSScript::rs_str_char_from(const char* s, int from, char c) {
  int len = int(strlen(s));
  if (from >= len) from = len - 1;
  for (int i = from; i >= 0; i--)
    if (s[i] == c) return i;
  return -1;
}

int RSScript::rs_str_char_prths_from(char* s, int from, char c) {
  int len = int(strlen(s));
  if (from >= len) from = len - 1;
  int level = 0;
  bool str = false, lit = false;
  for (int i = from; i >= 0; i--) {
    if (i >= 2 && s[i - 1] == '\\') {
      s[i] = '\'';
      continue;
    }
    char ch = s[i];
    if (ch == '"' && !lit) {
      str = !str;
      continue;
    }
    if (ch == '\'' && !str) {
      lit = !lit;
      continue;
    }
    if (str || lit) continue;
    if (ch == '(') level--;
    if (ch == c && level == 0) return i;
    if (ch == ')') level++;
  }
  return -1;
}

int RSScript::rs_str_char_gui(const char* s, char c) {
  Quotes q;
  for (int i = 0; s[i]; i++) {
    if (s[i] == '\\' && (s[i + 1] == '"' || s[i + 1] == '\'')) {
      i++;
      continue;
    }
    if (s[i] == c && q.outside()) return i;
    q.step(s[i]);
  }
  return -1;
}

int RSScript::rs_str_char_gui2(const char* s, char c) {
  Quotes q;
  int level = 0;
  for (int i = 0; s[i]; i++) {
    if (s[i] == '\\' && s[i + 1] == '"') {
      i++;
      continue;
    }
    if (q.outside()) {
      if (s[i] == '}') level--;
      if (s[i] == c && level == 0) return i;
      if (s[i] == '{') level++;
    }
    q.step(s[i]);
  }
  return -1;
}

int RSScript::rs_str_char_prths(const char* s, char c) {
  int level = 0;
  for (int i = 0; s[i]; i++) {
    if (s[i] == ')') level--;
    if (s[i] == c && level == 0) return i;
    if (s[i] == '(') level++;
  }
  return -1;
}

int RSScript::rs_str_char_prths_guil(const char* s, char c) {
  int level = 0;
  bool str = false;
  for (int i = 0; s[i]; i++) {
    if (s[i] == '\\' && s[i + 1] == '"') {
      i++;
      continue;
    }
    if (!str && s[i] == ')') level--;
    if (s[i] == c && level == 0 && !str) return i;
    if (!str && s[i] == '(') level++;
    if (s[i] == '"') str = !str;
  }
  return -1;
}

int RSScript::rs_str_char_fn_left(const char* s) {
  int semi = rs_str_char(s, ';');
  if (semi < 0) return -1;
  int count = 0;
  bool str = false;
  for (int i = semi - 1; i >= 0; i--) {
    char c = s[i];
    if (c == '"') str = !str;
    else if (c == ')') count++;
    else if (c == '(') {
      count--;
      if (count == 0 && !str) return i;
    }
  }
  return 0;
}

namespace {
int ptr_left_char(const char* s, char c, bool star) {
  int last = -1;
  for (int i = 0; s[i]; i++)
    if (s[i] == c) last = i;
  if (last < 0) return 0;
  for (int i = last - 1; i >= 0; i--)
    if (s[i] == ' ' || s[i] == '=' || (star && s[i] == '*')) return i + 1;
  return 0;
}
}  // namespace

int RSScript::rs_str_return_ptr_left_char(const char* s, char c) { return ptr_left_char(s, c, true); }

int RSScript::rs_str_return_ptr_left_char_nostar(const char* s, char c) { return ptr_left_char(s, c, false); }

int RSScript::rs_str_getpos_last_string(const char* s) {
  int p = 0;
  for (int i = 0; s[i]; i++)
    if (s[i] == ' ' || s[i] == '*') p = i + 1;
  return p;
}

int RSScript::rs_i_str_match(const char* s, const char* word) {
  if (!*s) return -1;
  if (!*word) return 0;
  const char* f = strstr(s, word);
  return f ? int(f - s) : -1;
}

void RSScript::rs_str_interval_get(const char* s, int* a, int* b) {
  int point = rs_str_char(s, '.');
  int bracket = rs_str_char(s, '[');
  if (point < 0) {
    *a = bracket;
    *b = -1;
    return;
  }
  if (bracket < 0 || point < bracket) {
    *a = -1;
    *b = point;
    return;
  }
  *a = bracket;
  *b = -1;
  int close = closing_bracket(s, bracket);
  if (close < 0) return;
  for (int i = close + 1; s[i]; i++)
    if (s[i] == '.') {
      *b = i;
      return;
    }
}

int RSScript::rs_str_interval_get_end_ptr(const char* s, int p) {
  if (p < 0 || p >= int(strlen(s))) return -1;
  return closing_bracket(s, p);
}

// ---- Tests ----

int RSScript::rs_str_match(const char* s, const char* word) {
  if (!*s) return 0;
  return strstr(s, word) ? 1 : 0;
}

int RSScript::rs_str_matchg(const char* s, const char* word) {
  int n = int(strlen(word));
  Quotes q;
  for (int i = 0; s[i]; i++) {
    if (s[i] == '\\' && (s[i + 1] == '"' || s[i + 1] == '\'')) {
      i++;
      continue;
    }
    if (q.outside() && strncmp(s + i, word, n) == 0) return 1;
    q.step(s[i]);
  }
  return 0;
}

int RSScript::rs_str_matchtab(const char* s, const char* word) {
  int n = int(strlen(word));
  for (int i = 0; s[i]; i++)
    if (strncmp(s + i, word, n) == 0 && s[i + n] == '\t') return 1;
  return 0;
}

int RSScript::rs_str_match_word(const char* s, const char* word) {
  int n = int(strlen(word));
  if (n == 0) return 0;
  for (const char* f = strstr(s, word); f; f = strstr(f + 1, word)) {
    bool left = f == s || !ScriptWordChar(f[-1]);
    // A keyword that begins with '#' needs no test on its left.
    if (word[0] == '#') left = true;
    bool right = !ScriptWordChar(f[n]);
    if (left && right) return 1;
  }
  return 0;
}

namespace {
int brace_outside(const char* s, char b) {
  Quotes q;
  for (int i = 0; s[i]; i++) {
    if (s[i] == '\\' && (s[i + 1] == '"' || s[i + 1] == '\'')) {
      i++;
      continue;
    }
    if (s[i] == b && q.outside()) return 1;
    q.step(s[i]);
  }
  return 0;
}
}  // namespace

int RSScript::rs_str_is_begin(const char* s) { return brace_outside(s, '{'); }

int RSScript::rs_str_is_end(const char* s) { return brace_outside(s, '}'); }

int RSScript::rs_str_is_parentheses_englobant(const char* s) {
  if (s[0] != '(') return 0;
  int len = int(strlen(s));
  int level = 0;
  for (int i = 0; i < len; i++) {
    if (s[i] == '(') level++;
    else if (s[i] == ')') {
      level--;
      if (level == 0) return i == len - 1 ? 1 : 0;
    }
  }
  return 1;
}

int RSScript::rs_str_test_if_valid(const char* s) {
  int p = 0, b = 0;
  for (; *s; s++) {
    if (*s == '(') p++;
    else if (*s == ')') p--;
    else if (*s == '[') b++;
    else if (*s == ']') b--;
  }
  return (p == 0 && b == 0) ? 1 : 0;
}

int RSScript::isnumb(const char* s) {
  for (; *s; s++)
    if (!((*s >= '0' && *s <= '9') || *s == '-' || *s == '.')) return 0;
  return 1;
}

int RSScript::rs_str_text_void(const char* s) {
  for (; *s; s++)
    if (*s != ' ' && *s != '\t' && *s != '\n') return 0;
  return 1;
}

// ---- Extracting ----

char* RSScript::rs_str_return_parentheses(const char* s) {
  int open = first_open_paren(s, true, true);
  if (open < 0) return nullptr;
  int close = closing_paren(s, open, true, true);
  if (close < 0) return nullptr;
  return put_result(long_result, RS_LONG, s + open + 1, close - open - 1);
}

char* RSScript::rs_str_parentheses_return_str2(const char* s) {
  int open = first_open_paren(s, false, false);
  if (open < 0) return nullptr;
  int close = closing_paren(s, open, false, false);
  if (close < 0) return nullptr;
  return put_result(short_result, RS_SHORT, s + open + 1, close - open - 1);
}

char* RSScript::rs_str_parentheses_return_str3(const char* s) {
  int open = first_open_paren(s, false, false);
  if (open < 0) return nullptr;
  int close = closing_paren(s, open, false, false);
  if (close < 0) return nullptr;
  for (int i = open + 1; i < close; i++)
    if (s[i] == '{' || s[i] == ';') return nullptr;
  return put_result(short_result, RS_SHORT, s + open + 1, close - open - 1);
}

char* RSScript::rs_str_return_crochets(const char* s) {
  int open = rs_str_char(s, '[');
  if (open < 0) return nullptr;
  int close = closing_bracket(s, open);
  if (close < 0) return nullptr;
  return put_result(long_result, RS_LONG, s + open + 1, close - open - 1);
}

char* RSScript::rs_str_return_crochets_dim2(const char* s) {
  int open = rs_str_char(s, '[');
  if (open < 0) return nullptr;
  int close = closing_bracket(s, open);
  if (close < 0) return nullptr;
  int open2 = rs_str_char(s + close + 1, '[');
  if (open2 < 0) return nullptr;
  open2 += close + 1;
  int close2 = closing_bracket(s, open2);
  if (close2 < 0) return nullptr;
  return put_result(long_result2, RS_LONG, s + open2 + 1, close2 - open2 - 1);
}

char* RSScript::rs_str_return_guillemet(const char* s) {
  int open = rs_str_char(s, '"');
  if (open < 0 || !long_result) return nullptr;
  int w = 0;
  for (int i = open + 1; s[i]; i++) {
    if (w >= RS_LONG - 2) return nullptr;
    char c = s[i];
    if (c == '"') {
      long_result[w] = 0;
      return long_result;
    }
    if (c == '\\' && s[i + 1] == 'n') {
      long_result[w++] = '\r';
      long_result[w++] = '\n';
      i++;
    } else if (c == '\\' && s[i + 1] == 't') {
      long_result[w++] = '\t';
      i++;
    } else if (c == '\\' && (s[i + 1] == '"' || s[i + 1] == '\'')) {
      long_result[w++] = '\\';
      long_result[w++] = s[i + 1];
      i++;
    } else {
      long_result[w++] = c;
    }
  }
  return nullptr;
}

char* RSScript::rs_str_apostrophes_return_str(const char* s) {
  int open = rs_str_char(s, '"');
  if (open < 0 || !short_result) return nullptr;
  int w = 0;
  for (int i = open + 1; s[i]; i++) {
    if (w >= RS_SHORT - 2) return nullptr;
    char c = s[i];
    if (c == '"') break;
    if (c == '\\' && (s[i + 1] == '"' || s[i + 1] == '\'')) {
      short_result[w++] = s[i + 1];
      i++;
    } else if (c == '\\' && s[i + 1] == 'n') {
      short_result[w++] = '\r';
      short_result[w++] = '\n';
      i++;
    } else {
      short_result[w++] = c;
    }
  }
  short_result[w] = 0;
  return short_result;
}

char* RSScript::rs_str_return_char(const char* s) {
  int open = rs_str_char(s, '\'');
  if (open < 0) return nullptr;
  int close = rs_str_char(s + open + 1, '\'');
  if (close < 0) return nullptr;
  return put_result(long_result, RS_LONG, s + open + 1, close);
}

void RSScript::rs_str_cut(const char* s, int start, int n, char* out) {
  int len = int(strlen(s));
  int w = 0;
  if (start >= 0)
    for (int i = start; i < len && w < n; i++) out[w++] = s[i];
  out[w] = 0;
}

namespace {
RSVector* read_numbers(const char* s, char* token, RSVector* v, int count) {
  float* f[3] = {&v->x, &v->y, &v->z};
  v->x = v->y = v->z = 0;
  int p = 0;
  for (int k = 0; k < count && s[p]; k++) {
    int n = 0;
    while (s[p] && s[p] != ',') {
      if (n < RS_TOKEN - 1) token[n++] = s[p];
      p++;
    }
    token[n] = 0;
    *f[k] = float(atof(token));
    if (s[p] == ',') p++;
  }
  return v;
}
}  // namespace

RSVector* RSScript::rs_str_get_vector(const char* s) { return read_numbers(s, token, &vector_value, 3); }

RSVector* RSScript::rs_str_get_pixel(const char* s) { return read_numbers(s, token, &vector_value, 2); }

char* RSScript::rs_str_add(const char* a, const char* b) {
  size_t la = strlen(a), lb = strlen(b);
  if (la + lb > RS_POOL_TEXT - 1) return nullptr;
  char* t = memstring();
  if (!t) return nullptr;
  memcpy(t, a, la);
  memcpy(t + la, b, lb);
  t[la + lb] = 0;
  return t;
}

// ---- Operators ----

namespace {
int operator_of(const char* s) {
  static const int order[] = {OP_INC, OP_DEC, OP_ADD, OP_SUB, OP_MUL, OP_DIV, OP_ASSIGN, OP_TILDE};
  for (int op : order)
    if (strstr(s, sOP[op])) return op;
  return -1;
}
}  // namespace

int RSScript::rs_str_return_operator(const char* s) {
  if (rs_str_char(s, ';') < 0) return -1;
  return operator_of(s);
}

int RSScript::rs_str_test_operateur(const char* s) {
  char buf[512];
  int w = 0;
  bool str = false;
  for (int i = 0; s[i] && i < 511; i++) {
    if (str && s[i] == '\\' && s[i + 1] == '"') {
      i++;
      continue;
    }
    if (s[i] == '"') {
      str = !str;
      buf[w++] = '"';
      continue;
    }
    if (!str) buf[w++] = s[i];
  }
  buf[w] = 0;
  return rs_str_return_operator(buf);
}

int RSScript::rs_str_return_operator_if(const char* s) {
  if (strstr(s, "==")) return 1;
  if (strstr(s, "<=")) return 2;
  if (strstr(s, ">=")) return 3;
  if (strchr(s, '<')) return 4;
  if (strchr(s, '>')) return 5;
  if (strstr(s, "!=")) return 0;
  return -1;
}

char* RSScript::rs_str_return_operator_left(const char* s) {
  int op = -1;
  for (int i = 0; s[i] && op < 0; i++) {
    char c = s[i], n = s[i + 1];
    if (c == '=' || c == '~' || c == '<' || c == '>') op = i;
    else if ((c == '*' || c == '/' || c == '+' || c == '-') && n == '=') op = i;
    else if ((c == '+' && n == '+') || (c == '-' && n == '-')) op = i;
  }
  if (op < 0) return new_text_256("", 0);
  int b = 0;
  while (b < op && (s[b] == ' ' || s[b] == '\t')) b++;
  return new_text_256(s + b, op - b);
}

namespace {
char* right_of(const char* s, int at) {
  if (at < 0) return new_text_256("", 0);
  int b = at + 1;
  if (s[b] == '=') b++;
  int e = b;
  while (s[e] && s[e] != ';') e++;
  return new_text_256(s + b, e - b);
}
}  // namespace

char* RSScript::rs_str_return_operator_right(const char* s) {
  int at = -1;
  for (int i = 0; s[i]; i++)
    if (s[i] == '<' || s[i] == '=' || s[i] == '>' || s[i] == '~') {
      at = i;
      break;
    }
  return right_of(s, at);
}

namespace {
int compare_char(const char* s) {
  Quotes q;
  for (int i = 0; s[i]; i++) {
    char c = s[i];
    if (q.outside() && (c == '!' || c == '<' || c == '=' || c == '>')) return i;
    q.step(c);
  }
  return -1;
}
}  // namespace

char* RSScript::rs_str_return_operator_left2(const char* s) {
  int at = compare_char(s);
  if (at < 0) return new_text_256("", 0);
  return new_text_256(s, at);
}

char* RSScript::rs_str_return_operator_right2(const char* s) { return right_of(s, compare_char(s)); }

// ---- Encoded-text ranges ----

int RSScript::poslenrs_str_char(const char* s, int start, int len, char c) {
  for (int i = start; i < start + len; i++) {
    if (IsTCode(s[i])) {
      i++;
      continue;
    }
    if (s[i] == c) return i;
  }
  return -1;
}

int RSScript::poslenrs_str_charX(const char* s, int start, int len, char c) {
  int level = 0;
  for (int i = start; i < start + len; i++) {
    if (IsTCode(s[i])) {
      i++;
      continue;
    }
    if (s[i] == '(') level++;
    else if (s[i] == ')') level--;
    if (s[i] == c && level == 0) return i;
  }
  return -1;
}

int RSScript::poslenrs_str_char2(const char* s, int start, int len, char c1, char c2) {
  int level = 0;
  for (int i = start; i < start + len; i++) {
    if (IsTCode(s[i])) {
      i++;
      continue;
    }
    if (s[i] == ')') level--;
    if (level == 0) {
      if (s[i] == c1) return i;
      if (s[i] == c2) return i - 10000;
    }
    if (s[i] == '(') level++;
  }
  return -1;
}

int RSScript::poslenrs_str_char_prths(const char* s, int start, int len) {
  int level = 0;
  for (int i = start; i < start + len; i++) {
    if (IsTCode(s[i])) {
      i++;
      continue;
    }
    if (s[i] == '(') level++;
    else if (s[i] == ')') {
      if (level == 1) return i;
      level--;
    }
  }
  return -1;
}

int RSScript::poslenrs_str_chartutu(const char* s, int start, int len, char c) {
  int level = 0;
  for (int i = start; i < start + len; i++) {
    if (IsTCode(s[i])) {
      i++;
      continue;
    }
    if (s[i] == c && level == 0) return i;
    if (s[i] == '(') level++;
    else if (s[i] == ')') level--;
  }
  return -1;
}

int RSScript::rs_str_charprthsgui_e(const char* s, char c) {
  int level = 0;
  bool str = false;
  for (int i = 0; s[i]; i++) {
    if (!str && IsTCode(s[i])) {
      if (!s[i + 1]) break;
      i++;
      continue;
    }
    if (s[i] == ')') level--;
    if (s[i] == c && !str && level == 0) return i;
    if (s[i] == '(') level++;
    if (s[i] == '"') str = !str;
  }
  return -1;
}

// ---- Balance check ----

int RSScript::BadUseFunction(const char* line) {
  int paren = 0, bracket = 0;
  Quotes q;
  for (; *line; line++) {
    char c = *line;
    if (q.outside()) {
      if (c == '(') paren++;
      else if (c == ')') paren--;
      else if (c == '[') bracket++;
      else if (c == ']') bracket--;
    }
    q.step(c);
  }
  if (bracket > 0) return -1;
  if (q.str) return -2;
  if (q.lit) return -3;
  if (paren != 0) return -4;
  return 0;
}

const char* RSScript::BadUseMessage(int code) {
  switch (code) {
    case -1: return "hooks missing ???";
    case -2: return "quote missing ???";
    case -3: return "apostrophe missing ???";
    case -4: return "bracket missing ???";
    default: return nullptr;
  }
}

// ---- Pool ----

char* RSScript::memstring() {
  if (!tab_strings || tab_strings_count >= RS_POOL) return nullptr;
  char* t = static_cast<char*>(calloc(RS_POOL_TEXT, 1));
  if (!t) return nullptr;
  tab_strings[tab_strings_count++] = t;
  return t;
}

void RSScript::InitTabStrings() { FreeTabStrings(); }

void RSScript::ResetTabStrings() { FreeTabStrings(); }

void RSScript::FreeTabStrings() {
  if (tab_strings)
    for (int i = 0; i < tab_strings_count; i++) {
      free(tab_strings[i]);
      tab_strings[i] = nullptr;
    }
  tab_strings_count = 0;
}

void RSScript::RES(const char*) {}

char* RSSQuotedText(const char* text) { return text ? RSS.rs_str_return_guillemet(text) : nullptr; }
