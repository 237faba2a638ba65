// Skinned and environment-map effects: BUMP2 (skinned objects under a point light,
// with the reflected environment) with its ambient, shadowed and spot forms, and
// BUMP_ENVMAP (one directional light and ambient, with the environment) with its
// morph, ambient and shadowed forms.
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

// Shadow-map defines of each form.
#define ONE_DEFINES "TEXTURE Shd;\nMATRIX REF;\nVECTOR LIGHTPOS;\nVECTOR MULTI;\n"
#define FOURTY_DEFINES                                                               \
  "TEXTURE Shd1;\nTEXTURE Shd2;\nTEXTURE Shd3;\nTEXTURE Shd4;\n"                     \
  "MATRIX REF1;\nMATRIX REF2;\nMATRIX REF3;\nMATRIX REF4;\nVECTOR LIGHTPOS;\nVECTOR MULTI;\n"
#define SOFT_CONSTANTS "PSCONST pszero=0.0,0.0,0.0,0.0;\nPSCONST psone=1.0,1.0,1.0,1.0;\n"
#define FALLOFF_DEFINE "PSVECTOR FALLOFF;\n"
#define SPOT_DEFINES "TEXTURE Spot;\nPSVECTOR Radius;\n"

// Set 0: the uv, with the light depth MULTI.x |p - LIGHTPOS| - MULTI.z in z and, for
// the one-map soft forms, the penumbra in w.
#define DEPTH_SET0(penumbra)          \
  "[MAPPING0]\n"                      \
  "t.xy = iTexture0.xy;\n"            \
  "l = p - LIGHTPOS;\n"               \
  "l.w = 0.0;\n"                      \
  "t.z = norm(l.xyz);\n"              \
  "t.z = MULTI.x * t.z - MULTI.z;\n"  \
  "t.w = " penumbra ";\n"             \
  "oTexture0 = t;\n"

#define UV_SET0 "[MAPPING0]\noTexture0.xy = iTexture0.xy;\n"

// Map coordinates p x M in set k.
#define MAP_SET(k, M) "[MAPPING" #k "]\nmc = p *4 " M ";\noTexture" #k " = mc;\n"
#define ONE_MAP MAP_SET(2, "REF")
#define FOUR_MAPS MAP_SET(2, "REF1") MAP_SET(3, "REF2") MAP_SET(4, "REF3") MAP_SET(5, "REF4")

// Hard tests. The lit factor f.x of one map (1 lit or outside the map, 0 shadowed).
#define ONE_LIT(set, S)                                       \
  "v = Tex" #set ";\n"                                         \
  "v = ProcessShadowCoord(v);\n"                               \
  "f.x = CalculateShadowMappingIntegrate(v, Tex0.z, " #S ");\n"

// Discards the pixel when the map of set `set` (sampler S) puts it in shadow.
#define SHADOW_DISCARD(set, S)                          \
  "v = Tex" #set ";\n"                                  \
  "v = ProcessShadowCoord(v);\n"                        \
  "h.x = CalculateShadowMapping(v, Tex0.z, " #S ");\n"  \
  "if (h.x > 0.5) discard;\n"

// Spot coordinates: v = the map coordinates of set `set` divided by their w; q.xy
// keeps the divided x and y.
#define SPOT_DIVIDE(set)         \
  "v = Tex" #set ";\n"           \
  "dw.x = reciprocal(v);\n"      \
  "v.xyz = v.xyz * dw.x;\n"      \
  "q.xy = v.xy;\n"

// The spot colour sp: Spot (sampler S) at 0.5 + q Radius.xy, 0 outside 0.001..0.999.
#define SPOT_COLOUR(S)               \
  "g.xy = q.xy * Radius.xy;\n"       \
  "g.x = g.x + 0.5;\n"               \
  "g.y = g.y + 0.5;\n"               \
  "g.z = 1.0;\n"                     \
  "sp = sample(" #S ", g.xy);\n"     \
  "e.x = 1.0;\n"                     \
  "e.x = BoundsViewAffect(g);\n"     \
  "sp.xyz = sp.xyz * e.x;\n"

