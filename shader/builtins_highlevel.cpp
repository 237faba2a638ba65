// Built-ins written only as high-level text: Quarter, RelativeToNormal,
// NormalReflection, ScaleToSecondary and SecondarySign, and the shadow-map family
// (ProcessShadowCoord, CalculateShadowMapping and its Integrate form, BoundsView and
// its Affect and Integrate forms). The other targets refuse them.
#include <string.h>  // Required for: strcmp(), strncmp(), strlen(), strchr()

#include "shader/analysis.h"
#include "shader/builtins.h"
#include "shader/shadertext.h"
#include "shader/vertexprogram.h"

namespace {

// The argument text split into exactly want operands, each translated by var; 0 after
// the argument-count failure.
int Operands(BuiltinCall& c, int want, const char** out, char** result) {
  char* values[8];
  if (!c.args[0] || multiple_argument_parse_virg(c.args, values, want + 1) != want) {
    *result = ParametersFailure(c);
    return 0;
  }
  if (!HighLevel(c)) {
    *result = Refuse(c);
    return 0;
  }
  for (int i = 0; i < want; ++i) out[i] = c.vp->var(values[i], 0);
  return 1;
}

// Quarter(u, v, A, B, C, D): component quarter(u) of vector quarter(v).
char* Quarter(BuiltinCall& c) {
  CVertexProgram* vp = c.vp;
  const char* a[6];
  char* result = nullptr;
  if (!Operands(c, 6, a, &result)) return result;
  const char* d = c.destination;
  if (!ComponentPart(d)) {
    vp->statement_error = 1;
    return c.destination;
  }
  bool gl = c.kind == BT_GLSL;
  static const char* const kGl[4] = {"if (%s < 0.25)", "if ((%s >= 0.25)&&(%s < 0.5))", "if ((%s >= 0.5)&&(%s < 0.75))",
                                     "if (%s >= 0.75)"};
  static const char* const kHl[4] = {"if (%s < 0.25f)", "if ((%s >= 0.25f)&&(%s < 0.5f))",
                                     "if ((%s >= 0.5f)&&(%s < 0.75f))", "if (%s >= 0.75f)"};
  const char* const* tests = gl ? kGl : kHl;
  for (int i = 0; i < 4; ++i) {
    vp->emit_raw(c.list, tests[i], a[1], a[1]);
    vp->emit_raw(c.list, "{");
    for (int j = 0; j < 4; ++j) {
      vp->emit_raw(c.list, tests[j], a[0], a[0]);
      vp->emit_raw(c.list, "{");
      vp->emit(c.list, "%s = %s.%c", d, a[2 + i], "xyzw"[j]);
      vp->emit_raw(c.list, "}");
    }
    vp->emit_raw(c.list, "}");
  }
  return c.destination;
}

// RelativeToNormal(v, n): v in the frame (t, n x t, n), t the normalised longer of
// (n.z, 0, -n.x) and (n.y, -n.x, 0).
char* RelativeToNormal(BuiltinCall& c) {
  CVertexProgram* vp = c.vp;
  const char* a[2];
  char* result = nullptr;
  if (!Operands(c, 2, a, &result)) return result;
  const char* v = a[0];
  const char* n = a[1];
  const char* d = c.destination;
  char* b = c.slots[0];
  char* t = c.slots[2];
  vp->put(b, STRING_SLOT_SIZE, "r%d", vp->new_temp_register());
  vp->put(t, STRING_SLOT_SIZE, "r%d", vp->new_temp_register());
  CList<Code>* l = c.list;
  if (c.kind == BT_GLSL) {
    vp->emit(l, "%s.xyz = vec3( %s.z, 0.0, -%s.x)", t, n, n);
    vp->emit(l, "%s.xyz = vec3( %s.y, -%s.x, 0.0)", b, n, n);
    vp->emit(l, "if ( length(%s.xyz) < length(%s.xyz) )", t, b);
    vp->emit(l, "{");
    vp->emit(l, "%s.xyz=%s.xyz", t, b);
    vp->emit(l, "}");
    vp->emit(l, "%s.w = 0.0", t);
  } else {
    vp->emit(l, "%s.xyz = float3( %s.z, 0.0f, -%s.x)", t, n, n);
    vp->emit(l, "%s.xyz = float3( %s.y, -%s.x, 0.0f)", b, n, n);
    vp->emit(l, "if ( length(%s.xyz) < length(%s.xyz) ) %s.xyz=%s.xyz", t, b, t, b);
    vp->emit(l, "%s.w = 0.0f", t);
  }
  const char* zero = c.kind == BT_GLSL ? "0.0" : "0.0f";
  vp->emit(l, "%s = normalize( %s )", t, t);
  vp->emit(l, "%s.x = dot(%s,%s)", d, v, t);
  vp->emit(l, "%s.xyz = cross( %s.xyz , %s.xyz )", b, n, t);
  vp->emit(l, "%s.w = %s", b, zero);
  vp->emit(l, "%s.y = dot(%s,%s)", d, v, b);
  vp->emit(l, "%s.z = dot(%s,%s)", d, v, n);
  vp->emit(l, "%s.w = %s", d, zero);
  return c.destination;
}

// NormalReflection(a, b, c) = normalize(2c - normalize(b - a)).
char* NormalReflection(BuiltinCall& c) {
  CVertexProgram* vp = c.vp;
  const char* a[3];
  char* result = nullptr;
  if (!Operands(c, 3, a, &result)) return result;
  const char* d = c.destination;
  vp->emit(c.list, "%s = normalize( %s - %s )", d, a[1], a[0]);
  vp->emit(c.list, c.kind == BT_GLSL ? "%s = normalize( 2.0 * %s - %s )" : "%s = normalize( 2.0f * %s - %s )", d, a[2],
           d);
  return c.destination;
}

// ScaleToSecondary(x): 0.5 + 0.5 x, y flipped for HLSL and Duzod.
char* ScaleToSecondary(BuiltinCall& c) {
  CVertexProgram* vp = c.vp;
  if (!c.args[0]) return ParametersFailure(c);
  if (!HighLevel(c)) return Refuse(c);
  const char* x = Operand(c, c.args, c.slots[2], 1);
  const char* d = c.destination;
  bool whole = str_last_char(x, '.') >= 0;
  if (c.kind == BT_GLSL) {
    vp->emit(c.list, whole ? "%s = vec2(0.5,0.5) + vec2(0.5,0.5) * %s" : "%s.xy = vec2(0.5,0.5) + vec2(0.5,0.5) * %s.xy",
             d, x);
  } else {
    vp->emit(c.list,
             whole ? "%s = float2(0.5f,0.5f) + float2(0.5f,-0.5f) * %s"
                   : "%s.xy = float2(0.5f,0.5f) + float2(0.5f,-0.5f) * %s.xy",
             d, x);
  }
  return c.destination;
}

// SecondarySign: +1 (GLSL) or -1 (HLSL and Duzod) as wide as the destination.
char* SecondarySign(BuiltinCall& c) {
  CVertexProgram* vp = c.vp;
  c.name = "SecondarySign";
  if (!HighLevel(c)) return Refuse(c);
  if (UnwritableDestination(c)) return c.destination;
  const char* part = ComponentPart(c.destination);
  size_t n = part ? strlen(part) : 4;
  static const char* const kGl[4] = {"1.0", "vec2(1.0,1.0)", "vec3(1.0,1.0,1.0)", "vec4(1.0,1.0,1.0,1.0)"};
  static const char* const kHl[4] = {"-1.0", "float2(-1.0,-1.0)", "float3(-1.0,-1.0,-1.0)", "float4(-1.0,-1.0,-1.0,-1.0)"};
  vp->put(c.slots[0], STRING_SLOT_SIZE, "%s", (c.kind == BT_GLSL ? kGl : kHl)[n - 1]);
  vp->emit(c.list, "%s = %s", c.destination, c.slots[0]);
  return c.destination;
}

// ProcessShadowCoord(p): dest.xy = 0.5 + 0.5 p.xy / p.w (y negated first for HLSL and
// Duzod).
char* ProcessShadowCoord(BuiltinCall& c) {
  CVertexProgram* vp = c.vp;
  const char* p[1];
  char* result = nullptr;
  if (!Operands(c, 1, p, &result)) return result;
  const char* d = c.destination;
  char* t = c.slots[0];
  vp->put(t, STRING_SLOT_SIZE, "r%d", vp->new_temp_register());
  bool gl = c.kind == BT_GLSL;
  vp->emit(c.list, gl ? "%s.w = 1.0 / %s.w" : "%s.w = 1.0f / %s.w", t, p[0]);
  vp->emit(c.list, "%s.xy = %s.xy * %s.ww", d, p[0], t);
  vp->emit(c.list, gl ? "%s.xy = vec2(0.5,0.5) + vec2(0.5,0.5) * %s.xy" : "%s.xy = float2(0.5f,0.5f) + float2(0.5f,-0.5f) * %s.xy",
           d, d);
  return c.destination;
}

// Frees the temporaries a recursive compile took (those above first_free) and puts the
// release floor back; the built-in's own temporary and the ones before it stay held.
void ReleaseAbove(CVertexProgram* vp, int floor, int first_free) {
  vp->temp_mark = floor;
  for (int i = first_free > floor ? first_free : floor; i >= 0 && i < CVertexProgram::MAX_REGISTERS; ++i)
    if (vp->temp_used[i] == 1) vp->temp_used[i] = 0;
}

// CalculateShadowMapping(coordinates, depth, stage) gives 1 in shadow and 0 where lit
// or outside the map; the Integrate form 1 where lit or outside and 0 in shadow. The
// texel holds the depth in four base-256 digits.
char* ShadowMapping(BuiltinCall& c, bool integrate) {
  CVertexProgram* vp = c.vp;
  char* values[4];
  if (!c.args[0] || multiple_argument_parse_virg(c.args, values, 4) != 3) return ParametersFailure(c);
  if (!HighLevel(c)) return Refuse(c);
  const char* coordinates = vp->var(values[0], 0);
  const char* depth = vp->var(values[1], 0);
  const char* stage = values[2];
  char* t = c.slots[0];
  int number = vp->new_temp_register();
  vp->put(t, STRING_SLOT_SIZE, "r%d", number);
  int floor = vp->temp_mark;
  bool gl = c.kind == BT_GLSL;
  // The texel into t, read whole even while a float local is being assigned.
  unsigned char noted = vp->local_context;
  vp->local_context = 0;
  vp->put(c.slots[2], STRING_SLOT_SIZE, "sample(%s,%s.xy)", stage, coordinates);
  vp->compile(c.slots[2], t, c.list);
  vp->local_context = noted;
  ReleaseAbove(vp, floor, number + 1);
  vp->emit(c.list,
           gl ? "%s.x = dot(%s , vec4(1.0/(256.0*256.0*256.0), 1.0/(256.0*256.0), 1.0/256.0, 1.0))"
              : "%s.x = dot(%s , float4(1.0f/(256.0f*256.0f*256.0f), 1.0f/(256.0f*256.0f), 1.0f/256.0f, 1.0f))",
           t, t);
  if (integrate)
    vp->emit(c.list, gl ? "%s.x = ( %s >= %s.x ) ? 0.0 : 1.0" : "%s.x = ( %s >= %s.x ) ? 0.0f : 1.0f", t, depth, t);
  else
    vp->emit(c.list, gl ? "%s.x = ( %s >= %s.x ) ? 1.0 : 0.0" : "%s.x = ( %s >= %s.x ) ? 1.0f : 0.0f", t, depth, t);
  vp->put(c.slots[2], STRING_SLOT_SIZE, integrate ? "BoundsViewIntegrate(%s)" : "BoundsViewAffect(%s)", coordinates);
  vp->put(c.slots[3], STRING_SLOT_SIZE, "%s.x", t);
  vp->compile(c.slots[2], c.slots[3], c.list);
  ReleaseAbove(vp, floor, number + 1);
  const char* d = c.destination;
  vp->emit(c.list, strchr(d, '.') ? "%s = %s.x" : "%s.x = %s.x", d, t);
  return c.destination;
}

// BoundsView, BoundsViewAffect (0 outside the usable map) and BoundsViewIntegrate
// (1 outside): x or y outside 0.001..0.999, or z below 0.001, is outside.
char* Bounds(BuiltinCall& c, int kind) {  // 0 BoundsView, 1 Affect, 2 Integrate
  CVertexProgram* vp = c.vp;
  if (!c.args[0]) return ParametersFailure(c);
  if (!HighLevel(c)) return Refuse(c);
  const char* d = c.destination;
  bool masked = strchr(d, '.') != nullptr;
  // The Affect and Integrate forms override one component: the destination names it.
  if (kind != 0 && !masked) {
    vp->statement_error = 1;
    return c.destination;
  }
  const char* x = Operand(c, c.args, c.slots[2], 0);
  bool gl = c.kind == BT_GLSL;
  char w[STRING_SLOT_SIZE];
  vp->put(w, sizeof w, masked ? "%s" : "%s.w", d);
  const char* inner = kind == 2 ? "1.0" : "0.0";
  if (kind == 0) vp->emit(c.list, gl ? "%s = 1.0" : "%s = 1.0f", w);
  static const char* const kGl[5] = {"if (%s.x < %s)", "if (%s.y < %s)", "if (%s.x > %s)", "if (%s.y > %s)",
                                     "if (%s.z < %s)"};
  static const char* const kHl[5] = {"if (%s.x < %sf) %s = %sf", "if (%s.y < %sf) %s = %sf", "if (%s.x > %sf) %s = %sf",
                                     "if (%s.y > %sf) %s = %sf", "if (%s.z < %sf) %s = %sf"};
  static const char* const kLimits[5] = {"0.001", "0.001", "0.999", "0.999", "0.001"};
  for (int i = 0; i < 5; ++i) {
    if (gl) {
      vp->emit(c.list, kGl[i], x, kLimits[i]);
      vp->emit(c.list, "{");
      vp->emit(c.list, "%s = %s", w, inner);
      vp->emit(c.list, "}");
    } else {
      vp->emit(c.list, kHl[i], x, kLimits[i], w, inner);
    }
  }
  return c.destination;
}

}  // namespace

int CompileHighLevelBuiltin(BuiltinCall& c, char** result) {
  const char* n = c.name;
  if (!strcmp(n, "Quarter")) *result = Quarter(c);
  else if (!strcmp(n, "RelativeToNormal")) *result = RelativeToNormal(c);
  else if (!strcmp(n, "NormalReflection")) *result = NormalReflection(c);
  else if (!strcmp(n, "ProcessShadowCoord")) *result = ProcessShadowCoord(c);
  else if (!strcmp(n, "CalculateShadowMappingIntegrate")) *result = ShadowMapping(c, true);
  else if (!strcmp(n, "CalculateShadowMapping")) *result = ShadowMapping(c, false);
  else if (!strcmp(n, "BoundsViewIntegrate")) *result = Bounds(c, 2);
  else if (!strcmp(n, "BoundsViewAffect")) *result = Bounds(c, 1);
  else if (!strcmp(n, "BoundsView")) *result = Bounds(c, 0);
  else if (!strcmp(n, "ScaleToSecondary")) *result = ScaleToSecondary(c);
  else if (strlen(c.statement) >= 13 && !strncmp(c.statement, "SecondarySign", 13)) *result = SecondarySign(c);
  else return 0;
  return 1;
}
