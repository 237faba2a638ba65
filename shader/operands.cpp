// Operand translation: var turns one operand of a statement into the text of the
// selected target (register, constant, input, output, literal or a new local) and
// records what the shader uses; with the small questions about operand texts.
#include <stdio.h>   // Required for: snprintf()
#include <string.h>  // Required for: strcmp(), strlen(), strchr(), strncmp()

#include "shader/emulator.h"
#include "shader/shadertext.h"
#include "shader/vertexprogram.h"

namespace {

const char* const kBuiltins[6] = {"trigo_mod", "trigo_cst", "trigo_cst2", "trigo_cst3", "trigo_cst4", "zerocinq"};

struct Predefined {
  const char* word;
  const char* text;
  int flag;  // index into kBuiltins
};
const Predefined kPredefined[] = {
    {"SCALAR_1DIV3", "trigo_cst3.x", 3}, {"SCALAR_1DIV5", "trigo_cst4.y", 4}, {"SCALAR_1DIV10", "trigo_cst3.w", 3},
    {"SCALAR_1DIV4", "trigo_cst4.w", 4}, {"SCALAR_HALF", "trigo_cst2.w", 2},  {"SCALAR_ZERO", "trigo_cst.x", 1},
    {"SCALAR_ONE", "trigo_cst.z", 1},    {"SCALAR_PI", "trigo_cst.w", 1},
};

bool Digit(char c) { return c >= '0' && c <= '9'; }

// Digits, "-" and "." only (the empty text counts).
bool LiteralText(const char* s) {
  for (; *s; ++s)
    if (!Digit(*s) && *s != '-' && *s != '.') return false;
  return true;
}

bool PredefinedWord(const char* s) {
  for (const Predefined& p : kPredefined)
    if (!strcmp(s, p.word)) return true;
  return !strcmp(s, "SPRITEZVALUE") || !strcmp(s, "ZSCALE");
}

}  // namespace

int CVertexProgram::is_declared_name(const char* name) {
  for (int i = 0; i < declared_name_count && i < MAX_CONSTANTS; ++i)
    if (!strcmp(declared_names[i], name)) return 1;
  return 0;
}