// Soft kernels, tap by tap. A tap adds to g.x the shadow test (1 when the light
// depth is at least the stored one, 0 outside the map) at v + (dx, dy) o.x.
#define TAP(dx, dy, S)                                  \
  "q = v;\n"                                            \
  "q.x = v.x " dx ";\n"                                 \
  "q.y = v.y " dy ";\n"                                 \
  "h.x = CalculateShadowMapping(q, Tex0.z, " #S ");\n"  \
  "g.x = g.x + h.x;\n"

// The four diagonal neighbours at radius o.x.
#define DIAGONAL(S)                 \
  "g.x = 0.0;\n"                    \
  TAP("+ o.x", "+ o.x", S)          \
  TAP("+ o.x", "- o.x", S)          \
  TAP("- o.x", "+ o.x", S)          \
  TAP("- o.x", "- o.x", S)

// The four axis neighbours at radius o.x.
#define AXIS(S)                     \
  "g.x = 0.0;\n"                    \
  TAP("+ 0.0", "+ o.x", S)          \
  TAP("+ 0.0", "- o.x", S)          \
  TAP("+ o.x", "+ 0.0", S)          \
  TAP("- o.x", "+ 0.0", S)

// The stored depth tv.x at v and the centre test c.x.
#define CENTRE(S)                                       \
  "tx = sample(" #S ", v.xy);\n"                        \
  "tv = RGBToValue(tx);\n"                              \
  "c.x = CalculateShadowMapping(v, Tex0.z, " #S ");\n"

// One map with the penumbra Tex0.w: lit factor f.x of the map at v (sampler S).
// Five rings weighted 1.5, 1, 1, 2.5 and 2 around a centre of weight 3 (35 in
// all); the rings count nothing within 0.05 of the map's edge.
#define ONE_SOFT_KERNEL(S)                      \
  CENTRE(S)                                     \
  "e.x = Tex0.z - tv.x;\n"                      \
  "e.x = 2000.0 * e.x;\n"                       \
  "e.x = BoundsViewAffect(v);\n"                \
  "g.y = slt(e.x, 0.0);\n"                      \
  "g.z = 1.0 - e.x;\n"                          \
  "e.x = e.x + g.y * g.z;\n"                    \
  "s.x = Tex0.z * Tex0.z;\n"                    \
  "s.x = s.x * Tex0.w;\n"                       \
  "s.x = s.x * e.x;\n"                          \
  "m.x = sge(v.x, 0.05);\n"                     \
  "m.y = sge(0.95, v.x);\n"                     \
  "m.z = sge(v.y, 0.05);\n"                     \
  "m.w = sge(0.95, v.y);\n"                     \
  "m.x = m.x * m.y;\n"                          \
  "m.x = m.x * m.z;\n"                          \
  "m.x = m.x * m.w;\n"                          \
  "tot.x = 3.0 * c.x;\n"                        \
  "o.x = 0.0005 * s.x;\n"                       \
  DIAGONAL(S)                                   \
  "g.x = g.x * m.x;\n"                          \
  "tot.x = tot.x + 1.5 * g.x;\n"                \
  "o.x = 0.0009 * s.x;\n"                       \
  AXIS(S)                                       \
  "g.x = g.x * m.x;\n"                          \
  "tot.x = tot.x + g.x;\n"                      \
  "o.x = 0.0013 * s.x;\n"                       \
  DIAGONAL(S)                                   \
  "g.x = g.x * m.x;\n"                          \
  "tot.x = tot.x + g.x;\n"                      \
  "o.x = 0.0017 * s.x;\n"                       \
  AXIS(S)                                       \
  "g.x = g.x * m.x;\n"                          \
  "tot.x = tot.x + 2.5 * g.x;\n"                \
  "o.x = 0.002 * s.x;\n"                        \
  DIAGONAL(S)                                   \
  "g.x = g.x * m.x;\n"                          \
  "tot.x = tot.x + 2.0 * g.x;\n"                \
  "f.x = psone.x - 0.02857 * tot.x;\n"

