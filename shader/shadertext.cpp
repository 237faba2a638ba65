// Text helpers of the shader compiler: operand scanning, literals, the scratch pools
// and the render-state vocabulary lookups.
#include "shader/shadertext.h"

#include <stdio.h>   // Required for: sscanf(), snprintf()
#include <string.h>  // Required for: strlen(), strcmp(), strchr(), memcpy()

#include "shader/renderstate.h"

char strings[STRING_SLOTS][STRING_SLOT_SIZE];
int nstrings = 0;
char strings2[STRING_SLOTS][STRING_SLOT_SIZE];
int nstrings2 = 0;
int strings_exhausted = 0;
float temp_vector[4];
float temp_mat[16];
const int LENGTH_VAR[4] = {0, 4, 1, 1};
const char* const Inst[17][2] = {
    {"mul", "MUL"}, {"dp3", "DP3"}, {"dp4", "DP4"}, {"rsq", "RSQ"}, {"rcp", "RCP"}, {"add", "ADD"},
    {"sub", "SUB"}, {"max", "MAX"}, {"min", "MIN"}, {"mov", "MOV"}, {"sge", "SGE"}, {"exp", "EX2"},
    {"log", "LG2"}, {"expp", "EXP"}, {"mad", "MAD"}, {"slt", "SLT"}, {"lit", "LIT"},
};
char RIF[8] = "r11";
char RIFTMP[8] = "r10";
char RIFTMP2[8] = "r9";

namespace {

char shexa[5];
char shexa_tmp[5];
// Handed out once the pool is used up, so that callers never write past it.
char spare_slot[STRING_SLOT_SIZE];

bool Swizzle(char c) {
  return c == 'a' || c == 'b' || c == 'g' || c == 'r' || c == 'w' || c == 'x' || c == 'y' || c == 'z';
}

int PlainFrom(const char* t, int n, int start, char c) {
  for (int i = start; i < n; ++i)
    if (t[i] == c) return i;
  return -1;
}

// Bracket-aware search from start; the depth is updated before each test.
int BracketFrom(const char* t, int n, int start, char c) {
  int depth = 0;
  for (int i = start; i < n; ++i) {
    if (t[i] == '[') ++depth;
    if (t[i] == ']') --depth;
    if (depth == 0 && t[i] == c) return i;
  }
  return -1;
}

float* ReadFloats(const char* text, float* out, int count) {
  for (int k = 0; k < count; ++k) out[k] = 0;
  const char* p = text;
  for (int k = 0; k < count && p && *p; ++k) {
    const char* comma = strchr(p, ',');
    size_t len = comma ? static_cast<size_t>(comma - p) : strlen(p);
    if (len > 256) break;
    char field[257];
    memcpy(field, p, len);
    field[len] = 0;
    if (sscanf(field, "%f", &out[k]) != 1) out[k] = 0;
    p = comma ? comma + 1 : p + len;
  }
  return out;
}

}  // namespace

int str_last_char(const char* t, char c) {
  if (!t) return -1;
  int n = static_cast<int>(strlen(t));
  if (n == 0) return -1;
  // Input and output registers, plain or negated.
  int shift = (t[0] == '-' && n > 1 && (t[1] == 'i' || t[1] == 'o')) ? 1 : 0;
  if (t[shift] == 'i' || t[shift] == 'o') {
    const char* u = t + shift;
    int m = n - shift;
    int start = 2;
    if (m > 1 && u[1] == '.') {
      start = (m > 2 && Swizzle(u[2])) ? 0 : 2;
    } else if (m > 1 && u[1] == 'n' && m >= 8) {
      start = (u[7] == '.' && m > 8 && Swizzle(u[8])) ? 0 : 8;
    }
    int r = PlainFrom(u, m, start < m ? start : m, c);
    return r < 0 ? -1 : r + shift;
  }
  if (t[0] == '-') {
    if (c == '-') return 0;
    int r = BracketFrom(t + 1, n - 1, 0, c);
    return r < 0 ? -1 : r + 1;
  }
  if (!strncmp(t, "float", 5)) {
    for (int i = n - 1; i >= 0; --i) {
      if (t[i] == c) return i;
      if (t[i] == ')') break;
    }
  } else if (!strncmp(t, "pixel", 5)) {
    int start = (n > 6 && t[5] == '.' && Swizzle(t[6])) ? 0 : 6;
    int r = PlainFrom(t, n, start < n ? start : n, c);
    if (r >= 0) return r;
  }
  return BracketFrom(t, n, 0, c);
}

float* str_get_vector(const char* text) { return ReadFloats(text, temp_vector, 4); }
float* str_get_matrix(const char* text) { return ReadFloats(text, temp_mat, 16); }

