// Operators of the shading language: the additive and multiplicative scans that split
// a statement, and the lines of +, -, *, /, | (dot), ^ (cross) and the matrix
// transforms *4, *3 and *2 for every target.
#include <stdio.h>   // Required for: snprintf()
#include <string.h>  // Required for: strlen(), strchr(), strcmp(), strncmp(), memcpy()

#include "shader/emulator.h"
#include "shader/shadertext.h"
#include "shader/vertexprogram.h"

namespace {

enum { SIDE = 256 };

// The suffix after the swizzle dot ("" when none).
const char* SuffixOf(const char* operand) {
  int dot = str_last_char(operand, '.');
  return dot < 0 ? "" : operand + dot + 1;
}

// Temporary format shaped like the destination's mask.
const char* ShapedFormat(const char* destination) {
  const char* s = SuffixOf(destination);
  size_t n = strlen(s);
  if (!n || s[0] == 'v' || n >= 4) return "r%d";
  static const char* const formats[] = {"r%d", "r%d.x", "r%d.xy", "r%d.xyz"};
  return formats[n];
}

// The mask an operand lends to a destination without one, or null when it has none.
const char* LentMask(const char* operand) {
  if (numb(operand)) return nullptr;
  int dot = str_last_char(operand, '.');
  if (dot < 0) return nullptr;
  const char* s = operand + dot + 1;
  if (s[0] == 'v') return nullptr;
  static const char* const masks[] = {"", ".x", ".xy", ".xyz", ""};
  size_t n = strlen(s);
  return n <= 4 ? masks[n] : "";
}

bool Split(const char* s, int i, char* left, char* right) {
  int n = static_cast<int>(strlen(s));
  if (i <= 0 || i >= n - 1) return false;
  if (!str_balanced(s, i) || !str_balanced(s + i + 1, n - i - 1)) return false;
  memcpy(left, s, static_cast<size_t>(i));
  left[i] = 0;
  memcpy(right, s + i + 1, static_cast<size_t>(n - i));
  return true;
}

// The first "+" or "-" with non-empty balanced sides: its position, or -1.
int AdditiveSplit(const char* s) {
  int n = static_cast<int>(strlen(s));
  for (int i = 1; i < n - 1; ++i)
    if ((s[i] == '+' || s[i] == '-') && str_balanced(s, i) && str_balanced(s + i + 1, n - i - 1)) return i;
  return -1;
}

}  // namespace

int CVertexProgram::compile_operators(const char* s, char* destination, CList<Code>* list, char** slots,
                                      char** result) {
  char left[SIDE], right[SIDE];
  int n = static_cast<int>(strlen(s));
  for (int i = 1; i < n - 1; ++i) {
    if ((s[i] == '+' || s[i] == '-') && Split(s, i, left, right)) {
      *result = compile_additive(left, right, s[i], destination, list, slots);
      return 1;
    }
  }
  for (int i = 1; i < n - 1; ++i) {
    char c = s[i];
    if (c != '*' && c != '/' && c != '^' && c != '|') continue;
    if (!Split(s, i, left, right)) continue;
    int transform = 0;
    if (c == '*' && (right[0] == '4' || right[0] == '3' || right[0] == '2')) {
      char after = right[1];
      if (!(after >= '0' && after <= '9') && after != '.' && after != '/' && after != '*' && after != 0) {
        transform = right[0] - '0';
        memmove(right, right + 1, strlen(right));
      }
    }
    *result = compile_multiplicative(left, right, c, transform, destination, list, slots);
    return 1;
  }
  return 0;
}