// Spot and four-map soft kernel: lit factor f.x of the map at v (sampler S), with the
// spread 21 FALLOFF.x + 80 z z in v.w; a centre and two diagonal rings, the outer
// one at radius R and weighted 2 (13 in all).
#define SPREAD_KERNEL(S, R)                     \
  CENTRE(S)                                     \
  "v.w = Tex0.z * Tex0.z;\n"                    \
  "v.w = 80.0 * v.w;\n"                         \
  "g.z = 21.0 * FALLOFF.x;\n"                   \
  "v.w = v.w + g.z;\n"                          \
  "e.x = Tex0.z - tv.x;\n"                      \
  "e.x = 100.0 * e.x;\n"                        \
  "g.y = slt(e.x, 0.0);\n"                      \
  "g.z = 1.0 - e.x;\n"                          \
  "e.x = e.x + g.y * g.z;\n"                    \
  "s.x = v.w * e.x;\n"                          \
  "tot.x = c.x;\n"                              \
  "o.x = 0.001 * s.x;\n"                        \
  DIAGONAL(S)                                   \
  "tot.x = tot.x + g.x;\n"                      \
  "o.x = " R " * s.x;\n"                        \
  DIAGONAL(S)                                   \
  "tot.x = tot.x + 2.0 * g.x;\n"                \
  "f.x = psone.x - 0.0769231 * tot.x;\n"

// The product ff.x of the four maps' soft factors (sets 2 to 5), from sampler S0 on.
#define FOUR_SOFT_FACTORS(S0, S1, S2, S3)       \
  "v = Tex2;\n"                                 \
  "v = ProcessShadowCoord(v);\n"                \
  SPREAD_KERNEL(S0, "0.0045")                   \
  "ff.x = f.x;\n"                               \
  "v = Tex3;\n"                                 \
  "v = ProcessShadowCoord(v);\n"                \
  SPREAD_KERNEL(S1, "0.0045")                   \
  "ff.x = ff.x * f.x;\n"                        \
  "v = Tex4;\n"                                 \
  "v = ProcessShadowCoord(v);\n"                \
  SPREAD_KERNEL(S2, "0.0045")                   \
  "ff.x = ff.x * f.x;\n"                        \
  "v = Tex5;\n"                                 \
  "v = ProcessShadowCoord(v);\n"                \
  SPREAD_KERNEL(S3, "0.0045")                   \
  "ff.x = ff.x * f.x;\n"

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
#define FALLOFF_IN_W "d = CompleteFallOffRange(Range, a.x);\n"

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
// BUMP2 shadowed and spot forms: the maps on samplers 2 (or 2 to 5), the environment
// after them, the spot texture last; the map coordinates in set 2 (or 2 to 5).

#define BUMP2_SHADOWED_VERTEX(penumbra, maps) \
  BUMP2_POSITION BUMP2_LIGHT(FALLOFF_IN_W) DEPTH_SET0(penumbra) BUMP2_ENV_SET maps

// States of the one-map forms, of those with a projected spot texture (sampler 4)
// and of the four-map forms.
#define BUMP2_ONE_MAP_STATES              \
  BUMP2_STATES_HEAD                       \
  "Texture[2] Shd\n"                      \
  "Texture[3] Env\n"                      \
  LINEAR(0) LINEAR(1) LINEAR(2) LINEAR(3) \
  BUMP2_STATES_TAIL

#define BUMP2_SPOT_MAP_STATES                       \
  BUMP2_STATES_HEAD                                 \
  "Texture[2] Shd\n"                                \
  "Texture[3] Env\n"                                \
  "Texture[4] Spot\n"                               \
  LINEAR(0) LINEAR(1) LINEAR(2) LINEAR(3) LINEAR(4) \
  BUMP2_STATES_TAIL

#define BUMP2_FOUR_MAP_STATES                                           \
  BUMP2_STATES_HEAD                                                     \
  "Texture[2] Shd1\n"                                                   \
  "Texture[3] Shd2\n"                                                   \
  "Texture[4] Shd3\n"                                                   \
  "Texture[5] Shd4\n"                                                   \
  "Texture[6] Env\n"                                                    \
  LINEAR(0) LINEAR(1) LINEAR(2) LINEAR(3) LINEAR(4) LINEAR(5) LINEAR(6) \
  BUMP2_STATES_TAIL

const char kBump2Sm1[] =
    BUMP2_FORMAT BUMP2_DEFINES ONE_DEFINES MODEL3_PASS
    BUMP2_SHADOWED_VERTEX("0.0", ONE_MAP)
    "[SHADER]\n"
    ONE_LIT(2, 2)
    "if (f.x < 0.5) discard;\n"
    "lc = Diffuse;\n"
    BUMP2_PIXEL(3)
    BUMP2_ONE_MAP_STATES;

