// Texture sampling built-ins: sample, sampleLOD, the decoding reads samplehalf and
// samplehalf16, the secondary-surface reads and the swizzled forms sample.S and
// samplehalf.S, written for each target.
#include <stdio.h>   // Required for: snprintf()
#include <string.h>  // Required for: strcmp(), strncmp(), strlen(), strstr(), strchr()

#include "shader/builtins.h"
#include "shader/renderstate.h"
#include "shader/shadertext.h"
#include "shader/vertexprogram.h"

namespace {

enum { POINT_FILTER = 572 };

enum Member { SAMPLE, SAMPLE_LOD, HALF, HALF16, SECONDARY, SECONDARY_HALF, SECONDARY_HALF16, SWIZZLED, SWIZZLED_HALF };

// How a line chooses between the filtered and the level-0 read.
enum Read { BY_LOOP, LEVEL0, IGNORE_LOOP };

struct Sampling {
  BuiltinCall* c;
  int stage;
  const char* texture;  // the texture bound to the stage, or null
  int sampler;          // the sampler register of HLSL with sampler registers
  const char* coordinate;
  bool xy;     // the coordinate takes ".xy" in HLSL and Duzod
  bool point;  // the stage filters its mip levels by point
};

// The stage number of the stage text; -1 after a failure (the failure is marked).
int Stage(BuiltinCall& c, const char* text) {
  const char* p = text[0] == '-' ? text + 1 : text;
  bool digits = *p != 0;
  for (const char* q = p; *q; ++q)
    if (*q < '0' || *q > '9') digits = false;
  if (!digits || strlen(p) > 6) {
    char detail[128];
    snprintf(detail, sizeof detail, "texture stage \"%.60s\" is not a number", text);
    c.vp->fail(detail);
    return -1;
  }
  int n = 0;
  for (; *p; ++p) n = n * 10 + (*p - '0');
  if (text[0] == '-') n = -n;
  if (n < 0 || n > 15) {
    c.vp->syntax_error = 1;
    n = 0;
  }
  return n;
}

// Writes the read of the whole texel into target for the target language; 0 when the
// stage has no texture and the line would have to name one.
// 0 (and the failure marked) when the target's line names the stage's texture and the
// stage has none.
int Bound(Sampling& s) {
  BuiltinCall& c = *s.c;
  bool named = c.kind == BT_GLSL || c.kind == BT_DUZOD || (c.kind == BT_HLSL && c.vp->force_model3);
  if (!named || s.texture) return 1;
  char detail[128];
  snprintf(detail, sizeof detail, "texture stage %d has no texture", s.stage);
  c.vp->fail(detail);
  return 0;
}

int ReadLine(Sampling& s, const char* target, Read read) {
  BuiltinCall& c = *s.c;
  CVertexProgram* vp = c.vp;
  if (!Bound(s)) return 0;
  const char* xy = s.xy ? ".xy" : "";
  switch (c.kind) {
    case BT_GLSL:
      vp->emit(c.list, "%s = texture2D(%s, vec2(%s))", target, s.texture, s.coordinate);
      break;
    case BT_ASSEMBLY:
      vp->emit(c.list, "texld %s,%s,s%d", target, s.coordinate, s.stage);
      break;
    case BT_HLSL:
      if (!vp->force_model3) {
        if (read == BY_LOOP && vp->loop_depth > 0)
          vp->emit(c.list, "%s = tex2Dlod(s%d, float4(%s%s,0,0))", target, s.sampler, s.coordinate, xy);
        else
          vp->emit(c.list, "%s = tex2D(s%d, %s%s)", target, s.sampler, s.coordinate, xy);
      } else if (read == LEVEL0 || s.point || (read == BY_LOOP && vp->loop_depth > 0)) {
        vp->emit(c.list, "%s = %s.SampleLevel(smp, %s%s,0)", target, s.texture, s.coordinate, xy);
      } else {
        vp->emit(c.list, "%s = %s.Sample(smp, %s%s)", target, s.texture, s.coordinate, xy);
      }
      break;
    case BT_DUZOD:
      vp->emit(c.list, "%s = float4(%s.sample(%s, %s%s))", target, s.texture,
               read == LEVEL0 || s.point ? "s1" : "s0", s.coordinate, xy);
      break;
    default:
      break;
  }
  return 1;
}

// The GLSL read of a secondary surface: the coordinate flipped vertically in a new
// temporary, then the texel.
void SecondaryRead(Sampling& s, const char* target, bool bare) {
  BuiltinCall& c = *s.c;
  char* t = c.slots[3];
  c.vp->put(t, STRING_SLOT_SIZE, "r%d", c.vp->new_temp_register());
  c.vp->emit(c.list, bare ? "%s.xy = %s.xy" : "%s.xy = %s", t, s.coordinate);
  c.vp->emit(c.list, "%s.y = 1.0 - %s.y", t, t);
  c.vp->emit(c.list, "%s = texture2D(%s, %s.xy)", target, s.texture, t);
}

void Half16Lines(BuiltinCall& c, const char* d) {
  if (c.kind == BT_GLSL) {
    c.vp->emit(c.list, "%s.x = 2.0 * %s.x - 1.0", d, d);
    c.vp->emit(c.list, "%s.y = 2.0*(255.0 * %s.z + %s.y)/255.0 - 1.0", d, d, d);
    c.vp->emit(c.list, "%s.zw = vec2(0.0,0.0)", d);
  } else if (HighLevel(c)) {
    c.vp->emit(c.list, "%s.x = 2.0f * %s.x - 1.0f", d, d);
    c.vp->emit(c.list, "%s.y = 2.0f*(255.0f * %s.z + %s.y)/255.0f - 1.0f", d, d, d);
    c.vp->emit(c.list, "%s.zw = float2(0.0f,0.0f)", d);
  }
}

// The shader-model-1 and ARB "sample": no recursion and no coordinate check.
char* SampleModel1(BuiltinCall& c) {
  CVertexProgram* vp = c.vp;
  char stage_text[BUILTIN_TEXT], coordinate[BUILTIN_TEXT];
  if (!c.args[0] || !SplitComma(c.args, stage_text, coordinate)) return Malformed(c);
  if (c.kind == BT_EMULATOR) return Refuse(c);
  const char* v = vp->var(coordinate, 0);
  int n = Stage(c, stage_text);
  if (n < 0) return c.destination;
  if (vp->target != 0) {
    vp->emit(c.list, "TEX %s,%s,texture[%d],2D", c.destination, v, n);
    return c.destination;
  }
  static const char* const registers[] = {"r0", "r1", "r2", "r3", "r4", "r5"};
  const char* r = registers[n >= 1 && n <= 5 ? n : 0];
  if (v[0] == 'r' && !vp->phase_seen) {
    vp->phase_seen = 1;
    vp->emit(c.list, "phase");
  }
  vp->emit(c.list, "texld %s,%s", r, v);
  vp->put(c.slots[1], STRING_SLOT_SIZE, "%s", r);
  return c.slots[1];
}

char* Sample(BuiltinCall& c, int member, const char* swizzle) {
  CVertexProgram* vp = c.vp;
  char stage_text[BUILTIN_TEXT], coordinate[BUILTIN_TEXT];
  if (!c.args[0] || !SplitComma(c.args, stage_text, coordinate)) return Malformed(c);
  if (c.kind == BT_EMULATOR || c.kind == BT_ARB) return Refuse(c);

  Sampling s{&c, 0, nullptr, 0, nullptr, false, false};
  s.coordinate = Operand(c, coordinate, c.slots[2], 1);
  int dot = str_last_char(s.coordinate, '.');
  bool bare = dot < 0;
  if (!numb(s.coordinate) && !vp->is_declared_name(s.coordinate) && !bare && strlen(s.coordinate + dot + 1) != 2)
    vp->statement_error = 1;
  s.stage = Stage(c, stage_text);
  if (s.stage < 0) return c.destination;
  s.texture = RS.textures[s.stage];
  s.point = RS.mip_filter[s.stage] == POINT_FILTER;
  for (int i = 0; s.texture && i < vp->texture_count && i < CVertexProgram::MAX_TEXTURES; ++i)
    if (vp->texture_names[i] && !strcmp(vp->texture_names[i], s.texture)) s.sampler = i;
  s.xy = bare || (c.kind == BT_DUZOD && strstr(s.coordinate, "pixel."));

  const char* d = c.destination;
  bool gl = c.kind == BT_GLSL;
  switch (member) {
    case SAMPLE:
      ReadLine(s, d, BY_LOOP);
      return c.destination;
    case SAMPLE_LOD:
      ReadLine(s, d, LEVEL0);
      return c.destination;
    case HALF:
      if (!ReadLine(s, d, BY_LOOP)) return c.destination;
      if (gl) vp->emit(c.list, "%s.xyz = 2.0 * %s.xyz - vec3(1.0,1.0,1.0)", d, d);
      else if (HighLevel(c)) vp->emit(c.list, "%s.xyz = 2.0f * %s.xyz - float3(1.0f,1.0f,1.0f)", d, d);
      return c.destination;
    case HALF16:
      if (ReadLine(s, d, BY_LOOP)) Half16Lines(c, d);
      return c.destination;
    case SECONDARY:
    case SECONDARY_HALF:
    case SECONDARY_HALF16:
      if (gl) {
        if (!Bound(s)) return c.destination;
        SecondaryRead(s, d, bare);
        if (member == SECONDARY_HALF) vp->emit(c.list, "%s = 2.0 * %s.xyzw - vec4(1.0,1.0,1.0,1.0)", d, d);
        if (member == SECONDARY_HALF16) Half16Lines(c, d);
        return c.destination;
      }
      if (!ReadLine(s, d, BY_LOOP)) return c.destination;
      if (member == SECONDARY_HALF && HighLevel(c))
        vp->emit(c.list, "%s = 2.0f * %s - float4(1.0f,1.0f,1.0f,1.0f)", d, d);
      if (member == SECONDARY_HALF16) Half16Lines(c, d);
      return c.destination;
    case SWIZZLED: {
      char* t = c.slots[3];
      vp->put(t, STRING_SLOT_SIZE, "r%d", vp->new_temp_register());
      if (!ReadLine(s, t, IGNORE_LOOP)) return c.destination;
      vp->put(c.slots[4], STRING_SLOT_SIZE, "%s%s", t, swizzle);
      return c.slots[4];
    }
    default: {  // SWIZZLED_HALF
      if (!ReadLine(s, d, BY_LOOP)) return c.destination;
      if (HighLevel(c)) SamplingSwizzledHalfLine(c, d, swizzle);
      return c.destination;
    }
  }
}

}  // namespace

