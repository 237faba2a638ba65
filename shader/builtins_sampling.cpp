// Vertex-texture reads (sampleVS and its decoding, secondary-surface, swizzled and offset
// forms, all at mip level 0) and the texel gathers gatherRed, gatherGreen and gatherBlue,
// written for each target.
#include <stdio.h>   // Required for: snprintf()
#include <string.h>  // Required for: strcmp(), strncmp(), strlen(), strstr(), strchr()

#include "shader/builtins.h"
#include "shader/renderstate.h"
#include "shader/shadertext.h"
#include "shader/vertexprogram.h"

namespace {

enum Member { VS, VS_HALF, VS_HALF16, SECONDARY, SECONDARY_HALF, SECONDARY_HALF16, OFFSET, OFFSET_CLAMP, SWIZZLED };

struct VertexRead {
  BuiltinCall* c;
  int stage;
  const char* texture;  // the texture bound to the vertex stage, or null
  int sampler;          // svs%d of HLSL with sampler registers
  const char* coordinate;
  bool bare;
  bool xy;  // HLSL and Duzod read the coordinate through ".xy"
};

// No sampling form without model 2 (shader model 1 and ARB programs) nor on the emulator.
bool Unsampled(const BuiltinCall& c) { return !c.vp->pixel_model || c.kind == BT_EMULATOR; }

// The coordinate check of the sampling forms: a swizzle other than two letters.
void CheckCoordinate(BuiltinCall& c, const char* coordinate) {
  int dot = str_last_char(coordinate, '.');
  if (!numb(coordinate) && !c.vp->is_declared_name(coordinate) && dot >= 0 && strlen(coordinate + dot + 1) != 2)
    c.vp->statement_error = 1;
}

// The position of name among the first count names (the last equal one), else 0.
int SamplerOf(const char* name, char* const* names, int count) {
  int k = 0;
  for (int i = 0; name && i < count && i < CVertexProgram::MAX_TEXTURES; ++i)
    if (names[i] && !strcmp(names[i], name)) k = i;
  return k;
}

// 0 (failure marked) when the target's line names the stage's texture and there is none.
int Named(BuiltinCall& c, const char* texture, const char* kind, int stage) {
  bool named = c.kind == BT_GLSL || c.kind == BT_DUZOD || (c.kind == BT_HLSL && c.vp->force_model3);
  if (!named || texture) return 1;
  char detail[128];
  snprintf(detail, sizeof detail, "%s stage %d has no texture", kind, stage);
  c.vp->fail(detail);
  return 0;
}

// Stage and texture of a vertex read; 0 after a failure.
int Bind(VertexRead& r, const char* stage_text) {
  BuiltinCall& c = *r.c;
  r.stage = SamplingStage(c, stage_text);
  if (r.stage < 0) return 0;
  r.texture = RS.textures[16 + r.stage];
  r.sampler = SamplerOf(r.texture, c.vp->vs_texture_names, c.vp->vs_texture_count);
  return Named(c, r.texture, "vertex texture", r.stage);
}

// The level-0 read of the whole texel into d.
void ReadLine(VertexRead& r, const char* d) {
  BuiltinCall& c = *r.c;
  CVertexProgram* vp = c.vp;
  const char* xy = r.xy ? ".xy" : "";
  switch (c.kind) {
    case BT_GLSL:
      vp->emit(c.list, "%s = texture2DLod(%s, vec2(%s),0.0)", d, r.texture, r.coordinate);
      break;
    case BT_ASSEMBLY:
      vp->emit(c.list, "texld %s,%s,s%d", d, r.coordinate, r.stage);
      break;
    case BT_HLSL:
      if (vp->force_model3) vp->emit(c.list, "%s = %s.SampleLevel(smpvs, %s%s,0)", d, r.texture, r.coordinate, xy);
      else vp->emit(c.list, "%s = tex2Dlod(svs%d, float4(%s%s,0,0))", d, r.sampler, r.coordinate, xy);
      break;
    case BT_DUZOD:
      vp->emit(c.list, "%s = float4(%s.sample(s0, %s%s))", d, r.texture, r.coordinate, xy);
      break;
    default:
      break;
  }
}

// 2t - 1 on all four components of d.
void HalfLine(BuiltinCall& c, const char* d) {
  if (c.kind == BT_GLSL) c.vp->emit(c.list, "%s = 2.0 * %s.xyzw - vec4(1.0,1.0,1.0,1.0)", d, d);
  else if (HighLevel(c)) c.vp->emit(c.list, "%s = 2.0f * %s - float4(1.0f,1.0f,1.0f,1.0f)", d, d);
}

// sampleVSOffset and sampleVSOffsetClamp: the texel at (coordinate + 0.5) * scale.
char* OffsetRead(BuiltinCall& c, VertexRead& r, const char* stage_text, const char* rest, bool clamp) {
  CVertexProgram* vp = c.vp;
  char coordinate[BUILTIN_TEXT], scale[BUILTIN_TEXT];
  // Two arguments leave no scale: refused as a parameter fault.
  if (!SplitComma(rest, coordinate, scale)) return ParametersFailure(c);
  r.coordinate = Operand(c, coordinate, c.slots[2], 1);
  const char* s = Operand(c, scale, c.slots[3], 1);
  CheckCoordinate(c, r.coordinate);
  if (!Bind(r, stage_text)) return c.destination;
  const char* d = c.destination;
  bool c_bare = str_last_char(r.coordinate, '.') < 0;
  bool s_bare = str_last_char(s, '.') < 0;
  if (c.kind == BT_ASSEMBLY) {
    ReadLine(r, d);
    return c.destination;
  }
  if ((c.kind == BT_GLSL || c.kind == BT_HLSL) && (c_bare || s_bare)) return ParametersFailure(c);
  char* t = c.slots[4];
  vp->put(t, STRING_SLOT_SIZE, "r%d", vp->new_temp_register());
  bool gl = c.kind == BT_GLSL;
  if (gl) vp->emit(c.list, "%s.xy = (%s+vec2(0.5,0.5)) * %s", t, r.coordinate, s);
  else if (c.kind == BT_HLSL) vp->emit(c.list, "%s.xy = (%s+float2(0.5f,0.5f)) * %s", t, r.coordinate, s);
  else vp->emit(c.list, strstr(r.coordinate, "pixel.") ? "%s.xy = %s.xy * %s" : "%s.xy = %s * %s", t, r.coordinate, s);
  if (c.kind == BT_DUZOD && s_bare) return ParametersFailure(c);
  if (clamp) {
    vp->emit(c.list, gl ? "%s.x = clamp(%s.x, 0.0, 1.0)" : "%s.x = clamp(%s.x, 0.0f, 1.0f)", t, t);
    vp->emit(c.list, gl ? "%s.y = clamp(%s.y, 0.0, 1.0)" : "%s.y = clamp(%s.y, 0.0f, 1.0f)", t, t);
  }
  if (gl) vp->emit(c.list, "%s = texture2DLod(%s, %s.xy,0.0)", d, r.texture, t);
  else if (c.kind == BT_DUZOD) vp->emit(c.list, "%s = float4(%s.sample(s0, %s.xy))", d, r.texture, t);
  else if (vp->force_model3) vp->emit(c.list, "%s = %s.SampleLevel(smpvs, %s.xy,0)", d, r.texture, t);
  else vp->emit(c.list, "%s = tex2Dlod(svs%d, float4(%s.xy,0,0))", d, r.sampler, t);
  return c.destination;
}

char* VertexSample(BuiltinCall& c, int member, const char* swizzle) {
  CVertexProgram* vp = c.vp;
  char stage_text[BUILTIN_TEXT], rest[BUILTIN_TEXT];
  if (!c.args[0] || !SplitComma(c.args, stage_text, rest)) return Malformed(c);
  if (Unsampled(c)) return Refuse(c);
  if (UnwritableDestination(c)) return c.destination;
  VertexRead r{&c, 0, nullptr, 0, nullptr, false, false};
  if (member == OFFSET || member == OFFSET_CLAMP) return OffsetRead(c, r, stage_text, rest, member == OFFSET_CLAMP);

  r.coordinate = Operand(c, rest, c.slots[2], 1);
  CheckCoordinate(c, r.coordinate);
  if (!Bind(r, stage_text)) return c.destination;
  r.bare = str_last_char(r.coordinate, '.') < 0;
  r.xy = r.bare || (c.kind == BT_DUZOD && strstr(r.coordinate, "pixel."));
  const char* d = c.destination;
  bool gl = c.kind == BT_GLSL;
  bool secondary = member == SECONDARY || member == SECONDARY_HALF || member == SECONDARY_HALF16;
  if (secondary && gl) {
    // The secondary surface is read with its coordinate flipped vertically.
    char* t = c.slots[3];
    vp->put(t, STRING_SLOT_SIZE, "r%d", vp->new_temp_register());
    vp->emit(c.list, r.bare ? "%s.xy = %s.xy" : "%s.xy = %s", t, r.coordinate);
    vp->emit(c.list, "%s.y = 1.0 - %s.y", t, t);
    vp->emit(c.list, "%s = texture2DLod(%s, vec2(%s.xy),0.0)", d, r.texture, t);
  } else {
    ReadLine(r, d);
  }
  if (c.kind == BT_ASSEMBLY) return c.destination;
  switch (member) {
    case VS_HALF:
    case SECONDARY_HALF:
      HalfLine(c, d);
      break;
    case VS_HALF16:
    case SECONDARY_HALF16:
      SamplingHalf16Lines(c, d);
      break;
    case SWIZZLED:
      SamplingSwizzledHalfLine(c, d, swizzle);
      break;
    default:
      break;
  }
  return c.destination;
}

// gatherRed, gatherGreen, gatherBlue: one channel of the four texels around the
// coordinate into x, y, z and w.
char* Gather(BuiltinCall& c, const char* channel) {
  CVertexProgram* vp = c.vp;
  char stage_text[BUILTIN_TEXT], coordinate[BUILTIN_TEXT];
  if (!c.args[0] || !SplitComma(c.args, stage_text, coordinate)) return Malformed(c);
  if (Unsampled(c) || c.kind == BT_ASSEMBLY) return Refuse(c);
  if (UnwritableDestination(c)) return c.destination;
  const char* co = Operand(c, coordinate, c.slots[2], 1);
  CheckCoordinate(c, co);
  int n = SamplingStage(c, stage_text);
  if (n < 0) return c.destination;
  const char* texture = RS.textures[n];
  if (!Named(c, texture, "texture", n)) return c.destination;
  int k = SamplerOf(texture, vp->texture_names, vp->texture_count);
  const char* d = c.destination;
  // Texel offsets of x, y, z and w around floor(coordinate * size).
  static const char* const offsets[4][2] = {{"-0.5", "0.5"}, {"0.5", "0.5"}, {"0.5", "-0.5"}, {"-0.5", "-0.5"}};
  static const char lanes[] = "xyzw";
  const char* vector = c.kind == BT_GLSL ? "vec" : "float";
  vp->emit(c.list, "%s4 gth", vector);
  for (int i = 0; i < 4; ++i) {
    const char* ox = offsets[i][0];
    const char* oy = offsets[i][1];
    switch (c.kind) {
      case BT_GLSL:
        vp->emit(c.list, "gth.xy = floor(%s.xy * SIZETEX.xy) + vec2(%s,%s)", co, ox, oy);
        vp->emit(c.list, "%s.%c = texture2D(%s, gth.xy * SIZETEX.zw)%s", d, lanes[i], texture, channel);
        break;
      case BT_DUZOD:
        vp->emit(c.list, "gth.xy = floor(%s.xy * SIZETEX.xy) + float2(%s,%s)", co, ox, oy);
        vp->emit(c.list, "%s.%c = %s.sample(s1, gth.xy * SIZETEX.zw)%s", d, lanes[i], texture, channel);
        break;
      default:
        if (vp->force_model3) {
          vp->emit(c.list, "gth.xy = floor(%s.xy * SIZETEX.xy) +float2(%s,%s)", co, ox, oy);
          vp->emit(c.list, "%s.%c = %s.Sample(smp, gth.xy * SIZETEX.zw)%s", d, lanes[i], texture, channel);
        } else {
          vp->emit(c.list, ox[0] == '-' ? "gth.x = floor(%s.x * SIZETEX.x) - 0.5" : "gth.x = floor(%s.x * SIZETEX.x) + 0.5",
                   co);
          vp->emit(c.list, oy[0] == '-' ? "gth.y = floor(%s.y * SIZETEX.y) - 0.5" : "gth.y = floor(%s.y * SIZETEX.y) + 0.5",
                   co);
          vp->emit(c.list, "%s.%c = tex2D(s%d, gth.xy * SIZETEX.zw)%s", d, lanes[i], k, channel);
        }
        break;
    }
  }
  return c.destination;
}

}  // namespace