const char kBump2Sm4[] =
    BUMP2_FORMAT BUMP2_DEFINES FOURTY_DEFINES MODEL3_PASS
    BUMP2_SHADOWED_VERTEX("0.0", FOUR_MAPS)
    "[SHADER]\n"
    SHADOW_DISCARD(2, 2)
    SHADOW_DISCARD(3, 3)
    SHADOW_DISCARD(4, 4)
    SHADOW_DISCARD(5, 5)
    "lc = Diffuse;\n"
    BUMP2_PIXEL(6)
    BUMP2_FOUR_MAP_STATES;

const char kBump2Sm1Soft[] =
    BUMP2_FORMAT BUMP2_DEFINES ONE_DEFINES SOFT_CONSTANTS MODEL3_PASS
    BUMP2_SHADOWED_VERTEX("MULTI.y", ONE_MAP)
    "[SHADER]\n"
    "v = Tex2;\n"
    "v = ProcessShadowCoord(v);\n"
    ONE_SOFT_KERNEL(2)
    "if (f.x < 0.01) discard;\n"
    "lc = Diffuse;\n"
    "lc.xyz = lc.xyz * f.x;\n"
    BUMP2_PIXEL(3)
    BUMP2_ONE_MAP_STATES;

const char kBump2Sm4Soft[] =
    BUMP2_FORMAT BUMP2_DEFINES FOURTY_DEFINES FALLOFF_DEFINE SOFT_CONSTANTS MODEL3_PASS
    BUMP2_SHADOWED_VERTEX("0.0", FOUR_MAPS)
    "[SHADER]\n"
    FOUR_SOFT_FACTORS(2, 3, 4, 5)
    "if (ff.x < 0.01) discard;\n"
    "lc = Diffuse;\n"
    "lc.xyz = lc.xyz * ff.x;\n"
    BUMP2_PIXEL(6)
    BUMP2_FOUR_MAP_STATES;

const char kBump2Spot[] =
    BUMP2_FORMAT BUMP2_DEFINES ONE_DEFINES MODEL3_PASS
    BUMP2_SHADOWED_VERTEX("0.0", ONE_MAP)
    "[SHADER]\n"
    SHADOW_DISCARD(2, 2)
    "lc = Diffuse;\n"
    BUMP2_PIXEL(3)
    BUMP2_ONE_MAP_STATES;

const char kBump2SpotSoft[] =
    BUMP2_FORMAT BUMP2_DEFINES ONE_DEFINES FALLOFF_DEFINE SOFT_CONSTANTS MODEL3_PASS
    BUMP2_SHADOWED_VERTEX("0.0", ONE_MAP)
    "[SHADER]\n"
    "v = Tex2;\n"
    "v = ProcessShadowCoord(v);\n"
    SPREAD_KERNEL(2, "0.004")
    "if (f.x < 0.01) discard;\n"
    "lc = Diffuse;\n"
    "lc.xyz = lc.xyz * f.x;\n"
    BUMP2_PIXEL(3)
    BUMP2_ONE_MAP_STATES;

// Spot with a projected map: the shadow test at the divided coordinates scaled to the
// map's surface; the spot colour tints the light and the environment alike.
const char kBump2Spotm[] =
    BUMP2_FORMAT BUMP2_DEFINES ONE_DEFINES SPOT_DEFINES MODEL3_PASS
    BUMP2_SHADOWED_VERTEX("0.0", ONE_MAP)
    "[SHADER]\n"
    SPOT_DIVIDE(2)
    "v.xy = ScaleToSecondary(v.xy);\n"
    "h.x = CalculateShadowMapping(v, Tex0.z, 2);\n"
    "if (h.x > 0.5) discard;\n"
    SPOT_COLOUR(4)
    "lc.xyz = Diffuse.xyz * sp.xyz;\n"
    "lc.w = Diffuse.w;\n"
    BUMP2_PIXEL(3)
    BUMP2_SPOT_MAP_STATES;