int CompileTextureBuiltin(BuiltinCall& c, char** result) {
  const char* n = c.name;
  if (strncmp(n, "sample", 6)) return 0;
  if (!c.vp->pixel_model) {
    if (strcmp(n, "sample")) return 0;
    *result = SampleModel1(c);
    return 1;
  }
  // Swizzled prefixes: the swizzle runs from the first "." up to the "(".
  if (!strncmp(n, "samplehalf.", 11) || !strncmp(n, "sample.", 7)) {
    char swizzle[STRING_SLOT_SIZE];
    str_copy(swizzle, sizeof swizzle, strchr(n, '.'));
    *result = Sample(c, n[6] == 'h' ? SWIZZLED_HALF : SWIZZLED, swizzle);
    return 1;
  }
  static const struct {
    const char* name;
    int member;
  } members[] = {{"sample", SAMPLE},
                 {"sampleLOD", SAMPLE_LOD},
                 {"samplehalf", HALF},
                 {"samplehalf16", HALF16},
                 {"samplesecondary", SECONDARY},
                 {"samplesecondaryhalf", SECONDARY_HALF},
                 {"samplesecondaryhalf16", SECONDARY_HALF16}};
  for (const auto& m : members) {
    if (!strcmp(n, m.name)) {
      *result = Sample(c, m.member, "");
      return 1;
    }
  }
  return 0;
}

