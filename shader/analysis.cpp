// Operand analysis: component counts, widening of operands to a destination's mask,
// write masks, condition translation and the splitting of argument lists and sums.
#include "shader/analysis.h"

#include <string.h>  // Required for: strlen(), strchr(), strcmp(), strncmp(), memcpy()

#include "shader/shadertext.h"
#include "shader/vertexprogram.h"

namespace {

char suppressparameters_str[1024];

const char* Suffix(const char* operand) { return ComponentSuffix(operand); }

// Appends text to an operand buffer of STRING_SLOT_SIZE bytes; 0 when it does not fit.
int Append(char* buffer, const char* text) {
  size_t n = strlen(buffer), m = strlen(text);
  if (n + m >= STRING_SLOT_SIZE) return 0;
  memcpy(buffer + n, text, m + 1);
  return 1;
}

const char* const kMasks[] = {"", ".x", ".xy", ".xyz"};

}  // namespace

const char* ComponentSuffix(const char* operand) {
  // ARB bindings: the member names after "fragment." or "result." are part of the register.
  const char* const bindings[] = {"fragment.", "result."};
  for (const char* b : bindings) {
    size_t n = strlen(b);
    if (strncmp(operand, b, n)) continue;
    const char* s = operand + n;
    while ((*s >= 'a' && *s <= 'z') || (*s >= '0' && *s <= '9') || *s == '[' || *s == ']') ++s;
    if (!strncmp(s, ".secondary", 10) || !strncmp(s, ".primary", 8)) s = strchr(s + 1, '.');
    if (!s || *s != '.') return nullptr;
    return s + 1;
  }
  int dot = str_last_char(operand, '.');
  return dot < 0 ? nullptr : operand + dot + 1;
}

int CVertexProgram::numberswz(const char* operand) {
  if (numb(operand)) return 1;
  if (is_declared_name(operand)) return 1;
  for (int i = 0; i < MAX_PARAMETERS; ++i) {
    if (parameter_names[i][0] && !strcmp(parameter_names[i], operand)) {
      static const int widths[] = {4, 1, 2, 3, 4, 1, 2, 3};
      unsigned k = declared_param_kinds[i];
      return k < 8 ? widths[k] : 4;
    }
  }
  const char* s = Suffix(operand);
  if (!s || s[0] == 'v') return 4;
  return static_cast<int>(strlen(s));
}

void CVertexProgram::swizzle(const char* destination, char* operand) {
  if (numb(operand) || numberswz(destination) == numberswz(operand)) return;
  const char* ds = Suffix(destination);
  int dlen = ds ? static_cast<int>(strlen(ds)) : 0;
  int dot = str_last_char(operand, '.');
  if (dot < 0) {
    if (ds && ds[0] != 'v' && dlen >= 1 && dlen <= 3 && !Append(operand, kMasks[dlen])) fail("operand too long");
    return;
  }
  if (strlen(operand + dot + 1) != 1) return;
  char c = operand[dot + 1];
  int copies = 0;
  if (ds && ds[0] == 'v') copies = 4;
  else if (ds && dlen >= 1 && dlen <= 4) copies = dlen;
  if (!copies) return;
  if (dot + 1 + copies >= STRING_SLOT_SIZE) {
    fail("operand too long");
    return;
  }
  for (int i = 0; i < copies; ++i) operand[dot + 1 + i] = c;
  operand[dot + 1 + copies] = 0;
}

void CVertexProgram::resfield(const char* model, char* target_text) {
  if (str_last_char(target_text, '.') >= 0) return;
  const char* s = Suffix(model);
  int n = s ? static_cast<int>(strlen(s)) : 0;
  const char* mask = nullptr;
  if (!s && is_declared_name(model)) mask = ".x";
  else if (s && s[0] != 'v' && n >= 1 && n <= 3) mask = kMasks[n];
  if (mask && !Append(target_text, mask)) fail("operand too long");
}

void CVertexProgram::outputfield1(char* target_text, const char* name, const char* operand) {
  outputfield3(target_text, name, operand, nullptr, nullptr);
}

// The destination with the mask its operands imply: a vector operand at position
// `whole` widens it to .xyzw, a swizzled one gives its own width, a declared float
// or a number .x.
void CVertexProgram::outputfield(char* target_text, const char* name, const char* const* ops, int count,
                                 int whole) {
  if (!str_copy(target_text, STRING_SLOT_SIZE, name)) fail("operand too long");
  if (str_last_char(target_text, '.') >= 0) return;
  for (int k = 0; k < count; ++k) {
    const char* op = ops[k];
    if (!op || str_last_char(target_text, '.') >= 0) continue;
    const char* s = Suffix(op);
    int n = s ? static_cast<int>(strlen(s)) : 0;
    if (!numb(op) && s && s[0] == 'v') {
      if (k == whole && !Append(target_text, ".xyzw")) fail("operand too long");
    } else if (!numb(op) && s && n >= 1 && n <= 3) {
      if (!Append(target_text, kMasks[n])) fail("operand too long");
    } else if (!s && is_declared_name(op)) {
      if (!Append(target_text, ".x")) fail("operand too long");
    }
  }
  for (int k = 0; k < count; ++k)
    if (ops[k] && str_last_char(target_text, '.') < 0 && numb(ops[k]) && !Append(target_text, ".x"))
      fail("operand too long");
}

void CVertexProgram::outputfield2(char* target_text, const char* name, const char* op1, const char* op2) {
  const char* ops[2] = {op1, op2};
  outputfield(target_text, name, ops, 2, 0);
}