const char kBump2SpotmSoft[] =
    BUMP2_FORMAT BUMP2_DEFINES ONE_DEFINES SPOT_DEFINES FALLOFF_DEFINE SOFT_CONSTANTS MODEL3_PASS
    BUMP2_SHADOWED_VERTEX("0.0", ONE_MAP)
    "[SHADER]\n"
    SPOT_DIVIDE(2)
    "v.xy = ScaleToSecondary(v.xy);\n"
    SPREAD_KERNEL(2, "0.004")
    "if (f.x < 0.01) discard;\n"
    SPOT_COLOUR(4)
    "lc.xyz = Diffuse.xyz * sp.xyz;\n"
    "lc.xyz = lc.xyz * f.x;\n"
    "lc.w = Diffuse.w;\n"
    BUMP2_PIXEL(3)
    BUMP2_SPOT_MAP_STATES;

// Spot with a projected map and no shadow.
const char kBump2Spm[] =
    BUMP2_FORMAT BUMP2_DEFINES
    "TEXTURE Spot;\n"
    "MATRIX REF;\n"
    "PSVECTOR Radius;\n"
    MODEL3_PASS
    BUMP2_POSITION BUMP2_LIGHT(FALLOFF_VALUE) UV_SET0 BUMP2_ENV_SET ONE_MAP
    "[SHADER]\n"
    SPOT_DIVIDE(2)
    SPOT_COLOUR(3)
    "lc.xyz = Diffuse.xyz * sp.xyz;\n"
    "lc.w = Diffuse.w;\n"
    BUMP2_PIXEL(2)
    BUMP2_STATES_HEAD
    "Texture[2] Env\n"
    "Texture[3] Spot\n"
    LINEAR(0) LINEAR(1) LINEAR(2) LINEAR(3)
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

// ONE forms: ambient per pixel, no REFLEC.
#define ENV_ONE_DEFINES                                                           \
  "[DEFINES]\n" ENV_COMMON_DEFINES "PSVECTOR Ambient;\n" "VECTOR Color;\n"        \
  ENV_TAIL_DEFINES "CONST zero;\n" "PSCONST pss=0.2,0.2,0.8,1.0;\n" ONE_DEFINES

// FOURTY forms: no ambient.
#define ENV_FOURTY_DEFINES(offset)                                                \
  "[DEFINES]\n" ENV_COMMON_DEFINES "MATRIX REFLEC;\n" "VECTOR Color;\n"           \
  ENV_TAIL_DEFINES offset FOURTY_DEFINES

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
#define DIRECT "oPos = p *4 VIEWPROJ;\n"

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

#define ENV_LIGHT_DIFFUSE              \
  "[DIFFUSE]\n"                        \
  "k.x = n.xyz | VECLIGHT.xyz;\n"      \
  "k.x = max(k.x, 0.0);\n"             \
  "c = Color * k.x;\n"                 \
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

// ---------------------------------------------------------------------------
// BUMP_ENVMAP shadowed forms. ONE: the light scaled by the lit factor over the
// ambient, so shadowed parts keep the ambient colour; depth written. FOURTY: the
// light alone, discarded where a map shadows it (hard) or scaled by the product of
// the soft factors. The maps from sampler 3, their coordinates from set 2; uv wrapped.

#define ENV_SHADOWED_VERTEX(place, diffuse, penumbra, maps, out) \
  ENV_POSITION(place, out) diffuse DEPTH_SET0(penumbra) ENV_SET1 maps

#define WRAPPED_UV "t.xy = frc(Tex0.xy);\n"

#define ENV_ONE_PIXEL                      \
  "[SHADER]\n"                             \
  ONE_LIT(2, 3)                            \
  WRAPPED_UV                               \
  "lc.xyz = Diffuse.xyz * f.x;\n"          \
  "lc.xyz = lc.xyz + Ambient.xyz;\n"       \
  ENV_PIXEL("pss")

#define ENV_ONE_SOFT_PIXEL                 \
  "[SHADER]\n"                             \
  "v = Tex2;\n"                            \
  "v = ProcessShadowCoord(v);\n"           \
  ONE_SOFT_KERNEL(3)                       \
  WRAPPED_UV                               \
  "lc.xyz = Diffuse.xyz * f.x;\n"          \
  "lc.xyz = lc.xyz + Ambient.xyz;\n"       \
  ENV_PIXEL("pss")

#define ENV_FOURTY_PIXEL                   \
  "[SHADER]\n"                             \
  SHADOW_DISCARD(2, 3)                     \
  SHADOW_DISCARD(3, 4)                     \
  SHADOW_DISCARD(4, 5)                     \
  SHADOW_DISCARD(5, 6)                     \
  WRAPPED_UV                               \
  "lc = Diffuse;\n"                        \
  ENV_PIXEL("psone")

