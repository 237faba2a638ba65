// Condition trees of the script compiler: an encoded condition (comparison
// letters a to f, & and |) becomes a tree of logic and comparison nodes over
// arithmetic trees.
#include <string.h>  // Required for: strlen()

#include "script/expression.h"
#include "script/program.h"

namespace {

enum { NODE_AND = 30, NODE_OR = 31, NODE_EQ = 32, NODE_GE = 33, NODE_LE = 34, NODE_GT = 35, NODE_LT = 36, NODE_NE = 37 };

uint8_t ComparisonKind(char letter) {
  switch (letter) {
    case 'a': return NODE_NE;
    case 'b': return NODE_EQ;
    case 'c': return NODE_LE;
    case 'd': return NODE_GE;
    case 'e': return NODE_LT;
    default: return NODE_GT;
  }
}

// Where a logical window splits: the first | at parenthesis depth 0, else the
// first & there, so && binds tighter than ||. *any tells whether a logical
// operator occurs at all (quoted text and the byte after T skipped).
int LogicalSplit(const char* s, int start, int end, bool* any) {
  int depth = 0, first_and = -1;
  bool quoted = false;
  *any = false;
  for (int i = start; i < end; i++) {
    char c = s[i];
    if (quoted) {
      if (c == '"') quoted = false;
      continue;
    }
    if (IsTCode(c)) {
      i++;
      continue;
    }
    if (c == '"') quoted = true;
    else if (c == '(') depth++;
    else if (c == ')') depth--;
    else if (c == '&' || c == '|') {
      *any = true;
      if (depth != 0) continue;
      if (c == '|') return i;
      if (first_and < 0) first_and = i;
    }
  }
  return first_and;
}

// The first comparison letter outside parentheses, brackets and quotes, or -1.
int ComparisonLetter(const char* s, int start, int end) {
  int paren = 0, bracket = 0;
  bool quoted = false;
  for (int i = start; i < end; i++) {
    char c = s[i];
    if (IsTCode(c)) {
      i++;
      continue;
    }
    if (c == '"') quoted = !quoted;
    else if (quoted) continue;
    else if (c == '(') paren++;
    else if (c == ')') paren--;
    else if (c == '[') bracket++;
    else if (c == ']') bracket--;
    else if (c >= 'a' && c <= 'f' && paren <= 0 && bracket <= 0) return i;
  }
  return -1;
}

OpNode* Build(Fonction* fn, const char* s, int start, int len, int depth) {
  // A window of n bytes nests at most n levels; the bound only guards the stack.
  if (depth > 600) return nullptr;
  RSScript::Evictprth(s, &start, &len);
  int end = start + len;
  bool any = false;
  int p = LogicalSplit(s, start, end, &any);
  if (any) {
    if (p < 0) return nullptr;
    OpNode* n = new OpNode();
    n->kind = s[p] == '|' ? NODE_OR : NODE_AND;
    n->left = Build(fn, s, start, p - start, depth + 1);
    n->right = Build(fn, s, p + 1, end - p - 1, depth + 1);
    return n;
  }
  OpNode* n = new OpNode();
  int letter = ComparisonLetter(s, start, end);
  if (letter < 0) return n;
  n->kind = ComparisonKind(s[letter]);
  n->left = fn->NodeRecursEvalueSymbolicExpression(s, start, letter - start);
  n->right = fn->NodeRecursEvalueSymbolicExpression(s, letter + 1, end - letter - 1);
  return n;
}

}  // namespace

OpNode* Fonction::NodeEvalueBooleanExpressionPosLen(const char* text, int start, int len) {
  if (!text) return nullptr;
  int n = int(strlen(text));
  if (start < 0 || start > n) return nullptr;
  if (len < 0) len = 0;
  if (len > n - start) len = n - start;
  return Build(this, text, start, len, 0);
}
