// The statement compiler's entry: the frame of one compile call (text slots, entry
// checks, outer parentheses), the recognition order of operators, macros, user
// functions and built-ins, the vector, matrix and scalar constructors, and the
// no-match path that hands back an operand's translation.
#include <ctype.h>   // Required for: isalnum()
#include <stdio.h>   // Required for: snprintf()
#include <string.h>  // Required for: strlen(), strchr(), strcmp(), strncmp(), memcpy()

#include "shader/analysis.h"
#include "shader/builtins.h"
#include "shader/emulator.h"
#include "shader/shadertext.h"
#include "shader/vertexprogram.h"

namespace {

enum { FRAME_TEXT = 256 };

// Returned when the pool has no room for a frame: an empty, writable text.
char no_frame[STRING_SLOT_SIZE];

struct Constructor {
  const char* name;
  int kind;  // 2, 3, 4 vectors, 16 matrix, 1 float
};
const Constructor kConstructors[] = {
    {"vec2", 2}, {"vector2", 2}, {"vec3", 3}, {"vector3", 3}, {"vec4", 4},
    {"vector4", 4}, {"mat4", 16}, {"matrix", 16}, {"matrix4", 16}, {"float", 1},
};

// The component letters ending operand ("x" to "xyzw" in order of their own), or null.
const char* WriteMask(const char* operand) {
  const char* dot = strrchr(operand, '.');
  if (!dot || !dot[1] || strlen(dot + 1) > 4) return nullptr;
  for (const char* c = dot + 1; *c; ++c)
    if (!strchr("xyzw", *c)) return nullptr;
  return dot + 1;
}

// Whether text names register (a whole word: "r1" is not in "r10").
bool NamesRegister(const char* text, const char* reg) {
  const size_t n = strlen(reg);
  if (!n) return false;
  for (const char* p = strstr(text, reg); p; p = strstr(p + 1, reg)) {
    bool start = p == text || !(isalnum(static_cast<unsigned char>(p[-1])) || p[-1] == '_');
    bool end = !(isalnum(static_cast<unsigned char>(p[n])) || p[n] == '_');
    if (start && end) return true;
  }
  return false;
}

// The position of the first comma at parenthesis depth 0 from start, or -1.
int TopComma(const char* s, int start) {
  int depth = 0;
  for (int i = start; s[i]; ++i) {
    if (s[i] == '(') ++depth;
    if (s[i] == ')') --depth;
    if (s[i] == ',' && depth == 0) return i;
  }
  return -1;
}

}  // namespace

bool HasConstructorCall(const char* text) {
  for (const Constructor& c : kConstructors) {
    const size_t n = strlen(c.name);
    for (const char* p = strstr(text, c.name); p; p = strstr(p + 1, c.name))
      if (p[n] == '(' && (p == text || !(isalnum(static_cast<unsigned char>(p[-1])) || p[-1] == '_'))) return true;
  }
  return false;
}

// The operand text of one argument: its var text when simple, else the text of a
// recursive compile into a new temporary "r%d" written into slot.
char* CVertexProgram::operand(const char* argument, char* slot, const char* format, CList<Code>* list) {
  if (str_simple(argument)) return var(argument, 0);
  int t = new_temp_register();
  put(slot, STRING_SLOT_SIZE, format, t);
  return compile(argument, slot, list);
}