char* CVertexProgram::compile_additive(const char* L, const char* R, char op, char* destination,
                                       CList<Code>* list, char** slots) {
  int hl = high_level();
  int arb = target == 1 && !pixel_model;
  auto line = [&](char o, const char* d, const char* a, const char* b, bool saturate) {
    if (hl) {
      emit(list, "%s = %s %c %s", d, a, o, b);
    } else if (target == 2) {
      emulate(o == '+' ? EMU_ADD : EMU_SUB, d, a, b);
    } else {
      const char* m = Inst[o == '+' ? I_ADD : I_SUB][target == 1 ? 1 : 0];
      emit(list, saturate && arb ? "%s_SAT %s,%s,%s" : "%s %s,%s,%s", m, d, a, b);
    }
  };
  if (str_simple(R)) {
    const char* l;
    if (str_simple(L)) {
      l = var(L, 0);
    } else {
      int t = new_temp_register();
      put(slots[0], STRING_SLOT_SIZE, ShapedFormat(destination), t);
      l = compile(L, slots[0], list);
    }
    const char* r = var(R, 0);
    if (numberswz(l) != numberswz(r)) statement_error = 1;
    char* S = slots[4];
    put(S, STRING_SLOT_SIZE, "%s", destination);
    if (!(local_context && is_declared_name(destination)) && str_last_char(destination, '.') < 0) {
      const char* mask = LentMask(l);
      if (!mask) mask = LentMask(r);
      if (mask) put(S, STRING_SLOT_SIZE, "%s%s", destination, mask);
    }
    if (hl && str_last_char(S, '.') >= 0) {
      // Whole operands are read through the destination's mask.
      char* lc = slots[2];
      char* rc = slots[3];
      put(lc, STRING_SLOT_SIZE, "%s", l);
      put(rc, STRING_SLOT_SIZE, "%s", r);
      swizzle(S, lc);
      swizzle(S, rc);
      l = lc;
      r = rc;
    }
    line(op, S, l, r, op == '+' && count_texld);
    return S;
  }

  // A chain L op1 R1 op2 R2 ...: accumulated left to right.
  char* t1 = slots[2];
  char* A;
  put(t1, STRING_SLOT_SIZE, ShapedFormat(destination), new_temp_register());
  if (dest_conflict) {
    A = slots[3];
    put(A, STRING_SLOT_SIZE, ShapedFormat(destination), new_temp_register());
  } else {
    A = slots[3];
    put(A, STRING_SLOT_SIZE, "%s", destination);
  }
  char* S = slots[4];
  put(S, STRING_SLOT_SIZE, "%s", destination);
  if (local_context) {
    char* both[2] = {t1, A};
    for (char* t : both) {
      if (str_last_char(t, '.') < 0 && !is_declared_name(t)) {
        size_t k = strlen(t);
        if (k + 2 < STRING_SLOT_SIZE) memcpy(t + k, ".x", 3);
      }
    }
  }
  if (str_simple(L)) {
    const char* v = var(L, 0);
    if (hl) {
      if (numb(v) && str_last_char(A, '.') < 0) {
        size_t k = strlen(A);
        if (k + 2 < STRING_SLOT_SIZE) memcpy(A + k, ".x", 3);
      }
      emit(list, "%s = %s", A, v);
    } else if (target == 2) {
      emulate(EMU_MOV, A, v, "");
    } else {
      emit(list, "%s %s,%s", Inst[I_MOV][target == 1 ? 1 : 0], A, v);
    }
  } else {
    const char* r = compile(L, A, list);
    // The value must reach the accumulator even when the compile handed back another text.
    if (r && strcmp(r, A)) {
      if (hl) emit(list, "%s = %s", A, r);
      else if (target == 2) emulate(EMU_MOV, A, r, "");
      else emit(list, "%s %s,%s", Inst[I_MOV][target == 1 ? 1 : 0], A, r);
    }
  }
  int floor_mark = temp_mark;
  char rest[SIDE];
  str_copy(rest, sizeof rest, R);
  char current = op;
  for (;;) {
    int at = AdditiveSplit(rest);
    char operand_text[SIDE];
    if (at < 0) str_copy(operand_text, sizeof operand_text, rest);
    else {
      memcpy(operand_text, rest, static_cast<size_t>(at));
      operand_text[at] = 0;
    }
    const char* r = str_simple(operand_text) ? var(operand_text, 0) : compile(operand_text, t1, list);
    temp_mark = floor_mark;
    if (numberswz(r) != numberswz(A)) statement_error = 1;
    if (at < 0) {
      if (current == '+' && (numberswz(destination) != numberswz(A) || numberswz(destination) != numberswz(r)))
        statement_error = 1;
      line(current, S, A, r, count_texld);
      return S;
    }
    line(current, A, A, r, false);
    current = rest[at];
    memmove(rest, rest + at + 1, strlen(rest + at + 1) + 1);
  }
}

