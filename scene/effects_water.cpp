// Water effects: the surface texture and the reflection moved by waves, with
// the ambient and shadowed forms.
#include "scene/effectsources.h"

namespace {

// ---------------------------------------------------------------------------
// Declarations.

#define WATER_DEFINES   \
  "[VERTEXFORMAT]\n"    \
  "XYZ NORMAL TEX0\n"   \
  "[DEFINES]\n"         \
  "MATRIX WORLD;\n"     \
  "MATRIX VIEWPROJ;\n"  \
  "PSVECTOR SCALE;\n"   \
  "PSVECTOR PARAMS;\n"  \
  "PSVECTOR PARAMS2;\n" \
  "PSVECTOR PARAMS3;\n" \
  "PSVECTOR Color;\n"   \
  "TEXTURE Tex;\n"      \
  "TEXTURE Env;\n"      \
  "TEXTURE Bump;\n"     \
  "VECTOR VSParams;\n"  \
  "PSVECTOR PSParams;\n"

// The ambient texts: the same names, textures and matrices first.
#define WATER_AMB_DEFINES \
  "[VERTEXFORMAT]\n"      \
  "XYZ NORMAL TEX0\n"     \
  "[DEFINES]\n"           \
  "TEXTURE Tex;\n"        \
  "TEXTURE Env;\n"        \
  "TEXTURE Bump;\n"       \
  "MATRIX WORLD;\n"       \
  "MATRIX VIEWPROJ;\n"    \
  "VECTOR VSParams;\n"    \
  "PSVECTOR Color;\n"     \
  "PSVECTOR SCALE;\n"     \
  "PSVECTOR PARAMS;\n"    \
  "PSVECTOR PARAMS2;\n"   \
  "PSVECTOR PARAMS3;\n"   \
  "PSVECTOR PSParams;\n"

#define WATER_ONE_DEFINES \
  WATER_DEFINES           \
  "PSVECTOR Ambient;\n"   \
  "TEXTURE Shd;\n"        \
  "MATRIX REF;\n"         \
  "VECTOR LIGHTPOS;\n"    \
  "VECTOR MULTI;\n"       \
  "PSCONST psmed=0.5,0.5,1.0,1.0;\n"

#define WATER_SOFT_DEFINES                 \
  WATER_ONE_DEFINES                        \
  "PSCONST pszero=0.0,0.0,0.0,0.0;\n"     \
  "PSCONST psone=1.0,1.0,1.0,1.0;\n"

// ---------------------------------------------------------------------------
// Vertex stage: the projected position travels whole in set 1.

#define WATER_POSITION       \
  "[TECHNIQUE]\n"            \
  "Model3\n"                 \
  "[PASS0]\n"                \
  "[POSITION]\n"             \
  "p = iPos *4 WORLD;\n"     \
  "q = p *4 VIEWPROJ;\n"     \
  "oPos = q;\n"              \
  "[MAPPING1]\n"             \
  "oTexture1 = q;\n"

#define WATER_VERTEX  \
  WATER_POSITION      \
  "[MAPPING0]\n"      \
  "oTexture0.xy = iTexture0.xy;\n"

// The light depth in z of set 0, the light's projection in set 2.
#define WATER_LIGHT_DEPTH      \
  WATER_POSITION               \
  "[MAPPING0]\n"               \
  "v = p - LIGHTPOS;\n"        \
  "d.x = norm(v.xyz);\n"       \
  "d.x = MULTI.x * d.x;\n"     \
  "d.x = d.x - MULTI.z;\n"     \
  "oTexture0.xy = iTexture0.xy;\n" \
  "oTexture0.z = d.x;\n"

#define WATER_LIGHT_MAP \
  "[MAPPING2]\n"        \
  "h = p *4 REF;\n"     \
  "oTexture2 = h;\n"

#define WATER_ONE_VERTEX WATER_LIGHT_DEPTH WATER_LIGHT_MAP

// The penumbra rides in w of set 0.
#define WATER_SOFT_VERTEX    \
  WATER_LIGHT_DEPTH          \
  "oTexture0.w = MULTI.y;\n" \
  WATER_LIGHT_MAP

// ---------------------------------------------------------------------------
// Pixel stage.

// The two wave sums give the offset w.xy; u.xy are the wrapped surface
// coordinates, scrolled along v.
#define WATER_WAVES          \
  "[SHADER]\n"               \
  "q = Tex1;\n"              \
  "k = SCALE.z * PARAMS2;\n" \
  "a.x = q.x + k.x;\n"       \
  "a.y = PARAMS2.w * q.y;\n" \
  "a.y = a.y + k.y;\n"       \
  "a.z = q.z + k.z;\n"       \
  "a.xyz = sin(a.xyz);\n"    \
  "w.x = a.x + a.y;\n"       \
  "w.x = w.x + a.z;\n"       \
  "k = SCALE.z * PARAMS3;\n" \
  "b.x = q.x + k.x;\n"       \
  "b.y = PARAMS3.w * q.y;\n" \
  "b.y = b.y + k.y;\n"       \
  "b.y = b.y + 0.1;\n"       \
  "b.z = q.z + k.z;\n"       \
  "b.xyz = sin(b.xyz);\n"    \
  "b.z = q.z * b.z;\n"       \
  "w.y = b.x + b.y;\n"       \
  "w.y = w.y + b.z;\n"       \
  "w.xy = w.xy * PARAMS.zw;\n" \
  "u.xy = PARAMS.x * w.xy;\n"  \
  "u.xy = Tex0.xy + u.xy;\n"   \
  "k.x = PARAMS.y * SCALE.z;\n" \
  "u.y = u.y + k.x;\n"         \
  "u.xy = frc(u.xy);\n"

#define WATER_REFLECT_BASIC "e.xy = q.xy + w.xy;\n"

// The bump map read at the swapped surface coordinates moved by the waves,
// then at the surface coordinates, each centred on 0.
#define WATER_REFLECT_BUMP(stage, half)      \
  "e.xy = w.xy + u.yx;\n"                    \
  "m = sample(" #stage ", e.xy);\n"          \
  "m.xy = m.xy - " half ";\n"                \
  "e.xy = q.xy + m.xy;\n"                    \
  "m = sample(" #stage ", u.xy);\n"          \
  "m.xy = m.xy - " half ";\n"                \
  "e.xy = e.xy + m.xy;\n"

#define HALF_LITERAL "vec2(0.5,0.5)"
#define HALF_CONST "psmed.xy"

// Screen position to the reflection image, clamped to its edges.
#define WATER_PROJECT(half)    \
  "k.x = 1.0 / q.w;\n"         \
  "e.xy = e.xy * k.x;\n"       \
  "e.xy = SCALE.xy * e.xy;\n"  \
  "e.xy = e.xy + " half ";\n"  \
  "e.xy = saturate(e.xy);\n"   \
  "c = sample(0, u.xy);\n"     \
  "m = sample(1, e.xy);\n"     \
  "m.xyz = m.xyz + c.xyz;\n"

#define WATER_COLOUR           \
  "c.xyz = m.xyz * Color.xyz;\n" \
  "Out = c;\n"

// Light colour times the lit factor f.x, over the ambient colour.
#define WATER_LIT_COLOUR       \
  "l = f.x * Color;\n"         \
  "l = l + Ambient;\n"         \
  "c.xyz = m.xyz * l.xyz;\n"   \
  "Out = c;\n"

#define WATER_ONE_FACTOR        \
  "h = Tex2;\n"                 \
  "h = ProcessShadowCoord(h);\n" \
  "f.x = CalculateShadowMappingIntegrate(h, Tex0.z, 2);\n"

// Soft factor. One tap at h.xy moved by (sx, sy) times the ring radius k.x:
// adds 1 to n.x when the tap is inside the map and in shadow.
#define SOFT_TAP(sx, sy)                 \
  "g.x = h.x " sx ";\n"                  \
  "g.y = h.y " sy ";\n"                  \
  "j = sample(2, g.xy);\n"               \
  "j = RGBToValue(j);\n"                 \
  "j.x = Tex0.z - j.x;\n"                \
  "j.x = sge(j.x, 0.0);\n"               \
  "if (g.x < 0.001) j.x = 0.0;\n"        \
  "if (g.y < 0.001) j.x = 0.0;\n"        \
  "if (g.x > 0.999) j.x = 0.0;\n"        \
  "if (g.y > 0.999) j.x = 0.0;\n"        \
  "n.x = n.x + j.x;\n"

#define SOFT_DIAGONAL                  \
  SOFT_TAP("+ k.x", "+ k.x")           \
  SOFT_TAP("- k.x", "+ k.x")           \
  SOFT_TAP("+ k.x", "- k.x")           \
  SOFT_TAP("- k.x", "- k.x")

#define SOFT_AXIS              \
  SOFT_TAP("", "+ k.x")        \
  SOFT_TAP("", "- k.x")        \
  SOFT_TAP("+ k.x", "")        \
  SOFT_TAP("- k.x", "")

// A ring of radius coefficient x s (s in d.z), its count weighted into n.y.
#define SOFT_RING(coefficient, weight, taps) \
  "k.x = " coefficient " * d.z;\n"           \
  "n.x = 0.0;\n"                             \
  taps                                       \
  "n.x = n.x * " weight ";\n"                \
  "n.y = n.y + n.x;\n"

// Centre c in d.x, spread e in d.y, s = z z b e in d.z; rings count only away
// from the map's edges; f = 1 - T / 35.
#define WATER_SOFT_FACTOR                 \
  "h = Tex2;\n"                           \
  "h = ProcessShadowCoord(h);\n"          \
  "j = sample(2, h.xy);\n"                \
  "j = RGBToValue(j);\n"                  \
  "d.y = Tex0.z - j.x;\n"                 \
  "d.x = sge(d.y, 0.0);\n"                \
  "d.y = d.y * 2000.0;\n"                 \
  "if (h.x < 0.001) d.x = 0.0;\n"         \
  "if (h.y < 0.001) d.x = 0.0;\n"         \
  "if (h.x > 0.999) d.x = 0.0;\n"         \
  "if (h.y > 0.999) d.x = 0.0;\n"         \
  "if (h.x < 0.001) d.y = 0.0;\n"         \
  "if (h.y < 0.001) d.y = 0.0;\n"         \
  "if (h.x > 0.999) d.y = 0.0;\n"         \
  "if (h.y > 0.999) d.y = 0.0;\n"         \
  "if (d.y < 0.0) d.y = 1.0;\n"           \
  "d.z = Tex0.z * Tex0.z;\n"              \
  "d.z = d.z * Tex0.w;\n"                 \
  "d.z = d.z * d.y;\n"                    \
  "n.y = 0.0;\n"                          \
  SOFT_RING("0.0005", "1.5", SOFT_DIAGONAL) \
  SOFT_RING("0.0009", "1.0", SOFT_AXIS)     \
  SOFT_RING("0.0013", "1.0", SOFT_DIAGONAL) \
  SOFT_RING("0.0017", "2.5", SOFT_AXIS)     \
  SOFT_RING("0.002", "2.0", SOFT_DIAGONAL)  \
  "if (h.x < 0.05) n.y = 0.0;\n"          \
  "if (h.y < 0.05) n.y = 0.0;\n"          \
  "if (h.x > 0.95) n.y = 0.0;\n"          \
  "if (h.y > 0.95) n.y = 0.0;\n"          \
  "d.x = d.x * 3.0;\n"                    \
  "n.y = n.y + d.x;\n"                    \
  "n.y = n.y * 0.02857;\n"                \
  "f.x = 1.0 - n.y;\n"

// ---------------------------------------------------------------------------
// States.

#define LINEAR_STAGE(n) \
  "Mip[" #n "] Linear\n" \
  "Mag[" #n "] Linear\n" \
  "Min[" #n "] Linear\n"

#define WATER_STATES_HEAD \
  "[RENDER_STATE]\n"      \
  "ShadeMode Smooth\n"    \
  "Texture[0] Tex\n"      \
  "Texture[1] Env\n"

#define WATER_STATES_TAIL            \
  "ZBuffer True\n"                   \
  "ZBufferWrite True\n"              \
  "TextureCoordinate[0] TexCoo0\n"   \
  LINEAR_STAGE(0)                    \
  LINEAR_STAGE(1)                    \
  LINEAR_STAGE(2)

#define WATER_STATES      \
  WATER_STATES_HEAD       \
  "Texture[2] Bump\n"     \
  WATER_STATES_TAIL       \
  "[END]\n"

#define WATER_ONE_STATES  \
  WATER_STATES_HEAD       \
  "Texture[2] Shd\n"      \
  "Texture[3] Bump\n"     \
  WATER_STATES_TAIL       \
  LINEAR_STAGE(3)         \
  "[END]\n"

// ---------------------------------------------------------------------------
// The texts.

const char kWater[] = WATER_DEFINES WATER_VERTEX WATER_WAVES WATER_REFLECT_BASIC WATER_PROJECT(
    HALF_LITERAL) WATER_COLOUR WATER_STATES;

const char kWaterBump[] = WATER_DEFINES WATER_VERTEX WATER_WAVES WATER_REFLECT_BUMP(2, HALF_LITERAL)
    WATER_PROJECT(HALF_LITERAL) WATER_COLOUR WATER_STATES;

const char kWaterAmb[] = WATER_AMB_DEFINES WATER_VERTEX WATER_WAVES WATER_REFLECT_BASIC WATER_PROJECT(
    HALF_LITERAL) WATER_COLOUR WATER_STATES;

const char kWaterAmbBump[] = WATER_AMB_DEFINES WATER_VERTEX WATER_WAVES WATER_REFLECT_BUMP(2, HALF_LITERAL)
    WATER_PROJECT(HALF_LITERAL) WATER_COLOUR WATER_STATES;

const char kWaterSm1[] = WATER_ONE_DEFINES WATER_ONE_VERTEX WATER_WAVES WATER_REFLECT_BASIC WATER_PROJECT(
    HALF_CONST) WATER_ONE_FACTOR WATER_LIT_COLOUR WATER_ONE_STATES;

const char kWaterSm1Bump[] = WATER_ONE_DEFINES WATER_ONE_VERTEX WATER_WAVES WATER_REFLECT_BUMP(3, HALF_CONST)
    WATER_PROJECT(HALF_CONST) WATER_ONE_FACTOR WATER_LIT_COLOUR WATER_ONE_STATES;

const char kWaterSm1Soft[] = WATER_SOFT_DEFINES WATER_SOFT_VERTEX WATER_WAVES WATER_REFLECT_BASIC WATER_PROJECT(
    HALF_CONST) WATER_SOFT_FACTOR WATER_LIT_COLOUR WATER_ONE_STATES;

const char kWaterSm1SoftBump[] = WATER_SOFT_DEFINES WATER_SOFT_VERTEX WATER_WAVES WATER_REFLECT_BUMP(3, HALF_CONST)
    WATER_PROJECT(HALF_CONST) WATER_SOFT_FACTOR WATER_LIT_COLOUR WATER_ONE_STATES;

}  // namespace

const char* script_water = kWater;
const char* script_water_bump = kWaterBump;
const char* script_water_amb = kWaterAmb;
const char* script_water_amb_bump = kWaterAmbBump;
const char* script_water_sm1 = kWaterSm1;
const char* script_water_sm1_bump = kWaterSm1Bump;
const char* script_water_sm1_soft = kWaterSm1Soft;
const char* script_water_sm1_soft_bump = kWaterSm1SoftBump;

int WaterEffectSources(const EffectSource** list) {
  static const EffectSource sources[] = {
      {"script_water", kWater},
      {"script_water_bump", kWaterBump},
      {"script_water_amb", kWaterAmb},
      {"script_water_amb_bump", kWaterAmbBump},
      {"script_water_sm1", kWaterSm1},
      {"script_water_sm1_bump", kWaterSm1Bump},
      {"script_water_sm1_soft", kWaterSm1Soft},
      {"script_water_sm1_soft_bump", kWaterSm1SoftBump},
  };
  *list = sources;
  return static_cast<int>(sizeof sources / sizeof sources[0]);
}
