// Skinned and environment-map effects: BUMP2 (skinned objects under a point light,
// with the reflected environment) with its ambient form, and BUMP_ENVMAP (one
// directional light and ambient, with the environment) with its morph and ambient
// forms.
#include "scene/effectsources.h"

namespace {

// Writing rules of these texts: no "#" or "//" inside a text; numbers carry a decimal
// point; scalars live in one component of a local; the pixel side reads only textures,
// pixel vectors and the interpolated outputs (Factor.x travels in the z of set 1).

// ---------------------------------------------------------------------------
// Shared pieces.

#define MODEL3_PASS "[TECHNIQUE]\nModel3\n[PASS0]\n"

#define LINEAR(n) "Mip[" #n "] Linear\nMag[" #n "] Linear\nMin[" #n "] Linear\n"

#define ALPHA_TEST "AlphaTest True\nAlphaRef 0x0F\nAlphaFunc Greater\n"

#define ADDITIVE "Blend True\nSrcBlend One\nDstBlend One\n"

#define UV_SET0 "[MAPPING0]\noTexture0.xy = iTexture0.xy;\n"

// ---------------------------------------------------------------------------
// BUMP2: skinned by four bones of PALETTE (weights as stored, WORLD unused), the
// normal negated; per-vertex point light with range fall-off, the light direction
// packed in the specular colour; the environment read at the reflected direction
// displaced by the bump, scaled by Factor.x and added. Additive.

#define BUMP2_FORMAT "[VERTEXFORMAT]\nXYZ NORMAL BLEND TEX0\n"

#define BUMP2_DEFINES                                                                  \
  "[DEFINES]\n"                                                                        \
  "CONST zero;\n"                                                                      \
  "CONST one=1.0,1.0,1.0,1.0;\n"                                                       \
  "CONST med=0.5,0.5,0.5,0.0;\n"                                                       \
  "TEXTURE Tex;\n"                                                                     \
  "TEXTURE Bump;\n"                                                                    \
  "TEXTURE Env;\n"                                                                     \
  "MATRIX WORLD;\n"                                                                    \
  "MATRIX REFLEC;\n"                                                                   \
  "MATRIX VIEWPROJ;\n"                                                                 \
  "MATRIX PALETTE[192];\n"                                                             \
  "VECTOR Light;\n"                                                                    \
  "VECTOR Color;\n"                                                                    \
  "VECTOR Attenuation;\n"                                                              \
  "VECTOR Range;\n"                                                                    \
  "VECTOR Factor;\n"                                                                   \
  "VECTOR Camera;\n"                                                                   \
  "VECTOR VSParams;\n"                                                                 \
  "PSVECTOR PSParams;\n"                                                               \
  "PSCONST psenv=0.2,0.2,0.8,1.0;\n"

// p: the weighted sum of the position under the four bones, the weights as stored.
#define SKINNED_POSITION                         \
  "p = iPos *4 PALETTE[iWIndices.x];\n"          \
  "p = p * iWeights.xxxx;\n"                     \
  "q = iPos *4 PALETTE[iWIndices.y];\n"          \
  "p = p + q * iWeights.yyyy;\n"                 \
  "q = iPos *4 PALETTE[iWIndices.z];\n"          \
  "p = p + q * iWeights.zzzz;\n"                 \
  "q = iPos *4 PALETTE[iWIndices.w];\n"          \
  "p = p + q * iWeights.wwww;\n"

// n: the normal under the bones' rotations likewise, normalised.
#define SKINNED_NORMAL                           \
  "n = iNorm *3 PALETTE[iWIndices.x];\n"         \
  "n = n * iWeights.xxxx;\n"                     \
  "q = iNorm *3 PALETTE[iWIndices.y];\n"         \
  "n = n + q * iWeights.yyyy;\n"                 \
  "q = iNorm *3 PALETTE[iWIndices.z];\n"         \
  "n = n + q * iWeights.zzzz;\n"                 \
  "q = iNorm *3 PALETTE[iWIndices.w];\n"         \
  "n = n + q * iWeights.wwww;\n"                 \
  "n.w = 0.0;\n"                                 \
  "n = normalize(n);\n"

#define BUMP2_POSITION   \
  "[POSITION]\n"         \
  SKINNED_POSITION       \
  SKINNED_NORMAL         \
  "n = -n;\n"            \
  "q = p *4 REFLEC;\n"   \
  "oPos = q *4 VIEWPROJ;\n"

// The light: a = Attenuation.x / d under the range fall-off (the distance given, or
// in d.w); diffuse Color clamp(u . n a); specular the packed light direction in the
// normal's frame.
#define BUMP2_LIGHT(falloff)                                 \
  "[DIFFUSE]\n"                                              \
  "u = Light - p;\n"                                         \
  "u.w = 0.0;\n"                                             \
  "d.w = norm(u.xyz);\n"                                     \
  "a.x = Attenuation.x / d.w;\n"                             \
  falloff                                                    \
  "u = u / d.w;\n"                                           \
  "w = RelativeToNormal(u, n);\n"                            \
  "k.x = u | n;\n"                                           \
  "k.x = k.x * a.x;\n"                                       \
  "k.x = clamp(k.x, 0.0, 1.0);\n"                            \
  "c = Color * k.x;\n"                                       \
  "c.w = one.w;\n"                                           \
  "oDiffuse = c;\n"                                          \
  "[SPECULAR]\n"                                             \
  "h = med + med * w;\n"                                     \
  "oSpecular = h;\n"

#define FALLOFF_VALUE "a.x = CompleteFallOffRangeValue(d.w, Range, a.x);\n"

// Set 1: the environment coordinates of the reflected direction, Factor.x in z.
#define BUMP2_ENV_SET                      \
  "[MAPPING1]\n"                           \
  "e = p - Camera;\n"                      \
  "e.w = 0.0;\n"                           \
  "e = normalize(e);\n"                    \
  "g = 2.0 * n + e;\n"                     \
  "g = normalize(g);\n"                    \
  "v.x = 0.5 - 0.5 * g.x;\n"               \
  "v.y = 0.5 + 0.5 * g.y;\n"               \
  "v.z = Factor.x;\n"                      \
  "v.w = 0.0;\n"                           \
  "oTexture1 = v;\n"

// The pixel: c = Tex x lc, plus the bump-lit copy k c, plus Factor.x times the
// environment (sampler S) x lc; lc is the lit colour the form leaves.
#define BUMP2_PIXEL(S)                          \
  "t.xy = frc(Tex0.xy);\n"                      \
  "c = sample(0, t.xy);\n"                      \
  "b = samplehalf(1, t.xy);\n"                  \
  "m.xy = Tex1.xy + psenv.xy * b.xy;\n"         \
  "s = sample(" #S ", m.xy);\n"                 \
  "s = s * lc;\n"                               \
  "c.xyz = c.xyz * lc.xyz;\n"                   \
  "h = HalfScaleNorm(Specular);\n"              \
  "k.x = b.xyz | h.xyz;\n"                      \
  "res.xyz = c.xyz + k.x * c.xyz;\n"            \
  "res.xyz = res.xyz + Tex1.z * s.xyz;\n"       \
  "res.w = c.w;\n"                              \
  "Out = res;\n"

#define BUMP2_STATES_HEAD         \
  "[RENDER_STATE]\n"              \
  ADDITIVE                        \
  "ZBuffer True\n"                \
  "ZBufferWrite False\n"          \
  ALPHA_TEST                      \
  "Texture[0] Tex\n"              \
  "Texture[1] Bump\n"

#define BUMP2_STATES_TAIL "TextureCoordinate[0] TexCoo0\n[END]\n"

const char kBump2[] =
    BUMP2_FORMAT BUMP2_DEFINES MODEL3_PASS
    BUMP2_POSITION BUMP2_LIGHT(FALLOFF_VALUE) UV_SET0 BUMP2_ENV_SET
    "[SHADER]\n"
    "lc = Diffuse;\n"
    BUMP2_PIXEL(2)
    BUMP2_STATES_HEAD
    "Texture[2] Env\n"
    LINEAR(0) LINEAR(1) LINEAR(2)
    BUMP2_STATES_TAIL;

// Skinned ambient base pass: Tex x Ambient, depth written.
const char kBump2Ambient[] =
    BUMP2_FORMAT
    "[DEFINES]\n"
    "TEXTURE Tex;\n"
    "TEXTURE Bump;\n"
    "MATRIX WORLD;\n"
    "MATRIX REFLEC;\n"
    "MATRIX VIEWPROJ;\n"
    "MATRIX PALETTE[192];\n"
    "PSVECTOR Ambient;\n"
    "VECTOR VSParams;\n"
    "PSVECTOR PSParams;\n"
    MODEL3_PASS
    "[POSITION]\n"
    SKINNED_POSITION
    "q = p *4 REFLEC;\n"
    "oPos = q *4 VIEWPROJ;\n"
    UV_SET0
    "[SHADER]\n"
    "t.xy = frc(Tex0.xy);\n"
    "c = sample(0, t.xy);\n"
    "c.xyz = c.xyz * Ambient.xyz;\n"
    "Out = c;\n"
    "[RENDER_STATE]\n"
    "ZBuffer True\n"
    "ZBufferWrite True\n"
    ALPHA_TEST
    "Texture[0] Tex\n"
    "Texture[1] Bump\n"
    LINEAR(0) LINEAR(1)
    BUMP2_STATES_TAIL;

// ---------------------------------------------------------------------------
// BUMP_ENVMAP: opaque, one directional light VECLIGHT over the ambient per vertex;
// (Tex + Env at the reflected direction displaced by the bump) x the light.
// Samplers: 0 Tex, 1 Env, 2 Bump, then the maps.

#define ENV_FORMAT "[VERTEXFORMAT]\nXYZ NORMAL TEX0\n"
#define ENV_MORPH_FORMAT "[VERTEXFORMAT]\nMORPH\n"

#define ENV_COMMON_DEFINES            \
  "MATRIX WORLD;\n"                   \
  "MATRIX VIEWPROJ;\n"                \
  "VECTOR VECLIGHT;\n"                \
  "VECTOR CAMERA;\n"

#define ENV_TAIL_DEFINES              \
  "VECTOR VSParams;\n"                \
  "PSVECTOR PSParams;\n"              \
  "CONST one=1.0,1.0,1.0,1.0;\n"      \
  "CONST med=0.5,0.3;\n"              \
  "TEXTURE Tex;\n"                    \
  "TEXTURE Env;\n"                    \
  "TEXTURE Bump;\n"

// The base and AMB defines (with REFLEC, ambient per vertex); col: the light colour.
#define ENV_DEFINES(col)                                         \
  "[DEFINES]\n" ENV_COMMON_DEFINES "MATRIX REFLEC;\n"            \
  "VECTOR Ambient;\n" col ENV_TAIL_DEFINES "PSCONST psone=0.2,0.2,0.8,1.0;\n"

#define STATIC_PLACE                   \
  "p = iPos *4 WORLD;\n"               \
  "n = iNorm *3 WORLD;\n"

#define MORPH_PLACE                                             \
  "p = interpolate(iPos, iPos2, Interpolant, WORLD);\n"         \
  "n = normal_interpolate(iNorm, iNorm2, Interpolant, WORLD);\n"

#define ENV_POSITION(place, out) \
  "[POSITION]\n"                 \
  place                          \
  "n.w = 0.0;\n"                 \
  "n = normalize(n);\n"          \
  out

#define THROUGH_REFLEC "q = p *4 REFLEC;\noPos = q *4 VIEWPROJ;\n"


// The diffuse output: light (Color max(n . VECLIGHT, 0)) over the ambient, the
// ambient alone, or the light alone.
#define ENV_LIT_DIFFUSE                \
  "[DIFFUSE]\n"                        \
  "k.x = n.xyz | VECLIGHT.xyz;\n"      \
  "k.x = max(k.x, 0.0);\n"             \
  "c = Ambient + Color * k.x;\n"       \
  "c.w = one.w;\n"                     \
  "oDiffuse = c;\n"

#define ENV_AMB_DIFFUSE                \
  "[DIFFUSE]\n"                        \
  "c = Ambient;\n"                     \
  "c.w = one.w;\n"                     \
  "oDiffuse = c;\n"

// Set 1: the environment coordinates of the reflected direction.
#define ENV_SET1                        \
  "[MAPPING1]\n"                        \
  "e = p - CAMERA;\n"                   \
  "e.w = 0.0;\n"                        \
  "e = normalize(e);\n"                 \
  "g = 2.0 * n + e;\n"                  \
  "g = normalize(g);\n"                 \
  "v.x = med.x - med.x * g.x;\n"        \
  "v.y = med.x + med.x * g.y;\n"        \
  "v.z = 0.0;\n"                        \
  "v.w = 0.0;\n"                        \
  "oTexture1 = v;\n"

// The pixel: res = (Tex + Env) x lc at uv t (set by the text), the environment
// displaced by the bump times off.xy.
#define ENV_PIXEL(off)                          \
  "c = sample(0, t.xy);\n"                      \
  "b = samplehalf(2, t.xy);\n"                  \
  "m.xy = Tex1.xy + " off ".xy * b.xy;\n"       \
  "s = sample(1, m.xy);\n"                      \
  "res.xyz = c.xyz + s.xyz;\n"                  \
  "res.xyz = res.xyz * lc.xyz;\n"               \
  "res.w = c.w;\n"                              \
  "Out = res;\n"

#define ENV_STATES_HEAD           \
  "[RENDER_STATE]\n"              \
  "ShadeMode Smooth\n"            \
  "ZBuffer True\n"                \
  ALPHA_TEST                      \
  "Texture[0] Tex\n"              \
  "Texture[1] Env\n"              \
  "Texture[2] Bump\n"             \
  LINEAR(0) LINEAR(1) LINEAR(2)

#define ENV_STATES_TAIL "TextureCoordinate[0] TexCoo0\n[END]\n"

#define ENV_BASE_PIXEL \
  "[SHADER]\n"         \
  "t.xy = Tex0.xy;\n"  \
  "lc = Diffuse;\n"    \
  ENV_PIXEL("psone")

const char kEnvmapBump[] =
    ENV_FORMAT ENV_DEFINES("VECTOR Color;\n") MODEL3_PASS
    ENV_POSITION(STATIC_PLACE, THROUGH_REFLEC) ENV_LIT_DIFFUSE UV_SET0 ENV_SET1
    ENV_BASE_PIXEL
    ENV_STATES_HEAD ENV_STATES_TAIL;

const char kEnvmapBumpMorph[] =
    ENV_MORPH_FORMAT ENV_DEFINES("VECTOR Color;\n") "VECTOR Interpolant;\n" MODEL3_PASS
    ENV_POSITION(MORPH_PLACE, THROUGH_REFLEC) ENV_LIT_DIFFUSE UV_SET0 ENV_SET1
    ENV_BASE_PIXEL
    ENV_STATES_HEAD ENV_STATES_TAIL;

const char kEnvmapBumpAmb[] =
    ENV_FORMAT ENV_DEFINES("") MODEL3_PASS
    ENV_POSITION(STATIC_PLACE, THROUGH_REFLEC) ENV_AMB_DIFFUSE UV_SET0 ENV_SET1
    ENV_BASE_PIXEL
    ENV_STATES_HEAD ENV_STATES_TAIL;

const char kEnvmapBumpMorphAmb[] =
    ENV_MORPH_FORMAT ENV_DEFINES("") "VECTOR Interpolant;\n" MODEL3_PASS
    ENV_POSITION(MORPH_PLACE, THROUGH_REFLEC) ENV_AMB_DIFFUSE UV_SET0 ENV_SET1
    ENV_BASE_PIXEL
    ENV_STATES_HEAD ENV_STATES_TAIL;

}  // namespace

const char* script_bump2 = kBump2;
const char* script_bump2_ambient = kBump2Ambient;
const char* script_envmap_bump = kEnvmapBump;
const char* script_envmap_bump_morph = kEnvmapBumpMorph;
const char* script_envmap_bump_amb = kEnvmapBumpAmb;
const char* script_envmap_bump_morph_amb = kEnvmapBumpMorphAmb;

int SkinnedEffectSources(const EffectSource** list) {
  static const EffectSource sources[] = {
      {"script_bump2", kBump2},
      {"script_bump2_ambient", kBump2Ambient},
      {"script_envmap_bump", kEnvmapBump},
      {"script_envmap_bump_morph", kEnvmapBumpMorph},
      {"script_envmap_bump_amb", kEnvmapBumpAmb},
      {"script_envmap_bump_morph_amb", kEnvmapBumpMorphAmb},
  };
  *list = sources;
  return static_cast<int>(sizeof sources / sizeof sources[0]);
}