int str_translate_format(const char* t, char* out, int out_size, int* index) {
  const char* open = strchr(t, '[');
  int n;
  if (!open) {
    n = snprintf(out, static_cast<size_t>(out_size), "%s[", t);
    *index = 0;
    return n < out_size;
  }
  int plen = static_cast<int>(open - t);
  const char* e = open + 1;
  const char* close = strchr(e, ']');
  int elen = close ? static_cast<int>(close - e) : static_cast<int>(strlen(e));
  bool digits = elen > 0;
  for (int i = 0; i < elen; ++i)
    if (e[i] < '0' || e[i] > '9') digits = false;
  if (elen == 0 || digits) {
    n = snprintf(out, static_cast<size_t>(out_size), "%.*s[", plen, t);
    if (digits) sscanf(e, "%d", index);
  } else {
    n = snprintf(out, static_cast<size_t>(out_size), "%.*s[A0.x+", plen, t);
    *index = 0;
  }
  return n < out_size;
}

int chiffre(char c) { return (c >= '0' && c <= '9') || c == '.'; }

int numb(const char* t) {
  if (!t) return 0;
  size_t n = strlen(t);
  const char* f = strchr(t, 'f');
  size_t end = n;
  if (f) {
    if (f != t + n - 1 || f == t) return 0;
    end = n - 1;
  }
  for (size_t i = 0; i < end; ++i)
    if (!chiffre(t[i]) && t[i] != '-') return 0;
  return 1;
}

int str_simple(const char* t) {
  if (!t || numb(t)) return 1;
  const char* r = t;
  if (t[0] == '1' && t[1] == '-') {
    r = t + 2;
    if (!*r) return 1;
  } else if (t[0] == '-') {
    r = t + 1;
    if (!*r || numb(r)) return 1;
  }
  for (const char* c = r; *c; ++c)
    if (strchr("+-*/|(^", *c)) return 0;
  return 1;
}

char* newString() {
  if (nstrings < 0) nstrings = 0;
  if (nstrings >= STRING_SLOTS) {
    strings_exhausted = 1;
    spare_slot[0] = 0;
    return spare_slot;
  }
  char* s = strings[nstrings++];
  s[0] = 0;
  return s;
}

char* newString2() {
  if (nstrings2 < 0 || nstrings2 >= STRING_SLOTS) nstrings2 = 0;
  char* s = strings2[nstrings2++];
  s[0] = 0;
  return s;
}

int* str_ptr_to_var(const char* name) {
  for (const RSKeyword* k = vars; k->name; ++k)
    if (name && !strcmp(k->name, name)) return k->state;
  return nullptr;
}

const char* str_get_ptr_to_var_name(const int* address) {
  for (const RSKeyword* k = vars; k->name; ++k)
    if (k->state == address) return k->name;
  return nullptr;
}

const char* str_d3d_translate_op(const char* name) {
  for (const RSKeyword* k = vars; k->name; ++k)
    if (name && !strcmp(k->name, name)) return k->effect_name;
  return nullptr;
}

const char* str_d3d_translate_op3(const char* name) {
  for (const RSKeyword* k = vars; k->name; ++k)
    if (name && !strcmp(k->name, name)) return k->high_level ? k->effect_name : nullptr;
  return nullptr;
}

const char* str_d3d_translate_value(const char* name) {
  for (const RSValue* v = vals; v->name; ++v)
    if (name && !strcmp(v->name, name)) return v->effect_name;
  return nullptr;
}

int str_int_value(const char* t) {
  if (!t || !*t) return -1;
  for (const RSValue* v = vals; v->name; ++v)
    if (!strcmp(v->name, t)) return v->code;
  if (t[0] == '0' && t[1] == 'X') {
    if (!t[2]) return char_hexa(0);
    return 16 * char_hexa(t[2]) + char_hexa(t[3]);
  }
  if (numb(t) && (chiffre(t[0]) || t[0] == '-')) {
    int v;
    if (sscanf(t, "%d", &v) == 1) return v;
  }
  return -1;
}

const char* str_get_int_value_name(int v) {
  if (v > 255) {
    for (const RSValue* e = vals; e->name; ++e)
      if (e->code == v) return e->name;
    return nullptr;
  }
  snprintf(shexa, sizeof shexa, "0x%c%c", hexa_char((v >> 4) & 15), hexa_char(v & 15));
  return shexa;
}

const char* str_convert_dec_to_hex(int v) {
  snprintf(shexa_tmp, sizeof shexa_tmp, "0x%c%c", hexa_char((v >> 4) & 15), hexa_char(v & 15));
  return shexa_tmp;
}

char hexa_char(int i) { return "0123456789ABCDEF"[i & 15]; }

int char_hexa(char c) {
  if (c >= '1' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

int str_copy(char* dst, int size, const char* src) {
  size_t n = strlen(src);
  int whole = n < static_cast<size_t>(size);
  if (!whole) n = static_cast<size_t>(size) - 1;
  memmove(dst, src, n);
  dst[n] = 0;
  return whole;
}

int str_close_paren(const char* text, int open) {
  int depth = 0;
  for (int i = open; text[i]; ++i) {
    if (text[i] == '(') ++depth;
    if (text[i] == ')' && --depth == 0) return i;
  }
  return -1;
}

int str_balanced(const char* text, int length) {
  int p = 0, b = 0;
  for (int i = 0; i < length && text[i]; ++i) {
    if (text[i] == '(') ++p;
    if (text[i] == ')') --p;
    if (text[i] == '[') ++b;
    if (text[i] == ']') --b;
  }
  return p == 0 && b == 0;
}
