// Flat, light-map, reflection and blur effects: objects drawn with their texture
// alone, light maps multiplied over what is drawn, vegetation under a moving shadow
// texture, the translucent glossy look of a highlight texture, and the depth-of-field
// blur of a full-screen image.
#include "scene/effectsources.h"

namespace {

// The flat texts' declarations and states; the morph form adds Interpolant.
#define FLAT_DEFINES   \
  "TEXTURE Tex;\n"     \
  "TEXTURE Bump;\n"    \
  "MATRIX WORLD;\n"    \
  "MATRIX VIEWPROJ;\n" \
  "MATRIX REFLEC;\n"   \
  "VECTOR VSParams;\n" \
  "PSVECTOR PSParams;\n"

// The texture alone at the wrapped coordinates, alpha-tested.
#define FLAT_TAIL                  \
  "q = p *4 REFLEC;\n"             \
  "oPos = q *4 VIEWPROJ;\n"        \
  "[MAPPING0]\n"                   \
  "oTexture0.xy = iTexture0.xy;\n" \
  "[SHADER]\n"                     \
  "t.xy = frc(Tex0.xy);\n"         \
  "c = sample(0, t);\n"            \
  "Out = c;\n"                     \
  "[RENDER_STATE]\n"               \
  "Texture[0] Tex\n"               \
  "Texture[1] Bump\n"              \
  "Mip[0] Linear\n"                \
  "Mag[0] Linear\n"                \
  "Min[0] Linear\n"                \
  "Mip[1] Linear\n"                \
  "Mag[1] Linear\n"                \
  "Min[1] Linear\n"                \
  "TextureCoordinate[0] TexCoo0\n" \
  "AlphaTest True\n"               \
  "AlphaRef 0x0F\n"                \
  "AlphaFunc Greater\n"            \
  "[END]\n"

const char kFlat[] =
    "[VERTEXFORMAT]\n"
    "XYZ NORMAL TEX0\n"
    "[DEFINES]\n" FLAT_DEFINES
    "[TECHNIQUE]\n"
    "Model3\n"
    "[PASS0]\n"
    "[POSITION]\n"
    "p = iPos *4 WORLD;\n" FLAT_TAIL;

const char kFlatMorph[] =
    "[VERTEXFORMAT]\n"
    "MORPH\n"
    "[DEFINES]\n" FLAT_DEFINES
    "VECTOR Interpolant;\n"
    "[TECHNIQUE]\n"
    "Model3\n"
    "[PASS0]\n"
    "[POSITION]\n"
    "p = interpolate(iPos, iPos2, Interpolant, WORLD);\n" FLAT_TAIL;

// The fixed-stage texts' vertex side: position, vertex colour and set 0 passed on.
#define FIXED_PASS          \
  "[TECHNIQUE]\n"           \
  "All Cards\n"             \
  "[PASS0]\n"               \
  "[POSITION]\n"            \
  "p = iPos *4 WORLD;\n"    \
  "oPos = p *4 VIEWPROJ;\n" \
  "[DIFFUSE]\n"             \
  "oDiffuse = iDiffuse;\n"  \
  "[MAPPING0]\n"            \
  "oTexture0.xy = iTexture0.xy;\n"

// Stage 0: the texture times the vertex colour, alpha likewise.
#define FIXED_STAGE0       \
  "ColorOp[0] Modulate\n"  \
  "ColorArg1[0] Texture\n" \
  "ColorArg2[0] Diffuse\n" \
  "AlphaOp[0] Modulate\n"  \
  "AlphaArg1[0] Texture\n" \
  "AlphaArg2[0] Diffuse\n"

// Fixed stages: the light map times the vertex colour, multiplied into what is drawn
// (2 x source x destination); no depth write.
const char kLightMaps[] =
    "[VERTEXFORMAT]\n"
    "XYZ DIFFUSE TEX0\n"
    "[DEFINES]\n"
    "TEXTURE LightTex;\n"
    "VECTOR Decal;\n"
    "MATRIX WORLD;\n"
    "MATRIX VIEWPROJ;\n"
    "VECTOR VSParams;\n"
    "PSVECTOR PSParams;\n" FIXED_PASS
    "[RENDER_STATE]\n" FIXED_STAGE0
    "ColorOp[1] Disable\n"
    "AlphaOp[1] Disable\n"
    "Blend True\n"
    "SrcBlend DstColor\n"
    "DstBlend SrcColor\n"
    "ZBuffer True\n"
    "ZBufferWrite False\n"
    "ShadeMode Smooth\n"
    "Texture[0] LightTex\n"
    "[END]\n";

// Fixed stages: texture times vertex colour, times the shadow texture shifted by
// Decal; the shadow's alpha decides what is drawn (above 150).
const char kShadowVegetals[] =
    "[VERTEXFORMAT]\n"
    "XYZ DIFFUSE TEX0 TEX1\n"
    "[DEFINES]\n"
    "TEXTURE Tex;\n"
    "TEXTURE Shadow;\n"
    "VECTOR Decal;\n"
    "MATRIX WORLD;\n"
    "MATRIX VIEWPROJ;\n"
    "VECTOR VSParams;\n"
    "PSVECTOR PSParams;\n" FIXED_PASS
    "[MAPPING1]\n"
    "s.xy = iTexture1.xy + Decal.xy;\n"
    "oTexture1.xy = s.xy;\n"
    "[RENDER_STATE]\n" FIXED_STAGE0
    "ColorOp[1] Modulate\n"
    "ColorArg1[1] Texture\n"
    "ColorArg2[1] Current\n"
    "AlphaOp[1] SelectArg1\n"
    "AlphaArg1[1] Texture\n"
    "AlphaTest True\n"
    "AlphaRef 0x96\n"
    "AlphaFunc Greater\n"
    "ZBuffer True\n"
    "ZBufferWrite False\n"
    "ShadeMode Smooth\n"
    "Texture[0] Tex\n"
    "Texture[1] Shadow\n"
    "TextureCoordinate[0] TexCoo0\n"
    "TextureCoordinate[1] TexCoo1\n"
    "[END]\n";

#define REF_DEFINES                         \
  "CONST zero;\n"                           \
  "CONST one=1.0,1.0,1.0,1.0;\n"            \
  "CONST med=0.5,0.5,0.5,0.0;\n"            \
  "CONST cst=0.075,0.075,0.075,0.0;\n"      \
  "PSCONST psone=1.0,1.0,1.0,0.63;\n"       \
  "TEXTURE Tex;\n"                          \
  "TEXTURE Phong;\n"                        \
  "MATRIX LIGHT;\n"                         \
  "MATRIX WORLD;\n"                         \
  "MATRIX VIEWPROJ;\n"                      \
  "VECTOR Camera;\n"                        \
  "VECTOR VSParams;\n"                      \
  "PSVECTOR PSParams;\n"

// After [POSITION] has left the world position p and normal n: the colour darkens
// as the screen-space normal faces away (g = max(0, 0.5 m.z)); coordinate set 1 is
// the reflected eye direction in the highlight texture's space.
#define REF_TAIL                    \
  "oPos = p *4 VIEWPROJ;\n"         \
  "[DIFFUSE]\n"                     \
  "m = n *3 VIEWPROJ;\n"            \
  "g.x = med.x * m.z;\n"            \
  "g.x = max(g.x, zero.x);\n"       \
  "d = one - g.xxxx;\n"             \
  "d = d - cst;\n"                  \
  "d = max(d, zero);\n"             \
  "d.w = one.w;\n"                  \
  "oDiffuse = d;\n"                 \
  "[MAPPING0]\n"                    \
  "oTexture0.xy = iTexture0.xy;\n"  \
  "[MAPPING1]\n"                    \
  "v = p - Camera;\n"               \
  "v = normalize(v);\n"             \
  "k = n | v;\n"                    \
  "h = k * n;\n"                    \
  "h = h + h;\n"                    \
  "h = h - v;\n"                    \
  "h = normalize(h);\n"             \
  "l = h *3 LIGHT;\n"               \
  "s = med * l;\n"                  \
  "u = med - s;\n"                  \
  "oTexture1.xy = u.xy;\n"          \
  "[SHADER]\n"                      \
  "t = sample(0, Tex0);\n"          \
  "k = sample(1, Tex1);\n"          \
  "c = t * k;\n"                    \
  "c = c + k;\n"                    \
  "c = c * Diffuse;\n"              \
  "c.w = psone.w;\n"                \
  "Out = c;\n"                      \
  "[RENDER_STATE]\n"                \
  "ShadeMode Smooth\n"              \
  "Texture[0] Tex\n"                \
  "Texture[1] Phong\n"              \
  "Blend True\n"                    \
  "SrcBlend SrcAlpha\n"             \
  "DstBlend InvSrcAlpha\n"          \
  "TextureCoordinate[0] TexCoo0\n"  \
  "[END]\n"

const char kRef[] =
    "[VERTEXFORMAT]\n"
    "XYZ NORMAL TEX0\n"
    "[DEFINES]\n" REF_DEFINES
    "[TECHNIQUE]\n"
    "Model3\n"
    "[PASS0]\n"
    "[POSITION]\n"
    "p = iPos *4 WORLD;\n"
    "n = iNorm *3 WORLD;\n" REF_TAIL;

const char kRefMorph[] =
    "[VERTEXFORMAT]\n"
    "MORPH\n"
    "[DEFINES]\n" REF_DEFINES
    "VECTOR Interpolant;\n"
    "[TECHNIQUE]\n"
    "Model3\n"
    "[PASS0]\n"
    "[POSITION]\n"
    "p = interpolate(iPos, iPos2, Interpolant, WORLD);\n"
    "n = normal_interpolate(iNorm, iNorm2, Interpolant, WORLD);\n"
    "n = normalize(n);\n" REF_TAIL;

// Rings of eight reads around the centre, each ring PARAMS.y further out, while the
// budget PARAMS.z lasts (PARAMS.w spent a ring); the sum weighs PARAMS.w / 8. The
// budget is capped at 31.5 rings' worth, so at most 32 rings run and none when
// PARAMS.w is 0 or below.
const char kDof[] =
    "[VERTEXFORMAT]\n"
    "XYZ DIFFUSE TEX0\n"
    "[DEFINES]\n"
    "TEXTURE Tex;\n"
    "MATRIX PROJ;\n"
    "PSVECTOR PARAMS;\n"
    "VECTOR ALPHA;\n"
    "[TECHNIQUE]\n"
    "Model3\n"
    "[PASS0]\n"
    "[POSITION]\n"
    "oPos = iPos *4 PROJ;\n"
    "[MAPPING0]\n"
    "oTexture0.xy = iTexture0.xy;\n"
    "[PSFUNCTIONS]\n"
    "float4 ringsum(float2 at, float radius)\n"
    "{\n"
    "dg.x = radius * 0.7;\n"
    "sum = vec4(0.0, 0.0, 0.0, 0.0);\n"
    "pt.x = at.x - radius;\n"
    "pt.y = at.y;\n"
    "rd = sample(0, pt.xy);\n"
    "sum = sum + rd;\n"
    "pt.x = at.x + radius;\n"
    "pt.y = at.y;\n"
    "rd = sample(0, pt.xy);\n"
    "sum = sum + rd;\n"
    "pt.x = at.x;\n"
    "pt.y = at.y + radius;\n"
    "rd = sample(0, pt.xy);\n"
    "sum = sum + rd;\n"
    "pt.x = at.x;\n"
    "pt.y = at.y - radius;\n"
    "rd = sample(0, pt.xy);\n"
    "sum = sum + rd;\n"
    "pt.x = at.x + dg.x;\n"
    "pt.y = at.y + dg.x;\n"
    "rd = sample(0, pt.xy);\n"
    "sum = sum + rd;\n"
    "pt.x = at.x + dg.x;\n"
    "pt.y = at.y - dg.x;\n"
    "rd = sample(0, pt.xy);\n"
    "sum = sum + rd;\n"
    "pt.x = at.x - dg.x;\n"
    "pt.y = at.y + dg.x;\n"
    "rd = sample(0, pt.xy);\n"
    "sum = sum + rd;\n"
    "pt.x = at.x - dg.x;\n"
    "pt.y = at.y - dg.x;\n"
    "rd = sample(0, pt.xy);\n"
    "sum = sum + rd;\n"
    "sum;\n"
    "};\n"
    "[SHADER]\n"
    "f = sample(0, Tex0);\n"
    "c = f;\n"
    "v = PARAMS;\n"
    "b.x = PARAMS.w * 31.5;\n"
    "v.z = min(v.z, b.x);\n"
    "while (v.z > 0.0);\n"
    "v.x = v.x + v.y;\n"
    "v.z = v.z - v.w;\n"
    "s = ringsum(Tex0.xy, v.x);\n"
    "c = c + s;\n"
    "endwhile;\n"
    "k.x = v.w * 0.125;\n"
    "e.xyz = c.xyz * k.x;\n"
    "e.w = f.w;\n"
    "Out = e;\n"
    "[RENDER_STATE]\n"
    "ShadeMode Smooth\n"
    "Texture[0] Tex\n"
    "TextureCoordinate[0] TexCoo0\n"
    "[END]\n";

}  // namespace

const char* script_flat = kFlat;
const char* script_flat_morph = kFlatMorph;
const char* script_light_maps = kLightMaps;
const char* script_shadowvegetals = kShadowVegetals;
const char* script_ref = kRef;
const char* script_ref_morph = kRefMorph;
const char* script_dof = kDof;

int FlatEffectSources(const EffectSource** list) {
  static const EffectSource sources[] = {
      {"script_flat", kFlat},
      {"script_flat_morph", kFlatMorph},
      {"script_light_maps", kLightMaps},
      {"script_shadowvegetals", kShadowVegetals},
      {"script_ref", kRef},
      {"script_ref_morph", kRefMorph},
      {"script_dof", kDof},
  };
  *list = sources;
  return static_cast<int>(sizeof sources / sizeof sources[0]);
}
