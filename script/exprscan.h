// Scans of expression texts shared by the encoder, the tree builder, the text
// evaluator and the method calls: balance around a position, operators at
// parenthesis depth 0 (the byte after a T code is an index, never an operator)
// and the grouping rule of products.
#pragma once

#include "script/rsscript.h"

// Both sides of position i have balanced parentheses and brackets.
inline bool BalancedAround(const char* s, int i) {
  int p = 0, b = 0;
  for (int k = 0; s[k]; k++) {
    if (k == i && (p != 0 || b != 0)) return false;
    char c = s[k];
    if (c == '(') p++;
    else if (c == ')') p--;
    else if (c == '[') b++;
    else if (c == ']') b--;
  }
  return p == 0 && b == 0;
}

// Calls visit(i, prev) for each character of [from, end) at depth 0 that is not
// an index byte; prev is the previous such character (0 at the start).
template <class Visit>
void ScanTopLevel(const char* s, int from, int end, Visit visit) {
  int depth = 0;
  char prev = 0;
  for (int i = from; i < end; i++) {
    char c = s[i];
    if (depth == 0 && !visit(i, prev)) return;
    if (IsTCode(c)) {
      i++;
      prev = 0;
      continue;
    }
    if (c == '(') depth++;
    else if (c == ')') depth--;
    prev = c;
  }
}

// First + or - at depth 0; a minus right after * / # is the sign of what
// follows, not an operator. -1 when none.
inline int TopAdditive(const char* s, int from, int end) {
  int found = -1;
  ScanTopLevel(s, from, end, [&](int i, char prev) {
    char c = s[i];
    if ((c == '+' || (c == '-' && prev != '*' && prev != '/' && prev != '#')) && found < 0) {
      found = i;
      return false;
    }
    return true;
  });
  return found;
}

// Where a product chain splits: at the last of * / # when the chain holds a /
// or #, so it groups left to right as in C; a chain of * alone splits at its
// first *. -1 when none.
inline int TopMultiplicative(const char* s, int from, int end) {
  int first_star = -1, last = -1;
  bool divides = false;
  ScanTopLevel(s, from, end, [&](int i, char) {
    char c = s[i];
    if (c == '*' || c == '/' || c == '#') {
      if (c == '*' && first_star < 0) first_star = i;
      if (c != '*') divides = true;
      last = i;
    }
    return true;
  });
  return divides ? last : first_star;
}

// The ')' closing the '(' at open, within [open, end); -1 when none.
inline int TopClosing(const char* s, int open, int end) {
  int depth = 0;
  for (int i = open; i < end; i++) {
    if (IsTCode(s[i])) {
      i++;
      continue;
    }
    if (s[i] == '(') depth++;
    else if (s[i] == ')' && --depth == 0) return i;
  }
  return -1;
}

// A ':' outside parentheses in [from, end).
inline bool TopColon(const char* s, int from, int end) {
  bool found = false;
  ScanTopLevel(s, from, end, [&](int i, char) {
    if (s[i] == ':') found = true;
    return !found;
  });
  return found;
}