char* CVertexProgram::compile(const char* expression, char* destination, CList<Code>* list) {
  if (!expression || !destination) return no_frame;
  // Entry checks on the destination.
  size_t dlen = strlen(destination);
  if (local_context && !numb(destination) && !is_declared_name(destination) &&
      str_last_char(destination, '.') < 0) {
    if (dlen + 2 < STRING_SLOT_SIZE) memcpy(destination + dlen, ".x", 3);
    else fail("operand too long");
  }
  if (!numb(destination) && !is_declared_name(destination)) {
    const char* suffix = ComponentSuffix(destination);
    if (suffix && suffix[0] != 'v' && strlen(suffix) >= 5) statement_error = 1;
  }
  // Five text slots for this frame.
  if (nstrings < 0) nstrings = 0;
  if (nstrings + 5 > STRING_SLOTS) {
    fail("statement too complex");
    no_frame[0] = 0;
    return no_frame;
  }
  char* slots[5];
  for (int k = 0; k < 5; ++k) {
    slots[k] = strings[nstrings + k];
    slots[k][0] = 0;
  }
  nstrings += 5;
  if (!expression[0]) {
    str_copy(slots[0], STRING_SLOT_SIZE, "null");
    return slots[0];
  }
  if (strchr(expression, '=')) syntax_error = 1;

  char s[FRAME_TEXT];
  size_t n = strlen(expression);
  if (expression[0] == '(') {
    int close = str_close_paren(expression, 0);
    if (close < 0) {
      s[0] = 0;
    } else if (close == static_cast<int>(n) - 1) {
      if (n - 2 >= FRAME_TEXT) {
        fail(TOO_LONG_DETAIL);
        return slots[0];
      }
      memcpy(s, expression + 1, n - 2);
      s[n - 2] = 0;
    } else if (!str_copy(s, FRAME_TEXT, expression)) {
      fail(TOO_LONG_DETAIL);
      return slots[0];
    }
  } else if (!str_copy(s, FRAME_TEXT, expression)) {
    fail(TOO_LONG_DETAIL);
    return slots[0];
  }

  // Operators.
  if (strpbrk(s, "+^-*/|")) {
    char* result = nullptr;
    if (compile_operators(s, destination, list, slots, &result)) return result;
  }

  // Calls: macros, user functions, built-ins.
  const char* open = strchr(s, '(');
  if (open) {
    char name[FRAME_TEXT];
    char args[FRAME_TEXT];
    int o = static_cast<int>(open - s);
    memcpy(name, s, static_cast<size_t>(o));
    name[o] = 0;
    int close = str_close_paren(s, o);
    if (close < 0) {
      args[0] = 0;
    } else {
      memcpy(args, s + o + 1, static_cast<size_t>(close - o - 1));
      args[close - o - 1] = 0;
    }
    for (Macro* m = macros.GetFirst(); m; m = macros.GetNext()) {
      if (!strcmp(m->name, name)) {
        const char* r = compile_macro(m, args, list);
        put(slots[0], STRING_SLOT_SIZE, "%s", r ? r : "");
        return slots[0];
      }
    }
    if (pixel_model) {
      Macro* f = nullptr;
      int i = psfnnum(s);
      if (i >= 0) {
        f = ps_functions.At(i);
      } else if ((i = vsfnnum(s)) >= 0) {
        f = vs_functions.At(i);
      }
      if (f) {
        if (target == 0 && !model3) {
          affectparameters(s, f, list);
          emit(list, "call l%d", i);
          close_temp_register();
          register_touched[11] = 1;
          str_copy(slots[0], STRING_SLOT_SIZE, "r11");
          return slots[0];
        }
        char call_args[512];
        str_copy(call_args, sizeof call_args, args);
        modifiersfn(f, call_args, list);
        if (parameters_error) {
          if (!parameters_statement[0]) str_copy(parameters_statement, sizeof parameters_statement, s);
          return destination;
        }
        static const char* const masks[] = {"", ".x", ".xy", ".xyz", ""};
        int w = f->return_width >= 1 && f->return_width <= 4 ? f->return_width : 4;
        if (strchr(destination, '.')) emit(list, "%s = %s(%s)", destination, f->name, call_args);
        else emit(list, "%s%s = %s(%s)", destination, masks[w], f->name, call_args);
        return destination;
      }
    }
    for (const Constructor& c : kConstructors) {
      if (!strcmp(name, c.name)) return compile_constructor(c.name, c.kind, args, destination, list, slots);
    }
  }
  if (strlen(s) >= 5 && !strncmp(s, "phase", 5)) {
    if (!pixel_model && target == 0) emit(list, "phase");
    phase_seen = 1;
  }
  // Built-in functions (SecondarySign also without parentheses).
  if (open || !strncmp(s, "SecondarySign", 13)) {
    char* result = nullptr;
    if (CompileBuiltin(this, s, destination, list, slots, &result)) return result;
  }

  // No match: the operand's own translation; the caller writes the move.
  if (!output_statement && numberswz(s) > numberswz(destination)) statement_error = 1;
  put(slots[0], STRING_SLOT_SIZE, "%s", var(s, 0));
  return slots[0];
}

void CVertexProgram::low_level_move(const char* destination, const char* source, CList<Code>* list) {
  if (target == 2) emulate(EMU_MOV, destination, source, "");
  else if (!high_level()) emit(list, "%s %s,%s", Inst[I_MOV][target == 1 ? 1 : 0], destination, source);
}

