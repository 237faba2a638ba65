// The glimpse viewer's small script-text family: finders, cleaners and matchers.
#include "editor/text/viewertext.h"

#include <string.h>  // Required for: strstr(), strlen(), strncmp()

namespace {

// The four escapes shared by the cleaners, written at s + w (never past the
// read position: each writes at most the two characters it consumes). Returns
// the characters consumed, 0 when s[i] starts no escape.
int Escape(char* s, int i, int* w) {
  if (s[i] != '\\') return 0;
  const char n = s[i + 1];
  if (n == '"' || n == '\'') {
    s[(*w)++] = '\\';
    s[(*w)++] = n;
  } else if (n == 'n') {
    s[(*w)++] = '\r';
    s[(*w)++] = '\n';
  } else if (n == 't') {
    s[(*w)++] = '\t';
  } else {
    return 0;
  }
  return 2;
}

// Drops line ends, keeping escapes whole. `squeeze` also drops blanks outside
// double quotes; without it tabs become spaces.
void Clean(char* text, bool squeeze) {
  if (!text) return;
  int w = 0;
  bool quoted = false;
  for (int i = 0; text[i];) {
    if (int used = Escape(text, i, &w)) {
      i += used;
      continue;
    }
    const char c = text[i++];
    if (c == '\r' || c == '\n') continue;
    if (!squeeze) {
      text[w++] = c == '\t' ? ' ' : c;
      continue;
    }
    if (!quoted && (c == ' ' || c == '\t')) continue;
    if (c == '"') quoted = !quoted;
    text[w++] = c;
  }
  text[w] = 0;
}

}  // namespace

int rs_str_char(const char* text, char c) {
  if (!text) return -1;
  for (int i = 0; text[i]; ++i)
    if (text[i] == c) return i;
  return -1;
}

void rs_str_clean(char* text) { Clean(text, true); }

void rs_str_clean2(char* text) { Clean(text, false); }

int rs_str_return_ptr_left_char(const char* text, char c) {
  if (!text) return 0;
  int last = -1;
  for (int i = 0; text[i]; ++i)
    if (text[i] == c) last = i;
  for (int i = last - 1; i >= 0; --i)
    if (text[i] == ' ' || text[i] == '*' || text[i] == '=') return i + 1;
  return 0;
}

int rs_str_is_begin(const char* text) { return rs_str_char(text, '{') >= 0; }
int rs_str_is_end(const char* text) { return rs_str_char(text, '}') >= 0; }

int rs_str_matchbasic(const char* text, const char* word) {
  return strncmp(text, word, strlen(word)) == 0;
}

int rs_str_match(const char* text, const char* word) {
  if (!text[0]) return 0;
  return strstr(text, word) != nullptr;
}

int rs_i_str_match(const char* text, const char* word) {
  if (!text[0]) return -1;
  const char* at = strstr(text, word);
  return at ? (int)(at - text) : -1;
}

int rs_str_matchg(const char* text, const char* word) {
  const size_t n = strlen(word);
  bool quoted = false;
  for (int i = 0; text[i]; ++i) {
    if (text[i] == '"') {
      quoted = !quoted;
      continue;
    }
    if (!quoted && strncmp(text + i, word, n) == 0) return 1;
  }
  return 0;
}

int rs_str_matching(const char* text, const char* word) {
  char packed[520];
  int n = 0;
  for (int i = 0; text[i] && n < (int)sizeof packed - 1; ++i)
    if (text[i] != ' ' && text[i] != '\t' && text[i] != '\r' && text[i] != '\n') packed[n++] = text[i];
  packed[n] = 0;
  return strncmp(packed, word, strlen(word)) == 0;
}
