// Lit object effects: the per-pixel point and directional light texts of world,
// added and morphing objects, the ambient texts, the per-vertex morph light texts
// and the two-light bump text.
#include "scene/effectsources.h"
#include "scene/effecttexts.h"

// Writing rules of these texts (the statement compiler reads them as meant only so):
// numbers carry a decimal point, a scalar lives in one component of a local, a vertex
// output is written only in its own section from a local, and no "#" or "//" appears.

namespace {

#define FORMAT_STATIC "[VERTEXFORMAT]\nXYZ NORMAL TEX0\n"
#define FORMAT_MORPH "[VERTEXFORMAT]\nMORPH\n"
#define MODEL3_PASS "[TECHNIQUE]\nModel3\n[PASS0]\n"

#define DECLARE_SPACES \
  "TEXTURE Tex;\n"     \
  "TEXTURE Bump;\n"    \
  "MATRIX WORLD;\n"    \
  "MATRIX REFLEC;\n"   \
  "MATRIX VIEWPROJ;\n"

#define DECLARE_PARAMS   \
  "VECTOR VSParams;\n"   \
  "PSVECTOR PSParams;\n"

#define DECLARE_VALUES                        \
  "PSCONST value_zero=0.0,0.0,0.0,0.0;\n"     \
  "PSCONST value_one=1.0,1.0,1.0,0.0;\n"

// World position and normal; the output position goes through the reflection.
#define POSITION_STATIC    \
  "[POSITION]\n"           \
  "p = iPos *4 WORLD;\n"   \
  "n = iNorm *3 WORLD;\n"  \
  "q = p *4 REFLEC;\n"     \
  "oPos = q *4 VIEWPROJ;\n"

#define POSITION_MORPH                                            \
  "[POSITION]\n"                                                  \
  "p = interpolate(iPos, iPos2, Interpolant, WORLD);\n"           \
  "n = normal_interpolate(iNorm, iNorm2, Interpolant, WORLD);\n"  \
  "n = normalize(n);\n"                                           \
  "q = p *4 REFLEC;\n"                                            \
  "oPos = q *4 VIEWPROJ;\n"

// The plain morph: the normal turned to the other side of the face.
#define POSITION_MORPH_PLAIN                                      \
  "[POSITION]\n"                                                  \
  "p = interpolate(iPos, iPos2, Interpolant, WORLD);\n"           \
  "n = normal_interpolate(iNorm, iNorm2, Interpolant, WORLD);\n"  \
  "n = normalize(n);\n"                                           \
  "n = -n;\n"                                                     \
  "q = p *4 REFLEC;\n"                                            \
  "oPos = q *4 VIEWPROJ;\n"

#define POSITION_AMBIENT_STATIC \
  "[POSITION]\n"                \
  "p = iPos *4 WORLD;\n"        \
  "q = p *4 REFLEC;\n"          \
  "oPos = q *4 VIEWPROJ;\n"

#define POSITION_AMBIENT_MORPH                                    \
  "[POSITION]\n"                                                  \
  "p = interpolate(iPos, iPos2, Interpolant, WORLD);\n"           \
  "q = p *4 REFLEC;\n"                                            \
  "oPos = q *4 VIEWPROJ;\n"

#define MAPPING0      \
  "[MAPPING0]\n"      \
  "oTexture0.xy = iTexture0.xy;\n"

// ---------------------------------------------------------------------------
// One point light per pixel (world and added objects).

#define BUMPWO_DEFINES        \
  "[DEFINES]\n"               \
  "CONST med=0.5,0.5,0.5,0.0;\n" \
  DECLARE_SPACES              \
  "VECTOR Light;\n"           \
  "PSVECTOR Color;\n"         \
  "VECTOR Attenuation;\n"     \
  "PSVECTOR Range;\n"         \
  DECLARE_PARAMS              \
  DECLARE_VALUES

// The light direction in the normal's frame, packed into the specular colour; the
// light-to-point vector with the attenuation numerator in coordinate set 1.
#define BUMPWO_VERTEX                 \
  "[SPECULAR]\n"                      \
  "l = normalize(Light - p);\n"       \
  "w = RelativeToNormal(l, n);\n"     \
  "s = med + med * w;\n"              \
  "oSpecular = s;\n"                  \
  MAPPING0                            \
  "[MAPPING1]\n"                      \
  "v = p - Light;\n"                  \
  "v.w = Attenuation.x;\n"            \
  "oTexture1 = v;\n"

// Discarded beyond the range; the light term a = numerator / distance with the
// range fall-off. DOUBLE is "2.0 * " for world objects, empty for added objects.
#define BUMPWO_PIXEL(DOUBLE)                          \
  "[SHADER]\n"                                        \
  "v = Tex1;\n"                                       \
  "d.x = norm(v.xyz);\n"                              \
  "if (d.x > Range.x) discard;\n"                     \
  "t.xy = frc(Tex0.xy);\n"                            \
  "c = sample(0, t);\n"                               \
  "c.xyz = c.xyz * Color.xyz;\n"                      \
  "b = samplehalf(1, t);\n"                           \
  "s = HalfScaleNorm(Specular);\n"                    \
  "k.x = b.xyz | s.xyz;\n"                            \
  "a.x = v.w / d.x;\n"                                \
  "a.x = CompleteFallOffRangeValue(d.x, Range, a.x);\n"     \
  "k.x = " DOUBLE "k.x * a.x;\n"                      \
  "k.x = max(k.x, value_zero.x);\n"                   \
  "c.xyz = c.xyz * k.x;\n"                            \
  "c.xyz = min(c.xyz, value_one.xyz);\n"              \
  "Out = c;\n"

#define TEXTURE_STATES             \
  "AlphaTest True\n"               \
  "AlphaRef 0x0F\n"                \
  "AlphaFunc Greater\n"            \
  "Texture[0] Tex\n"               \
  "Texture[1] Bump\n"              \
  "Mip[0] Linear\n"                \
  "Mag[0] Linear\n"                \
  "Min[0] Linear\n"                \
  "Mip[1] Linear\n"                \
  "Mag[1] Linear\n"                \
  "Min[1] Linear\n"                \
  "TextureCoordinate[0] TexCoo0\n" \
  "[END]\n"

#define ADDITIVE_STATES \
  "[RENDER_STATE]\n"    \
  "Blend True\n"        \
  "SrcBlend One\n"      \
  "DstBlend One\n"      \
  TEXTURE_STATES

const char kBumpWo[] = FORMAT_STATIC BUMPWO_DEFINES MODEL3_PASS POSITION_STATIC BUMPWO_VERTEX
    BUMPWO_PIXEL("2.0 * ") ADDITIVE_STATES;

const char kBumpWoMorph[] = FORMAT_MORPH BUMPWO_DEFINES "VECTOR Interpolant;\n" MODEL3_PASS POSITION_MORPH
    BUMPWO_VERTEX BUMPWO_PIXEL("2.0 * ") ADDITIVE_STATES;

// Added objects: the light term is not doubled.
const char kBumpWoAdded[] = FORMAT_STATIC BUMPWO_DEFINES MODEL3_PASS POSITION_STATIC BUMPWO_VERTEX
    BUMPWO_PIXEL("") ADDITIVE_STATES;

const char kBumpWoAddedMorph[] = FORMAT_MORPH BUMPWO_DEFINES "VECTOR Interpolant;\n" MODEL3_PASS POSITION_MORPH
    BUMPWO_VERTEX BUMPWO_PIXEL("") ADDITIVE_STATES;

// ---------------------------------------------------------------------------
// One directional light per pixel.

#define BUMPWO_D_DEFINES  \
  "[DEFINES]\n"           \
  DECLARE_SPACES          \
  "VECTOR LightDir;\n"    \
  "PSVECTOR Color;\n"     \
  DECLARE_PARAMS          \
  DECLARE_VALUES

// The light direction in the normal's frame, unpacked, in coordinate set 1.
#define BUMPWO_D_VERTEX               \
  MAPPING0                            \
  "[MAPPING1]\n"                      \
  "l = normalize(LightDir);\n"        \
  "w = RelativeToNormal(l, n);\n"     \
  "oTexture1 = w;\n"

#define BUMPWO_D_PIXEL                                 \
  "[SHADER]\n"                                         \
  "t.xy = frc(Tex0.xy);\n"                             \
  "c = sample(0, t);\n"                                \
  "c.xyz = c.xyz * Color.xyz;\n"                       \
  "b = samplehalf(1, t);\n"                            \
  "w = Tex1;\n"                                        \
  "k.x = b.xyz | w.xyz;\n"                             \
  "k.x = 2.0 * k.x;\n"                                 \
  "k.x = clamp(k.x, value_zero.x, value_one.x);\n"     \
  "c.xyz = c.xyz * k.x;\n"                             \
  "Out = c;\n"

const char kBumpWoD[] = FORMAT_STATIC BUMPWO_D_DEFINES MODEL3_PASS POSITION_STATIC BUMPWO_D_VERTEX BUMPWO_D_PIXEL
    ADDITIVE_STATES;

const char kBumpWoDMorph[] = FORMAT_MORPH BUMPWO_D_DEFINES "VECTOR Interpolant;\n" MODEL3_PASS POSITION_MORPH
    BUMPWO_D_VERTEX BUMPWO_D_PIXEL ADDITIVE_STATES;

// Directional light and ambient in one opaque pass; the light direction in a tangent
// frame built from "up".
#define BUMPWO_D_AMB_DEFINES        \
  "[DEFINES]\n"                     \
  "CONST zero;\n"                   \
  "CONST up=0.0,-1.0,0.0;\n"        \
  DECLARE_SPACES                    \
  "VECTOR LightDir;\n"              \
  "PSVECTOR Color;\n"               \
  "PSVECTOR Ambient;\n"             \
  DECLARE_PARAMS                    \
  DECLARE_VALUES

#define BUMPWO_D_AMB_VERTEX       \
  MAPPING0                        \
  "[MAPPING1]\n"                  \
  "l = normalize(LightDir);\n"    \
  "g = tgt(up, n);\n"             \
  "g = normalize(g);\n"           \
  "e = n ^ g;\n"                  \
  "w.x = l | g;\n"                \
  "w.y = l | e;\n"                \
  "w.z = l | n;\n"                \
  "w.w = zero.x;\n"               \
  "oTexture1 = w;\n"

#define BUMPWO_D_AMB_PIXEL                             \
  "[SHADER]\n"                                         \
  "t.xy = frc(Tex0.xy);\n"                             \
  "c = sample(0, t);\n"                                \
  "b = samplehalf(1, t);\n"                            \
  "w = Tex1;\n"                                        \
  "k.x = b.xyz | w.xyz;\n"                             \
  "k.x = 2.0 * k.x;\n"                                 \
  "k.x = clamp(k.x, value_zero.x, value_one.x);\n"     \
  "l.xyz = c.xyz * Color.xyz;\n"                       \
  "l.xyz = l.xyz * k.x;\n"                             \
  "a.xyz = c.xyz * Ambient.xyz;\n"                     \
  "l.xyz = l.xyz + a.xyz;\n"                           \
  "c.xyz = min(l.xyz, value_one.xyz);\n"               \
  "Out = c;\n"

#define OPAQUE_DEPTH_STATES \
  "[RENDER_STATE]\n"        \
  "ZBuffer True\n"          \
  "ZBufferWrite True\n"     \
  TEXTURE_STATES

const char kBumpWoDAmb[] = FORMAT_STATIC BUMPWO_D_AMB_DEFINES MODEL3_PASS POSITION_STATIC BUMPWO_D_AMB_VERTEX
    BUMPWO_D_AMB_PIXEL OPAQUE_DEPTH_STATES;

const char kBumpWoDAmbMorph[] = FORMAT_MORPH BUMPWO_D_AMB_DEFINES "VECTOR Interpolant;\n" MODEL3_PASS
    POSITION_MORPH BUMPWO_D_AMB_VERTEX BUMPWO_D_AMB_PIXEL OPAQUE_DEPTH_STATES;

// ---------------------------------------------------------------------------
// Ambient: the colour texture times the ambient colour.

#define AMBIENT_DEFINES       \
  "[DEFINES]\n"               \
  "TEXTURE Tex;\n"            \
  "TEXTURE Bump;\n"           \
  "MATRIX WORLD;\n"           \
  "MATRIX VIEWPROJ;\n"        \
  "MATRIX REFLEC;\n"          \
  "PSVECTOR Ambient;\n"

#define AMBIENT_PIXEL                  \
  MAPPING0                             \
  "[SHADER]\n"                         \
  "t.xy = frc(Tex0.xy);\n"             \
  "c = sample(0, t);\n"                \
  "c.xyz = c.xyz * Ambient.xyz;\n"     \
  "Out = c;\n"

#define OPAQUE_STATES \
  "[RENDER_STATE]\n"  \
  TEXTURE_STATES

const char kAmbient[] = FORMAT_STATIC AMBIENT_DEFINES DECLARE_PARAMS MODEL3_PASS POSITION_AMBIENT_STATIC AMBIENT_PIXEL
    OPAQUE_STATES;

const char kAmbientMorph[] = FORMAT_MORPH AMBIENT_DEFINES "VECTOR Interpolant;\n" DECLARE_PARAMS MODEL3_PASS
    POSITION_AMBIENT_MORPH AMBIENT_PIXEL OPAQUE_STATES;

const char kMorphAmbient[] = FORMAT_MORPH AMBIENT_DEFINES "VECTOR Interpolant;\n" DECLARE_PARAMS MODEL3_PASS
    POSITION_AMBIENT_MORPH AMBIENT_PIXEL OPAQUE_DEPTH_STATES;

// ---------------------------------------------------------------------------
// Morphing objects lit per vertex by one point light.

#define MORPH_DEFINES             \
  "[DEFINES]\n"                   \
  "CONST zero;\n"                 \
  "CONST one=1.0,1.0,1.0,1.0;\n"  \
  "CONST med=0.5,0.5,0.5,0.0;\n"  \
  DECLARE_SPACES                  \
  "VECTOR Light;\n"               \
  "VECTOR Color;\n"               \
  "VECTOR Attenuation;\n"         \
  "VECTOR Range;\n"               \
  "VECTOR Interpolant;\n"         \
  DECLARE_PARAMS

// The diffuse colour from the light's angle to the normal and its attenuation; the
// light direction in the normal's frame, packed into the specular colour.
#define MORPH_VERTEX                                  \
  "[DIFFUSE]\n"                                       \
  "u = Light - p;\n"                                  \
  "d.x = norm(u.xyz);\n"                              \
  "a.x = Attenuation.x / d.x;\n"                      \
  "a.x = CompleteFallOffRangeValue(d.x, Range, a.x);\n"     \
  "u = normalize(u);\n"                               \
  "w = RelativeToNormal(u, n);\n"                     \
  "e.x = w.z * a.x;\n"                                \
  "e.x = clamp(e.x, zero.x, one.x);\n"                \
  "f = Color * e.x;\n"                                \
  "f.w = one.x;\n"                                    \
  "oDiffuse = f;\n"                                   \
  "[SPECULAR]\n"                                      \
  "s = med + med * w;\n"                              \
  "oSpecular = s;\n"                                  \
  MAPPING0

#define MORPH_PIXEL                        \
  "[SHADER]\n"                             \
  "t.xy = frc(Tex0.xy);\n"                 \
  "c = sample(0, t);\n"                    \
  "c = c * Diffuse;\n"                     \
  "b = samplehalf(1, t);\n"                \
  "s = HalfScaleNorm(Specular);\n"         \
  "k.x = b.xyz | s.xyz;\n"                 \
  "e.xyz = c.xyz * k.x;\n"                 \
  "c.xyz = c.xyz + e.xyz;\n"               \
  "Out = c;\n"

#define ADDITIVE_OVER_DEPTH_STATES \
  "[RENDER_STATE]\n"               \
  "Blend True\n"                   \
  "SrcBlend One\n"                 \
  "DstBlend One\n"                 \
  "ZBuffer True\n"                 \
  "ZBufferWrite False\n"           \
  TEXTURE_STATES

const char kMorph[] = FORMAT_MORPH MORPH_DEFINES MODEL3_PASS POSITION_MORPH MORPH_VERTEX MORPH_PIXEL
    ADDITIVE_OVER_DEPTH_STATES;

const char kMorphPlain[] = FORMAT_MORPH MORPH_DEFINES MODEL3_PASS POSITION_MORPH_PLAIN MORPH_VERTEX MORPH_PIXEL
    ADDITIVE_OVER_DEPTH_STATES;

// ---------------------------------------------------------------------------
// Two point lights and the ambient per vertex, the bump lit by both light directions
// in a tangent frame built from "up".

const char kBump[] =
    FORMAT_STATIC
    "[DEFINES]\n"
    "CONST zero;\n"
    "CONST one=1.0,1.0,1.0,1.0;\n"
    "CONST med=0.5,0.5,0.5,0.0;\n"
    "CONST up=0.0,-1.0,0.0;\n"
    DECLARE_SPACES
    "VECTOR Ambient;\n"
    "VECTOR Camera;\n"
    "VECTOR Specular;\n"
    "VECTOR Light;\n"
    "VECTOR Color;\n"
    "VECTOR Attenuation;\n"
    "VECTOR Light2;\n"
    "VECTOR Color2;\n"
    "VECTOR Attenuation2;\n"
    "PSCONST value_zero=0.0,0.0,0.0,0.0;\n"
    DECLARE_PARAMS
    MODEL3_PASS
    POSITION_STATIC
    "[DIFFUSE]\n"
    "u = p - Light;\n"
    "d.x = norm(u.xyz);\n"
    "a.x = Attenuation.x / d.x;\n"
    "u = normalize(u);\n"
    "h = p - Light2;\n"
    "d.y = norm(h.xyz);\n"
    "a.y = Attenuation2.x / d.y;\n"
    "h = normalize(h);\n"
    "g = tgt(up, n);\n"
    "g = normalize(g);\n"
    "e = n ^ g;\n"
    "w.x = u | g;\n"
    "w.y = u | e;\n"
    "w.z = u | n;\n"
    "w.w = zero.x;\n"
    "wb.x = h | g;\n"
    "wb.y = h | e;\n"
    "wb.z = h | n;\n"
    "wb.w = zero.x;\n"
    "m = zero - n;\n"
    "k.x = u | m;\n"
    "k.x = k.x * a.x;\n"
    "k.x = clamp(k.x, zero.x, one.x);\n"
    "k.y = h | m;\n"
    "k.y = k.y * a.y;\n"
    "k.y = clamp(k.y, zero.x, one.x);\n"
    "f = Color * k.x;\n"
    "f = Ambient + f;\n"
    "j = Color2 * k.y;\n"
    "f = f + j;\n"
    "f.w = one.x;\n"
    "oDiffuse = f;\n"
    "[SPECULAR]\n"
    "s = med + med * w;\n"
    "oSpecular = s;\n"
    MAPPING0
    "[MAPPING1]\n"
    "sb = med + med * wb;\n"
    "oTexture1 = sb;\n"
    "[SHADER]\n"
    "t.xy = frc(Tex0.xy);\n"
    "c = sample(0, t);\n"
    "c = c * Diffuse;\n"
    "b = sample(1, t);\n"
    "k = dotbx2(b, Tex1);\n"
    "j = dotbx2(b, Specular);\n"
    "k.x = k.x + j.x;\n"
    "e.xyz = c.xyz * k.x;\n"
    "c.xyz = c.xyz + e.xyz;\n"
    "Out = c;\n"
    "[RENDER_STATE]\n"
    "ZBuffer True\n"
    TEXTURE_STATES;

}  // namespace