int CompileVertexSamplingBuiltin(BuiltinCall& c, char** result) {
  const char* n = c.name;
  if (strncmp(n, "sample", 6)) return 0;
  // sampleVShalf followed by a swizzle: the swizzle runs from the "." up to the "(".
  if (!strncmp(n, "sampleVShalf.", 13)) {
    *result = VertexSample(c, SWIZZLED, n + 12);
    return 1;
  }
  static const struct {
    const char* name;
    int member;
  } members[] = {{"sampleVS", VS},
                 {"sampleVShalf", VS_HALF},
                 {"sampleVShalf16", VS_HALF16},
                 {"samplesecondaryVS", SECONDARY},
                 {"samplesecondaryVShalf", SECONDARY_HALF},
                 {"samplesecondaryVShalf16", SECONDARY_HALF16},
                 {"sampleVSOffset", OFFSET},
                 {"sampleVSOffsetClamp", OFFSET_CLAMP}};
  for (const auto& m : members) {
    if (!strcmp(n, m.name)) {
      *result = VertexSample(c, m.member, "");
      return 1;
    }
  }
  return 0;
}

int CompileGatherBuiltin(BuiltinCall& c, char** result) {
  static const char* const names[][2] = {{"gatherRed", ".r"}, {"gatherGreen", ".g"}, {"gatherBlue", ".b"}};
  for (const auto& g : names) {
    if (!strcmp(c.name, g[0])) {
      *result = Gather(c, g[1]);
      return 1;
    }
  }
  return 0;
}