#define ENV_FOURTY_SOFT_PIXEL              \
  "[SHADER]\n"                             \
  FOUR_SOFT_FACTORS(3, 4, 5, 6)            \
  "if (ff.x < 0.01) discard;\n"            \
  WRAPPED_UV                               \
  "lc.xyz = Diffuse.xyz * ff.x;\n"         \
  ENV_PIXEL("pss")

#define ENV_ONE_STATES                                             \
  ENV_STATES_HEAD "ZBufferWrite True\n" "Texture[3] Shd\n" LINEAR(3) ENV_STATES_TAIL

#define ENV_FOURTY_STATES                                          \
  ENV_STATES_HEAD                                                  \
  "Texture[3] Shd1\n" "Texture[4] Shd2\n" "Texture[5] Shd3\n" "Texture[6] Shd4\n" \
  LINEAR(3) LINEAR(4) LINEAR(5) LINEAR(6) ENV_STATES_TAIL

const char kEnvmapBumpSm1[] =
    ENV_FORMAT ENV_ONE_DEFINES MODEL3_PASS
    ENV_SHADOWED_VERTEX(STATIC_PLACE, ENV_LIGHT_DIFFUSE, "0.0", ONE_MAP, DIRECT)
    ENV_ONE_PIXEL ENV_ONE_STATES;

const char kEnvmapBumpMorphSm1[] =
    ENV_MORPH_FORMAT ENV_ONE_DEFINES "VECTOR Interpolant;\n" MODEL3_PASS
    ENV_SHADOWED_VERTEX(MORPH_PLACE, ENV_LIGHT_DIFFUSE, "0.0", ONE_MAP, DIRECT)
    ENV_ONE_PIXEL ENV_ONE_STATES;

const char kEnvmapBumpSm1Soft[] =
    ENV_FORMAT ENV_ONE_DEFINES SOFT_CONSTANTS MODEL3_PASS
    ENV_SHADOWED_VERTEX(STATIC_PLACE, ENV_LIGHT_DIFFUSE, "MULTI.y", ONE_MAP, DIRECT)
    ENV_ONE_SOFT_PIXEL ENV_ONE_STATES;

const char kEnvmapBumpMorphSm1Soft[] =
    ENV_MORPH_FORMAT ENV_ONE_DEFINES SOFT_CONSTANTS "VECTOR Interpolant;\n" MODEL3_PASS
    ENV_SHADOWED_VERTEX(MORPH_PLACE, ENV_LIGHT_DIFFUSE, "MULTI.y", ONE_MAP, DIRECT)
    ENV_ONE_SOFT_PIXEL ENV_ONE_STATES;

const char kEnvmapBumpSm4[] =
    ENV_FORMAT ENV_FOURTY_DEFINES("PSCONST psone=0.2,0.2,0.8,1.0;\n") MODEL3_PASS
    ENV_SHADOWED_VERTEX(STATIC_PLACE, ENV_LIGHT_DIFFUSE, "0.0", FOUR_MAPS, THROUGH_REFLEC)
    ENV_FOURTY_PIXEL ENV_FOURTY_STATES;

const char kEnvmapBumpMorphSm4[] =
    ENV_MORPH_FORMAT ENV_FOURTY_DEFINES("PSCONST psone=0.2,0.2,0.8,1.0;\n") "VECTOR Interpolant;\n" MODEL3_PASS
    ENV_SHADOWED_VERTEX(MORPH_PLACE, ENV_LIGHT_DIFFUSE, "0.0", FOUR_MAPS, THROUGH_REFLEC)
    ENV_FOURTY_PIXEL ENV_FOURTY_STATES;

// The soft kernel's psone (1) takes the name of the base's displacement scale, which
// moves to pss as in the ONE forms.
const char kEnvmapBumpSm4Soft[] =
    ENV_FORMAT ENV_FOURTY_DEFINES("PSCONST pss=0.2,0.2,0.8,1.0;\n") FALLOFF_DEFINE SOFT_CONSTANTS MODEL3_PASS
    ENV_SHADOWED_VERTEX(STATIC_PLACE, ENV_LIGHT_DIFFUSE, "0.0", FOUR_MAPS, THROUGH_REFLEC)
    ENV_FOURTY_SOFT_PIXEL ENV_FOURTY_STATES;