const char* script_bump_wo = kBumpWo;
const char* script_bump_wo_morph = kBumpWoMorph;
const char* script_bump_wo_added = kBumpWoAdded;
const char* script_bump_wo_added_morph = kBumpWoAddedMorph;
const char* script_bump_wo_d = kBumpWoD;
const char* script_bump_wo_d_morph = kBumpWoDMorph;
const char* script_bump_wo_d_amb = kBumpWoDAmb;
const char* script_bump_wo_d_amb_morph = kBumpWoDAmbMorph;
const char* script_ambient = kAmbient;
const char* script_ambient_morph = kAmbientMorph;
const char* script_morph_ambient = kMorphAmbient;
const char* script_morph = kMorph;
const char* script_morph_plain = kMorphPlain;
const char* script_bump = kBump;

int LitEffectSources(const EffectSource** list) {
  static const EffectSource sources[] = {
      {"script_bump_wo", kBumpWo},
      {"script_bump_wo_morph", kBumpWoMorph},
      {"script_bump_wo_added", kBumpWoAdded},
      {"script_bump_wo_added_morph", kBumpWoAddedMorph},
      {"script_bump_wo_d", kBumpWoD},
      {"script_bump_wo_d_morph", kBumpWoDMorph},
      {"script_bump_wo_d_amb", kBumpWoDAmb},
      {"script_bump_wo_d_amb_morph", kBumpWoDAmbMorph},
      {"script_ambient", kAmbient},
      {"script_ambient_morph", kAmbientMorph},
      {"script_morph_ambient", kMorphAmbient},
      {"script_morph", kMorph},
      {"script_morph_plain", kMorphPlain},
      {"script_bump", kBump},
  };
  *list = sources;
  return static_cast<int>(sizeof sources / sizeof sources[0]);
}
