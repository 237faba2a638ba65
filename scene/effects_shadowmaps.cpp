// Shadow-map and shadow-volume effects: depth into a shadow map, marking of
// shadowed pixels, and the stencil volume extrusions.
#include "scene/effectsources.h"

namespace {

// ---------------------------------------------------------------------------
// Positions. p: the world position; n: the world normal (volume effects).

#define PLAIN_FORMAT "[VERTEXFORMAT]\nXYZ NORMAL TEX0\n"
#define MORPH_FORMAT "[VERTEXFORMAT]\nMORPH\n"
#define TREE_FORMAT "[VERTEXFORMAT]\nXYZ NORMAL BLEND TEX0\n"

#define MODEL3_PASS "[TECHNIQUE]\nModel3\n[PASS0]\n"

#define PLAIN_POSITION "p = iPos *4 WORLD;\n"
#define MORPH_POSITION "p = interpolate(iPos, iPos2, Interpolant, WORLD);\n"
// The first bone alone, its weight ignored.
#define FIRST_BONE_POSITION "p = iPos *4 PALETTE[iWIndices.x];\n"
// The four bones, each by its weight.
#define FOUR_BONES_POSITION                  \
  "p = iPos *4 PALETTE[iWIndices.x];\n"      \
  "p = p * iWeights.x;\n"                    \
  "b = iPos *4 PALETTE[iWIndices.y];\n"      \
  "p = p + b * iWeights.y;\n"                \
  "b = iPos *4 PALETTE[iWIndices.z];\n"      \
  "p = p + b * iWeights.z;\n"                \
  "b = iPos *4 PALETTE[iWIndices.w];\n"      \
  "p = p + b * iWeights.w;\n"

#define PARAMS_DEFINES  \
  "VECTOR VSParams;\n"  \
  "PSVECTOR PSParams;\n"

// ---------------------------------------------------------------------------
// Depth into a shadow map: the light depth d x MULTI.x rides in the z of set 0 and
// is written encoded in the colour channels; cut-out texels write nothing.

#define ZBUFFER_DEFINES \
  "TEXTURE Tex;\n"      \
  "MATRIX WORLD;\n"     \
  "MATRIX VIEWPROJ;\n"  \
  "VECTOR LIGHTPOS;\n"  \
  "VECTOR MULTI;\n"     \
  PARAMS_DEFINES

#define ZBUFFER_BODY                \
  "oPos = p *4 VIEWPROJ;\n"         \
  "[MAPPING0]\n"                    \
  "v = p - LIGHTPOS;\n"             \
  "k.x = norm(v.xyz);\n"            \
  "k.x = k.x * MULTI.x;\n"          \
  "oTexture0.xy = iTexture0.xy;\n"  \
  "oTexture0.z = k.x;\n"            \
  "[SHADER]\n"                      \
  "c = sample(0, Tex0);\n"          \
  "if (c.w < 0.1) discard;\n"       \
  "e = ValueToRGB(Tex0.z);\n"       \
  "Out = e;\n"                      \
  "[RENDER_STATE]\n"                \
  "Blend False\n"                   \
  "ShadeMode Smooth\n"              \
  "ZBuffer True\n"                  \
  "ZBufferWrite True\n"             \
  "Texture[0] Tex\n"                \
  "Mip[0] Linear\n"                 \
  "Mag[0] Linear\n"                 \
  "Min[0] Linear\n"                 \
  "[END]\n"

const char kShadowZBuffer[] =
    PLAIN_FORMAT
    "[DEFINES]\n" ZBUFFER_DEFINES
    MODEL3_PASS
    "[POSITION]\n" PLAIN_POSITION ZBUFFER_BODY;

const char kShadowZBufferMorph[] =
    MORPH_FORMAT
    "[DEFINES]\n" ZBUFFER_DEFINES "VECTOR Interpolant;\n"
    MODEL3_PASS
    "[POSITION]\n" MORPH_POSITION ZBUFFER_BODY;

const char kShadowZBufferTree[] =
    TREE_FORMAT
    "[DEFINES]\n" ZBUFFER_DEFINES "MATRIX PALETTE[192];\n"
    MODEL3_PASS
    "[POSITION]\n" FIRST_BONE_POSITION ZBUFFER_BODY;

// ---------------------------------------------------------------------------
// Marking: drawn from the camera, a pixel survives only where a map puts it in
// shadow (its depth MULTI.x d - bias at least the stored one); the colour buffer
// is left as it is (Zero, One), the pass's stencil settings record the survivors.

#define MARK_STATES_HEAD    \
  "[RENDER_STATE]\n"        \
  "ShadeMode Smooth\n"      \
  "Blend True\n"            \
  "SrcBlend Zero\n"         \
  "DstBlend One\n"          \
  "ZBuffer True\n"          \
  "ZBufferWrite False\n"

#define LINEAR(n)         \
  "Mip[" #n "] Linear\n"  \
  "Mag[" #n "] Linear\n"  \
  "Min[" #n "] Linear\n"

#define POINT_MIP0   \
  "Mip[0] Point\n"   \
  "Mag[0] Linear\n"  \
  "Min[0] Linear\n"

// The depth of the marked pixel, bias: MULTI.z or the tree forms' cst.
#define MARK_DEPTH(set, bias)             \
  "[MAPPING" #set "]\n"                   \
  "v = p - LIGHTPOS;\n"                   \
  "k.x = norm(v.xyz);\n"                  \
  "k.x = MULTI.x * k.x;\n"                \
  "k.x = k.x - " bias ";\n"               \
  "oTexture" #set ".xy = iTexture0.xy;\n" \
  "oTexture" #set ".z = k.x;\n"

#define MAP_COORDINATES(set, matrix) \
  "[MAPPING" #set "]\n"              \
  "q = p *4 " matrix ";\n"           \
  "oTexture" #set " = q;\n"

// One map: REF at set 0, uv and depth at set 1; Shd on sampler 0, Tex on 1.
#define ONE_MAP_DEFINES \
  "TEXTURE Tex;\n"      \
  "TEXTURE Shd;\n"      \
  "MATRIX WORLD;\n"     \
  "MATRIX VIEWPROJ;\n"  \
  "MATRIX REF;\n"       \
  "VECTOR LIGHTPOS;\n"  \
  "VECTOR MULTI;\n"

#define ONE_MAP_SHADER_HEAD         \
  "[SHADER]\n"                      \
  "c = sample(1, Tex1);\n"          \
  "if (c.w < 0.1) discard;\n"       \
  "t = Tex0;\n"

#define ONE_MAP_SHADER_TAIL                       \
  "t = ProcessShadowCoord(t);\n"                  \
  "h.x = CalculateShadowMapping(t, Tex1.z, 0);\n" \
  "if (h.x < 0.5) discard;\n"                     \
  "Out = psone;\n"

#define ONE_MAP_TEXTURES              \
  "Texture[0] Shd\n"                  \
  "Texture[1] Tex\n"                  \
  "TextureCoordinate[0] TexCoo0\n"

#define ONE_MAP_OUTPUTS(bias, diffuse) \
  "oPos = p *4 VIEWPROJ;\n"            \
  diffuse                              \
  MAP_COORDINATES(0, "REF")            \
  MARK_DEPTH(1, bias)

// The one-map marking texts after the position: `behind` the test of what lies
// behind the light, or nothing.
#define ONE_MAP_BODY(bias, mip0, diffuse, behind) \
  ONE_MAP_OUTPUTS(bias, diffuse)                  \
  ONE_MAP_SHADER_HEAD                             \
  behind                                          \
  ONE_MAP_SHADER_TAIL                             \
  MARK_STATES_HEAD                                \
  ONE_MAP_TEXTURES                                \
  mip0                                            \
  LINEAR(1)                                       \
  "[END]\n"

// SHADOWMAPPING1: also the test behind the light, and the diffuse output where given.
#define MAPPING1_BODY(bias, mip0, diffuse) ONE_MAP_BODY(bias, mip0, diffuse, "if (t.z < 0.0) discard;\n")

#define DIFFUSE_ONE   \
  "[DIFFUSE]\n"       \
  "oDiffuse = one;\n"

// The plain and morph forms' declarations, with the diffuse output's constant.
#define MAPPING1_DEFINES             \
  "[DEFINES]\n" ONE_MAP_DEFINES      \
  "CONST one=1.0,1.0,1.0,1.0;\n"     \
  "PSCONST psone=1.0,1.0,1.0,1.0;\n" \
  PARAMS_DEFINES

const char kShadowMapping[] =
    PLAIN_FORMAT MAPPING1_DEFINES
    MODEL3_PASS
    "[POSITION]\n" PLAIN_POSITION MAPPING1_BODY("MULTI.z", LINEAR(0), DIFFUSE_ONE);

const char kShadowMappingMorph[] =
    MORPH_FORMAT MAPPING1_DEFINES "VECTOR Interpolant;\n"
    MODEL3_PASS
    "[POSITION]\n" MORPH_POSITION MAPPING1_BODY("MULTI.z", LINEAR(0), DIFFUSE_ONE);

// Four bones, no diffuse output, the map read without mipmap blending.
const char kShadowMappingTree[] =
    TREE_FORMAT
    "[DEFINES]\n" ONE_MAP_DEFINES
    "PSCONST psone=1.0,1.0,1.0,1.0;\n"
    PARAMS_DEFINES
    "MATRIX PALETTE[192];\n"
    MODEL3_PASS
    "[POSITION]\n" FOUR_BONES_POSITION MAPPING1_BODY("MULTI.z", POINT_MIP0, "");

// SHADOWMAPPINGS: one map, neither diffuse output nor the test behind the light.
#define SPOT_BODY(bias, mip0) ONE_MAP_BODY(bias, mip0, "", "")

const char kShadowMappingSpot[] =
    PLAIN_FORMAT
    "[DEFINES]\n" ONE_MAP_DEFINES
    "PSCONST psone=1.0,1.0,1.0,1.0;\n"
    PARAMS_DEFINES
    MODEL3_PASS
    "[POSITION]\n" PLAIN_POSITION SPOT_BODY("MULTI.z", LINEAR(0));

const char kShadowMappingSpotMorph[] =
    MORPH_FORMAT
    "[DEFINES]\n" ONE_MAP_DEFINES
    "PSCONST psone=1.0,1.0,1.0,1.0;\n"
    PARAMS_DEFINES
    "VECTOR Interpolant;\n"
    MODEL3_PASS
    "[POSITION]\n" MORPH_POSITION SPOT_BODY("MULTI.z", LINEAR(0));

const char kShadowMappingSpotTree[] =
    TREE_FORMAT
    "[DEFINES]\n" ONE_MAP_DEFINES
    "PSCONST psone=1.0,1.0,1.0,1.0;\n"
    PARAMS_DEFINES
    "MATRIX PALETTE[192];\n"
    "CONST cst=0.00001;\n"
    MODEL3_PASS
    "[POSITION]\n" FOUR_BONES_POSITION SPOT_BODY("cst.x", POINT_MIP0);

// SHADOWMAPPING4: REF1 to REF4 at sets 0 to 3 read Shd1 to Shd4 on samplers 0 to
// 3; uv and depth at set 4, Tex on sampler 4. Kept where any map shadows.
#define FOUR_MAP_DEFINES \
  "TEXTURE Tex;\n"       \
  "TEXTURE Shd1;\n"      \
  "TEXTURE Shd2;\n"      \
  "TEXTURE Shd3;\n"      \
  "TEXTURE Shd4;\n"      \
  "MATRIX WORLD;\n"      \
  "MATRIX VIEWPROJ;\n"   \
  "MATRIX REF1;\n"       \
  "MATRIX REF2;\n"       \
  "MATRIX REF3;\n"       \
  "MATRIX REF4;\n"       \
  "VECTOR LIGHTPOS;\n"   \
  "VECTOR MULTI;\n"      \
  "PSCONST psone=1.0,1.0,1.0,1.0;\n" PARAMS_DEFINES

#define FOUR_MAP_TEST(set, component)                                  \
  "t = Tex" #set ";\n"                                                 \
  "t = ProcessShadowCoord(t);\n"                                       \
  "h." #component " = CalculateShadowMapping(t, Tex4.z, " #set ");\n"

#define FOUR_MAP_BODY(bias)                \
  "oPos = p *4 VIEWPROJ;\n"                \
  MAP_COORDINATES(0, "REF1")               \
  MAP_COORDINATES(1, "REF2")               \
  MAP_COORDINATES(2, "REF3")               \
  MAP_COORDINATES(3, "REF4")               \
  MARK_DEPTH(4, bias)                      \
  "[SHADER]\n"                             \
  "c = sample(4, Tex4);\n"                 \
  "if (c.w < 0.1) discard;\n"              \
  FOUR_MAP_TEST(0, x)                      \
  FOUR_MAP_TEST(1, y)                      \
  FOUR_MAP_TEST(2, z)                      \
  FOUR_MAP_TEST(3, w)                      \
  "k.x = h.x + h.y;\n"                     \
  "k.x = k.x + h.z;\n"                     \
  "k.x = k.x + h.w;\n"                     \
  "if (k.x < 0.5) discard;\n"              \
  "Out = psone;\n"                         \
  MARK_STATES_HEAD                         \
  "Texture[0] Shd1\n"                      \
  "Texture[1] Shd2\n"                      \
  "Texture[2] Shd3\n"                      \
  "Texture[3] Shd4\n"                      \
  "Texture[4] Tex\n"                       \
  "TextureCoordinate[0] TexCoo0\n"         \
  LINEAR(0) LINEAR(1) LINEAR(2) LINEAR(3) LINEAR(4) \
  "[END]\n"

const char kShadowMapping4[] =
    PLAIN_FORMAT
    "[DEFINES]\n" FOUR_MAP_DEFINES
    MODEL3_PASS
    "[POSITION]\n" PLAIN_POSITION FOUR_MAP_BODY("MULTI.z");

const char kShadowMapping4Morph[] =
    MORPH_FORMAT
    "[DEFINES]\n" FOUR_MAP_DEFINES "VECTOR Interpolant;\n"
    MODEL3_PASS
    "[POSITION]\n" MORPH_POSITION FOUR_MAP_BODY("MULTI.z");

const char kShadowMapping4Tree[] =
    TREE_FORMAT
    "[DEFINES]\n" FOUR_MAP_DEFINES "MATRIX PALETTE[192];\n"
    "CONST cst=0.00001;\n"
    MODEL3_PASS
    "[POSITION]\n" FOUR_BONES_POSITION FOUR_MAP_BODY("cst.x");

// ---------------------------------------------------------------------------
// Stencil shadow volumes. A vertex whose normal faces away from the light by more
// than the threshold moves along u (light to vertex) by its texture x times the
// length; a moved point at or before the near depth is put on the near plane
// through PROJNEARPLANE. No pixel side; both faces drawn.

#define VOLUME_DEFINES       \
  "VECTOR Light;\n"          \
  "VECTOR VAR;\n"            \
  "MATRIX VIEWPROJ;\n"       \
  "MATRIX VIEW;\n"           \
  "MATRIX PROJNEARPLANE;\n"  \
  "CONST zero;\n"            \
  PARAMS_DEFINES

#define VOLUME_DIRECTION            \
  "u = normalize(p - Light);\n"     \
  "u.w = zero.x;\n"                 \
  "f.x = u | n;\n"

// s.x is 1 past the near depth, s.y at or before it.
#define VOLUME_OUTPUT(near)          \
  "g = q *4 VIEW;\n"                 \
  "s.x = slt(" near ", g.z);\n"      \
  "s.y = sge(" near ", g.z);\n"      \
  "a = q *4 VIEWPROJ;\n"             \
  "b = q *4 PROJNEARPLANE;\n"        \
  "b = b *4 VIEWPROJ;\n"             \
  "g = a * s.x + b * s.y;\n"         \
  "oPos = g;\n"

#define VOLUME_EXTRUDE              \
  VOLUME_DIRECTION                  \
  "f.x = slt(f.x, VAR.y);\n"        \
  "f.x = f.x * iTexture0.x;\n"      \
  "f.x = f.x * VAR.x;\n"            \
  "q = p + f.x * u;\n"              \
  VOLUME_OUTPUT("VAR.z")

#define VOLUME_STATES        \
  "[RENDER_STATE]\n"         \
  "ShadeMode Flat\n"         \
  "ZBuffer True\n"           \
  "ZBufferWrite False\n"     \
  "RenderTarget TwoSided\n"  \
  "[END]\n"

const char kShadowVolum[] =
    PLAIN_FORMAT
    "[DEFINES]\n" VOLUME_DEFINES "MATRIX WORLD;\n"
    MODEL3_PASS
    "[POSITION]\n"
    "p = iPos *4 WORLD;\n"
    "n = iNorm *3 WORLD;\n"
    VOLUME_EXTRUDE VOLUME_STATES;

// Skinned trees: position and normal by the first bone's matrix.
const char kShadowTreeObj[] =
    TREE_FORMAT
    "[DEFINES]\n" VOLUME_DEFINES "MATRIX PALETTE[192];\n"
    MODEL3_PASS
    "[POSITION]\n"
    "p = iPos *4 PALETTE[iWIndices.x];\n"
    "n = iNorm *3 PALETTE[iWIndices.x];\n"
    VOLUME_EXTRUDE VOLUME_STATES;

const char kMorphShadow[] =
    MORPH_FORMAT
    "[DEFINES]\n" VOLUME_DEFINES "MATRIX WORLD;\n"
    "VECTOR Interpolant;\n"
    MODEL3_PASS
    "[POSITION]\n"
    "p = interpolate(iPos, iPos2, Interpolant, WORLD);\n"
    "n = normal_interpolate(iNorm, iNorm2, Interpolant, WORLD);\n"
    VOLUME_EXTRUDE VOLUME_STATES;

// Interiors: facing threshold 0, each component of the move Len times the texture
// x, near depth ZNear.z.
const char kShadowsInside[] =
    PLAIN_FORMAT
    "[DEFINES]\n"
    "CONST zero;\n"
    "MATRIX WORLD;\n"
    "MATRIX VIEWPROJ;\n"
    "MATRIX VIEW;\n"
    "MATRIX PROJNEARPLANE;\n"
    "VECTOR Light;\n"
    "VECTOR Len;\n"
    "VECTOR ZNear;\n"
    PARAMS_DEFINES
    "[TECHNIQUE]\n"
    "All cards\n"
    "[PASS0]\n"
    "[POSITION]\n"
    "p = iPos *4 WORLD;\n"
    "n = iNorm *3 WORLD;\n"
    VOLUME_DIRECTION
    "f.x = slt(f.x, zero.x);\n"
    "e = Len * iTexture0.x;\n"
    "e = e * f.x;\n"
    "q = p + e * u;\n"
    VOLUME_OUTPUT("ZNear.z")
    VOLUME_STATES;

}  // namespace

