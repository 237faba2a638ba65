// Text helpers: tokenisers handing out one token at a time in per-thread
// buffers, matchers, finders, extractors, cleaners and file-name functions.
#include "foundation/text.h"

#include "foundation/regularfile.h"

#include <stdio.h>   // Required for: fopen(), fclose(), sscanf()
#include <string.h>  // Required for: memcpy(), strchr(), strrchr(), strstr(), strlen(), strnlen()

thread_local TEXT_CONSTINIT char str_TemporaryString[1024];
thread_local TEXT_CONSTINIT char str_TemporaryString2[1024];
thread_local TEXT_CONSTINIT char str_TemporaryStringb[1024];
thread_local TEXT_CONSTINIT char str_TemporaryStringprt[1024];
thread_local TEXT_CONSTINIT char str_sname[4096];
thread_local TEXT_CONSTINIT char temp_str[1024];
thread_local TEXT_CONSTINIT int VPLINEINSCRIPT = 0;

namespace {

const int TOKEN_MAX = 256;

// Handed out by str_return_parentheses when there is nothing to return.
char empty_text[1] = {0};

bool cursor_ok(const char* text, const int* pos) { return text && pos && *pos >= 0; }

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

char upcase(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

char* put(char* buf, const char* src, int n) {
  memcpy(buf, src, n);
  buf[n] = 0;
  return buf;
}

// Token ended by ';' (not included); no ';' before the end moves the cursor there.
char* parse_virg(const char* text, int* pos, char* buf) {
  if (!cursor_ok(text, pos)) return nullptr;
  const char* t = text + *pos;
  if (!*t) return nullptr;
  int n = 0;
  while (t[n] && t[n] != ';') n++;
  if (!t[n] || n > TOKEN_MAX) {
    *pos += n;
    return nullptr;
  }
  *pos += n + 1;
  return put(buf, t, n);
}

// One line without its line feed; a refused line leaves the cursor.
char* parse_line(const char* t, int* pos) {
  int n = 0;
  while (t[n] && t[n] != '\n') {
    if (n == TOKEN_MAX) return nullptr;
    n++;
  }
  *pos += n + (t[n] ? 1 : 0);
  return put(str_TemporaryString, t, n);
}

char* parse_char(const char* text, int* pos, char sep, char* buf) {
  if (!cursor_ok(text, pos)) return nullptr;
  const char* t = text + *pos;
  if (!*t) return nullptr;
  int n = 0;
  while (t[n] && t[n] != sep) {
    if (n == TOKEN_MAX) return nullptr;
    n++;
  }
  *pos += n + (t[n] ? 1 : 0);
  return put(buf, t, n);
}

int depth_step(char c) { return c == '(' ? 1 : (c == ')' ? -1 : 0); }

// Text between the first `open` and the `close` that brings the depth back to 0.
char* extract_pair(const char* s, char open, char close, char* none) {
  if (!s) return nullptr;
  const char* a = strchr(s, open);
  if (!a) return none;
  int depth = 0;
  const char* e = a;
  for (; *e; e++) {
    if (*e == open) {
      depth++;
    } else if (*e == close && --depth == 0) {
      break;
    }
  }
  if (!*e) return none;
  size_t n = size_t(e - a - 1);
  if (n >= sizeof(str_sname)) return nullptr;
  memcpy(str_sname, a + 1, n);
  str_sname[n] = 0;
  return str_sname;
}

int prefix(const char* s, const char* p) {
  if (!s || !p) return 0;
  for (; *p; s++, p++) {
    if (*s != *p) return 0;  // also stops at the end of s
  }
  return 1;
}

}  // namespace

// ---- Tokenisers ----

char* str_parse(const char* text, int* pos) {
  if (!cursor_ok(text, pos)) return nullptr;
  const char* t = text + *pos;
  while (is_blank(*t)) t++;
  *pos = int(t - text);
  if (!*t) return nullptr;
  int n = 0;
  while (t[n] && !is_blank(t[n])) {
    if (n == TOKEN_MAX) return nullptr;
    n++;
  }
  *pos += n + (t[n] ? 1 : 0);
  return put(str_TemporaryStringb, t, n);
}

char* str_parse_virg(const char* text, int* pos) { return parse_virg(text, pos, str_TemporaryString); }

char* str_parse_virg2(const char* text, int* pos) { return parse_virg(text, pos, str_TemporaryString2); }

char* str_parse_virgkeep(const char* text, int* pos) {
  if (!cursor_ok(text, pos)) return nullptr;
  const char* t = text + *pos;
  if (!*t) return nullptr;
  int n = 0;
  while (t[n] && t[n] != ';' && t[n] != '\n' && t[n] != '\r') n++;
  int len = t[n] == ';' ? n + 1 : n;  // the ';' belongs to the token, a line break does not
  if (!t[n] || len > TOKEN_MAX) {
    *pos += n;
    return nullptr;
  }
  *pos += n + 1;
  return put(str_TemporaryString, t, len);
}

char* str_parse_rl(const char* text, int* pos) {
  if (!cursor_ok(text, pos) || !text[*pos]) return nullptr;
  VPLINEINSCRIPT++;  // counted even when the line is refused
  return parse_line(text + *pos, pos);
}

char* str_parse_rln2(const char* text, int* pos) {
  if (!cursor_ok(text, pos) || !text[*pos]) return nullptr;
  return parse_line(text + *pos, pos);
}

char* str_parse_char(const char* text, int* pos, char sep) {
  return parse_char(text, pos, sep, str_TemporaryString);
}

char* str_parse_char2(const char* text, int* pos, char sep) {
  return parse_char(text, pos, sep, str_TemporaryString2);
}

char* str_parse_char_prt(const char* text, int* pos, char sep) {
  if (!cursor_ok(text, pos)) return nullptr;
  const char* t = text + *pos;
  if (!*t) return nullptr;
  int n = 0, depth = 0;
  while (t[n] && !(depth == 0 && t[n] == sep)) {
    if (n == TOKEN_MAX) return nullptr;
    depth += depth_step(t[n]);
    n++;
  }
  *pos += n + (t[n] ? 1 : 0);
  return put(str_TemporaryStringprt, t, n);
}

char* str_parse_char_prths(const char* text, int* pos, char sep) {
  if (!cursor_ok(text, pos)) return nullptr;
  const char* t = text + *pos;
  int n = 0, depth = 0;
  for (;; n++) {
    if (!t[n] || n >= TOKEN_MAX) return nullptr;  // a sep from here on makes a token over 256
    if (n > 0 && depth == 1 && t[n] == sep) break;
    depth += depth_step(t[n]);
  }
  *pos += n + 1;
  return put(str_TemporaryString, t, n + 1);
}

// ---- Matchers ----

int str_fixed_match(const char* s, const char* p) { return prefix(s, p); }
int str_match00(const char* s, const char* p) { return prefix(s, p); }
int str_strcmp_match(const char* s, const char* p) { return prefix(s, p); }
int str_mm(const char* s, const char* p) { return prefix(s, p); }

int str_match0(const char* s, const char* name) {
  if (!prefix(s, name)) return 0;
  return s[strlen(name)] == '(';
}

int str_match(const char* s, const char* p) {
  if (!s || !p || !*s) return 0;
  return strstr(s, p) != nullptr;
}

int str_cmp_match(const char* s, const char* p) {
  if (!s || !p) return 0;
  return strstr(s, p) != nullptr;
}

int str_int(const char* s) {
  if (!s) return 0;
  for (; *s; s++) {
    if (*s < '0' || *s > '9') return 0;
  }
  return 1;
}

int str_valid(const char* s) {
  if (!s || !*s) return 0;
  long round = 0, square = 0;
  for (; *s; s++) {
    if (*s == '(') round++;
    if (*s == ')') round--;
    if (*s == '[') square++;
    if (*s == ']') square--;
  }
  return round == 0 && square == 0;
}

int str_parentheses(const char* s) {
  if (!s || *s != '(') return 0;
  int depth = 0;
  for (; *s; s++) {
    depth += depth_step(*s);
    if (depth == 0 && s[1]) return 0;  // closed before the last character
  }
  return 1;
}

// ---- Finders ----

int str_char(const char* s, char c) {
  if (!s) return -1;
  for (int i = 0; s[i]; i++) {
    if (s[i] == c) return i;
  }
  return -1;
}

int str_char_count(const char* s, char c) {
  if (!s) return 0;
  int count = 0;
  for (; *s; s++) count += (*s == c);
  return count;
}

int str_char_prt(const char* s, char c) {
  if (!s) return -1;
  int depth = 0;
  for (int i = 0; s[i]; i++) {
    depth += depth_step(s[i]);
    if (depth == 0 && s[i] == c) return i;
  }
  return -1;
}

// ---- Extractors ----

char* str_return_parentheses(const char* s) { return extract_pair(s, '(', ')', empty_text); }

char* str_return_crochets(const char* s) { return extract_pair(s, '[', ']', nullptr); }

char* str_apostrophes(const char* s) {
  if (!s) return nullptr;
  const char* a = strchr(s, '\'');
  if (!a) return nullptr;
  a++;
  const char* e = strchr(a, '\'');
  size_t n = e ? size_t(e - a) : strlen(a);
  if (n >= sizeof(str_sname)) return nullptr;
  memcpy(str_sname, a, n);
  str_sname[n] = 0;
  return str_sname;
}

// ---- In-place editors and file names ----

void str_upcase(char* s) {
  if (!s) return;
  for (; *s; s++) *s = upcase(*s);
}

void str_clean(char* s) {
  if (!s) return;
  char* d = s;
  for (; *s; s++) {
    if (*s != '\t' && *s != '\n' && *s != '\r' && *s != ' ') *d++ = *s;
  }
  *d = 0;
}

void str_clean2(char* s) {
  if (!s) return;
  char* d = s;
  for (; *s; s++) {
    if (*s != '\t' && *s != '\n' && *s != '\r') *d++ = *s;
  }
  *d = 0;
}

void str_cut(const char* src, int start, int n, char* dst) {
  if (!dst) return;
  dst[0] = 0;
  if (!src || start < 0 || n <= 0) return;
  if (strnlen(src, size_t(start)) < size_t(start)) return;  // start lies past the end
  const char* s = src + start;
  int i = 0;
  for (; i < n && s[i]; i++) dst[i] = s[i];
  dst[i] = 0;
}

int str_get_color(const char* s, float* r, float* g, float* b) {
  if (!s) return 0;
  while (*s && !((*s >= '0' && *s <= '9') || *s == '-' || *s == '.')) s++;
  if (!*s) return 0;
  float v[3] = {0, 0, 0};
  int n = sscanf(s, "%f %f %f", &v[0], &v[1], &v[2]);
  if (n < 0) return 0;
  float* out[3] = {r, g, b};
  for (int i = 0; i < n; i++) {
    if (out[i]) *out[i] = v[i];
  }
  return n;
}

void str_parse_slash(char* path) {
  if (!path) return;
  for (; *path; path++) {
    if (*path == '\\') *path = '/';
  }
}

// A regular file only: a pipe, a device or a folder counts as missing, and the
// test never waits for a writer.
int fexist(const char* path) {
  FILE* f = OpenRegularFile(path);
  if (!f) return 0;
  fclose(f);
  return 1;
}

char* getExt(const char* name) {
  if (!name) return nullptr;
  const char* dot = strrchr(name, '.');
  const char* src = dot ? dot + 1 : name;
  size_t i = 0;
  for (; src[i] && i < sizeof(temp_str) - 1; i++) temp_str[i] = upcase(src[i]);
  temp_str[i] = 0;
  return temp_str;
}

void setExt(char* name, const char* ext) {
  if (!name || !ext) return;
  char* dot = strrchr(name, '.');
  char* d = dot ? dot + 1 : name;
  // Never past the name's end; a shorter ext ends the name where it ends.
  for (int k = 0; k < 3 && d[k]; k++) {
    d[k] = ext[k];
    if (!ext[k]) break;
  }
}
