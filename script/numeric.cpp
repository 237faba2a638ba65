// Constant integer, float and boolean expressions in plain text, the fast sine
// and cosine, and the hexadecimal helpers.
#include "script/numeric.h"

#include <math.h>    // Required for: sinf(), cosf(), tanf(), atanf(), fmodf(), truncf()
#include <stdio.h>   // Required for: snprintf()
#include <string.h>  // Required for: strchr()

#include "script/rsscript.h"

thread_local TEXT_CONSTINIT char ssZZ[64];
thread_local TEXT_CONSTINIT int countR5 = 0;
thread_local TEXT_CONSTINIT char __tempss[1024];

namespace {

// Deeper texts are worth 0 rather than exhausting the stack.
const int MAX_DEPTH = 2000;

bool in_set(char c, const char* set) { return c && strchr(set, c); }

bool all_in(const char* s, int start, int len, const char* set) {
  for (int i = start; i < start + len; i++)
    if (!in_set(s[i], set)) return false;
  return true;
}

// A minus directly after *, / or % is the sign of what follows.
bool is_sign(const char* s, int start, int i) {
  return s[i] == '-' && i > start && (s[i - 1] == '*' || s[i - 1] == '/' || s[i - 1] == '%');
}

// First + or - at depth 0 that is an operator, or -1.
int first_additive(const char* s, int start, int len) {
  int depth = 0;
  for (int i = start; i < start + len; i++) {
    char c = s[i];
    if (c == '(') depth++;
    else if (c == ')') depth--;
    else if (depth == 0 && (c == '+' || (c == '-' && !is_sign(s, start, i)))) return i;
  }
  return -1;
}

// Split of a product chain: with a / or % at depth 0 the last of * / % (left to
// right grouping), else the first * (the right side whole); -1 when none.
int multiplicative_split(const char* s, int start, int len) {
  int depth = 0, first_star = -1, last = -1;
  bool divides = false;
  for (int i = start; i < start + len; i++) {
    char c = s[i];
    if (c == '(') depth++;
    else if (c == ')') depth--;
    else if (depth == 0 && (c == '*' || c == '/' || c == '%')) {
      if (c == '*' && first_star < 0) first_star = i;
      if (c != '*') divides = true;
      last = i;
    }
  }
  return divides ? last : first_star;
}

int32_t wrap_add(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
int32_t wrap_sub(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }
int32_t wrap_mul(int32_t a, int32_t b) { return int32_t(uint32_t(a) * uint32_t(b)); }

int32_t int_number(const char* s, int start, int len) {
  uint32_t v = 0;
  bool negative = false;
  for (int i = start; i < start + len; i++) {
    if (s[i] == '-') negative = true;
    else if (s[i] >= '0' && s[i] <= '9') v = v * 10u + uint32_t(s[i] - '0');
  }
  return negative ? int32_t(0u - v) : int32_t(v);
}

int32_t int_value(const char* s, int start, int len, int depth);

// The subtraction chain that begins at the operator at position op.
template <class V, class Eval, class Sub, class Add>
V chain(const char* s, int start, int len, int op, V acc, Eval eval, Sub sub, Add add) {
  int end = start + len;
  int term = op + 1;
  for (;;) {
    int next = first_additive(s, term, end - term);
    if (next < 0) return sub(acc, eval(term, end - term));
    if (s[next] == '+') return add(sub(acc, eval(term, next - term)), eval(next + 1, end - next - 1));
    acc = sub(acc, eval(term, next - term));
    term = next + 1;
  }
}

int32_t int_value(const char* s, int start, int len, int depth) {
  if (depth > MAX_DEPTH || len <= 0) return 0;
  if (s[start] == '-') {
    bool plain = true;
    for (int i = start + 1; i < start + len; i++)
      if (in_set(s[i], "-+/*()")) plain = false;
    if (plain) return int_number(s, start, len);
  }
  if (!all_in(s, start, len, "0123456789-+/*()")) return 0;
  RSScript::EvictprthQ(s, &start, &len);
  if (len <= 0) return 0;
  auto eval = [&](int a, int n) { return int_value(s, a, n, depth + 1); };
  int op = first_additive(s, start, len);
  if (op >= 0) {
    int32_t left = eval(start, op - start);
    if (s[op] == '+') return wrap_add(left, eval(op + 1, start + len - op - 1));
    return chain<int32_t>(s, start, len, op, left, eval, wrap_sub, wrap_add);
  }
  op = multiplicative_split(s, start, len);
  if (op >= 0) {
    int32_t left = eval(start, op - start);
    int32_t right = eval(op + 1, start + len - op - 1);
    if (s[op] == '*') return wrap_mul(left, right);
    if (right == 0) return 99999999;
    if (right == -1) return wrap_sub(0, left);
    return s[op] == '/' ? left / right : left % right;
  }
  for (int i = start; i < start + len; i++)
    if (in_set(s[i], "+-*/()") && !(i == start && s[i] == '-')) return 0;
  return int_number(s, start, len);
}

float float_number(const char* s, int start, int len) {
  bool point = false;
  for (int i = start; i < start + len; i++)
    if (s[i] == '.') point = true;
  if (point) {
    float m = 0, d = 0, sign = 1;
    for (int i = start; i < start + len; i++) {
      if (s[i] == '-') sign = -1;
      else if (s[i] == '.') d = 1;
      else {
        m = 10 * m + float(s[i] - 48);
        d = 10 * d;
      }
    }
    return d != 0 ? (sign * m) / d : sign * m;
  }
  float v = 0, sign = 1;
  for (int i = start; i < start + len; i++) {
    if (s[i] == '-') sign = -1;
    else v = 10 * v + float(s[i] - 48);
  }
  return v * sign;
}

}  // namespace

int RSScript::Evictprth(const char* s, int* start, int* len) {
  int removed = 0;
  while (*len > 0 && s[*start] == '(') {
    if (*len >= 2) {
      int depth = 1;
      int last = *start + *len - 1;
      bool encloses = true;
      for (int i = *start + 1; i <= last; i++) {
        if (IsTCode(s[i])) {
          i++;
          continue;
        }
        if (s[i] == '(') depth++;
        else if (s[i] == ')' && --depth == 0 && i < last) {
          encloses = false;
          break;
        }
      }
      if (!encloses) break;
    }
    *start += 1;
    *len -= 2;
    if (*len < 0) *len = 0;
    removed = 1;
  }
  return removed;
}

int RSScript::EvictprthQ(const char* s, int* start, int* len) { return Evictprth(s, start, len); }

int RSScript::evalueexpressionsimple(const char* s, int start, int len) { return int_value(s, start, len, 0); }

namespace {

float float_value(const RSScript& r, const char* s, int start, int len, int depth) {
  if (depth > MAX_DEPTH || len <= 0) return 0.0f;
  if (s[start] == '-') {
    bool plain = true;
    for (int i = start + 1; i < start + len; i++)
      if (in_set(s[i], "-+/*")) plain = false;
    if (plain) return float_number(s, start, len);
  }
  auto eval = [&](int a, int n) { return float_value(r, s, a, n, depth + 1); };
  if (len >= 5 && s[start + 3] == '(') {
    int level = 0, close = -1;
    for (int i = start + 3; i < start + len; i++) {
      if (s[i] == '(') level++;
      else if (s[i] == ')' && --level == 0) {
        close = i;
        break;
      }
    }
    if (close == start + len - 1) {
      float v = eval(start + 4, len - 5);
      const char* f = s + start;
      if (!strncmp(f, "abs", 3)) return v < 0 ? -v : v;
      if (!strncmp(f, "atn", 3)) return atanf(v) / r.angle_factor;
      if (!strncmp(f, "cos", 3)) return cosf(v * r.angle_factor);
      if (!strncmp(f, "sin", 3)) return sinf(v * r.angle_factor);
      if (!strncmp(f, "tan", 3)) return tanf(v * r.angle_factor);
    }
  }
  if (!all_in(s, start, len, "0123456789-+/*().cosinbat")) return 0.0f;
  RSScript::EvictprthQ(s, &start, &len);
  if (len <= 0) return 0.0f;
  int op = first_additive(s, start, len);
  if (op >= 0) {
    float left = eval(start, op - start);
    if (s[op] == '+') return left + eval(op + 1, start + len - op - 1);
    return chain<float>(
        s, start, len, op, left, eval, [](float a, float b) { return a - b; }, [](float a, float b) { return a + b; });
  }
  op = multiplicative_split(s, start, len);
  if (op >= 0) {
    float left = eval(start, op - start);
    float right = eval(op + 1, start + len - op - 1);
    if (s[op] == '*') return left * right;
    if (right == 0) return 100000000.0f;
    return s[op] == '/' ? left / right : fmodf(left, right);
  }
  return float_number(s, start, len);
}

// First position at depth 0 where the two-byte text (or one byte) stands.
int find_top(const char* s, int start, int len, const char* op) {
  int n = int(strlen(op));
  int depth = 0;
  for (int i = start; i < start + len; i++) {
    if (s[i] == '(') depth++;
    else if (s[i] == ')') depth--;
    else if (depth == 0 && i + n <= start + len && !strncmp(s + i, op, size_t(n))) return i;
  }
  return -1;
}

int bool_value(const RSScript& r, const char* s, int start, int len, bool basic, int depth) {
  if (depth > MAX_DEPTH || len <= 0) return 0;
  if (!all_in(s, start, len, "0123456789-+/*().<>=!&|")) return 0;
  int flags = RSScript::TraitementParenthesesOperations3(s, &start, &len, basic ? 1 : 0);
  if (flags < 2 || len <= 0) return 1;
  // || splits first, so && binds tighter; the left side decides first.
  const char* orop = basic ? "|" : "||";
  const char* andop = basic ? "&" : "&&";
  int w = basic ? 1 : 2;
  int op = find_top(s, start, len, orop);
  bool is_or = op >= 0;
  if (!is_or) op = find_top(s, start, len, andop);
  if (op >= 0) {
    int left = bool_value(r, s, start, op - start, basic, depth + 1);
    if (is_or && left) return 1;
    if (!is_or && !left) return 0;
    return bool_value(r, s, op + w, start + len - op - w, basic, depth + 1);
  }
  int level = 0;
  for (int i = start; i < start + len; i++) {
    char c = s[i];
    if (c == '(') {
      level++;
      continue;
    }
    if (c == ')') {
      level--;
      continue;
    }
    if (level != 0) continue;
    char n = i + 1 < start + len ? s[i + 1] : 0;
    int kind = 0, width = 0;  // 1 !=, 2 <=, 3 >=, 4 <, 5 >, 6 ==
    if (c == '!' && n == '=') kind = 1, width = 2;
    else if (c == '<' && n == '=') kind = 2, width = 2;
    else if (c == '>' && n == '=') kind = 3, width = 2;
    else if (c == '<') kind = 4, width = 1;
    else if (c == '>') kind = 5, width = 1;
    else if (c == '=' && n == '=' && !basic) kind = 6, width = 2;
    else if (c == '=' && basic) kind = 6, width = 1;
    if (!kind) continue;
    float a = float_value(r, s, start, i - start, depth + 1);
    float b = float_value(r, s, i + width, start + len - i - width, depth + 1);
    auto truncated = [](float v) { return (v >= -2147483648.0f && v < 2147483648.0f) ? int64_t(v) : int64_t(0); };
    switch (kind) {
      case 1: return truncated(a) != truncated(b);
      case 2: return a <= b;
      case 3: return a >= b;
      case 4: return a < b;
      case 5: return a > b;
      default: return truncated(a) == truncated(b);
    }
  }
  return 1;
}

}  // namespace

float RSScript::evalueexpressionsimplefloat(const char* s, int start, int len) {
  return float_value(*this, s, start, len, 0);
}

int RSScript::TraitementParenthesesOperations3(const char* s, int* start, int* len, int basic) {
  int flags = Evictprth(s, start, len) ? 1 : 0;
  int depth = 0;
  for (int i = *start; i < *start + *len; i++) {
    char c = s[i];
    if (c == '(') depth++;
    else if (c == ')') depth--;
    if (depth != 0) continue;
    switch (c) {
      case '+': flags |= 2; break;
      case '-': flags |= 4; break;
      case '*': flags |= 8; break;
      case '/': flags |= 16; break;
      case '<': flags |= 32; break;
      case '>': flags |= 64; break;
      case '=': flags |= 128; break;
      case '!': flags |= 256; break;
      case '&':
      case '|':
        if (basic || (i + 1 < *start + *len && s[i + 1] == c)) flags |= 512;
        break;
      default: break;
    }
  }
  return flags;
}

int RSScript::evaluebooleanexpressionsimple(const char* s, int start, int len) {
  return bool_value(*this, s, start, len, false, 0);
}

int RSScript::evaluebooleanexpressionsimplebasic(const char* s, int start, int len) {
  return bool_value(*this, s, start, len, true, 0);
}

bool all_digits(const char* s) {
  if (!*s) return false;
  for (; *s; s++)
    if (*s < '0' || *s > '9') return false;
  return true;
}

int simpleexpression(const char* s) {
  for (; *s; s++)
    if (!in_set(*s, "0123456789()*+-/")) return 0;
  return 1;
}

namespace {

float flip_negative(float v) { return v < 0 ? -v : v; }

// Steps 1 to 4 (and the correction when asked) of the approximations.
float approx(float t, bool correct) {
  int odd = 0;
  if (t == t) {
    if (t > -2147483648.0f && t < 2147483648.0f) odd = int(t) & 1;
    // Floats of 2^31 and beyond are even integers.
  }
  float f = t - truncf(t);
  float y = f * 3.1415927f;
  float p = y * (1.2732395f + (-0.4052847f) * flip_negative(y));
  float r = correct ? p + 0.225f * (p * flip_negative(p) - p) : p;
  return odd ? -r : r;
}

}  // namespace

float sinfast(float x) { return approx(x * 0.31830987f, true); }
float cosfast(float x) { return approx(x * 0.31830987f + 0.5f, true); }
float sinquick(float x) { return approx(x * 0.31830987f, false); }
float cosquick(float x) { return approx(x * 0.31830987f + 0.5f, false); }

float __absf(float x) { return x < 0 ? -x : x; }

char* hexastr(uint32_t word) {
  snprintf(ssZZ, sizeof ssZZ, "%08X", word);
  if (word == 0xED950A00u) {
    snprintf(ssZZ, sizeof ssZZ, "FLDS S0,[R5,#0]");
    countR5++;
  } else if ((word & 0xFFFFF000u) == 0xE59F5000u) {
    snprintf(ssZZ, sizeof ssZZ, "LDR R5,=#0F0F0F0F");
  }
  return ssZZ;
}

char* hexac(unsigned char byte) {
  snprintf(ssZZ, sizeof ssZZ, "%02X", byte);
  return ssZZ;
}

char* getss(const char* s, int start, int length) {
  if (length > 1023) length = 1023;
  int n = 0;
  if (start >= 0 && size_t(start) <= strlen(s))
    while (n < length && s[start + n]) {
      __tempss[n] = s[start + n];
      n++;
    }
  __tempss[n] = 0;
  return __tempss;
}