void CVertexProgram::outputfield3(char* target_text, const char* name, const char* op1, const char* op2,
                                  const char* op3) {
  const char* ops[3] = {op1, op2, op3};
  outputfield(target_text, name, ops, 3, 2);
}

unsigned char CVertexProgram::floating(const char* operand) {
  if (numb(operand)) return 1;
  for (int i = 0; i < MAX_PARAMETERS; ++i)
    if (parameter_names[i][0] && !strcmp(parameter_names[i], operand) && param_kinds[i] == 1) return 1;
  return 0;
}

unsigned char CorrectModifiers(const char* destination) {
  const char* dot = strchr(destination, '.');
  if (!dot) return 1;
  int seen[4] = {0, 0, 0, 0};
  for (const char* c = dot + 1; *c; ++c) {
    int k = -1;
    switch (*c) {
      case 'x': case 'r': k = 0; break;
      case 'y': case 'g': k = 1; break;
      case 'z': case 'b': k = 2; break;
      case 'w': case 'a': k = 3; break;
      default: return 0;
    }
    if (seen[k]++) return 0;
  }
  return 1;
}

char* CVertexProgram::result_parse_condition(const char* condition) {
  size_t out = 0;
  condition_text[0] = 0;
  const char* c = condition;
  while (*c) {
    if (strchr("&()<=>|", *c)) {
      if (out + 1 >= sizeof condition_text) {
        fail("condition too long");
        break;
      }
      condition_text[out++] = *c++;
      condition_text[out] = 0;
      continue;
    }
    char operand[128];
    size_t n = 0;
    while (*c && !strchr("&()<=>|", *c)) {
      if (n + 1 >= sizeof operand) {
        fail("operand too long");
        return condition_text;
      }
      operand[n++] = *c++;
    }
    operand[n] = 0;
    const char* t = var(operand, 0);
    size_t m = strlen(t);
    if (out + m >= sizeof condition_text) {
      fail("condition too long");
      break;
    }
    memcpy(condition_text + out, t, m + 1);
    out += m;
  }
  return condition_text;
}

int multiple_argument_parse_virg(const char* list, char** values, int max) {
  int count = 0;
  const char* p = list;
  if (!p || !*p) return 0;
  while (*p && count < max) {
    int depth = 0;
    const char* e = p;
    while (*e && !(*e == ',' && depth == 0)) {
      if (*e == '(') ++depth;
      if (*e == ')') --depth;
      ++e;
    }
    size_t n = static_cast<size_t>(e - p);
    if (n >= STRING_SLOT_SIZE) {
      strings_exhausted = 1;
      return count;
    }
    char* slot = newString();
    memcpy(slot, p, n);
    slot[n] = 0;
    values[count++] = slot;
    if (!*e) break;
    p = e + 1;
  }
  return count;
}

int str_operateur_moins(const char* expression, char** left, char** right) {
  *left = newString();
  *right = newString();
  int n = static_cast<int>(strlen(expression));
  for (int i = 1; i < n - 1; ++i) {
    char c = expression[i];
    if (c != '+' && c != '-') continue;
    if (!str_balanced(expression, i) || !str_balanced(expression + i + 1, n - i - 1)) continue;
    if (i >= STRING_SLOT_SIZE || n - i - 1 >= STRING_SLOT_SIZE) return -1;
    memcpy(*left, expression, static_cast<size_t>(i));
    (*left)[i] = 0;
    memcpy(*right, expression + i + 1, static_cast<size_t>(n - i));
    return c == '+' ? 2 : 1;
  }
  return 0;
}

char* suppressparameters(const char* call) {
  str_copy(suppressparameters_str, sizeof suppressparameters_str, call);
  char* open = strchr(suppressparameters_str, '(');
  if (open && open + 5 <= suppressparameters_str + sizeof suppressparameters_str - 1) memcpy(open + 1, "...)", 5);
  return suppressparameters_str;
}

void CVertexProgram::registerdefine(const char* name) {
  if (defined_name_count < 0 || defined_name_count >= MAX_CONSTANTS) {
    fail("too many names");
    return;
  }
  char(*entry)[NAME_SIZE] = defined_names.At(defined_name_count);
  if (!entry) {
    fail("out of memory");
    return;
  }
  char* d = *entry;
  ++defined_name_count;
  size_t n = 0;
  while (name[n] && name[n] != '.' && n < NAME_SIZE - 1) {
    d[n] = name[n];
    ++n;
  }
  d[n] = 0;
}

int CVertexProgram::getsmp(const char* name) {
  for (int i = 0; i < MAX_TEXTURES; ++i)
    if (texture_names[i] && name && !strcmp(texture_names[i], name)) return i;
  return 0;
}

long CVertexProgram::nb_modifiers(const char* operand) {
  if (numb(operand)) return 0;
  const char* s = Suffix(operand);
  if (!s || s[0] == 'v') return 4;
  return static_cast<long>(strlen(s));
}

long CVertexProgram::nb_modifiers_syntax(const char* operand) {
  if (numb(operand)) return -1;
  if (is_declared_name(operand)) return 1;
  const char* s = Suffix(operand);
  if (s && s[0] != 'v') return static_cast<long>(strlen(s));
  return 0;
}

int CVertexProgram::correct_modifier_texture2d(const char* operand) {
  if (is_declared_name(operand)) return 1;
  const char* s = Suffix(operand);
  if (!s) return 1;
  return strlen(s) == 2 ? 1 : 0;
}

int matchouille(const char* text, const char* prefix) {
  size_t n = strlen(prefix);
  return strlen(text) >= n && !strncmp(text, prefix, n) ? 1 : 0;
}