char* CVertexProgram::compile_multiplicative(const char* L, const char* R, char op, int transform,
                                             char* destination, CList<Code>* list, char** slots) {
  int hl = high_level();
  int arb = target == 1 && !pixel_model;
  int asm_row = target == 1 ? 1 : 0;
  char* D = destination;

  if (transform) {
    const char* l = str_simple(L) ? var(L, 0) : nullptr;
    if (!l) {
      put(slots[0], STRING_SLOT_SIZE, "r%d", new_temp_register());
      l = compile(L, slots[0], list);
    }
    const char* M = var(R, 0);
    if (!strcmp(D, l)) {
      D = slots[1];
      put(D, STRING_SLOT_SIZE, "r%d", new_temp_register());
    }
    int duz = target == 0 && model3 && duzod;
    int hlsl = target == 0 && model3 && !duzod;
    int glsl = target == 1 && pixel_model;
    if (transform == 4) {
      if (target == 2) emulate(EMU_M4X4, D, l, M);
      else if (glsl) emit(list, "%s = %s * %s", D, M, l);
      else if (hlsl) emit(list, "%s = mul(%s,%s)", D, l, M);
      else if (duz && !strcmp(l, "indexed.v0")) emit(list, "%s = %s * float4(%s, 1.0)", D, M, l);
      else if (duz) emit(list, "%s = %s * %s", D, M, l);
      else if (target == 0) emit(list, "m4x4 %s,%s,%s", D, l, M);
      else {
        char prefix[128];
        int k = 0;
        if (!str_translate_format(M, prefix, sizeof prefix, &k)) fail("operand too long");
        const char* comp[] = {"x", "y", "z", "w"};
        for (int i = 0; i < 4; ++i) emit(list, "DP4 %s.%s,%s,%s%d]", D, comp[i], l, prefix, k + i);
      }
    } else if (transform == 3) {
      if (target == 2) {
        emulate(EMU_M3X3, D, l, M);
      } else if (glsl) {
        emit(list, "%s = vec4(%s.xyz,0.0)", D, l);
        emit(list, "%s = %s  * %s", D, M, D);
        emit(list, "%s.w = 0.0", D);
      } else if (hlsl || duz) {
        emit(list, "%s = float4( %s.xyz , 0.0f)", D, l);
        if (duz) emit(list, "%s = %s * %s", D, M, D);
        else emit(list, "%s = mul(%s,%s)", D, D, M);
        emit(list, "%s.w = 0.0f", D);
      } else if (target == 0) {
        emit(list, "m3x3 %s.xyz,%s,%s", D, l, M);
        emit(list, "mov %s.w,%s.x", D, var("trigo_cst", 0));
      } else {
        char prefix[128];
        int k = 0;
        if (!str_translate_format(M, prefix, sizeof prefix, &k)) fail("operand too long");
        const char* comp[] = {"x", "y", "z"};
        for (int i = 0; i < 3; ++i) emit(list, "DP3 %s.%s,%s,%s%d]", D, comp[i], l, prefix, k + i);
        emit(list, "MOV %s.w,%s.x", D, var("trigo_cst", 0));
      }
    } else {
      if (glsl) {
        emit(list, "%s.xy = %s.xy", D, l);
        emit(list, "%s.zw = vec2(0.0,0.0)", D);
        emit(list, "%s = %s  * %s", D, M, D);
        emit(list, "%s.zw = vec2(0.0,0.0)", D);
      } else if (hlsl || duz) {
        char* t = slots[2];
        put(t, STRING_SLOT_SIZE, "r%d", new_temp_register());
        emit(list, "%s.xy = %s.xy", t, l);
        emit(list, "%s.zw = float2(0.0f,0.0f)", t);
        // Duzod writes the product of the matrix and the vector, as for *4 and *3.
        if (duz) emit(list, "%s = %s * %s", D, M, t);
        else emit(list, "%s = mul(%s,%s)", D, t, M);
        emit(list, "%s.zw = float2(0.0f,0.0f)", D);
      }
    }
    return D;
  }

  if (op == '*') {
    char suffix[SIDE] = "";
    const char* dsuf = strrchr(D, '.');
    if (dsuf) str_copy(suffix, sizeof suffix, dsuf);
    char format[SIDE + 8];
    snprintf(format, sizeof format, "r%%d%s", suffix);
    const char* l;
    const char* r;
    bool ls = str_simple(L), rs = str_simple(R);
    if (!ls && !rs) {
      put(slots[0], STRING_SLOT_SIZE, format, new_temp_register());
      l = compile(L, slots[0], list);
      put(slots[2], STRING_SLOT_SIZE, format, new_temp_register());
      r = compile(R, slots[2], list);
    } else {
      l = ls ? var(L, 0) : nullptr;
      if (!l) {
        put(slots[0], STRING_SLOT_SIZE, format, new_temp_register());
        l = compile(L, slots[0], list);
      }
      r = rs ? var(R, 0) : nullptr;
      if (!r) {
        put(slots[0], STRING_SLOT_SIZE, format, new_temp_register());
        r = compile(R, slots[0], list);
      }
    }
    auto line = [&](const char* d, const char* a, const char* b) {
      if (hl) emit(list, "%s = %s * %s", d, a, b);
      else if (arb && count_texld && a[0] != 'c') emit(list, "MUL_SAT %s,%s,%s", d, a, b);
      else emit(list, "%s %s,%s,%s", Inst[I_MUL][asm_row], d, a, b);
    };
    char* result = D;
    if (target == 2) {
      emulate(EMU_MUL, D, l, r);
      return D;
    }
    bool ldot = strchr(l, '.') != nullptr, rdot = strchr(r, '.') != nullptr;
    // High-level text reads whole operands through the destination's mask, so that a
    // masked destination never receives a wider value.
    auto adapted = [&]() {
      char* lc = slots[3];
      char* rc = slots[4];
      put(lc, STRING_SLOT_SIZE, "%s", l);
      put(rc, STRING_SLOT_SIZE, "%s", r);
      if (!floating(lc)) swizzle(D, lc);
      if (!floating(rc)) swizzle(D, rc);
      line(D, lc, rc);
    };
    if ((!ldot || numb(l)) && (!rdot || numb(r))) {
      if (hl && str_last_char(D, '.') >= 0) adapted();
      else line(D, l, r);
    } else if (ldot && rdot && !strchr(D, '.')) {
      char* S = slots[1];
      const char* ls2 = SuffixOf(l);
      const char* rs2 = SuffixOf(r);
      bool both_single = false;
      if (numb(l) || numb(r)) {
        const char* mask = LentMask(numb(l) ? r : l);
        put(S, STRING_SLOT_SIZE, "%s%s", D, mask ? mask : "");
      } else if (strlen(ls2) == 1 && strlen(rs2) == 1) {
        both_single = true;
        put(S, STRING_SLOT_SIZE, "%s.x", D);
      } else if (numberswz(l) == numberswz(r) || strlen(ls2) >= 4 || ls2[0] == 'v' || rs2[0] == 'v') {
        // A member such as pixel.v0 is a whole register, not a mask.
        put(S, STRING_SLOT_SIZE, "%s", D);
      } else {
        const char* longer = strlen(ls2) >= strlen(rs2) ? ls2 : rs2;
        put(S, STRING_SLOT_SIZE, "%s.%s", D, longer);
      }
      line(S, l, r);
      if (both_single && hl) emit(list, "%s = %s.xxxx", D, D);
      result = S;
    } else {
      if (hl) {
        adapted();
      } else {
        line(D, l, r);
      }
    }
    int lc = numberswz(l), rc = numberswz(r), res = numberswz(result);
    if (lc != rc && ((lc != 1 && rc != 1) || (lc != 1 && lc != res) || (rc != 1 && rc != res))) statement_error = 1;
    return result;
  }

  if (op == '/') {
    scalar_result = 1;
    const char* l = str_simple(L) ? var(L, 0) : nullptr;
    if (!l) {
      put(slots[0], STRING_SLOT_SIZE, ShapedFormat(D), new_temp_register());
      l = compile(L, slots[0], list);
    }
    const char* r = str_simple(R) ? var(R, 0) : nullptr;
    if (!r) {
      char* slot = str_simple(L) ? slots[0] : slots[2];
      // The reciprocal of the assembly targets and the emulator reads one component:
      // a computed divisor goes to w.
      put(slot, STRING_SLOT_SIZE, hl ? "r%d.x" : "r%d.w", new_temp_register());
      r = compile(R, slot, list);
    }
    scalar_result = 0;
    if (hl) {
      char* S = D;
      if (str_last_char(D, '.') < 0) {
        S = slots[3];
        const char* ls = str_last_char(l, '.') < 0 ? "" : SuffixOf(l);
        static const char* const masks[] = {"", ".x", ".xy", ".xyz", ""};
        size_t k = strlen(ls);
        put(S, STRING_SLOT_SIZE, "%s%s", D, k <= 4 ? masks[k] : "");
      }
      emit(list, "%s = %s / %s", S, l, r);
      return S;
    }
    char* t = newString();
    put(t, STRING_SLOT_SIZE, "r%d", new_temp_register());
    const char* rsuf = str_last_char(r, '.') < 0 ? "" : SuffixOf(r);
    if (target == 2) {
      if (rsuf[0] && strcmp(rsuf, "w")) {
        emulate(EMU_MOV, t, r, "");
        emulate(EMU_RCP, t, t, "");
      } else {
        emulate(EMU_RCP, t, r, "");
      }
      emulate(EMU_MUL, D, l, t);
      return D;
    }
    // The divisor is read through one component: its own first letter, else w.
    char divisor[STRING_SLOT_SIZE];
    if (!rsuf[0]) {
      put(divisor, sizeof divisor, "%s.w", r);
    } else {
      put(divisor, sizeof divisor, "%.*s%c", static_cast<int>(rsuf - r), r, rsuf[0]);
    }
    emit(list, "%s %s,%s", Inst[I_RCP][asm_row], t, divisor);
    emit(list, "%s %s,%s,%s", Inst[I_MUL][asm_row], D, l, t);
    return D;
  }

  if (op == '|') {
    bool ls = str_simple(L), rs = str_simple(R);
    const char* l = ls ? var(L, 0) : nullptr;
    if (!l) {
      put(slots[0], STRING_SLOT_SIZE, "r%d", new_temp_register());
      l = compile(L, slots[0], list);
    }
    const char* r = rs ? var(R, 0) : nullptr;
    if (!r) {
      char* slot = ls ? slots[0] : slots[2];
      put(slot, STRING_SLOT_SIZE, "r%d", new_temp_register());
      r = compile(R, slot, list);
    }
    if (hl) {
      if (str_last_char(D, '.') >= 0) {
        emit(list, "%s = dot(%s.xyz,%s.xyz)", D, l, r);
      } else {
        char* t = slots[3];
        put(t, STRING_SLOT_SIZE, "r%d", new_temp_register());
        emit(list, "%s.x = dot(%s.xyz,%s.xyz)", t, l, r);
        emit(list, "%s = %s.xxxx", D, t);
      }
    } else if (target == 2) {
      emulate(EMU_DP3, D, l, r);
    } else if (arb && count_texld) {
      emit(list, "DP3_SAT %s,%s,%s", D, l, r);
    } else {
      emit(list, "%s %s,%s,%s", Inst[I_DP3][asm_row], D, l, r);
    }
    return D;
  }

  // Cross product.
  const char* l = str_simple(L) ? var(L, 0) : nullptr;
  if (!l) {
    put(slots[0], STRING_SLOT_SIZE, "r%d", new_temp_register());
    l = compile(L, slots[0], list);
  }
  const char* r = str_simple(R) ? var(R, 0) : nullptr;
  if (!r) {
    put(slots[3], STRING_SLOT_SIZE, "r%d", new_temp_register());
    r = compile(R, slots[3], list);
  }
  char* P = D;
  if (!strcmp(D, l) || !strcmp(D, r)) {
    P = slots[1];
    put(P, STRING_SLOT_SIZE, "r%d", new_temp_register());
  }
  char* t = slots[2];
  put(t, STRING_SLOT_SIZE, "r%d", new_temp_register());
  if (hl) {
    emit(list, "%s.xyz = cross( %s.xyz , %s.xyz )", D, l, r);
    emit(list, "%s.w = 0.0", D);
    return D;
  }
  if (target == 2) {
    emulate(EMU_CROSS, P, l, r);
    return P;
  }
  emit(list, "%s %s,%s.yzxw,%s.zxyw", Inst[I_MUL][asm_row], t, l, r);
  emit(list, "%s %s,-%s.zxyw,%s.yzxw,%s", Inst[I_MAD][asm_row], P, l, r, t);
  return P;
}