char* CVertexProgram::var(const char* name, int declare) {
  char* out = newString();
  if (strings_exhausted) fail("statement too complex");
  if (!name) return out;
  if (!name[0]) {
    if (target != 0) put(out, STRING_SLOT_SIZE, ".0");
    return out;
  }
  if (strlen(name) > 127) {
    fail("operand too long");
    return out;
  }
  int p = pass >= 0 && pass < MAX_PASSES ? pass : 0;
  for (int k = 0; k < 6; ++k)
    if (!strcmp(name, kBuiltins[k])) builtin_uses[p][k] = 1;

  char work[512];
  if (count_texld && name[0] != '-') {
    str_copy(work, sizeof work, name);
    if (char* dot = strchr(work, '.')) *dot = 0;
    if (is_psvector(work) >= 0) {
      put(out, STRING_SLOT_SIZE, "%s", name);
      return out;
    }
  }
  if (expression_mode) {
    const char* plain = name[0] == '-' ? name + 1 : name;
    // A statement that already failed keeps its own detail.
    if (isdefined(plain) < 0 && !syntax_error) {
      if (!undefined_error) str_copy(error_detail, sizeof error_detail, plain);
      undefined_error = 1;
    }
  }
  // High-level locals keep their names.
  str_copy(work, sizeof work, name);
  if (char* bracket = strchr(work, '[')) *bracket = 0;
  for (int i = 0; i < local_name_count && i < MAX_CONSTANTS; ++i) {
    if (!strcmp(local_names[i], work)) {
      put(out, STRING_SLOT_SIZE, "%s", name);
      return out;
    }
  }
  if (!strchr(name, '[') && is_declared_name(name)) {
    put(out, STRING_SLOT_SIZE, "%s", name);
    return out;
  }

  int prefix = 0;  // 1 negation, 2 complement
  const char* body = name;
  if (name[0] == '1' && name[1] == '-') {
    prefix = 2;
    body = name + 2;
  } else if (name[0] == '-') {
    prefix = 1;
    body = name + 1;
    if (!numb(body) && is_declared_name(body)) {
      put(out, STRING_SLOT_SIZE, "%s", name);
      return out;
    }
  }

  // Numeric literal, in the target's spelling; a trailing f is dropped first.
  {
    char literal[128];
    str_copy(literal, sizeof literal, name);
    size_t n = strlen(literal);
    if (n > 1 && literal[n - 1] == 'f' && numb(literal)) literal[n - 1] = 0;
    if (LiteralText(literal)) {
      bool dot = strchr(literal, '.') != nullptr;
      if (target == 0) put(out, STRING_SLOT_SIZE, dot ? "%sf" : "%s.0f", literal);
      else put(out, STRING_SLOT_SIZE, dot ? "%s" : "%s.0", literal);
      return out;
    }
  }

  char text[512];
  str_copy(text, sizeof text, body);
  for (const Predefined& w : kPredefined) {
    if (!strcmp(text, w.word)) {
      builtin_uses[p][w.flag] = 1;
      str_copy(text, sizeof text, w.text);
      break;
    }
  }
  if (!strcmp(text, "SPRITEZVALUE") || !strcmp(text, "ZSCALE")) {
    const char* value = target == 1 ? "0.00002" : "0.00002f";
    put(out, STRING_SLOT_SIZE, prefix == 2 ? "1-%s" : prefix == 1 ? "-%s" : "%s", value);
    return out;
  }

  // General registers.
  if (text[0] == 'r' && Digit(text[1])) {
    int n = text[1] - '0';
    int len = 1;
    if (Digit(text[2])) {
      int two = n * 10 + (text[2] - '0');
      int top = model3 ? 31 : pixel_model ? 16 : 11;
      if (two <= top) {
        n = two;
        len = 2;
      }
    }
    const char* swz = "";
    if (!strchr(text, '[')) {
      const char* dot = strchr(text, '.');
      if (dot) swz = dot;
    }
    (void)len;
    register_touched[n] = 1;
    if (!(in_function && n <= 11)) register_used[n] = 1;
    put(out, STRING_SLOT_SIZE, prefix == 2 ? "1 - r%d%s" : prefix == 1 ? "-r%d%s" : "r%d%s", n, swz);
    return out;
  }

  // Name, index and swizzle.
  char nm[512];
  char swz[512] = "";
  const char* bracket = strchr(text, '[');
  const char* dot = strchr(text, '.');
  if (dot && !bracket) {
    str_copy(swz, sizeof swz, dot);
    str_copy(nm, sizeof nm, text);
    nm[dot - text] = 0;
  } else {
    str_copy(nm, sizeof nm, text);
  }
  int relative = 0, has_index = 0, index = 0;
  // The name looked up among the constants; nm itself is the name as spelled, with
  // the index when the index is folded into it.
  char lookup[512];
  str_copy(lookup, sizeof lookup, nm);
  if (bracket) {
    int open = static_cast<int>(bracket - text);
    int depth = 0, close = -1;
    for (int i = open; text[i]; ++i) {
      if (text[i] == '[') ++depth;
      if (text[i] == ']' && --depth == 0) {
        close = i;
        break;
      }
    }
    char expr[512];
    int elen = (close < 0 ? static_cast<int>(strlen(text)) : close) - open - 1;
    if (elen < 0) elen = 0;
    snprintf(expr, sizeof expr, "%.*s", elen, text + open + 1);
    const char* first_close = strchr(text, ']');
    if (first_close && strchr(first_close, '.')) str_copy(swz, sizeof swz, strchr(first_close, '.'));
    nm[open] = 0;
    lookup[open] = 0;
    bool digits = expr[0] != 0;
    for (const char* c = expr; *c; ++c)
      if (!Digit(*c)) digits = false;
    size_t l = strlen(nm);
    if (digits || !expr[0]) {
      // An empty index counts as index 0.
      sscanf(expr, "%d", &index);
      if (model3) {
        snprintf(nm + l, sizeof nm - l, "[%d]", index);
      } else if (target == 0 || target == 2) {
        snprintf(nm + l, sizeof nm - l, "%d", index);
        str_copy(lookup, sizeof lookup, nm);
      } else {
        has_index = 1;
      }
    } else {
      int t = new_temp_register();
      char* dest = newString();
      put(dest, STRING_SLOT_SIZE, high_level() ? "r%d.x" : "r%d", t);
      CList<Code>* list = current_list;
      char* result = compile(expr, dest, list);
      close_temp_register();
      if (!result) result = dest;
      if (high_level()) {
        snprintf(nm + l, sizeof nm - l, "[%s]", result);
      } else if (target == 1) {
        emit(list, "ARL A0.x,%s", result);
        relative = 1;
      } else {
        if (target == 0) emit(list, pixel_model ? "mova a0.x,%s" : "mov a0.x,%s", result);
        else emulate(EMU_MOV, "a0.x", result, "");
        snprintf(nm + l, sizeof nm - l, "0");
        str_copy(lookup, sizeof lookup, nm);
        relative = 1;
      }
    }
  }

  char* found = var_lookup(lookup, nm, swz, relative, has_index, index, declare);
  put(out, STRING_SLOT_SIZE, prefix == 2 ? "1-%s" : prefix == 1 ? "-%s" : "%s", found);
  return out;
}

