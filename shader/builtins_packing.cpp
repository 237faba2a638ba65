// Value packing into colour channels and the interpolation over a grid of four vectors:
// the 16-bit (base 255) and 32-bit (base 256) writers "...ToRGB" and their readers
// "RGBTo...", and QuarterInterpolate / QuarterInterpolateSin. All are high-level text
// only; the other targets refuse them.
#include <string.h>  // Required for: strcmp(), strncmp(), strlen(), strchr()

#include "shader/analysis.h"
#include "shader/builtins.h"
#include "shader/shadertext.h"
#include "shader/vertexprogram.h"

namespace {

enum Member {
  SIGNED16_WRITE,
  SIGNED16_READ,
  TWO16_READ,
  TWO16_WRITE,
  HALF16_WRITE,
  VALUE16_WRITE_MASKED,
  VALUE16_WRITE,
  VALUE16_READ_MASKED,
  VALUE16_READ,
  SIGNED32_WRITE,
  SIGNED32_READ,
  VALUE32_WRITE,
  VALUE32_READ,
  MEMBERS
};

// In the order the compiler tests them; the masked forms carry ".pq" after the name.
const char* const kMembers[MEMBERS] = {
    "SignedValue16ToRGB", "RGBToSignedValue16", "RGBToTwoValue16", "TwoValue16ToRGB", "halfValue16ToRGB",
    "Value16ToRGB",       "Value16ToRGB",       "RGBToValue16",    "RGBToValue16",    "SignedValueToRGB",
    "RGBToSignedValue",   "ValueToRGB",         "RGBToValue"};

int FindMember(const BuiltinCall& c) {
  for (int m = 0; m < MEMBERS; ++m) {
    if (m == VALUE16_WRITE_MASKED || m == VALUE16_READ_MASKED) {
      if (strlen(c.statement) >= 13 && !strncmp(c.name, kMembers[m], 12) && c.name[12] == '.') return m;
    } else if (!strcmp(c.name, kMembers[m])) {
      return m;
    }
  }
  return -1;
}

// The line spellings of the three high-level dialects.
struct Text {
  BuiltinCall* c;
  bool gl;     // GLSL: literals without suffix, vecN
  bool duzod;  // Duzod: fract where HLSL writes frac
};

bool IsComponent(char l) { return l && strchr("xyzwrgba", l); }

// dest.l = fract( 255 * src ): the fine part of a 16-bit value.
void Fine(Text& x, const char* d, char l, const char* src) {
  BuiltinCall& c = *x.c;
  c.vp->emit(c.list,
             x.gl ? "%s.%c = fract( 255.0 * %s )" : x.duzod ? "%s.%c = fract( 255.0f * %s )" : "%s.%c = frac( 255.0f * %s )",
             d, l, src);
}

// dest.l = floor( 255 * src ) / 255: the coarse part; the two-value writers space the
// closing parenthesis.
void Coarse(Text& x, const char* d, char l, const char* src, bool spaced) {
  BuiltinCall& c = *x.c;
  if (spaced) c.vp->emit(c.list, x.gl ? "%s.%c = floor( 255.0 * %s ) / 255.0" : "%s.%c = floor( 255.0f * %s ) / 255.0f", d, l, src);
  else c.vp->emit(c.list, x.gl ? "%s.%c = floor( 255.0 * %s) / 255.0" : "%s.%c = floor( 255.0f * %s) / 255.0f", d, l, src);
}

// dest.l = (255 * c.coarse + c.fine) / 255.
void Read16(Text& x, const char* d, char l, const char* colour, char coarse, char fine) {
  BuiltinCall& c = *x.c;
  c.vp->emit(c.list, x.gl ? "%s.%c = (255.0 * %s.%c + %s.%c)/255.0" : "%s.%c = (255.0f * %s.%c + %s.%c)/255.0f", d, l,
             colour, coarse, colour, fine);
}

// dest.l = 2 dest.l - 1: back from [0, 1] to [-1, 1].
void Unsigned(Text& x, const char* d, char l) {
  BuiltinCall& c = *x.c;
  c.vp->emit(c.list, x.gl ? "%s.%c = 2.0 * %s.%c - 1.0" : "%s.%c = 2.0f * %s.%c - 1.0f", d, l, d, l);
}

void Broadcast(Text& x, const char* d) { x.c->vp->emit(x.c->list, "%s = %s.xxxx", d, d); }

void ZeroZW(Text& x, const char* d) {
  x.c->vp->emit(x.c->list, x.gl ? "%s.zw = vec2(0.0,0.0)" : "%s.zw = float2(0.0f,0.0f)", d);
}

// dest.l = 0.5 + 0.5 * (v): a signed value mapped to [0, 1].
void Half(Text& x, const char* d, char l, const char* v) {
  x.c->vp->emit(x.c->list, x.gl ? "%s.%c = 0.5 + 0.5 * (%s)" : "%s.%c = 0.5f + 0.5f * (%s)", d, l, v);
}

// The 32-bit layout of src: four base-256 digits, the finest in x.
void Digits(Text& x, const char* d, const char* src) {
  BuiltinCall& c = *x.c;
  c.vp->emit(c.list,
             x.gl ? "%s = fract(%s * vec4(256.0*256.0*256.0, 256.0*256.0, 256.0, 1.0))"
             : x.duzod ? "%s = fract(%s * float4(256.0f*256.0f*256.0f, 256.0f*256.0f, 256.0f, 1.0f))"
                       : "%s = frac(%s * float4(256.0f*256.0f*256.0f, 256.0f*256.0f, 256.0f, 1.0f))",
             d, src);
  c.vp->emit(c.list,
             x.gl ? "%s.yzw -= %s.xyz * vec3(1.0/256.0, 1.0/256.0, 1.0/256.0)"
                  : "%s.yzw -= %s.xyz * float3(1.0f/256.0f, 1.0f/256.0f, 1.0f/256.0f)",
             d, d);
}

void ReadDigits(Text& x, const char* d, const char* colour) {
  x.c->vp->emit(x.c->list,
                x.gl ? "%s.x = dot(%s , vec4(1.0/(256.0*256.0*256.0), 1.0/(256.0*256.0), 1.0/256.0, 1.0))"
                     : "%s.x = dot(%s , float4(1.0f/(256.0f*256.0f*256.0f), 1.0f/(256.0f*256.0f), 1.0f/256.0f, 1.0f))",
                d, colour);
}

// The t register of the signed writers: t = 0.5 (1 + v).
const char* SignedT(Text& x, const char* v) {
  BuiltinCall& c = *x.c;
  char* t = newString();
  c.vp->put(t, STRING_SLOT_SIZE, "r%d.x", c.vp->new_temp_register());
  c.vp->emit(c.list, x.gl ? "%s =  0.5 * (1.0 + %s)" : "%s =  0.5f * (1.0f + %s)", t, v);
  return t;
}

// A writer of one value reads it through one component: ".x" added to an operand
// without one (numbers stay as they are).
const char* Scalar(BuiltinCall& c, const char* operand) {
  if (numb(operand) || str_last_char(operand, '.') >= 0) return operand;
  char* s = newString();
  c.vp->put(s, STRING_SLOT_SIZE, "%s.x", operand);
  return s;
}

char* Packing(BuiltinCall& c, int m) {
  CVertexProgram* vp = c.vp;
  c.name = kMembers[m];
  const char* d = c.destination;
  // The masked forms: the two component letters after the name's dot.
  char p = 0, q = 0;
  if (m == VALUE16_WRITE_MASKED || m == VALUE16_READ_MASKED) {
    const char* suffix = c.statement + 13;
    p = suffix[0];
    q = p ? suffix[1] : 0;
    if (!IsComponent(p) || !IsComponent(q)) {
      vp->statement_error = 1;
      return c.destination;
    }
  }
  bool two = m == TWO16_WRITE || m == HALF16_WRITE;
  char a_text[BUILTIN_TEXT], b_text[BUILTIN_TEXT];
  if (!c.args[0] || (two && !SplitComma(c.args, a_text, b_text))) return Malformed(c);
  if (!HighLevel(c)) return Refuse(c);
  Text x{&c, c.kind == BT_GLSL, c.kind == BT_DUZOD};

  if (two) {
    const char* a = Operand(c, a_text, c.slots[2], 1);
    const char* b = Operand(c, b_text, c.slots[3], 1);
    char dx[STRING_SLOT_SIZE], dw[STRING_SLOT_SIZE];
    vp->put(dx, sizeof dx, "%s.x", d);
    vp->put(dw, sizeof dw, "%s.w", d);
    Half(x, d, 'x', a);
    Half(x, d, 'w', b);
    if (m == TWO16_WRITE) {
      Coarse(x, d, 'y', dx, true);
      Fine(x, d, 'x', dx);
      Fine(x, d, 'z', dw);
      Coarse(x, d, 'w', dw, true);
    } else {
      Fine(x, d, 'y', dw);
      Coarse(x, d, 'z', dw, true);
      vp->emit(c.list, x.gl ? "%s.w = 1.0" : "%s.w = 1.0f", d);
    }
    return c.destination;
  }

  const char* v = Operand(c, c.args, c.slots[2], 1);
  switch (m) {
    case SIGNED16_WRITE: {
      const char* t = SignedT(x, Scalar(c, v));
      Fine(x, d, 'x', t);
      Coarse(x, d, 'y', t, false);
      ZeroZW(x, d);
      break;
    }
    case VALUE16_WRITE: {
      const char* s = Scalar(c, v);
      Fine(x, d, 'x', s);
      Coarse(x, d, 'y', s, false);
      ZeroZW(x, d);
      break;
    }
    case VALUE16_WRITE_MASKED: {
      const char* s = Scalar(c, v);
      Fine(x, d, p, s);
      Coarse(x, d, q, s, false);
      break;
    }
    case SIGNED16_READ:
      Read16(x, d, 'x', v, 'g', 'r');
      Unsigned(x, d, 'x');
      Broadcast(x, d);
      break;
    case VALUE16_READ:
      Read16(x, d, 'x', v, 'g', 'r');
      Broadcast(x, d);
      break;
    case VALUE16_READ_MASKED:
      Read16(x, d, 'x', v, q, p);
      Broadcast(x, d);
      break;
    case TWO16_READ:
      Read16(x, d, 'x', v, 'g', 'r');
      Unsigned(x, d, 'x');
      Read16(x, d, 'y', v, 'a', 'b');
      Unsigned(x, d, 'y');
      ZeroZW(x, d);
      break;
    case SIGNED32_WRITE:
      Digits(x, d, SignedT(x, Scalar(c, v)));
      break;
    case VALUE32_WRITE:
      Digits(x, d, Scalar(c, v));
      break;
    case SIGNED32_READ:
      ReadDigits(x, d, v);
      Unsigned(x, d, 'x');
      Broadcast(x, d);
      break;
    default:  // VALUE32_READ
      ReadDigits(x, d, v);
      Broadcast(x, d);
  }
  return c.destination;
}

// The three segments of a grid parameter: its test and its local parameter.
struct Segment {
  const char* test_gl;
  const char* test_hl;
  const char* param_gl;
  const char* param_hl;
};
const Segment kSegments[3] = {
    {"if (%s < 0.333)", "if (%s < 0.333f)", "%s.%c = (%s)/0.333", "%s.%c = (%s)/0.333f"},
    {"if ((%s >= 0.333)&&(%s < 0.666))", "if ((%s >= 0.333f)&&(%s < 0.666f))", "%s.%c = (%s-0.333)/0.333",
     "%s.%c = (%s-0.333f)/0.333f"},
    {"if (%s >= 0.666)", "if (%s >= 0.666f)", "%s.%c = (%s-0.666)/0.334", "%s.%c = (%s-0.666f)/0.334f"},
};

// The segment's test (a control line, appended unchanged), "{", its local parameter
// into T.l and, for the sine form, the bend of that parameter.
void OpenSegment(BuiltinCall& c, int s, const char* p, const char* T, char l, const char* k) {
  CVertexProgram* vp = c.vp;
  bool gl = c.kind == BT_GLSL;
  const Segment& g = kSegments[s];
  vp->emit_raw(c.list, gl ? g.test_gl : g.test_hl, p, p);
  vp->emit_raw(c.list, "{");
  vp->emit(c.list, gl ? g.param_gl : g.param_hl, T, l, p);
  if (k) {
    vp->emit(c.list, gl ? "%s.%c = %s.%c - %s*sin(%s.%c * 6.2831853)" : "%s.%c = %s.%c - %s*sin(%s.%c * 6.2831853f)", T, l,
             T, l, k, T, l);
  }
}

// QuarterInterpolate(u, v, V0, V1, V2, V3) and QuarterInterpolateSin(u, v, k, V0 ... V3):
// bilinear inside the cell of a 4 x 4 grid (rows V0 to V3, columns x to w) that u and
// v select, each cut into three segments.
char* QuarterGrid(BuiltinCall& c, bool sine) {
  CVertexProgram* vp = c.vp;
  int want = sine ? 7 : 6;
  char* values[8];
  if (!c.args[0] || multiple_argument_parse_virg(c.args, values, 8) != want) return ParametersFailure(c);
  if (!HighLevel(c)) return Refuse(c);
  const char* d = c.destination;
  // The result is one scalar: the destination must name its component.
  if (!ComponentPart(d)) {
    vp->statement_error = 1;
    return c.destination;
  }
  const char* a[7];
  for (int i = 0; i < want; ++i) a[i] = vp->var(values[i], 0);
  const char* u = a[0];
  const char* v = a[1];
  const char* k = sine ? a[2] : nullptr;
  const char* const* rows = a + (sine ? 3 : 2);
  const char* T = Temporary(c);
  static const char kColumns[] = "xyzw";
  for (int i = 0; i < 3; ++i) {
    OpenSegment(c, i, v, T, 'y', k);
    const char* Ra = rows[i];
    const char* Rb = rows[i + 1];
    for (int j = 0; j < 3; ++j) {
      OpenSegment(c, j, u, T, 'x', k);
      char c0 = kColumns[j], c1 = kColumns[j + 1];
      vp->emit(c.list, "%s.z = %s.%c + %s.y*(%s.%c - %s.%c)", T, Ra, c0, T, Rb, c0, Ra, c0);
      vp->emit(c.list, "%s.w = %s.%c + %s.y*(%s.%c - %s.%c)", T, Ra, c1, T, Rb, c1, Ra, c1);
      vp->emit(c.list, "%s = %s.z + %s.x*(%s.w - %s.z)", d, T, T, T, T);
      vp->emit_raw(c.list, "}");
    }
    vp->emit_raw(c.list, "}");
  }
  return c.destination;
}

}  // namespace

int CompilePackingBuiltin(BuiltinCall& c, char** result) {
  if (!strcmp(c.name, "QuarterInterpolateSin")) {
    *result = QuarterGrid(c, true);
    return 1;
  }
  if (!strcmp(c.name, "QuarterInterpolate")) {
    *result = QuarterGrid(c, false);
    return 1;
  }
  int m = FindMember(c);
  if (m < 0) return 0;
  *result = Packing(c, m);
  return 1;
}
