// Length and lighting built-ins: coord, normalize, norm, normecarree, inv; lit, bx2,
// log2, log, exp2, exp, abs and the tangent tgt, written for each target.
#include <string.h>  // Required for: strcmp(), strlen()

#include "shader/builtins.h"
#include "shader/emulator.h"
#include "shader/shadertext.h"
#include "shader/vertexprogram.h"

namespace {

bool Is(const char* name, const char* a, const char* b = nullptr) {
  return !strcmp(name, a) || (b && !strcmp(name, b));
}

char* Coord(BuiltinCall& c) {
  CVertexProgram* vp = c.vp;
  const char* x = vp->var(c.args, 0);
  const char* d = c.destination;
  switch (c.kind) {
    case BT_GLSL: vp->emit(c.list, "%s = %s", d, x); break;
    case BT_ARB: vp->emit(c.list, "MOV %s,%s", d, x); break;
    case BT_EMULATOR: vp->emulate(EMU_MOV, d, x, ""); break;
    default:
      if (vp->pixel_model) vp->emit(c.list, c.kind == BT_ASSEMBLY ? "mov %s,%s" : "%s = %s", d, x);
      else vp->emit(c.list, strchr(d, '.') ? "texcrd %s,%s" : "texcrd %s.rgb,%s", d, x);
  }
  return c.destination;
}

// GLSL does not widen a float to a vector: a scalar result written to a destination of
// two or more components is wrapped in the constructor of that width ("" for one).
const char* GlslWiden(const BuiltinCall& c, const char* destination) {
  if (c.kind != BT_GLSL) return "";
  const char* dot = strrchr(destination, '.');
  size_t width = dot ? strlen(dot + 1) : 4;
  static const char* const constructors[] = {"", "", "vec2(", "vec3(", "vec4("};
  return width <= 4 ? constructors[width] : "";
}

// normalize, norm, normecarree and inv.
char* Length(BuiltinCall& c) {
  CVertexProgram* vp = c.vp;
  const char* n = c.name;
  const char* d = c.destination;
  bool inv = Is(n, "inv");
  bool square = Is(n, "normecarree");
  const char* x;
  if (inv) {
    // The temporary is taken before the argument is looked at.
    vp->put(c.slots[2], STRING_SLOT_SIZE, "r%d", vp->new_temp_register());
    x = str_simple(c.args) ? vp->var(c.args, 0) : vp->compile(c.args, c.slots[2], c.list);
  } else {
    x = Operand(c, c.args, c.slots[2], !square);
  }
  const char* widen = GlslWiden(c, d);
  const char* close = widen[0] ? ")" : "";
  if (square) {
    if (widen[0]) vp->emit(c.list, "%s = %s%s.x*%s.x + %s.y*%s.y + %s.z*%s.z)", d, widen, x, x, x, x, x, x);
    else if (HighLevel(c)) vp->emit(c.list, "%s = %s.x*%s.x + %s.y*%s.y + %s.z*%s.z ", d, x, x, x, x, x, x);
    else if (c.kind == BT_EMULATOR) vp->emulate(EMU_DP3, d, x, x);
    else vp->emit(c.list, "%s %s,%s,%s", Mnemonic(c, I_DP3), d, x, x);
    return c.destination;
  }
  bool gl = c.kind == BT_GLSL;
  if (inv) {
    if (HighLevel(c)) {
      if (gl) vp->emit(c.list, "%s = %s1.0 / length(%s.xyz)%s", d, widen, x, close);
      else vp->emit(c.list, "%s = 1.0f / length(%s.xyz)", d, x);
    } else {
      char* t = Temporary(c);
      if (c.kind == BT_EMULATOR) {
        vp->emulate(EMU_DP3, t, x, x);
        vp->emulate(EMU_RSQ, d, t, "");
      } else {
        vp->emit(c.list, "%s %s,%s,%s", Mnemonic(c, I_DP3), t, x, x);
        vp->emit(c.list, "%s %s,%s.w", Mnemonic(c, I_RSQ), d, t);
      }
    }
    return DestinationCopy(c);
  }
  bool normalize = Is(n, "normalize", "normalise");
  char* t = Temporary(c);
  if (c.kind == BT_EMULATOR) {
    vp->emulate(EMU_DP3, t, x, x);
    vp->emulate(EMU_RSQ, t, t, "");
    if (normalize) vp->emulate(EMU_MUL, d, x, t);
    else vp->emulate(EMU_RCP, d, t, "");
  } else if (HighLevel(c)) {
    if (normalize) {
      vp->emit(c.list, "%s.xyz = normalize( %s.xyz )", d, x);
      vp->emit(c.list, gl ? "%s.w = 0.0" : "%s.w = 0.0f", d);
    } else {
      vp->emit(c.list, "%s = %slength( %s )%s", d, widen, x, close);
    }
  } else {
    vp->emit(c.list, "%s %s,%s,%s", Mnemonic(c, I_DP3), t, x, x);
    vp->emit(c.list, "%s %s,%s.w", Mnemonic(c, I_RSQ), t, t);
    if (normalize) vp->emit(c.list, "%s %s,%s,%s", Mnemonic(c, I_MUL), d, x, t);
    else vp->emit(c.list, "%s %s,%s.w", Mnemonic(c, I_RCP), d, t);
  }
  return DestinationCopy(c);
}

char* Lit(BuiltinCall& c) {
  CVertexProgram* vp = c.vp;
  const char* x = Operand(c, c.args, c.slots[2], 1);
  const char* d = c.destination;
  if (c.kind == BT_EMULATOR) vp->emulate(EMU_LIT, d, x, "");
  else if (HighLevel(c)) vp->emit(c.list, "%s = %s", d, x);
  else vp->emit(c.list, "%s %s,%s", Mnemonic(c, I_LIT), d, x);
  return DestinationCopy(c);
}

// bx2, log2, log, exp2, exp and abs: the argument goes to a temporary as wide as the
// destination.
char* Width(BuiltinCall& c) {
  CVertexProgram* vp = c.vp;
  const char* n = c.name;
  const char* d = c.destination;
  bool high_only = Is(n, "log", "exp");
  if ((high_only && !HighLevel(c)) || (Is(n, "bx2") && (c.kind == BT_ARB || c.kind == BT_EMULATOR)))
    return Refuse(c);
  const char* x = OneArgument(c);
  if (!x) return c.destination;
  const char* part = ComponentPart(d);
  size_t letters = part ? strlen(part) : 0;

  if (Is(n, "bx2")) {
    int w = numb(d) ? 0 : !part || part[0] == 'v' ? 4 : static_cast<int>(letters);
    if (c.kind == BT_ASSEMBLY) {
      vp->emit(c.list, "%s %s,%s_bx2", Mnemonic(c, I_MOV), d, x);
    } else if (w > 0) {
      static const char* const gl[] = {"0.5", "vec2(0.5,0.5)", "vec3(0.5,0.5,0.5)", "vec4(0.5,0.5,0.5,0.5)"};
      static const char* const hl[] = {"0.5f", "float2(0.5f,0.5f)", "float3(0.5f,0.5f,0.5f)",
                                       "float4(0.5f,0.5f,0.5f,0.5f)"};
      bool g = c.kind == BT_GLSL;
      vp->put(c.slots[4], STRING_SLOT_SIZE, "%s", g ? gl[w - 1] : hl[w - 1]);
      vp->emit(c.list, g ? "%s = 2.0 * (%s - %s)" : "%s = 2.0f * (%s - %s)", d, x, c.slots[4]);
    }
    return c.destination;
  }
  if (HighLevel(c)) {
    vp->outputfield1(c.slots[4], d, x);
    vp->emit(c.list, "%s = %s( %s )", c.slots[4], n, x);
    return c.slots[4];
  }
  bool log2 = Is(n, "log2");
  bool exp2 = Is(n, "exp2");
  if (c.kind == BT_EMULATOR) {
    if (log2 || exp2) {
      // LOG and EXP read w: the component is broadcast into a temporary first.
      char* t = Temporary(c);
      vp->emulate(EMU_MOV, t, OneComponent(c, x), "");
      vp->emulate(log2 ? EMU_LOG : EMU_EXP, d, t, "");
    } else {
      vp->emulate(EMU_ABS, d, x, "");
    }
  } else if (log2 || exp2) {
    const char* source = c.kind == BT_ARB ? OneComponent(c, x) : x;
    vp->emit(c.list, "%s %s,%s", Mnemonic(c, log2 ? I_LOG : I_EXP), d, source);
  } else {
    vp->emit(c.list, "%s %s,%s,-%s", Mnemonic(c, I_MAX), d, x, x);
  }
  return c.destination;
}

char* Tangent(BuiltinCall& c) {
  CVertexProgram* vp = c.vp;
  char a_text[BUILTIN_TEXT], b_text[BUILTIN_TEXT];
  if (!c.args[0] || !SplitComma(c.args, a_text, b_text)) return Malformed(c);
  const char* a;
  const char* b;
  if (str_simple(a_text)) {
    b = Operand(c, b_text, c.slots[2], 1);
    a = vp->var(a_text, 0);
  } else {
    a = Operand(c, a_text, c.slots[2], 1);
    b = Operand(c, b_text, c.slots[3], 1);
  }
  const char* d = c.destination;
  if (c.kind == BT_EMULATOR) {
    vp->emulate(EMU_TGT, d, a, b);
  } else if (HighLevel(c)) {
    bool gl = c.kind == BT_GLSL;
    char* t = c.slots[0];
    vp->put(t, STRING_SLOT_SIZE, "r%d", vp->new_temp_register());
    vp->emit(c.list, "%s.xyz = cross( -%s.xyz, %s.xyz )", d, a, b);
    vp->emit(c.list, gl ? "%s.xyz = cross( vec3(0.0,%s.z,%s.y), %s.xyz )"
                        : "%s.xyz = cross( float3(0.0f,%s.z,%s.y), %s.xyz )",
             t, a, a, b);
    if (gl) {
      vp->emit_raw(c.list, "if ( length(%s.xyz) < length(%s.xyz) )", d, t);
      vp->emit_raw(c.list, "{");
      vp->emit(c.list, "%s.xyz=%s.xyz", d, t);
      vp->emit_raw(c.list, "}");
      vp->emit(c.list, "%s.w = 0.0", d);
    } else {
      vp->emit(c.list, "if ( length(%s.xyz) < length(%s.xyz) ) %s.xyz=%s.xyz", d, t, d, t);
      vp->emit(c.list, "%s.w = 0.0f", d);
    }
  } else {
    vp->emit(c.list, "%s %s,%s,%s", Mnemonic(c, I_DP3), d, a, b);
    vp->emit(c.list, "%s %s,%s,%s,%s", Mnemonic(c, I_MAD), d, d, b, a);
  }
  return c.destination;
}

}  // namespace

int CompileLengthBuiltin(BuiltinCall& c, char** result) {
  const char* n = c.name;
  if (Is(n, "coord")) {
    *result = Coord(c);
  } else if (Is(n, "normalise", "normalize") || Is(n, "norme", "norm") || Is(n, "normecarree", "inv")) {
    *result = Length(c);
  } else if (Is(n, "lit")) {
    *result = Lit(c);
  } else if (Is(n, "bx2", "log2") || Is(n, "log", "exp2") || Is(n, "exp", "abs")) {
    *result = Width(c);
  } else if (Is(n, "tgt", "tangent")) {
    *result = Tangent(c);
  } else {
    return 0;
  }
  return 1;
}
