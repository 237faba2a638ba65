// Blend, interpolation and clamping built-ins: mix, lerp and their saturated forms,
// refract and smoothstep; the weighted interpolations (normal_interpolation,
// interpolation, normal_interpolate_base) and the blends with a transform (interpolate,
// normal_interpolate, interpolate_base); the impostor inputs, clamp, borderize, sat,
// saturate and ConvertClipZ.
#include <string.h>  // Required for: strcmp(), strchr()

#include "shader/analysis.h"
#include "shader/builtins.h"
#include "shader/emulator.h"
#include "shader/shadertext.h"
#include "shader/vertexprogram.h"

namespace {

bool Is(const char* name, const char* a, const char* b = nullptr) {
  return !strcmp(name, a) || (b && !strcmp(name, b));
}

// mix, lerp, mix_sat, lerp_sat, refract and smoothstep: three arguments (a missing third
// repeats the second).
char* Blend(BuiltinCall& c) {
  CVertexProgram* vp = c.vp;
  const char* n = c.name;
  char a_text[BUILTIN_TEXT], rest[BUILTIN_TEXT], b_text[BUILTIN_TEXT], c_text[BUILTIN_TEXT];
  if (!c.args[0] || !SplitComma(c.args, a_text, rest)) return Malformed(c);
  if (!SplitComma(rest, b_text, c_text)) {
    str_copy(b_text, BUILTIN_TEXT, rest);
    str_copy(c_text, BUILTIN_TEXT, rest);
  }
  bool plain = Is(n, "mix", "lerp");
  bool saturated = Is(n, "mix_sat", "lerp_sat");
  // Blends exist in fragment programs only on ARB; the emulator has the plain blend as
  // SUB, MUL and ADD; refract and smoothstep are high-level only.
  if (!HighLevel(c) && (!(plain || saturated) || ArbVertex(c) || (saturated && c.kind == BT_EMULATOR)))
    return Refuse(c);
  const char* A = Operand(c, a_text, c.slots[2], 1);
  const char* B = Operand(c, b_text, c.slots[3], 1);
  const char* C = Operand(c, c_text, newString(), 1);
  const char* d = c.destination;
  if (Is(n, "refract")) {
    vp->emit(c.list, "%s = refract( %s , %s , %s)", d, A, B, C);
  } else if (Is(n, "smoothstep")) {
    vp->emit(c.list, "%s = smoothstep( %s , %s , %s )", d, A, B, C);
  } else if (c.kind == BT_EMULATOR) {
    // C weights A as the assembly blend does: B + C (A - B).
    char* t = Temporary(c);
    vp->emulate(EMU_SUB, t, A, B);
    vp->emulate(EMU_MUL, t, t, C);
    vp->emulate(EMU_ADD, d, B, t);
  } else if (c.kind == BT_ASSEMBLY) {
    vp->emit(c.list, plain ? "lrp %s,%s,%s,%s" : "lrp_sat %s,%s,%s,%s", d, C, A, B);
  } else if (c.kind == BT_ARB) {
    vp->emit(c.list, plain ? "LRP %s,%s,%s,%s" : "LRP_SAT %s,%s,%s,%s", d, C, A, B);
  } else if (c.kind == BT_HLSL) {
    vp->emit(c.list, plain ? "%s = lerp( %s , %s , %s)" : "%s = saturate( lerp( %s , %s , %s) )", d, A, B, C);
  } else if (c.kind == BT_DUZOD) {
    vp->emit(c.list, plain ? "%s =  mix( %s , %s , %s  )" : "%s = saturate( mix( %s , %s , %s) )", d, A, B, C);
  } else {
    // GLSL has no saturate: the saturated blend is clamped.
    vp->emit(c.list, plain ? "%s =  mix( %s , %s , %s  )" : "%s =  clamp( mix( %s , %s , %s  ), 0.0, 1.0 )", d, A, B,
             C);
  }
  return c.destination;
}

// The rows of a matrix operand on ARB: prefix and first row number.
void MatrixRows(BuiltinCall& c, const char* m, char* prefix, int* first) {
  *first = 0;
  if (!str_translate_format(m, prefix, STRING_SLOT_SIZE, first)) c.vp->fail("operand too long");
}

// normal_interpolation, interpolation, normal_interpolate_base.
char* Weighted(BuiltinCall& c) {
  CVertexProgram* vp = c.vp;
  const char* n = c.name;
  bool base = Is(n, "normal_interpolate_base");
  int want = base ? 3 : 5;
  char* values[6];
  if (!c.args[0] || multiple_argument_parse_virg(c.args, values, 6) != want) return ParametersFailure(c);
  char* t = c.slots[2];
  vp->put(t, STRING_SLOT_SIZE, "r%d", vp->new_temp_register());
  const char* a[5];
  for (int i = 0; i < want; ++i) a[i] = vp->var(values[i], 0);
  const char* d = c.destination;
  bool normal = Is(n, "normal_interpolation");
  bool gl = c.kind == BT_GLSL;
  const char* mov = Mnemonic(c, I_MOV);
  if (base) {
    switch (c.kind) {
      case BT_EMULATOR:
        vp->emulate(EMU_SUB, t, a[1], a[0]);
        vp->emulate(EMU_MUL, d, t, a[2]);
        vp->emulate(EMU_ADD, d, a[0], d);
        break;
      case BT_ARB:
        vp->emit(c.list, "%s %s.xyz,%s,%s", Mnemonic(c, I_SUB), t, a[1], a[0]);
        vp->emit(c.list, "%s %s.xyz,%s,%s,%s", Mnemonic(c, I_MAD), d, t, a[2], a[0]);
        vp->emit(c.list, "MOV %s.w,%s.x", d, vp->var("trigo_cst", 0));
        break;
      case BT_ASSEMBLY:
        vp->emit(c.list, "%s %s.xyz,%s", mov, t, a[1]);
        vp->emit(c.list, "%s %s.xyz,%s,%s", Mnemonic(c, I_SUB), t, t, a[0]);
        vp->emit(c.list, "%s %s.xyz,%s,%s,%s", Mnemonic(c, I_MAD), d, t, a[2], a[0]);
        vp->emit(c.list, "mov %s.w,%s.x", d, vp->var("trigo_cst", 0));
        break;
      default:
        vp->emit(c.list, "%s.xyz = %s.xyz - %s.xyz", t, a[1], a[0]);
        vp->emit(c.list, "%s.xyz = %s.xyz * %s.xyz + %s.xyz", d, t, a[2], a[0]);
        vp->emit(c.list, gl ? "%s.w = 0.0" : "%s.w = 0.0f", d);
    }
    return c.destination;
  }
  switch (c.kind) {
    case BT_EMULATOR:
      vp->emulate(EMU_MUL, t, a[0], a[2]);
      vp->emulate(EMU_MUL, d, a[1], a[3]);
      vp->emulate(EMU_ADD, t, t, d);
      vp->emulate(normal ? EMU_M3X3 : EMU_M4X4, d, t, a[4]);
      break;
    case BT_ARB: {
      char prefix[STRING_SLOT_SIZE];
      int r;
      MatrixRows(c, a[4], prefix, &r);
      vp->emit(c.list, normal ? "%s %s.xyz,%s,%s" : "%s %s,%s,%s", Mnemonic(c, I_MUL), t, a[0], a[2]);
      vp->emit(c.list, normal ? "%s %s.xyz,%s,%s,%s" : "%s %s,%s,%s,%s", Mnemonic(c, I_MAD), t, a[1], a[3], t);
      const char* dp = normal ? "DP3" : "DP4";
      for (int i = 0; i < (normal ? 3 : 4); ++i) vp->emit(c.list, "%s %s.%c,%s,%s%d]", dp, d, "xyzw"[i], t, prefix, r + i);
      if (normal) vp->emit(c.list, "MOV %s.w,%s.x", d, vp->var("trigo_cst", 0));
      break;
    }
    case BT_ASSEMBLY:
      vp->emit(c.list, normal ? "%s %s.xyz,%s,%s" : "%s %s,%s,%s", Mnemonic(c, I_MUL), t, a[0], a[2]);
      vp->emit(c.list, normal ? "%s %s.xyz,%s,%s,%s" : "%s %s,%s,%s,%s", Mnemonic(c, I_MAD), t, a[1], a[3], t);
      if (normal) {
        vp->emit(c.list, "m3x3 %s.xyz,%s,%s", d, t, a[4]);
        vp->emit(c.list, "mov %s.w,%s.x", d, vp->var("trigo_cst", 0));
      } else {
        vp->emit(c.list, "m4x4 %s,%s,%s", d, t, a[4]);
      }
      break;
    default:
      vp->emit(c.list, "%s.xyz = %s.xyz * %s.xyz", t, a[0], a[2]);
      vp->emit(c.list, "%s.xyz = %s.xyz * %s.xyz + %s.xyz", t, a[1], a[3], t);
      if (gl && normal) {
        for (int i = 0; i < 3; ++i)
          vp->emit(c.list, "%s.%c = dot( %s[%d].xyz , %s.xyz )", d, "xyz"[i], a[4], i, t);
        vp->emit(c.list, "%s.w = 0.0", d);
        break;
      }
      if (normal) vp->emit(c.list, gl ? "%s.w = 0.0" : "%s.w = 0.0f", t);
      else vp->emit(c.list, gl ? "%s.w = 1.0" : "%s.w = 1.0f", t);
      if (c.kind == BT_HLSL) vp->emit(c.list, normal ? "%s = mul( %s , %s )" : "%s = mul( %s ,  %s )", d, t, a[4]);
      else vp->emit(c.list, "%s = %s * %s", d, a[4], t);
  }
  return c.destination;
}

// interpolate, normal_interpolate, interpolate_base: A + F (B - A), transformed by M.
char* Transformed(BuiltinCall& c) {
  CVertexProgram* vp = c.vp;
  const char* n = c.name;
  bool base = Is(n, "interpolate_base");
  bool normal = Is(n, "normal_interpolate");
  int want = base ? 3 : 4;
  char* values[5];
  if (!c.args[0] || multiple_argument_parse_virg(c.args, values, 5) != want) return ParametersFailure(c);
  char* t = c.slots[2];
  vp->put(t, STRING_SLOT_SIZE, "r%d", vp->new_temp_register());
  const char* A = vp->var(values[0], 0);
  const char* B = vp->var(values[1], 0);
  const char* F = vp->var(values[2], 0);
  const char* M = base ? "" : vp->var(values[3], 0);
  const char* d = c.destination;
  bool gl = c.kind == BT_GLSL;
  const char* sub = Mnemonic(c, I_SUB);
  const char* mad = Mnemonic(c, I_MAD);
  switch (c.kind) {
    case BT_EMULATOR:
      vp->emulate(EMU_SUB, t, B, A);
      if (base) {
        vp->emulate(EMU_MUL, d, t, F);
        vp->emulate(EMU_ADD, d, A, d);
      } else {
        vp->emulate(EMU_MUL, d, t, F);
        vp->emulate(EMU_ADD, t, A, d);
        vp->emulate(normal ? EMU_M3X3 : EMU_M4X4, d, t, M);
      }
      break;
    case BT_ASSEMBLY:
      vp->emit(c.list, "%s %s.xyz,%s", Mnemonic(c, I_MOV), t, B);
      vp->emit(c.list, "%s %s.xyz,%s,%s", sub, t, t, A);
      if (base) {
        vp->emit(c.list, "%s %s,%s,%s,%s", mad, d, t, F, A);
      } else if (normal) {
        vp->emit(c.list, "%s %s.xyz,%s,%s,%s", mad, t, t, F, A);
        vp->emit(c.list, "m3x3 %s.xyz,%s,%s", d, t, M);
        vp->emit(c.list, "mov %s.w,%s.x", d, vp->var("trigo_cst", 0));
      } else {
        vp->emit(c.list, "%s %s,%s,%s,%s", mad, t, t, F, A);
        vp->emit(c.list, "m4x4 %s,%s,%s", d, t, M);
      }
      break;
    case BT_ARB:
      if (base) {
        vp->emit(c.list, "%s %s,%s,%s", sub, t, B, A);
        vp->emit(c.list, "%s %s,%s,%s,%s", mad, d, t, F, A);
      } else {
        char prefix[STRING_SLOT_SIZE];
        int r;
        MatrixRows(c, M, prefix, &r);
        vp->emit(c.list, normal ? "%s %s.xyz,%s,%s" : "%s %s,%s,%s", sub, t, B, A);
        vp->emit(c.list, normal ? "%s %s.xyz,%s,%s,%s" : "%s %s,%s,%s,%s", mad, t, t, F, A);
        for (int i = 0; i < (normal ? 3 : 4); ++i)
          vp->emit(c.list, "%s %s.%c,%s,%s%d]", normal ? "DP3" : "DP4", d, "xyzw"[i], t, prefix, r + i);
        if (normal) vp->emit(c.list, "MOV %s.w,%s.x", d, vp->var("trigo_cst", 0));
      }
      break;
    default:
      vp->emit(c.list, "%s.xyz = %s.xyz - %s.xyz", t, B, A);
      if (base) {
        vp->emit(c.list, "%s.xyz = %s.xyz * %s.xyz + %s.xyz", d, F, t, A);
        vp->emit(c.list, gl ? "%s.w = 1.0" : "%s.w = 1.0f", d);
        break;
      }
      if (normal) vp->emit(c.list, "%s.xyz = %s.xyz * %s.xyz + %s.xyz", t, t, F, A);
      else vp->emit(c.list, "%s.xyz = %s.xyz * %s.xyz + %s.xyz", t, F, t, A);
      if (normal) vp->emit(c.list, gl ? "%s.w = 0.0" : "%s.w = 0.0f", t);
      else vp->emit(c.list, gl ? "%s.w = 1.0" : "%s.w = 1.0f", t);
      if (c.kind == BT_HLSL) vp->emit(c.list, normal ? "%s = mul( %s , %s)" : "%s = mul( %s , %s )", d, t, M);
      else vp->emit(c.list, "%s = %s * %s", d, M, t);
  }
  return c.destination;
}

// getImpostorPosition, getImpostorRadius, clamp, borderize, sat, saturate, ConvertClipZ.
char* Clamping(BuiltinCall& c) {
  CVertexProgram* vp = c.vp;
  const char* n = c.name;
  const char* d = c.destination;
  bool gl = c.kind == BT_GLSL;
  if (Is(n, "clamp")) {
    char x_text[BUILTIN_TEXT], rest[BUILTIN_TEXT], lo_text[BUILTIN_TEXT], hi_text[BUILTIN_TEXT];
    if (!c.args[0] || !SplitComma(c.args, x_text, rest) || !SplitComma(rest, lo_text, hi_text)) return Malformed(c);
    const char* x = Operand(c, x_text, c.slots[2], 1);
    const char* lo = Operand(c, lo_text, c.slots[3], 1);
    const char* hi = Operand(c, hi_text, newString(), 1);
    if (HighLevel(c)) {
      vp->outputfield1(c.slots[4], d, x);
      vp->emit(c.list, "%s = clamp( %s , %s , %s )", c.slots[4], x, lo, hi);
      return c.slots[4];
    }
    // The assembly targets and the emulator clamp as a maximum then a minimum.
    if (c.kind == BT_EMULATOR) {
      vp->emulate(EMU_MAX, d, x, lo);
      vp->emulate(EMU_MIN, d, d, hi);
    } else {
      vp->emit(c.list, "%s %s,%s,%s", Mnemonic(c, I_MAX), d, x, lo);
      vp->emit(c.list, "%s %s,%s,%s", Mnemonic(c, I_MIN), d, d, hi);
    }
    return c.destination;
  }
  if (!HighLevel(c)) return Refuse(c);
  if (Is(n, "getImpostorPosition")) {
    const char* xy = vp->var("iTexture1.xy", 0);
    const char* z = vp->var("iTexture2.x", 0);
    vp->emit(c.list, "%s.xy = %s", d, xy);
    vp->emit(c.list, "%s.z = %s", d, z);
    vp->emit(c.list, gl ? "%s.w = 1.0" : "%s.w = 1.0f", d);
    return c.destination;
  }
  if (Is(n, "getImpostorRadius")) {
    const char* r = vp->var("iTexture2.y", 0);
    if (strchr(d, '.')) return Malformed(c);
    vp->emit(c.list, gl ? "%s = vec4(%s,0.0,0.0,0.0)" : "%s = float4(%s,0.0f,0.0f,0.0f)", d, r);
    return c.destination;
  }
  if (Is(n, "borderize")) {
    vp->emit(c.list, gl ? "%s = clamp( %s , 0.0001, 0.9999 )" : "%s = clamp( %s , 0.0001f, 0.9999f )", d, d);
    return c.destination;
  }
  const char* x = Operand(c, c.args, c.slots[2], 1);
  if (Is(n, "ConvertClipZ")) {
    vp->emit(c.list, gl ? "%s = 0.5 - (0.5 * %s)" : "%s = %s", d, x);
    return c.destination;
  }
  vp->outputfield1(c.slots[4], d, x);
  vp->emit(c.list, gl ? "%s = clamp( %s, 0.0, 1.0 )" : "%s = saturate( %s )", c.slots[4], x);
  return c.slots[4];
}

}  // namespace

int CompileBlendBuiltin(BuiltinCall& c, char** result) {
  const char* n = c.name;
  if (Is(n, "refract", "smoothstep") || Is(n, "mix", "lerp") || Is(n, "mix_sat", "lerp_sat")) {
    *result = Blend(c);
  } else if (Is(n, "normal_interpolation", "interpolation") || Is(n, "normal_interpolate_base")) {
    *result = Weighted(c);
  } else if (Is(n, "normal_interpolate", "interpolate_base") || Is(n, "interpolate")) {
    *result = Transformed(c);
  } else if (Is(n, "getImpostorPosition", "getImpostorRadius") || Is(n, "clamp", "borderize") ||
             Is(n, "sat", "saturate") || Is(n, "ConvertClipZ")) {
    *result = Clamping(c);
  } else {
    return 0;
  }
  return 1;
}
