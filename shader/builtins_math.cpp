// Arithmetic built-ins: products, reciprocal and dot products (mul, mul_x2, mul_x4,
// mul_sat, rcp, dot, dot4, dot_sat, dotbx2), load, fractional part and compare, and the
// two-operand built-ins max, min, sge, slt, pow, equation and plane.
#include <string.h>  // Required for: strcmp(), strchr(), strlen()

#include "shader/builtins.h"
#include "shader/emulator.h"
#include "shader/shadertext.h"
#include "shader/vertexprogram.h"

namespace {

bool Is(const char* name, const char* a, const char* b = nullptr) {
  return !strcmp(name, a) || (b && !strcmp(name, b));
}

// mul, mul_x2, mul_x4, mul_sat, dot, dot4, dot_sat, dotbx2.
char* Product(BuiltinCall& c) {
  CVertexProgram* vp = c.vp;
  const char* n = c.name;
  char a_text[BUILTIN_TEXT], b_text[BUILTIN_TEXT];
  if (!c.args[0] || !SplitComma(c.args, a_text, b_text)) return Malformed(c);
  bool bare = Is(n, "dot", "dot4");
  bool saturated = Is(n, "mul_x2", "mul_x4") || Is(n, "mul_sat", "dot_sat") || Is(n, "dotbx2", "dotofbx2");
  // Saturated forms exist only in fragment programs; the emulator has none of them.
  if (saturated && (c.kind == BT_EMULATOR || ArbVertex(c))) return Refuse(c);
  const char* a = Operand(c, a_text, c.slots[2], !bare);
  const char* b = Operand(c, b_text, c.slots[3], !bare);
  const char* d = c.destination;
  bool gl = c.kind == BT_GLSL;
  bool asm_or_arb = c.kind == BT_ASSEMBLY || c.kind == BT_ARB;

  if (Is(n, "mul")) {
    if (c.kind == BT_EMULATOR) vp->emulate(EMU_MUL, d, a, b);
    else if (HighLevel(c)) vp->emit(c.list, "%s = %s * %s", d, a, b);
    else vp->emit(c.list, "%s %s,%s,%s", Mnemonic(c, I_MUL), d, a, b);
  } else if (Is(n, "mul_x2", "mul_x4")) {
    bool four = n[5] == '4';
    if (HighLevel(c)) {
      vp->emit(c.list, four ? "%s = 4.0 * %s * %s" : "%s = 2.0 * %s * %s", d, a, b);
    } else if (c.kind == BT_ASSEMBLY) {
      vp->emit(c.list, "%s %s,%s,%s", n, d, a, b);
    } else {
      vp->emit(c.list, "ADD_SAT %s,%s,%s", a, a, a);
      if (four) vp->emit(c.list, "ADD_SAT %s,%s,%s", b, b, b);
      vp->emit(c.list, "MUL_SAT %s,%s,%s", d, a, b);
    }
  } else if (Is(n, "mul_sat")) {
    if (gl) vp->emit(c.list, "%s = clamp( %s * %s , 0.0, 1.0)", d, a, b);
    else if (HighLevel(c)) vp->emit(c.list, "%s = clamp( %s * %s , 0.0f, 1.0f)", d, a, b);
    else vp->emit(c.list, c.kind == BT_ASSEMBLY ? "mul_sat %s,%s,%s" : "MUL_SAT %s,%s,%s", d, a, b);
  } else if (Is(n, "dot", "dot4")) {
    bool four = n[3] == '4';
    if (c.kind == BT_EMULATOR) {
      if (four) {
        // DP3 and the product of the w components, broadcast by the one-letter source.
        char* t = Temporary(c);
        vp->emulate(EMU_MUL, t, a, b);
        vp->emulate(EMU_DP3, d, a, b);
        char* w = newString();
        vp->put(w, STRING_SLOT_SIZE, "%s.w", t);
        vp->emulate(EMU_ADD, d, d, w);
      } else {
        vp->emulate(EMU_DP3, d, a, b);
      }
    } else if (asm_or_arb) {
      vp->emit(c.list, "%s %s,%s,%s", Mnemonic(c, four ? I_DP4 : I_DP3), d, a, b);
    } else {
      const char* A = a;
      const char* B = b;
      if (!four) {
        char* wa = newString();
        char* wb = newString();
        vp->put(wa, STRING_SLOT_SIZE, strchr(a, '.') ? "%s" : "%s.xyz", a);
        vp->put(wb, STRING_SLOT_SIZE, strchr(b, '.') ? "%s" : "%s.xyz", b);
        A = wa;
        B = wb;
      }
      if (strchr(d, '.')) {
        vp->emit(c.list, "%s = dot( %s , %s )", d, A, B);
      } else {
        vp->emit(c.list, "%s.x = dot( %s , %s )", d, A, B);
        vp->emit(c.list, "%s = %s.xxxx", d, d);
      }
    }
  } else if (Is(n, "dot_sat")) {
    if (HighLevel(c)) {
      vp->emit(c.list, gl ? "%s.x = clamp( dot( %s.xyz , %s.xyz ) , 0.0, 1.0 )" : "%s.x = saturate( dot( %s.xyz , %s.xyz ) )",
               d, a, b);
      vp->emit(c.list, "%s = %s.xxxx", d, d);
    } else {
      vp->emit(c.list, c.kind == BT_ASSEMBLY ? "dp3_sat %s,%s,%s" : "DP3_SAT %s,%s,%s", d, a, b);
    }
  } else {  // dotbx2, dotofbx2
    if (c.kind == BT_ASSEMBLY && !vp->pixel_model) {
      vp->emit(c.list, "dp3_x2 %s,%s_bias,-%s_bias", d, a, b);
      return c.destination;
    }
    char* t1 = Temporary(c);
    char* t2 = Temporary(c);
    if (HighLevel(c)) {
      const char* sub = gl ? "%s.xyz = %s.xyz - vec3( 0.5, 0.5, 0.5)" : "%s.xyz = %s.xyz - float3( 0.5f, 0.5f, 0.5f)";
      vp->emit(c.list, sub, t1, a);
      vp->emit(c.list, sub, t2, b);
      vp->emit(c.list, "%s.x = dot( %s.xyz , %s.xyz )", d, t1, t2);
      vp->emit(c.list, gl ? "%s = 4.0 * %s.xxxx" : "%s = 4.0f * %s.xxxx", d, d);
    } else if (c.kind == BT_ASSEMBLY) {
      const char* z = vp->var("zerocinq", 0);
      vp->emit(c.list, "sub %s,%s,%s", t1, a, z);
      vp->emit(c.list, "sub %s,%s,%s", t2, b, z);
      vp->emit(c.list, "dp3 %s,%s,%s", d, t1, t2);
      vp->emit(c.list, "add %s,%s,%s", d, d, d);
    } else {
      vp->emit(c.list, "SUB %s,%s,zerocinq", t1, a);
      vp->emit(c.list, "SUB %s,%s,zerocinq", t2, b);
      vp->emit(c.list, "DP3_SAT %s,%s,%s", d, t1, t2);
    }
  }
  return c.destination;
}

char* Reciprocal(BuiltinCall& c) {
  CVertexProgram* vp = c.vp;
  const char* a = Operand(c, c.args, c.slots[2], 1);
  const char* d = c.destination;
  if (c.kind == BT_EMULATOR) vp->emulate(EMU_RCP, d, a, "");
  else if (c.kind == BT_GLSL) vp->emit(c.list, "%s = 1.0 / %s.w", d, a);
  else if (HighLevel(c)) vp->emit(c.list, "%s = 1.0f / %s.w", d, a);
  else vp->emit(c.list, "%s %s,%s.w", Mnemonic(c, I_RCP), d, a);
  return c.destination;
}

// load: 0 when the call is not taken (an expression argument or a masked destination).
int Load(BuiltinCall& c, char** result) {
  if (!str_simple(c.args) || strchr(c.destination, '.')) return 0;
  if (!HighLevel(c)) {
    *result = Refuse(c);
    return 1;
  }
  const char* a = c.vp->var(c.args, 0);
  c.vp->emit(c.list, "%s.xyz = %s.xyz", c.destination, a);
  c.vp->emit(c.list, c.vp->target == 1 ? "%s.w = 1.0" : "%s.w = 1.0f", c.destination);
  *result = c.destination;
  return 1;
}

char* Fraction(BuiltinCall& c) {
  CVertexProgram* vp = c.vp;
  if (c.kind == BT_EMULATOR) return Refuse(c);
  const char* a = Operand(c, c.args, c.slots[2], 0);
  const char* d = c.destination;
  switch (c.kind) {
    case BT_ASSEMBLY: vp->emit(c.list, "frc %s,%s", d, a); break;
    case BT_ARB: vp->emit(c.list, "FRC %s,%s", d, a); break;
    case BT_GLSL: vp->emit(c.list, "%s = %s", d, a); break;
    default:
      if (vp->force_model3) {
        vp->emit(c.list, "%s = %s", d, a);
      } else {
        vp->outputfield1(c.slots[4], d, a);
        vp->emit(c.list, vp->duzod == 1 ? "%s = fract( %s )" : "%s = frac( %s )", c.slots[4], a);
        return c.slots[4];
      }
  }
  return c.destination;
}

char* Compare(BuiltinCall& c) {
  CVertexProgram* vp = c.vp;
  char c_text[BUILTIN_TEXT], rest[BUILTIN_TEXT], a_text[BUILTIN_TEXT], b_text[BUILTIN_TEXT];
  if (!c.args[0] || !SplitComma(c.args, c_text, rest) || !SplitComma(rest, a_text, b_text)) return Malformed(c);
  if (c.kind == BT_EMULATOR || ArbVertex(c)) return Refuse(c);
  const char* k = Operand(c, c_text, c.slots[2], 1);
  const char* a = Operand(c, a_text, c.slots[3], 1);
  const char* b = Operand(c, b_text, newString(), 1);
  const char* d = c.destination;
  bool per_component = !strchr(k, '.');
  if (c.kind == BT_GLSL || c.kind == BT_DUZOD) {
    const char* zero = c.kind == BT_GLSL ? "0.0" : "0.0f";
    if (per_component) {
      for (const char* e = "xyzw"; *e; ++e)
        vp->emit(c.list, "%s.%c = ( %s.%c >= %s ) ? %s.%c : %s.%c", d, *e, k, *e, zero, a, *e, b, *e);
    } else {
      vp->emit(c.list, "%s = ( %s >= %s ) ? %s : %s", d, k, zero, a, b);
    }
  } else if (c.kind == BT_HLSL) {
    vp->emit(c.list, "%s = ( %s >= 0.0f ) ? %s : %s", d, k, a, b);
  } else if (c.kind == BT_ASSEMBLY) {
    vp->emit(c.list, "cmp %s,%s,%s,%s", d, k, a, b);
  } else {
    // ARB's CMP takes its second source where the first is below 0.
    vp->emit(c.list, "CMP %s,%s,%s,%s", d, k, b, a);
  }
  return c.destination;
}

// Width of an operand for pow: -1 a number, 1 a float local, 0 no components named.
int Width(CVertexProgram* vp, const char* operand) {
  if (numb(operand)) return -1;
  if (vp->is_declared_name(operand)) return 1;
  const char* part = ComponentPart(operand);
  if (!part || part[0] == 'v') return 0;
  return static_cast<int>(strlen(part));
}

// max, min, sge, slt, pow, equation, plane.
char* TwoOperands(BuiltinCall& c) {
  CVertexProgram* vp = c.vp;
  const char* n = c.name;
  char a_text[BUILTIN_TEXT], b_text[BUILTIN_TEXT];
  if (!c.args[0] || !SplitComma(c.args, a_text, b_text)) return Malformed(c);
  const char* d = c.destination;
  bool plane = Is(n, "equation", "plane");
  if (Is(n, "pow") && !HighLevel(c)) return Refuse(c);

  const char* a;
  const char* b;
  char* R = c.destination;
  if (plane) {
    // The result goes to a temporary when an operand needed one.
    vp->put(c.slots[2], STRING_SLOT_SIZE, "%s", d);
    bool sa = str_simple(a_text), sb = str_simple(b_text);
    a = Operand(c, a_text, c.slots[2], 0);
    b = Operand(c, b_text, sa ? c.slots[2] : newString(), 0);
    if (!sa || !sb) R = c.slots[2];
  } else if (Is(n, "sge", "slt")) {
    char* own = c.slots[2];
    vp->put(own, STRING_SLOT_SIZE, "%s", d);
    bool sa = str_simple(a_text);
    a = sa ? vp->var(a_text, 0) : vp->compile(a_text, own, c.list);
    if (str_simple(b_text)) {
      b = vp->var(b_text, 0);
    } else if (sa) {
      b = vp->compile(b_text, own, c.list);
    } else {
      char* t = c.slots[3];
      vp->put(t, STRING_SLOT_SIZE, "r%d", vp->new_temp_register());
      b = vp->compile(b_text, t, c.list);
    }
  } else {
    bool sa = str_simple(a_text);
    a = Operand(c, a_text, c.slots[2], 1);
    b = Operand(c, b_text, sa ? c.slots[2] : c.slots[3], 1);
  }

  if (Is(n, "max", "min")) {
    bool max = n[1] == 'a';
    if (c.kind == BT_EMULATOR) {
      vp->emulate(max ? EMU_MAX : EMU_MIN, d, a, b);
    } else if (HighLevel(c)) {
      vp->outputfield2(c.slots[4], d, a, b);
      vp->emit(c.list, max ? "%s = max( %s , %s )" : "%s = min( %s , %s )", c.slots[4], a, b);
      return c.slots[4];
    } else {
      vp->emit(c.list, "%s %s,%s,%s", Mnemonic(c, max ? I_MAX : I_MIN), d, a, b);
    }
    return c.destination;
  }
  if (Is(n, "sge", "slt")) {
    bool ge = n[1] == 'g';
    const char* op = ge ? ">=" : "<";
    bool plain = !strchr(a, '.') && !strchr(b, '.');
    if (c.kind == BT_EMULATOR) {
      vp->emulate(ge ? EMU_SGE : EMU_SLT, d, a, b);
    } else if ((c.kind == BT_GLSL || c.kind == BT_DUZOD) && plain) {
      const char* values = c.kind == BT_GLSL ? "1.0 : 0.0" : "1.0f : 0.0f";
      for (const char* e = "xyzw"; *e; ++e) vp->emit(c.list, "%s.%c = ( %s.%c %s %s.%c ) ? %s", d, *e, a, *e, op, b, *e, values);
    } else if (HighLevel(c)) {
      vp->emit(c.list, "%s = ( %s %s %s ) ? %s", d, a, op, b, c.kind == BT_GLSL ? "1.0 : 0.0" : "1.0f : 0.0f");
    } else {
      vp->emit(c.list, "%s %s,%s,%s", Mnemonic(c, ge ? I_SGE : I_SLT), d, a, b);
    }
    return c.destination;
  }
  if (Is(n, "pow")) {
    int wa = Width(vp, a), wb = Width(vp, b);
    if (wa > 4) vp->statement_error = 1;
    if (wb >= 5) {
      vp->statement_error = 1;
    } else if (wa >= 2 && wb == -1) {
      int dd = str_last_char(d, '.');
      int da = str_last_char(a, '.');
      vp->put(c.slots[3], STRING_SLOT_SIZE, "%.*s", dd < 0 ? static_cast<int>(strlen(d)) : dd, d);
      vp->put(c.slots[4], STRING_SLOT_SIZE, "%.*s", da, a);
      for (const char* e = a + da + 1; *e; ++e)
        vp->emit(c.list, "%s.%c = pow( %s.%c , %s )", c.slots[3], *e, c.slots[4], *e, b);
      return c.destination;
    }
    vp->outputfield2(c.slots[4], d, a, b);
    vp->emit(c.list, "%s = pow( abs(%s) , %s )", c.slots[4], a, b);
    return c.slots[4];
  }
  if (Is(n, "equation")) {
    if (c.kind == BT_EMULATOR) vp->emulate(EMU_EQPLANE, R, a, b);
    else if (HighLevel(c)) vp->emit(c.list, "%s = -dot( %s , %s )", R, a, b);
    else vp->emit(c.list, "%s %s,%s,-%s", Mnemonic(c, I_DP3), R, a, b);
    return R;
  }
  // plane: T = (a.xyz, 1), then the four-component dot product with the plane.
  char* t = c.slots[3];
  vp->put(t, STRING_SLOT_SIZE, "r%d", vp->new_temp_register());
  if (c.kind == BT_EMULATOR) {
    vp->emulate(EMU_PLANE, R, a, b);
  } else if (HighLevel(c)) {
    vp->emit(c.list, "%s = dot( %s , %s )", R, a, b);
  } else {
    vp->emit(c.list, "%s %s,%s", Mnemonic(c, I_MOV), t, a);
    vp->emit(c.list, "%s %s.w,%s.z", Mnemonic(c, I_MOV), t, vp->var("trigo_cst", 0));
    vp->emit(c.list, "%s %s,%s,%s", Mnemonic(c, I_DP4), R, t, b);
  }
  return R;
}

}  // namespace

int CompileArithmeticBuiltin(BuiltinCall& c, char** result) {
  const char* n = c.name;
  if (Is(n, "reciprocal", "rcp")) {
    *result = Reciprocal(c);
  } else if (Is(n, "mul", "mul_x2") || Is(n, "mul_x4", "mul_sat") || Is(n, "dot", "dot4") ||
             Is(n, "dot_sat", "dotbx2") || Is(n, "dotofbx2")) {
    *result = Product(c);
  } else if (Is(n, "load")) {
    return Load(c, result);
  } else if (Is(n, "frc", "fractionnal") || Is(n, "frac", "fract")) {
    *result = Fraction(c);
  } else if (Is(n, "cmp", "compare")) {
    *result = Compare(c);
  } else if (Is(n, "max", "min") || Is(n, "sge", "slt") || Is(n, "pow") || Is(n, "equation", "plane")) {
    *result = TwoOperands(c);
  } else {
    return 0;
  }
  return 1;
}