const char* script_shadowzbuffer = kShadowZBuffer;
const char* script_shadowzbuffer_morph = kShadowZBufferMorph;
const char* script_shadowzbuffer_tree = kShadowZBufferTree;
const char* script_shadowmapping = kShadowMapping;
const char* script_shadowmapping_morph = kShadowMappingMorph;
const char* script_shadowmapping_tree = kShadowMappingTree;
const char* script_shadowmapping4 = kShadowMapping4;
const char* script_shadowmapping4_morph = kShadowMapping4Morph;
const char* script_shadowmapping4_tree = kShadowMapping4Tree;
const char* script_shadowmappingspot = kShadowMappingSpot;
const char* script_shadowmappingspot_morph = kShadowMappingSpotMorph;
const char* script_shadowmappingspot_tree = kShadowMappingSpotTree;
const char* script_shadow_volum = kShadowVolum;
const char* script_shadow_treeobj = kShadowTreeObj;
const char* script_morph_shadow = kMorphShadow;
const char* script_shadows_inside = kShadowsInside;

int ShadowMapEffectSources(const EffectSource** list) {
  static const EffectSource sources[] = {
      {"script_shadowzbuffer", kShadowZBuffer},
      {"script_shadowzbuffer_morph", kShadowZBufferMorph},
      {"script_shadowzbuffer_tree", kShadowZBufferTree},
      {"script_shadowmapping", kShadowMapping},
      {"script_shadowmapping_morph", kShadowMappingMorph},
      {"script_shadowmapping_tree", kShadowMappingTree},
      {"script_shadowmapping4", kShadowMapping4},
      {"script_shadowmapping4_morph", kShadowMapping4Morph},
      {"script_shadowmapping4_tree", kShadowMapping4Tree},
      {"script_shadowmappingspot", kShadowMappingSpot},
      {"script_shadowmappingspot_morph", kShadowMappingSpotMorph},
      {"script_shadowmappingspot_tree", kShadowMappingSpotTree},
      {"script_shadow_volum", kShadowVolum},
      {"script_shadow_treeobj", kShadowTreeObj},
      {"script_morph_shadow", kMorphShadow},
      {"script_shadows_inside", kShadowsInside},
  };
  *list = sources;
  return static_cast<int>(sizeof sources / sizeof sources[0]);
}
