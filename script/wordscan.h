// Word and quote scans shared by the script readers.
#pragma once

#include <string.h>

// A letter, digit or underscore: a character that continues a name.
inline bool ScriptWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The word stands in s as a word of its own: no name character on its left (unless
// the word itself starts with another character, as "#define" does), nor on its
// right when the word ends in a name character ("int " and "char *" end the test).
inline bool ScriptHasWord(const char* s, const char* word) {
  size_t n = strlen(word);
  if (n == 0) return false;
  bool left = ScriptWordChar(word[0]), right = ScriptWordChar(word[n - 1]);
  for (const char* f = strstr(s, word); f; f = strstr(f + 1, word)) {
    if (left && f != s && ScriptWordChar(f[-1])) continue;
    if (right && ScriptWordChar(f[n])) continue;
    return true;
  }
  return false;
}

// Index of the first c outside double-quoted strings and apostrophe literals, when
// after is 0 or the next character; -1 when there is none.
inline int ScriptOutsideQuotes(const char* s, char c, char after = 0) {
  bool str = false, lit = false;
  for (int i = 0; s[i]; i++) {
    if (s[i] == '"' && !lit) str = !str;
    else if (s[i] == '\'' && !str) lit = !lit;
    else if (!str && !lit && s[i] == c && (!after || s[i + 1] == after)) return i;
  }
  return -1;
}
