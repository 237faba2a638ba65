// Text functions shared by the in-view editors: character helpers, word
// extractors, matchers and the clipboard bridge with its character filter.
#include "editor/text/edittextfns.h"

#include <stdlib.h>
#include <string.h>

#include "editor/text/clipboard.h"
#include "editor/text/variant.h"

char s_keyword[1024];
unsigned char definewithpointaftername = 0;

namespace {

// The clipboard character set: printable ASCII but the grave accent and the
// tilde, the byte 178 and the Latin-1 letters (192 to 255 but the signs 215, 247).
bool InClipSet(unsigned char c) {
  if (c >= 32 && c <= 126) return c != 96 && c != 126;
  return c == 178 || (c >= 192 && c != 215 && c != 247);
}

bool Letter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool Digit(unsigned char c) { return c >= '0' && c <= '9'; }
bool Ident(unsigned char c) { return Letter(c) || Digit(c) || c == '_'; }
bool Lower(unsigned char c) { return c >= 'a' && c <= 'z'; }

// Copies text[s, e) into s_keyword (cut at its size) and returns it.
char* Keyword(const char* text, int s, int e) {
  int n = e - s;
  if (n < 0) n = 0;
  if (n > (int)sizeof s_keyword - 1) n = (int)sizeof s_keyword - 1;
  memcpy(s_keyword, text + s, (size_t)n);
  s_keyword[n] = 0;
  return s_keyword;
}

// The run of characters accepted by `in` around the position, bounded by the
// line end when bounded is set.
template <class In>
char* Around(const char* text, int position, bool bounded, In in) {
  s_keyword[0] = 0;
  if (position < 0 || !text) return s_keyword;
  int len = 0;
  while (text[len] && !(bounded && text[len] == '\n')) ++len;
  if (position >= len || !in((unsigned char)text[position])) return s_keyword;
  int s = position, e = position;
  while (s > 0 && in((unsigned char)text[s - 1])) --s;
  while (e < len && in((unsigned char)text[e])) ++e;
  return Keyword(text, s, e);
}

}  // namespace

void SetClip(const char* text, int length) {
  char* out = (char*)malloc(1048576);
  if (!out) return;
  int n = 0;
  for (int i = 0; i < length && text[i]; ++i) {
    int need = text[i] == '\n' ? 2 : 1;
    if (n + need > 1048575) break;
    if (text[i] == '\n') out[n++] = '\r';
    out[n++] = text[i];
  }
  out[n] = 0;
  SetClipBoard(out);
  free(out);
}

int GetClip(char* dst, int size) {
  if (!dst || size <= 0) return 0;
  char* clip = GetClipBoard();
  int n = 0;
  if (clip) {
    // The shell's text is Latin-1, as the editors' own: kept bytes go in unchanged.
    // The editor keeps every byte from 128 up, glimpse only those of its set.
    const bool glimpse = EDIT_VARIANT == EDIT_VARIANT_GLIMPSE;
    for (const unsigned char* p = (const unsigned char*)clip; *p && n < size - 1; ++p) {
      const unsigned char c = *p;
      if (c == 9 || c == 10 || InClipSet(c) || (c >= 128 && !glimpse)) dst[n++] = (char)c;
    }
    free(clip);
  }
  dst[n] = 0;
  return n;
}

int delcar(char* text, int length, int position) {
  if (position < 0) return length;
  if (position >= length) {
    text[length] = 0;
    return length;
  }
  memmove(text + position, text + position + 1, (size_t)(length - position - 1));
  text[length - 1] = 0;
  return length - 1;
}

int ed_str_char(const char* text, char c) {
  const char* p = strchr(text, c);
  return p && c ? (int)(p - text) : -1;
}

int str_nbchar(const char* text, char c) {
  int n = 0;
  for (; *text; ++text) n += *text == c;
  return n;
}

int strlen2(const char* text) {
  int n = 0;
  while (text[n] && text[n] != '\n') ++n;
  return n;
}

int matching(const char* word, const char* text, int offset) {
  return strncmp(text + offset, word, strlen(word)) == 0;
}

int offsetaccolade(const char* text, int start, int end) {
  int i = start < 0 ? 0 : start;
  while (i < end && text[i] && text[i] != '{') ++i;
  if (i >= end || text[i] != '{') return -1;
  int depth = 0;
  for (; text[i]; ++i) {
    if (text[i] == '{') ++depth;
    if (text[i] == '}' && --depth == 0) return i;
  }
  return -1;
}

int numbonly(const char* text) {
  for (; *text; ++text)
    if (!Digit((unsigned char)*text) && *text != '.') return 0;
  return 1;
}

char char_upcase(int c) { return (char)(c >= 'a' && c <= 'z' ? c - 32 : c); }
bool alpha(int c) { return Letter((unsigned char)c); }

int ab(const char* text, char c) {
  while (*text && !Letter((unsigned char)*text)) ++text;
  return *text && char_upcase((unsigned char)*text) == char_upcase((unsigned char)c);
}

char* wordstr(const char* line, int position) { return Around(line, position, true, Letter); }
char* wordstr2(const char* text, int position) { return Around(text, position, false, Letter); }
char* wordstr2b(const char* text, int position) { return Around(text, position, false, Ident); }

char* wordstr00(const char* line, int position) {
  s_keyword[0] = 0;
  int len = strlen2(line);
  if (position < 0 || position >= len || !Lower((unsigned char)line[position])) return s_keyword;
  int s = position, e = position;
  while (s > 0 && Lower((unsigned char)line[s - 1])) --s;
  while (e < len && (Lower((unsigned char)line[e]) || line[e] == '(')) ++e;
  return Keyword(line, s, e);
}