char* CVertexProgram::compile_constructor(const char* name, int kind, const char* args, char* destination,
                                          CList<Code>* list, char** slots) {
  int hl = high_level();
  // An argument's first component, as the low-level targets read a scalar.
  auto first_component = [this](const char* v, char* out) {
    const char* mask = WriteMask(v);
    if (numb(v) || (mask && strlen(mask) == 1)) return put(out, STRING_SLOT_SIZE, "%s", v);
    if (mask) return put(out, STRING_SLOT_SIZE, "%.*s", static_cast<int>(mask - v) + 1, v);
    return put(out, STRING_SLOT_SIZE, "%s.x", v);
  };
  if (kind == 1) {
    const char* v = operand(args, slots[2], "r%d", list);
    if (hl) {
      emit(list, fresh_local ? "float %s = float( %s )" : "%s = float( %s )", destination, v);
    } else {
      // Low-level targets: the value in every component written.
      char source[STRING_SLOT_SIZE];
      if (first_component(v, source)) low_level_move(destination, source, list);
    }
    return destination;
  }
  if (kind == 16 && !hl) return RefuseCall(this, name, destination);
  if (kind == 16) {
    char text[FRAME_TEXT * 2];
    int used = 0;
    if (target == 1) used = snprintf(text, sizeof text, "mat4 %s = mat4(", destination);
    else used = snprintf(text, sizeof text, "float4x4 %s = float4x4(", destination);
    int values = 0;
    const char* p = args;
    bool too_long = false;
    while (*p) {
      const char* comma = strchr(p, ',');
      size_t len = comma ? static_cast<size_t>(comma - p) : strlen(p);
      char value[FRAME_TEXT];
      if (len >= sizeof value) {
        fail(TOO_LONG_DETAIL);
        return destination;
      }
      memcpy(value, p, len);
      value[len] = 0;
      const char* v = operand(value, newString(), "r%d", list);
      int k = snprintf(text + used, sizeof text - static_cast<size_t>(used), values ? ", %s" : " %s", v);
      if (k < 0 || used + k >= static_cast<int>(sizeof text)) too_long = true;
      else used += k;
      ++values;
      if (!comma) break;
      p = comma + 1;
    }
    for (; values < 16; ++values) {
      const char* zero = target == 1 ? "0.0" : "0.0f";
      int k = snprintf(text + used, sizeof text - static_cast<size_t>(used), values ? ", %s" : " %s", zero);
      if (k < 0 || used + k >= static_cast<int>(sizeof text)) too_long = true;
      else used += k;
    }
    if (too_long) fail("line too long");
    if (hl) emit(list, "%s )", text);
    return destination;
  }
  // Vectors: the arguments split at commas of depth 0, the last standing for missing ones.
  char a[4][FRAME_TEXT];
  int first = TopComma(args, 0);
  if (first < 0) {
    syntax_error = 1;
    slots[0][0] = 0;
    return slots[0];
  }
  memcpy(a[0], args, static_cast<size_t>(first));
  a[0][first] = 0;
  const char* rest = args + first + 1;
  int count = 1;
  while (count < kind) {
    int c = count < kind - 1 ? TopComma(rest, 0) : -1;
    if (c < 0) {
      str_copy(a[count++], FRAME_TEXT, rest);
      break;
    }
    memcpy(a[count], rest, static_cast<size_t>(c));
    a[count][c] = 0;
    ++count;
    rest += c + 1;
  }
  for (; count < kind; ++count) str_copy(a[count], FRAME_TEXT, a[count - 1]);

  unsigned char noted = local_context;
  local_context = 1;
  char* own[4] = {slots[2], slots[3], slots[4], slots[0]};
  const char* v[4];
  for (int i = 0; i < kind; ++i) v[i] = operand(a[i], own[i], "r%d", list);
  local_context = noted;

  char* result = destination;
  if (kind != 4) {
    result = slots[1];
    if (strchr(destination, '.')) put(result, STRING_SLOT_SIZE, "%s", destination);
    else put(result, STRING_SLOT_SIZE, kind == 2 ? "%s.xy" : "%s.xyz", destination);
  }
  if (hl) {
    const char* t = target == 1 ? "vec" : "float";
    if (kind == 2) emit(list, "%s = %s2( %s, %s )", result, t, v[0], v[1]);
    else if (kind == 3) emit(list, "%s = %s3( %s, %s, %s )", result, t, v[0], v[1], v[2]);
    else if (target == 1) emit(list, "%s = vec4( %s, %s, %s,%s )", result, v[0], v[1], v[2], v[3]);
    else emit(list, "%s = float4( %s, %s, %s, %s )", result, v[0], v[1], v[2], v[3]);
  } else {
    // The low-level targets have no constructor instruction: one move a component, each
    // argument read from its first component; through a temporary when an argument
    // reads the register written, which the moves would change before it is read.
    const char* mask = WriteMask(result);
    const char* letters = mask ? mask : "xyzw";
    const int base = mask ? static_cast<int>(mask - result) - 1 : static_cast<int>(strlen(result));
    char written[STRING_SLOT_SIZE];
    if (!put(written, sizeof written, "%.*s", base, result)) return result;
    bool aliased = false;
    for (int i = 0; i < kind; ++i) aliased = aliased || NamesRegister(v[i], written);
    if (aliased) put(written, sizeof written, "r%d", new_temp_register());
    for (int i = 0; i < kind && letters[i]; ++i) {
      char component[STRING_SLOT_SIZE];
      char source[STRING_SLOT_SIZE];
      if (!put(component, sizeof component, "%s.%c", written, letters[i]) || !first_component(v[i], source)) break;
      low_level_move(component, source, list);
    }
    if (aliased) low_level_move(result, written, list);
  }
  return result;
}