// Steps of var after the name is known: bindings, constants, outputs, inputs, new
// locals. The text returned is a pool slot without the prefix.
char* CVertexProgram::var_lookup(const char* lookup, const char* nm, const char* swz, int relative, int has_index,
                                 int index, int declare) {
  char* r = newString();
  auto binding_text = [&](ShaderVar* v) {
    const char* R = v->value;
    if (has_index && target == 1) {
      int regs = 1;
      for (int i = 0; i < constant_count && i < MAX_CONSTANTS; ++i)
        if (constant_names[i] && !strcmp(constant_names[i], nm)) {
          int type = constant_kinds[i] & 0xffff;
          regs = LENGTH_VAR[type < 4 ? type : 0];
          break;
        }
      put(r, STRING_SLOT_SIZE, "%s[%d]%s", R, index * regs, swz);
    } else if (relative && target == 1) {
      put(r, STRING_SLOT_SIZE, "%s[A0.x]%s", R, swz);
    } else if (relative) {
      if (in_function && model3) put(r, STRING_SLOT_SIZE, "%s[a0.x]%s", R, swz);
      else put(r, STRING_SLOT_SIZE, "c[%s+a0.x]%s", R[0] ? R + 1 : R, swz);
    } else {
      put(r, STRING_SLOT_SIZE, "%s%s", R, swz);
    }
    return r;
  };
  auto add_binding = [&](CList<ShaderVar>* list, int kind, const char* value) {
    ShaderVar* v = list->InsertLast();
    v->kind = kind;
    str_copy(v->name, sizeof v->name, nm);
    str_copy(v->value, sizeof v->value, value);
    str_copy(v->text, sizeof v->text, init_statement);
    v->declared = kind != 1;
  };

  if (in_function) {
    for (ShaderVar* v = ps_variables.GetFirst(); v; v = ps_variables.GetNext())
      if (!strcmp(v->name, nm)) return binding_text(v);
  }
  // A function of GLSL, HLSL or Duzod text has its own scope: it sees its parameters
  // (the latest records of their names, each naming counting as a use) and the shared
  // bindings, never a local of the section or another function's parameter.
  bool own_scope = in_function && high_level();
  if (own_scope) {
    for (int i = 0; i < MAX_PARAMETERS; ++i) {
      if (strcmp(parameter_names[i], nm)) continue;
      ShaderVar* own = nullptr;
      for (ShaderVar* v = variables.GetFirst(); v; v = variables.GetNext())
        if (v->is_parameter && !strcmp(v->name, nm)) own = v;
      if (own) {
        ++own->uses;
        return binding_text(own);
      }
      break;
    }
  }
  for (ShaderVar* v = variables.GetFirst(); v; v = variables.GetNext()) {
    if (!strcmp(v->name, nm)) {
      if (own_scope && v->kind == 2) continue;
      if (expression_mode && !in_function) ++v->uses;
      return binding_text(v);
    }
  }

  char reg[64];
  if (!count_texld && is_constant(lookup)) {
    int i = found_index;
    int size = found_size;
    if (target == 1) {
      str_copy(reg, sizeof reg, nm);
      if (relative) put(r, STRING_SLOT_SIZE, "%s[A0.x]%s", nm, swz);
      else if (has_index) put(r, STRING_SLOT_SIZE, "%s[%d]%s", nm, index, swz);
      else put(r, STRING_SLOT_SIZE, "%s%s", nm, swz);
    } else if (target == 2 || (!model3 && (target == 0 || in_function))) {
      // Direct3D assembly and the emulator address constants by register.
      constant_end = i + size;
      snprintf(reg, sizeof reg, "c%d", i);
      if (relative) put(r, STRING_SLOT_SIZE, "c[%d+a0.x]%s", i, swz);
      else put(r, STRING_SLOT_SIZE, "c%d%s", i, swz);
    } else {
      constant_end = i + size;
      str_copy(reg, sizeof reg, nm);
      if (relative && in_function) put(r, STRING_SLOT_SIZE, "%s[a0.x]%s", nm, swz);
      else put(r, STRING_SLOT_SIZE, "%s%s", nm, swz);
    }
    add_binding(&variables, 1, reg);
    return r;
  }
  if (count_texld && is_ps_constant(lookup)) {
    int j = found_index;
    if (target == 1 || model3) {
      str_copy(reg, sizeof reg, nm);
      if (has_index) put(r, STRING_SLOT_SIZE, "%s[%d]%s", nm, index, swz);
      else put(r, STRING_SLOT_SIZE, "%s%s", nm, swz);
    } else {
      ps_constant_end = j + 1;
      snprintf(reg, sizeof reg, "c%d", j);
      if (relative) put(r, STRING_SLOT_SIZE, "c[%d+a0.x]%s", j, swz);
      else put(r, STRING_SLOT_SIZE, "c%d%s", j, swz);
    }
    add_binding(&variables, 1, reg);
    return r;
  }
  NamePair* io = is_output(nm);
  int kind = 4;
  if (!io) {
    io = is_input(nm);
    kind = 3;
  }
  if (io) {
    str_copy(reg, sizeof reg, io->text ? io->text : "");
    add_binding(&variables, kind, reg);
    put(r, STRING_SLOT_SIZE, "%s%s", reg, swz);
    return r;
  }
  if (in_function) {
    int t = new_temp_register();
    snprintf(reg, sizeof reg, "r%d", t);
    add_binding(&ps_variables, 2, reg);
    put(r, STRING_SLOT_SIZE, "%s%s", reg, swz);
    return r;
  }
  if (!declare) syntax_error = 1;
  int n = new_register();
  if (n < 0) {
    fail("too many registers");
    n = 0;
  } else {
    ++temp_base;
  }
  snprintf(reg, sizeof reg, "r%d", n);
  add_binding(&variables, 2, reg);
  put(r, STRING_SLOT_SIZE, "%s%s", reg, swz);
  return r;
}