char* wordstrmethod(const char* text, int position) {
  auto in = [](unsigned char c) { return Letter(c) || Digit(c); };
  if (position < 0 || !in((unsigned char)text[position])) return nullptr;
  return Around(text, position, false, in);
}

char* wordstr3(const char* line, int position) {
  definewithpointaftername = 0;
  Around(line, position, true, Ident);
  if (s_keyword[0]) {
    int e = position;
    while (Ident((unsigned char)line[e])) ++e;
    definewithpointaftername = line[e] == '.';
  }
  return s_keyword;
}

int structure(const char* line, int position) {
  int i = position - 1;
  while (i >= 0 && (line[i] == ' ' || line[i] == '\t')) --i;
  if (i < 0 || !Letter((unsigned char)line[i])) return 0;
  int e = i + 1;
  while (i > 0 && Letter((unsigned char)line[i - 1])) --i;
  return e - i == 6 && strncmp(line + i, "struct", 6) == 0;
}

char* wordstrstrc(const char* line, int position) {
  s_keyword[0] = 0;
  int len = strlen2(line);
  if (position < 0 || position >= len || !Letter((unsigned char)line[position])) return s_keyword;
  int s = position;
  while (s > 0 && Letter((unsigned char)line[s - 1])) --s;
  bool sizeofLine = false;
  for (int i = 0; i + 6 <= len && !sizeofLine; ++i) sizeofLine = strncmp(line + i, "sizeof", 6) == 0;
  if (!(structure(line, s) || sizeofLine || s == 0)) return s_keyword;
  return Around(line, position, true, Letter);
}

char* wordstrXpos(const char* line, int, int column, int* start, int* end) {
  if (start) *start = -1;
  if (end) *end = -1;
  int len = strlen2(line);
  if (column < 1 || column > len) return nullptr;
  if (column == 1) {
    if (start) *start = 0;
    if (end) *end = 1;
    return Keyword(line, 0, 1);
  }
  const int at = column - 1;
  bool dq = false, sq = false;
  for (int i = 0; i < at; ++i) {
    char c = line[i];
    if (c == '"' && !sq) dq = !dq;
    else if (c == '\'' && !dq) sq = !sq;
    else if (!dq && !sq && (c == '#' || (c == '/' && line[i + 1] == '/'))) return nullptr;
  }
  unsigned char c = (unsigned char)line[at];
  if (!Ident(c) && c != '.') return nullptr;
  int s = at;
  while (s > 0 && Ident((unsigned char)line[s - 1])) --s;
  int e = at;
  while (e < column && (Ident((unsigned char)line[e]) || line[e] == '.')) ++e;
  if (start) *start = s;
  if (end) *end = e;
  return Keyword(line, s, e);
}

char* wordstrX(const char* line, int ignored, int column) {
  return wordstrXpos(line, ignored, column, nullptr, nullptr);
}

int str_match_start(const char* a, const char* b) { return strncmp(b, a, strlen(a)) == 0; }
int str_match_secondz(const char* a, const char* b) { return strstr(b, a) != nullptr; }

int str_match_second(const char* a, const char* b) {
  if (strstr(b, a)) return 1;
  size_t n = strlen(a);
  if (n < 5) return 0;
  for (const char* p = b; *p; ++p)
    if (strncmp(p, a, 5) == 0) return 1;
  return 0;
}

int _str_fixed_match(const char* data, const char* s) { return strncmp(data, s, strlen(s)) == 0; }

int _str_match(const char* line, const char* s) {
  if (!s[0] || !strstr(line, s)) return -1;  // most lines: no occurrence at all
  size_t n = strlen(s);
  bool dq = false;
  for (int i = 0; line[i]; ++i) {
    if (line[i] == '"') dq = !dq;
    if (!dq && n && strncmp(line + i, s, n) == 0) return i + (int)n;
  }
  return -1;
}

void _str_clean(char* text) {
  int k = 0;
  for (int i = 0; text[i] && i < 1023; ++i)
    if (text[i] != ' ' && text[i] != '\t' && text[i] != '\n' && text[i] != '\r') text[k++] = text[i];
  text[k] = 0;
}

int lessy(char a, char b) {
  static const char ORDER[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_";
  const char* pa = a ? strchr(ORDER, a) : nullptr;
  const char* pb = b ? strchr(ORDER, b) : nullptr;
  int ra = pa ? (int)(pa - ORDER) : -1, rb = pb ? (int)(pb - ORDER) : -1;
  return ra < rb;
}

int iss1lesss2(const char* a, const char* b) {
  int i = 0;
  while (a[i] && b[i] && a[i] == b[i]) ++i;
  if (!a[i] || !b[i]) return !a[i] && b[i];
  return lessy(a[i], b[i]);
}

int isafunction(const char* line) {
  if (!strchr(line, '(')) return 0;
  const char* close = strchr(line, ')');
  return close && (strncmp(close + 1, "</P>", 4) == 0 || strncmp(close + 1, "</p>", 4) == 0);
}

static int FirstOf(const char* line, const char* a, const char* b) {
  const char* pa = strstr(line, a);
  const char* pb = strstr(line, b);
  const char* p = pa && (!pb || pa < pb) ? pa : pb;
  return p ? (int)(p - line) : -1;
}
int seek_beginI(const char* line) { return FirstOf(line, "<i>", "<I>"); }
int seek_endI(const char* line) { return FirstOf(line, "</i>", "</I>"); }

void underscore(char* dst, const char* src, int size) {
  int n = 0;
  bool afterParen = false;
  for (; *src && n < size - 1; ++src) {
    if (*src == '(') afterParen = true;
    if (afterParen && *src == '_') continue;
    dst[n++] = *src;
  }
  if (size > 0) dst[n] = 0;
}
