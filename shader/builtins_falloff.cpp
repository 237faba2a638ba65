// Scale and fall-off built-ins: scale, HalfScale, HalfScaleNormalize (HalfScaleNorm) and
// the distance fall-off of lights FallOffRange, FallOffRangeNorm, FallOffRangeValue,
// CompleteFallOffRange and CompleteFallOffRangeValue, written in high-level text only.
#include <stdio.h>   // Required for: snprintf()
#include <string.h>  // Required for: strcmp(), strchr(), strlen()

#include "shader/analysis.h"
#include "shader/builtins.h"
#include "shader/shadertext.h"
#include "shader/vertexprogram.h"

namespace {

enum Member { SCALE, HALF, HALF_NORMALIZE, RANGE_NORM, RANGE_VALUE, RANGE, COMPLETE_VALUE, COMPLETE };

// The factor block of the fall-off: 1 below range.y, 0 beyond range.x, else the slope
// (range.x - distance) * range.z, written into d.z.
void FactorBlock(BuiltinCall& c, const char* dist, const char* r) {
  CVertexProgram* vp = c.vp;
  CList<Code>* l = c.list;
  const char* d = c.destination;
  bool gl = c.vp->target == 1;
  vp->emit_raw(l, "if (%s < %s.y)", dist, r);
  vp->emit_raw(l, "{");
  vp->emit(l, gl ? "%s.z = 1.0" : "%s.z = 1.0f", d);
  vp->emit_raw(l, "}");
  vp->emit_raw(l, "else");
  vp->emit_raw(l, "{");
  vp->emit_raw(l, "if (%s > %s.x)", dist, r);
  vp->emit_raw(l, "{");
  vp->emit(l, gl ? "%s.z = 0.0" : "%s.z = 0.0f", d);
  vp->emit_raw(l, "}");
  vp->emit_raw(l, "else");
  vp->emit_raw(l, "{");
  vp->emit(l, "%s.z = ( %s.x - %s ) * %s.z", d, r, dist, r);
  vp->emit_raw(l, "}");
  vp->emit_raw(l, "}");
}

// The block of the Complete members: t kept below range.y, 0 beyond range.x, else
// multiplied by the slope.
void CompleteBlock(BuiltinCall& c, const char* dist, const char* r, const char* t) {
  CVertexProgram* vp = c.vp;
  CList<Code>* l = c.list;
  bool gl = c.vp->target == 1;
  vp->emit_raw(l, "if (%s > %s.y)", dist, r);
  vp->emit_raw(l, "{");
  vp->emit_raw(l, "if (%s > %s.x)", dist, r);
  vp->emit_raw(l, "{");
  // GLSL gives no float to a wider vector: the zero is widened to t's components.
  const char* part = ComponentPart(t);
  size_t n = part ? strlen(part) : 1;
  if (!gl) vp->emit(l, "%s = 0.0f", t);
  else if (n >= 2 && n <= 4) vp->emit(l, "%s = vec%d(0.0)", t, static_cast<int>(n));
  else vp->emit(l, "%s = 0.0", t);
  vp->emit_raw(l, "}");
  vp->emit_raw(l, "else");
  vp->emit_raw(l, "{");
  vp->emit(l, "%s *= ( %s.x - %s ) * %s.z", t, r, dist, r);
  vp->emit_raw(l, "}");
  vp->emit_raw(l, "}");
}

// The distance kept in the destination's w.
const char* DistanceInW(const char* d, char* out, size_t size) {
  snprintf(out, size, "%s.w", d);
  return out;
}

// scale(a, s): xyz of a times s, w 1; not taken (0) when a is an expression or the
// destination carries a suffix.
int Scale(BuiltinCall& c, char** result) {
  CVertexProgram* vp = c.vp;
  char a_text[BUILTIN_TEXT], s_text[BUILTIN_TEXT];
  if (!c.args[0] || !SplitComma(c.args, a_text, s_text)) {
    *result = Malformed(c);
    return 1;
  }
  if (!str_simple(a_text) || strchr(c.destination, '.')) return 0;
  if (!HighLevel(c)) {
    *result = Refuse(c);
    return 1;
  }
  const char* a = vp->var(a_text, 0);
  const char* s = Operand(c, s_text, c.slots[3], 0);
  const char* d = c.destination;
  vp->emit(c.list, "%s.xyz = %s.xyz * %s", d, a, s);
  vp->emit(c.list, vp->target == 1 || vp->duzod == 1 ? "%s.w = 1.0" : "%s.w = 1.0f", d);
  *result = c.destination;
  return 1;
}

char* FallOff(BuiltinCall& c, int member) {
  CVertexProgram* vp = c.vp;
  const char* d = c.destination;
  bool gl = c.kind == BT_GLSL;
  char dist[STRING_SLOT_SIZE * 2];
  bool several = member == RANGE_VALUE || member == COMPLETE_VALUE || member == COMPLETE;
  if (!c.args[0] && member != HALF) return ParametersFailure(c);
  char* values[4] = {};
  if (several) {
    int want = member == COMPLETE_VALUE ? 3 : 2;
    if (multiple_argument_parse_virg(c.args, values, 4) != want) return ParametersFailure(c);
  }
  if (!HighLevel(c)) return Refuse(c);
  if (UnwritableDestination(c)) return c.destination;
  if (several) {
    const char* v[3] = {};
    for (int i = 0; i < 3 && values[i]; ++i) v[i] = vp->var(values[i], 0);
    if (member == RANGE_VALUE) {
      FactorBlock(c, v[0], v[1]);
      return c.destination;
    }
    const char* t = member == COMPLETE ? v[1] : v[2];
    if (!strchr(t, '.')) return ParametersFailure(c);
    if (member == COMPLETE) {
      CompleteBlock(c, DistanceInW(d, dist, sizeof dist), v[0], t);
    } else {
      CompleteBlock(c, v[0], v[1], t);
    }
    return c.destination;
  }
  const char* a = Operand(c, c.args, c.slots[2], 0);
  DistanceInW(d, dist, sizeof dist);
  switch (member) {
    case HALF:
      vp->emit(c.list, gl ? "%s.xyz = %s.xyz * 2.0 - vec3(1.0,1.0,1.0)" : "%s.xyz = %s.xyz * 2.0f - float3(1.0f,1.0f,1.0f)",
               d, a);
      vp->emit(c.list, vp->target == 0 ? "%s.w = 0.0f" : "%s.w = 0.0", d);
      break;
    case HALF_NORMALIZE:
      vp->emit(c.list, gl ? "%s.xyz = %s.xyz - vec3(0.5,0.5,0.5)" : "%s.xyz = %s.xyz - float3(0.5f,0.5f,0.5f)", d, a);
      vp->emit(c.list, "%s.xyz = normalize( %s.xyz )", d, d);
      vp->emit(c.list, vp->target == 0 ? "%s.w = 0.0f" : "%s.w = 0.0", d);
      break;
    case RANGE_NORM:
      vp->emit(c.list, "%s.w = length( %s.xyz )", d, d);
      FactorBlock(c, dist, a);
      break;
    default:  // RANGE
      FactorBlock(c, dist, a);
      break;
  }
  return c.destination;
}

}  // namespace

int CompileFallOffBuiltin(BuiltinCall& c, char** result) {
  static const struct {
    const char* name;
    int member;
  } members[] = {{"scale", SCALE},
                 {"HalfScale", HALF},
                 {"HalfScaleNormalize", HALF_NORMALIZE},
                 {"HalfScaleNorm", HALF_NORMALIZE},
                 {"FallOffRangeNorm", RANGE_NORM},
                 {"FallOffRangeValue", RANGE_VALUE},
                 {"FallOffRange", RANGE},
                 {"CompleteFallOffRangeValue", COMPLETE_VALUE},
                 {"CompleteFallOffRange", COMPLETE}};
  for (const auto& m : members) {
    if (strcmp(c.name, m.name)) continue;
    if (m.member == SCALE) return Scale(c, result);
    *result = FallOff(c, m.member);
    return 1;
  }
  return 0;
}