int SamplingStage(BuiltinCall& c, const char* text) { return Stage(c, text); }

void SamplingHalf16Lines(BuiltinCall& c, const char* d) { Half16Lines(c, d); }

void SamplingSwizzledHalfLine(BuiltinCall& c, const char* d, const char* swizzle) {
  static const char* const gl_lines[] = {"%s%s = 2.0 * %s%s - 1.0", "%s%s = 2.0 * %s%s - vec2(1.0,1.0)",
                                         "%s%s = 2.0 * %s%s - vec3(1.0,1.0,1.0)",
                                         "%s%s = 2.0 * %s%s - vec4(1.0,1.0,1.0,1.0)"};
  static const char* const hl_lines[] = {"%s%s = 2.0f * %s%s - 1.0f", "%s%s = 2.0f * %s%s - float2(1.0f,1.0f)",
                                         "%s%s = 2.0f * %s%s - float3(1.0f,1.0f,1.0f)",
                                         "%s%s = 2.0f * %s%s - float4(1.0f,1.0f,1.0f,1.0f)"};
  size_t l = strlen(swizzle);
  if (l < 2 || l > 5) return;
  c.vp->emit(c.list, c.kind == BT_GLSL ? gl_lines[l - 2] : hl_lines[l - 2], d, swizzle, d, swizzle);
}