const char kEnvmapBumpMorphSm4Soft[] =
    ENV_MORPH_FORMAT ENV_FOURTY_DEFINES("PSCONST pss=0.2,0.2,0.8,1.0;\n") FALLOFF_DEFINE SOFT_CONSTANTS
    "VECTOR Interpolant;\n" MODEL3_PASS
    ENV_SHADOWED_VERTEX(MORPH_PLACE, ENV_LIGHT_DIFFUSE, "0.0", FOUR_MAPS, THROUGH_REFLEC)
    ENV_FOURTY_SOFT_PIXEL ENV_FOURTY_STATES;

}  // namespace

const char* script_bump2 = kBump2;
const char* script_bump2_ambient = kBump2Ambient;
const char* script_bump2_sm1 = kBump2Sm1;
const char* script_bump2_sm4 = kBump2Sm4;
const char* script_bump2_sm1_soft = kBump2Sm1Soft;
const char* script_bump2_sm4_soft = kBump2Sm4Soft;
const char* script_bump2_spot = kBump2Spot;
const char* script_bump2_spot_soft = kBump2SpotSoft;
const char* script_bump2_spotm = kBump2Spotm;
const char* script_bump2_spotm_soft = kBump2SpotmSoft;
const char* script_bump2_spm = kBump2Spm;
const char* script_envmap_bump = kEnvmapBump;
const char* script_envmap_bump_morph = kEnvmapBumpMorph;
const char* script_envmap_bump_amb = kEnvmapBumpAmb;
const char* script_envmap_bump_morph_amb = kEnvmapBumpMorphAmb;
const char* script_envmap_bump_sm1 = kEnvmapBumpSm1;
const char* script_envmap_bump_morph_sm1 = kEnvmapBumpMorphSm1;
const char* script_envmap_bump_sm4 = kEnvmapBumpSm4;
const char* script_envmap_bump_morph_sm4 = kEnvmapBumpMorphSm4;
const char* script_envmap_bump_sm1_soft = kEnvmapBumpSm1Soft;
const char* script_envmap_bump_morph_sm1_soft = kEnvmapBumpMorphSm1Soft;
const char* script_envmap_bump_sm4_soft = kEnvmapBumpSm4Soft;
const char* script_envmap_bump_morph_sm4_soft = kEnvmapBumpMorphSm4Soft;

int SkinnedEffectSources(const EffectSource** list) {
  static const EffectSource sources[] = {
      {"script_bump2", kBump2},
      {"script_bump2_ambient", kBump2Ambient},
      {"script_bump2_sm1", kBump2Sm1},
      {"script_bump2_sm4", kBump2Sm4},
      {"script_bump2_sm1_soft", kBump2Sm1Soft},
      {"script_bump2_sm4_soft", kBump2Sm4Soft},
      {"script_bump2_spot", kBump2Spot},
      {"script_bump2_spot_soft", kBump2SpotSoft},
      {"script_bump2_spotm", kBump2Spotm},
      {"script_bump2_spotm_soft", kBump2SpotmSoft},
      {"script_bump2_spm", kBump2Spm},
      {"script_envmap_bump", kEnvmapBump},
      {"script_envmap_bump_morph", kEnvmapBumpMorph},
      {"script_envmap_bump_amb", kEnvmapBumpAmb},
      {"script_envmap_bump_morph_amb", kEnvmapBumpMorphAmb},
      {"script_envmap_bump_sm1", kEnvmapBumpSm1},
      {"script_envmap_bump_morph_sm1", kEnvmapBumpMorphSm1},
      {"script_envmap_bump_sm4", kEnvmapBumpSm4},
      {"script_envmap_bump_morph_sm4", kEnvmapBumpMorphSm4},
      {"script_envmap_bump_sm1_soft", kEnvmapBumpSm1Soft},
      {"script_envmap_bump_morph_sm1_soft", kEnvmapBumpMorphSm1Soft},
      {"script_envmap_bump_sm4_soft", kEnvmapBumpSm4Soft},
      {"script_envmap_bump_morph_sm4_soft", kEnvmapBumpMorphSm4Soft},
  };
  *list = sources;
  return static_cast<int>(sizeof sources / sizeof sources[0]);
}
