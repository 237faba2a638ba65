// Two-argument built-ins reflect, mod and atan2, the loop counter iter, and the
// one-argument floor, trunc, round, degrees, radians, rsq, rsqrt and sqrt: the target's
// own functions in high-level text, floor through the fraction of expp/EXP on the
// assembly targets, and floor and the reciprocal roots on the emulator.
#include <stdio.h>   // Required for: snprintf()
#include <string.h>  // Required for: strcmp(), strchr(), strlen(), strspn()

#include "shader/builtins.h"
#include "shader/emulator.h"
#include "shader/shadertext.h"
#include "shader/vertexprogram.h"

namespace {

enum Function { FLOOR, TRUNC, ROUND, DEGREES, RADIANS, RSQ, RSQRT, SQRT };

// reflect, mod, atan2: the first argument's lines before the second's, each expression in
// a temporary of its own as wide as the destination.
char* TwoArguments(BuiltinCall& c) {
  CVertexProgram* vp = c.vp;
  char first[BUILTIN_TEXT], second[BUILTIN_TEXT];
  if (!c.args[0] || !SplitComma(c.args, first, second)) return Malformed(c);
  if (!HighLevel(c)) return Refuse(c);
  if (UnwritableDestination(c)) return c.destination;
  const char* p;
  const char* q;
  if (str_simple(first)) {
    q = Operand(c, second, c.slots[2], 1);
    p = vp->var(first, 0);
  } else {
    p = Operand(c, first, c.slots[2], 1);
    q = Operand(c, second, c.slots[3], 1);
  }
  const char* d = c.destination;
  bool gl = c.kind == BT_GLSL;
  if (!strcmp(c.name, "reflect")) vp->emit(c.list, "%s = reflect( %s , %s )", d, p, q);
  else if (!strcmp(c.name, "mod")) vp->emit(c.list, gl ? "%s = mod( %s , %s )" : "%s = fmod( %s , %s )", d, p, q);
  else vp->emit(c.list, gl ? "%s = atan( %s , %s )" : "%s = atan2( %s, %s )", d, p, q);
  return c.destination;
}

// iter(k): the counter of the enclosing loop at depth k (0 to 3) as a float.
char* Iter(BuiltinCall& c) {
  CVertexProgram* vp = c.vp;
  if (!HighLevel(c)) return Refuse(c);
  if (UnwritableDestination(c)) return c.destination;
  const char* t = c.args;
  while (*t == ' ') ++t;
  size_t digits = strspn(t, "0123456789");
  size_t end = digits;
  while (t[end] == ' ') ++end;
  if (digits != 1 || t[end] || t[0] > '3') {
    char detail[128];
    snprintf(detail, sizeof detail, "iter reads loop depth 0 to 3, not \"%.40s\"", c.args);
    vp->fail(detail);
    return c.destination;
  }
  int k = t[0] - '0';
  char letter = "abcd"[k];
  char* target = c.destination;
  if (!strchr(target, '.')) {
    vp->put(c.slots[2], STRING_SLOT_SIZE, "%s.x", c.destination);
    target = c.slots[2];
  }
  vp->emit(c.list, c.kind == BT_GLSL ? "%s = float(%c%d)" : "%s = (float) %c%d", target, letter, k);
  return target;
}

// The component letters of an operand's swizzle, or null when it has none (a number, a
// bare name, or a suffix that is not made of component letters).
const char* Swizzle(const char* a) {
  if (numb(a)) return nullptr;
  const char* s = ComponentPart(a);
  if (!s) return nullptr;
  size_t n = strlen(s);
  if (n < 1 || n > 4 || strspn(s, "xyzwrgba") != n) return nullptr;
  return s;
}

// The component of a that destination component k (by position in the mask) reads: the
// swizzle's letter at k, its last letter past its end, or the letter itself.
char SourceLetter(const char* swizzle, size_t k, char letter) {
  if (!swizzle) return letter;
  size_t n = strlen(swizzle);
  return swizzle[k < n ? k : n - 1];
}

// The destination's component letters ("xyzw" without a suffix) and its text without them.
const char* MaskOf(BuiltinCall& c, char** base) {
  const char* d = c.destination;
  const char* mask = ComponentPart(d);
  *base = newString();
  c.vp->put(*base, STRING_SLOT_SIZE, "%.*s", mask ? static_cast<int>(mask - d) - 1 : static_cast<int>(strlen(d)), d);
  return mask ? mask : "xyzw";
}

// floor on Direct3D assembly and ARB: per written component, the fraction of the read
// component through expp/EXP into T.y, subtracted from that component.
char* FloorAssembly(BuiltinCall& c, const char* a) {
  CVertexProgram* vp = c.vp;
  char* d_base;
  const char* mask = MaskOf(c, &d_base);
  if (strspn(mask, "xyzwrgba") != strlen(mask)) {
    vp->statement_error = 1;
    return c.destination;
  }
  const char* swizzle = Swizzle(a);
  char base[STRING_SLOT_SIZE];
  int keep = swizzle ? static_cast<int>(swizzle - a) - 1 : static_cast<int>(strlen(a));
  snprintf(base, sizeof base, "%.*s", keep, a);
  char* t = Temporary(c);
  const char* expp = Mnemonic(c, I_EXPP);
  const char* add = Mnemonic(c, I_ADD);
  for (size_t k = 0; mask[k]; ++k) {
    char s = SourceLetter(swizzle, k, mask[k]);
    vp->emit(c.list, "%s %s.y,%s.%c", expp, t, base, s);
    vp->emit(c.list, "%s %s.%c,-%s.y,%s.%c", add, d_base, mask[k], t, base, s);
  }
  return c.destination;
}

// An emulator operand whose lanes hold a's components in the order the destination
// reads them. The emulator reads a source suffix as a set of lanes (one lane repeated),
// so a swizzled operand is moved into a temporary lane by lane first.
const char* InLanes(BuiltinCall& c, const char* a, const char* mask) {
  const char* swizzle = Swizzle(a);
  if (!swizzle) return a;
  char* t = Temporary(c);
  if (strlen(swizzle) == 1) {
    c.vp->emulate(EMU_MOV, t, a, "");
    return t;
  }
  int keep = static_cast<int>(swizzle - a) - 1;
  for (size_t k = 0; mask[k]; ++k) {
    char* lane_t = newString();
    char* lane_a = newString();
    c.vp->put(lane_t, STRING_SLOT_SIZE, "%s.%c", t, mask[k]);
    c.vp->put(lane_a, STRING_SLOT_SIZE, "%.*s.%c", keep, a, SourceLetter(swizzle, k, mask[k]));
    c.vp->emulate(EMU_MOV, lane_t, lane_a, "");
  }
  return t;
}

// floor on the emulator, whose FLOOR rounds toward zero: one less where the value lies
// below its truncation.
char* FloorEmulated(BuiltinCall& c, const char* a) {
  CVertexProgram* vp = c.vp;
  char* base;
  const char* x = InLanes(c, a, MaskOf(c, &base));
  char* t = Temporary(c);
  char* below = Temporary(c);
  vp->emulate(EMU_FLOOR, t, x, "");
  vp->emulate(EMU_SLT, below, x, t);
  vp->emulate(EMU_SUB, c.destination, t, below);
  return c.destination;
}

// rsqrt on the emulator: RSQ reads the w of its source, so each written component has
// its own component repeated into a temporary first.
char* RsqrtEmulated(BuiltinCall& c, const char* a) {
  CVertexProgram* vp = c.vp;
  const char* swizzle = Swizzle(a);
  char* t = Temporary(c);
  if (numb(a) || (swizzle && strlen(swizzle) == 1)) {
    vp->emulate(EMU_MOV, t, a, "");
    vp->emulate(EMU_RSQ, c.destination, t, "");
    return c.destination;
  }
  char* d_base;
  const char* mask = MaskOf(c, &d_base);
  int keep = swizzle ? static_cast<int>(swizzle - a) - 1 : static_cast<int>(strlen(a));
  for (size_t k = 0; mask[k]; ++k) {
    char* lane_d = newString();
    char* lane_a = newString();
    vp->put(lane_d, STRING_SLOT_SIZE, "%s.%c", d_base, mask[k]);
    vp->put(lane_a, STRING_SLOT_SIZE, "%.*s.%c", keep, a, SourceLetter(swizzle, k, mask[k]));
    vp->emulate(EMU_MOV, t, lane_a, "");
    vp->emulate(EMU_RSQ, lane_d, t, "");
  }
  return c.destination;
}

// The operand read through its w, or through its one (or first) swizzled component.
char* WComponent(BuiltinCall& c, const char* a) {
  char* out = newString();
  const char* swizzle = Swizzle(a);
  if (numb(a) || (swizzle && strlen(swizzle) == 1)) c.vp->put(out, STRING_SLOT_SIZE, "%s", a);
  else if (swizzle) c.vp->put(out, STRING_SLOT_SIZE, "%.*s", static_cast<int>(swizzle - a) + 1, a);
  else c.vp->put(out, STRING_SLOT_SIZE, "%s.w", a);
  return out;
}

char* Root(BuiltinCall& c, int function) {
  CVertexProgram* vp = c.vp;
  bool emulated = c.kind == BT_EMULATOR;
  bool assembly = !emulated && !HighLevel(c);
  bool formless = function != FLOOR && function != RSQ && (assembly || (emulated && function != RSQRT));
  if (formless) return Refuse(c);
  const char* a = OneArgument(c);
  if (!a) return c.destination;
  const char* d = c.destination;
  bool gl = c.kind == BT_GLSL;

  if (function == RSQ) {
    char* t = Temporary(c);
    if (emulated) {
      // The one component read (w, or the first of a suffix) repeated first.
      const char* w = a;
      if (Swizzle(a)) {
        char* first = newString();
        vp->put(first, STRING_SLOT_SIZE, "%.*s", static_cast<int>(Swizzle(a) - a) + 1, a);
        vp->emulate(EMU_MOV, t, first, "");
        w = t;
      }
      vp->emulate(EMU_RSQ, t, w, "");
    } else if (assembly) {
      vp->emit(c.list, "%s %s,%s", Mnemonic(c, I_RSQ), t, WComponent(c, a));
    } else {
      vp->outputfield1(c.slots[4], t, a);
      vp->emit(c.list, gl ? "%s = 1.0 / sqrt( %s )" : "%s = 1.0f / sqrt( %s )", c.slots[4], a);
      return c.slots[4];
    }
    vp->put(c.slots[0], STRING_SLOT_SIZE, "%s", t);
    return c.slots[0];
  }
  if (emulated) return function == FLOOR ? FloorEmulated(c, a) : RsqrtEmulated(c, a);
  if (c.kind == BT_ARB && !ArbVertex(c)) {
    // Fragment programs have no EXP but a floor of their own.
    vp->emit(c.list, "FLR %s,%s", d, a);
    return c.destination;
  }
  if (assembly) return FloorAssembly(c, a);

  char* o = c.slots[4];
  vp->outputfield1(o, d, a);
  switch (function) {
    case FLOOR: vp->emit(c.list, "%s = floor( %s )", o, a); break;
    // GLSL 1.10 has neither trunc nor round: through sign, floor and abs, halves away
    // from zero.
    case TRUNC:
      if (gl) vp->emit(c.list, "%s = sign(%s)*floor(abs(%s))", o, a, a);
      else vp->emit(c.list, "%s = trunc( %s )", o, a);
      break;
    case ROUND:
      if (gl) vp->emit(c.list, "%s = sign(%s)*floor(abs(%s)+0.5)", o, a, a);
      else vp->emit(c.list, "%s = round( %s )", o, a);
      break;
    case DEGREES: vp->emit(c.list, "%s = degrees( %s )", o, a); break;
    case RADIANS: vp->emit(c.list, "%s = radians( %s )", o, a); break;
    case RSQRT: vp->emit(c.list, gl ? "%s = inversesqrt( %s )" : "%s = rsqrt( %s )", o, a); break;
    default: vp->emit(c.list, "%s = sqrt( %s )", o, a); break;
  }
  return o;
}

}  // namespace

int CompileTwoArgumentBuiltin(BuiltinCall& c, char** result) {
  const char* n = c.name;
  if (!strcmp(n, "iter")) {
    *result = Iter(c);
    return 1;
  }
  if (strcmp(n, "reflect") && strcmp(n, "mod") && strcmp(n, "atan2")) return 0;
  *result = TwoArguments(c);
  return 1;
}

int CompileRootBuiltin(BuiltinCall& c, char** result) {
  static const char* const names[] = {"floor", "trunc", "round", "degrees", "radians", "rsq", "rsqrt", "sqrt"};
  for (int i = 0; i < 8; ++i) {
    if (!strcmp(c.name, names[i])) {
      *result = Root(c, i);
      return 1;
    }
  }
  return 0;
}