int CVertexProgram::isdefined(const char* name) {
  if (!name) return -1;
  if (numb(name)) return 666;
  char nm[512];
  str_copy(nm, sizeof nm, name);
  if (char* dot = strchr(nm, '.')) *dot = 0;
  if (char* bracket = strchr(nm, '[')) *bracket = 0;
  for (int i = 0; i < defined_name_count && i < MAX_CONSTANTS; ++i)
    if (!strcmp(defined_names[i], nm)) return i;
  for (int i = 0; i < MAX_PARAMETERS; ++i)
    if (parameter_names[i][0] && !strcmp(parameter_names[i], nm)) return 666;
  if (is_constant(nm) || is_ps_constant(nm) || is_output(nm) || is_input(nm) || !strcmp(nm, "Out")) return 666;
  if (PredefinedWord(name) || (name[0] == 'r' && Digit(name[1]))) return 666;
  return -1;
}

int CVertexProgram::isfloat(const char* name) {
  return name && !numb(name) && is_declared_name(name) ? 1 : 0;
}

int CVertexProgram::nametype(const char* name) {
  static const char* const types[] = {"float", "vector2", "vector3", "vector4", "vec2", "vec3", "vec4"};
  for (const char* t : types)
    if (name && strstr(name, t)) return 1;
  return 0;
}

char* CVertexProgram::signedvar(const char* name, int kind) {
  char* s = newString();
  put(s, STRING_SLOT_SIZE, kind == 2 ? "1-%s" : kind == 1 ? "-%s" : "%s", name ? name : "");
  return s;
}

int CVertexProgram::nummodifiers(const char* name) {
  if (!name || strchr(name, '[')) return 0;
  const char* dot = strchr(name, '.');
  if (!dot) return 0;
  int n = static_cast<int>(strlen(dot + 1));
  return n > 31 ? 31 : n;
}
