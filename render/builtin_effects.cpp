// The built-in effects: their texts in the sectioned effect language, the global buffers
// that hold them once compiled, and the table BUILTIN that lists them in their fixed order.
#include "render/builtin_effects.h"

#include "render/vertexbuffer.h"  // Required for: CVertexBuffer

// Writing rules the texts keep, so that the statement compiler reads them as meant:
// - no "#" and no "//" anywhere: both start comments that run to the line end;
// - a vertex output is written only in its own section (oPos in [POSITION], oDiffuse in
//   [DIFFUSE], oSpecular in [SPECULAR], oTextureN in [MAPPINGN]) and only from locals or
//   simple operands, and the pixel colour Out the same way;
// - numbers carry a decimal point, so that "*2.0" multiplies where "*2" followed by a name
//   would transform by a matrix;
// - a scalar lives in one component of a local (k.x), never in a float local;
// - locals avoid the words the statement reader tests by substring (rep, while, if(,
//   break, continue, discard, mat, float, phase) and names of registers (r and a digit);
// - the pixel side reads only textures, pixel vectors and the interpolated outputs:
//   a vertex value it needs (the alpha reference) travels in a coordinate set.

namespace {

// ---------------------------------------------------------------------------
// Shared fragments.

#define OBJECT_POSITION \
  "[POSITION]\n"        \
  "p = iPos *4 WORLD;\n" \
  "oPos = p *4 VIEWPROJ;\n"

#define COLOUR_PASS \
  "[DIFFUSE]\n"     \
  "oDiffuse = iDiffuse;\n"

#define SET_PASS(n) \
  "[MAPPING" #n "]\n" \
  "oTexture" #n ".xy = iTexture" #n ".xy;\n"

// The alpha reference rides in the third coordinate of set 0.
#define SET0_WITH_ALPHA \
  "[MAPPING0]\n"        \
  "oTexture0.xy = iTexture0.xy;\n" \
  "oTexture0.z = ALPHA.x;\n"

#define ONE_TEXTURE_STATES \
  "[RENDER_STATE]\n"       \
  "Texture[0] Tex\n"       \
  "TextureCoordinate[0] TexCoo0\n"

// ---------------------------------------------------------------------------
// Plain and 2D effects.

const char kDiffuse[] =
    "[VERTEXFORMAT]\n"
    "XYZ DIFFUSE TEX0\n"
    "[DEFINES]\n"
    "TEXTURE Tex;\n"
    "MATRIX WORLD;\n"
    "MATRIX VIEWPROJ;\n"
    "[TECHNIQUE]\n"
    "MODEL2X\n"
    "[PASS0]\n"
    OBJECT_POSITION
    COLOUR_PASS
    SET_PASS(0)
    "[SHADER]\n"
    "c = sample(0, Tex0);\n"
    "Out = c * Diffuse;\n"
    ONE_TEXTURE_STATES
    "[END]\n";

const char kDiffuseAlphaTest[] =
    "[VERTEXFORMAT]\n"
    "XYZ DIFFUSE TEX0\n"
    "[DEFINES]\n"
    "TEXTURE Tex;\n"
    "MATRIX WORLD;\n"
    "MATRIX VIEWPROJ;\n"
    "[TECHNIQUE]\n"
    "MODEL2X\n"
    "[PASS0]\n"
    OBJECT_POSITION
    COLOUR_PASS
    SET_PASS(0)
    "[SHADER]\n"
    "c = sample(0, Tex0);\n"
    "if (c.w < 0.0625) discard;\n"
    "Out = c * Diffuse;\n"
    ONE_TEXTURE_STATES
    "[END]\n";

const char kDiffuseModel[] =
    "[VERTEXFORMAT]\n"
    "XYZ DIFFUSE TEX0\n"
    "[DEFINES]\n"
    "TEXTURE Tex;\n"
    "MATRIX MODEL;\n"
    "[TECHNIQUE]\n"
    "MODEL2X\n"
    "[PASS0]\n"
    "[POSITION]\n"
    "oPos = iPos *4 MODEL;\n"
    COLOUR_PASS
    SET_PASS(0)
    "[SHADER]\n"
    "c = sample(0, Tex0);\n"
    "Out = c * Diffuse;\n"
    ONE_TEXTURE_STATES
    "[END]\n";

const char kDiffuseAlphaTestModel[] =
    "[VERTEXFORMAT]\n"
    "XYZ DIFFUSE TEX0\n"
    "[DEFINES]\n"
    "TEXTURE Tex;\n"
    "MATRIX MODEL;\n"
    "[TECHNIQUE]\n"
    "MODEL2X\n"
    "[PASS0]\n"
    "[POSITION]\n"
    "oPos = iPos *4 MODEL;\n"
    COLOUR_PASS
    SET_PASS(0)
    "[SHADER]\n"
    "c = sample(0, Tex0);\n"
    "if (c.w < 0.0625) discard;\n"
    "Out = c * Diffuse;\n"
    ONE_TEXTURE_STATES
    "[END]\n";

const char kDiffuseOnly[] =
    "[VERTEXFORMAT]\n"
    "XYZ DIFFUSE\n"
    "[DEFINES]\n"
    "MATRIX MODEL;\n"
    "[TECHNIQUE]\n"
    "MODEL2X\n"
    "[PASS0]\n"
    "[POSITION]\n"
    "oPos = iPos *4 MODEL;\n"
    COLOUR_PASS
    "[SHADER]\n"
    "Out = Diffuse;\n"
    "[RENDER_STATE]\n"
    "[END]\n";

// Shared by the two "QUADS" records.
const char kQuads[] =
    "[VERTEXFORMAT]\n"
    "XYZ DIFFUSE TEX0\n"
    "[DEFINES]\n"
    "TEXTURE Tex;\n"
    "MATRIX PROJ;\n"
    "[TECHNIQUE]\n"
    "MODEL2X\n"
    "[PASS0]\n"
    "[POSITION]\n"
    "oPos = iPos *4 PROJ;\n"
    COLOUR_PASS
    SET_PASS(0)
    "[SHADER]\n"
    "c = sample(0, Tex0);\n"
    "Out = c * Diffuse;\n"
    ONE_TEXTURE_STATES
    "[END]\n";

const char kQuadsBlend[] =
    "[VERTEXFORMAT]\n"
    "XYZ DIFFUSE TEX0\n"
    "[DEFINES]\n"
    "TEXTURE Tex;\n"
    "MATRIX PROJ;\n"
    "[TECHNIQUE]\n"
    "MODEL2X\n"
    "[PASS0]\n"
    "[POSITION]\n"
    "oPos = iPos *4 PROJ;\n"
    COLOUR_PASS
    SET_PASS(0)
    "[SHADER]\n"
    "c = sample(0, Tex0);\n"
    "c.xyz = c.xyz * Diffuse.xyz;\n"
    "c.w = 1.0;\n"
    "Out = c;\n"
    ONE_TEXTURE_STATES
    "[END]\n";

const char kQuadsAlphaTest[] =
    "[VERTEXFORMAT]\n"
    "XYZ DIFFUSE TEX0\n"
    "[DEFINES]\n"
    "TEXTURE Tex;\n"
    "MATRIX PROJ;\n"
    "VECTOR ALPHA;\n"
    "[TECHNIQUE]\n"
    "MODEL2X\n"
    "[PASS0]\n"
    "[POSITION]\n"
    "oPos = iPos *4 PROJ;\n"
    COLOUR_PASS
    SET0_WITH_ALPHA
    "[SHADER]\n"
    "c = sample(0, Tex0);\n"
    "c = c * Diffuse;\n"
    "if (c.w < Tex0.z) discard;\n"
    "Out = c;\n"
    ONE_TEXTURE_STATES
    "[END]\n";

const char kQuad2[] =
    "[VERTEXFORMAT]\n"
    "XYZ DIFFUSE TEX0 TEX1\n"
    "[DEFINES]\n"
    "TEXTURE Tex;\n"
    "TEXTURE Tex2;\n"
    "MATRIX PROJ;\n"
    "[TECHNIQUE]\n"
    "MODEL2X\n"
    "[PASS0]\n"
    "[POSITION]\n"
    "oPos = iPos *4 PROJ;\n"
    COLOUR_PASS
    SET_PASS(0)
    SET_PASS(1)
    "[SHADER]\n"
    "c = sample(0, Tex0);\n"
    "c2 = sample(1, Tex1);\n"
    "c = c * c2;\n"
    "Out = c * Diffuse;\n"
    "[RENDER_STATE]\n"
    "Texture[0] Tex\n"
    "Texture[1] Tex2\n"
    "TextureCoordinate[0] TexCoo0\n"
    "TextureCoordinate[1] TexCoo1\n"
    "[END]\n";

// Stage 0 read at the four coordinate sets.
const char kQuadBlur[] =
    "[VERTEXFORMAT]\n"
    "XYZ DIFFUSE TEX0 TEX1 TEX2 TEX3\n"
    "[DEFINES]\n"
    "TEXTURE Tex;\n"
    "MATRIX PROJ;\n"
    "[TECHNIQUE]\n"
    "MODEL2X\n"
    "[PASS0]\n"
    "[POSITION]\n"
    "oPos = iPos *4 PROJ;\n"
    COLOUR_PASS
    SET_PASS(0)
    SET_PASS(1)
    SET_PASS(2)
    SET_PASS(3)
    "[SHADER]\n"
    "a = sample(0, Tex0);\n"
    "b = sample(0, Tex1);\n"
    "a = a + b;\n"
    "b = sample(0, Tex2);\n"
    "a = a + b;\n"
    "b = sample(0, Tex3);\n"
    "a = a + b;\n"
    "a = a * Diffuse;\n"
    "a.w = 1.0;\n"
    "Out = a;\n"
    ONE_TEXTURE_STATES
    "[END]\n";

const char kQuadBump[] =
    "[VERTEXFORMAT]\n"
    "XYZ DIFFUSE TEX0 TEX1 TEX2 TEX3\n"
    "[DEFINES]\n"
    "TEXTURE Tex;\n"
    "TEXTURE Bump;\n"
    "TEXTURE Colors;\n"
    "TEXTURE Vectors;\n"
    "MATRIX PROJ;\n"
    "[TECHNIQUE]\n"
    "MODEL2X\n"
    "[PASS0]\n"
    "[POSITION]\n"
    "oPos = iPos *4 PROJ;\n"
    COLOUR_PASS
    SET_PASS(0)
    SET_PASS(1)
    SET_PASS(2)
    SET_PASS(3)
    "[SHADER]\n"
    "col = sample(0, Tex0);\n"
    "nb = sample(1, Tex1);\n"
    "lv = sample(2, Tex2);\n"
    "tx = sample(3, Tex3);\n"
    "k = dotbx2(nb, lv);\n"
    "c.xyz = col.xyz * Diffuse.xyz;\n"
    "c.xyz = c.xyz * tx.xyz;\n"
    "c.xyz = 2.0 * c.xyz * k.xyz;\n"
    "c.w = Diffuse.w;\n"
    "Out = c;\n"
    "[RENDER_STATE]\n"
    "Texture[0] Colors\n"
    "Texture[1] Bump\n"
    "Texture[2] Vectors\n"
    "Texture[3] Tex\n"
    "TextureCoordinate[0] TexCoo0\n"
    "TextureCoordinate[1] TexCoo1\n"
    "TextureCoordinate[2] TexCoo2\n"
    "TextureCoordinate[3] TexCoo3\n"
    "[END]\n";

// The bump map shifts where the second texture is read.
const char kQuadSpec[] =
    "[VERTEXFORMAT]\n"
    "XYZ DIFFUSE TEX0 TEX1\n"
    "[DEFINES]\n"
    "TEXTURE Bump;\n"
    "TEXTURE Vectors;\n"
    "MATRIX PROJ;\n"
    "[TECHNIQUE]\n"
    "MODEL2X\n"
    "[PASS0]\n"
    "[POSITION]\n"
    "oPos = iPos *4 PROJ;\n"
    COLOUR_PASS
    SET_PASS(0)
    SET_PASS(1)
    "[SHADER]\n"
    "d = sample(0, Tex0);\n"
    "d = bx2(d);\n"
    "u.xy = Tex1.xy + 0.15 * d.xy;\n"
    "c = sample(1, u.xy);\n"
    "c.w = Diffuse.w;\n"
    "Out = c;\n"
    "[RENDER_STATE]\n"
    "Texture[0] Bump\n"
    "Texture[1] Vectors\n"
    "TextureCoordinate[0] TexCoo0\n"
    "TextureCoordinate[1] TexCoo1\n"
    "[END]\n";

// Rings of four reads each. PARAM = (growth of the offset a ring, ring step, weight of the
// first ring, vertical share of the offset); counters in g: x ring position, y offset,
// z vertical offset, w weight of the ring.
#define GLOW_HEAD                                  \
  "[VERTEXFORMAT]\n"                               \
  "XYZ DIFFUSE TEX0\n"                             \
  "[DEFINES]\n"                                    \
  "TEXTURE Tex;\n"                                 \
  "MATRIX PROJ;\n"                                 \
  "VECTOR ALPHA;\n"                                \
  "PSVECTOR PARAM;\n"                              \
  "[TECHNIQUE]\n"                                  \
  "MODEL2X\n"                                      \
  "[PASS0]\n"                                      \
  "[POSITION]\n"                                   \
  "oPos = iPos *4 PROJ;\n"                         \
  COLOUR_PASS                                      \
  SET_PASS(0)                                      \
  "[SHADER]\n"                                     \
  "g = vec4(0.0, 0.0, 0.0, 0.0);\n"                \
  "acc = vec4(0.0, 0.0, 0.0, 1.0);\n"              \
  "while (g.x < 1.0);\n"                           \
  "g.z = g.y * PARAM.w;\n"                         \
  "e.x = Tex0.x * (1.0 - g.y);\n"                  \
  "e.y = Tex0.y * (1.0 - g.z);\n"                  \
  "g.w = PARAM.z * (1.0 - g.x);\n"

#define GLOW_TAIL                          \
  "acc.xyz = acc.xyz + g.w * a.xyz;\n"     \
  "g.x = g.x + PARAM.y;\n"                 \
  "g.y = g.y + PARAM.x;\n"                 \
  "endwhile;\n"                            \
  "Out = acc;\n"                           \
  ONE_TEXTURE_STATES                       \
  "[END]\n"

const char kQuadGlow[] =
    GLOW_HEAD
    "u.x = e.x + g.y;\n"
    "u.y = e.y + g.z;\n"
    "a = sample(0, u.xy);\n"
    "u.x = e.x;\n"
    "b = sample(0, u.xy);\n"
    "a = a + b;\n"
    "u.x = e.x + g.y;\n"
    "u.y = e.y;\n"
    "b = sample(0, u.xy);\n"
    "a = a + b;\n"
    "b = sample(0, e.xy);\n"
    "a = a + b;\n"
    GLOW_TAIL;

// As the glow, each read squared before it is summed.
const char kQuadGlow2[] =
    GLOW_HEAD
    "u.x = e.x + g.y;\n"
    "u.y = e.y + g.z;\n"
    "a = sample(0, u.xy);\n"
    "a = a * a;\n"
    "u.x = e.x;\n"
    "b = sample(0, u.xy);\n"
    "b = b * b;\n"
    "a = a + b;\n"
    "u.x = e.x + g.y;\n"
    "u.y = e.y;\n"
    "b = sample(0, u.xy);\n"
    "b = b * b;\n"
    "a = a + b;\n"
    "b = sample(0, e.xy);\n"
    "b = b * b;\n"
    "a = a + b;\n"
    GLOW_TAIL;

// ---------------------------------------------------------------------------
// Two-texture effects: c1 the first texture at set 0, c2 the second at set 1.

#define MULTI_HEAD(alpha_declaration, set0)   \
  "[VERTEXFORMAT]\n"                          \
  "XYZ DIFFUSE TEX0 TEX1\n"                   \
  "[DEFINES]\n"                               \
  "TEXTURE Tex1;\n"                           \
  "TEXTURE Tex2;\n"                           \
  "MATRIX MODEL;\n"                           \
  alpha_declaration                           \
  "[TECHNIQUE]\n"                             \
  "MODEL2X\n"                                 \
  "[PASS0]\n"                                 \
  "[POSITION]\n"                              \
  "oPos = iPos *4 MODEL;\n"                   \
  COLOUR_PASS                                 \
  set0                                        \
  SET_PASS(1)                                 \
  "[SHADER]\n"                                \
  "c1 = sample(0, Tex0);\n"                   \
  "c2 = sample(1, Tex1);\n"

#define MULTI_PLAIN MULTI_HEAD("", SET_PASS(0))
#define MULTI_ALPHA MULTI_HEAD("VECTOR ALPHA;\n", SET0_WITH_ALPHA)
#define MULTI_DISCARD "if (c.w < Tex0.z) discard;\n"

#define MULTI_TAIL                \
  "Out = c;\n"                    \
  "[RENDER_STATE]\n"              \
  "Texture[0] Tex1\n"             \
  "Texture[1] Tex2\n"             \
  "TextureCoordinate[0] TexCoo0\n" \
  "TextureCoordinate[1] TexCoo1\n" \
  "[END]\n"

const char kMulti00[] =
    MULTI_PLAIN
    "c = c1 * c2;\n"
    "c.xyz = c.xyz * Diffuse.xyz;\n"
    MULTI_TAIL;

const char kMulti00At[] =
    MULTI_ALPHA
    "c = c1 * c2;\n"
    "c = c * Diffuse;\n"
    MULTI_DISCARD
    MULTI_TAIL;

const char kMulti01[] =
    MULTI_PLAIN
    "c = c1 * Diffuse;\n"
    "c = c + c2;\n"
    MULTI_TAIL;

const char kMulti01At[] =
    MULTI_ALPHA
    "c = c1 * Diffuse;\n"
    "c = c + c2;\n"
    MULTI_DISCARD
    MULTI_TAIL;

const char kMulti10[] =
    MULTI_PLAIN
    "c = c1 + Diffuse;\n"
    "c = c * c2;\n"
    MULTI_TAIL;

const char kMulti10At[] =
    MULTI_ALPHA
    "c = c1 + Diffuse;\n"
    "c = c * c2;\n"
    MULTI_DISCARD
    MULTI_TAIL;

const char kMulti11[] =
    MULTI_PLAIN
    "c = c1 + Diffuse;\n"
    "c = c + c2;\n"
    MULTI_TAIL;

const char kMulti11At[] =
    MULTI_ALPHA
    "c = c1 + Diffuse;\n"
    "c = c + c2;\n"
    MULTI_DISCARD
    MULTI_TAIL;

// ---------------------------------------------------------------------------
// Lit effects. [POSITION] leaves the world position p and normal n; [DIFFUSE] sums the
// eight lights over a floor of the ambient colour and keeps each light direction lN for
// the highlights of [SPECULAR], whose half direction is h.

#define TNL_DECLARATIONS \
  "TEXTURE Tex;\n"       \
  "MATRIX WORLD;\n"      \
  "MATRIX VIEWPROJ;\n"   \
  "VECTOR LIGHT1;\n"     \
  "VECTOR LIGHT2;\n"     \
  "VECTOR LIGHT3;\n"     \
  "VECTOR LIGHT4;\n"     \
  "VECTOR LIGHT5;\n"     \
  "VECTOR LIGHT6;\n"     \
  "VECTOR LIGHT7;\n"     \
  "VECTOR LIGHT8;\n"     \
  "VECTOR COUL1;\n"      \
  "VECTOR COUL2;\n"      \
  "VECTOR COUL3;\n"      \
  "VECTOR COUL4;\n"      \
  "VECTOR COUL5;\n"      \
  "VECTOR COUL6;\n"      \
  "VECTOR COUL7;\n"      \
  "VECTOR COUL8;\n"      \
  "VECTOR AMBIENT;\n"

#define STATIC_POSITION   \
  "[POSITION]\n"          \
  "p = iPos *4 WORLD;\n"  \
  "n = iNorm *3 WORLD;\n" \
  "oPos = p *4 VIEWPROJ;\n"

#define MORPH_POSITION                                       \
  "[POSITION]\n"                                             \
  "p = interpolate(iPos, iPos2, Interpolant, WORLD);\n"      \
  "n = normal_interpolate(iNorm, iNorm2, Interpolant, WORLD);\n" \
  "oPos = p *4 VIEWPROJ;\n"

// One light direction register serves every light (and its highlight), so that the
// lit effects fit the registers of every target.
#define LIGHT_TERM(k)                       \
  "l = normalize(LIGHT" #k " - p);\n"       \
  "t = COUL" #k " * (l | n);\n"             \
  "t = max(t, nul);\n"                      \
  "acc = acc + t;\n"

#define DIFFUSE_START               \
  "[DIFFUSE]\n"                     \
  "nul = vec4(0.0, 0.0, 0.0, 0.0);\n" \
  "acc = nul;\n"

#define DIFFUSE_END                 \
  "acc = max(acc, AMBIENT);\n"      \
  "oDiffuse = acc;\n"

#define TNL_DIFFUSE                                       \
  DIFFUSE_START                                           \
  LIGHT_TERM(1) LIGHT_TERM(2) LIGHT_TERM(3) LIGHT_TERM(4) \
  LIGHT_TERM(5) LIGHT_TERM(6) LIGHT_TERM(7) LIGHT_TERM(8) \
  DIFFUSE_END

// The reflected direction, made before the lights so that each light's highlight is
// summed while its direction is at hand.
#define HALF_DIRECTION                   \
  "h = normalize(CAMERA - p);\n"         \
  "h = 2.0 * n + h;\n"                   \
  "h = normalize(h);\n"                  \
  "sp = vec4(0.0, 0.0, 0.0, 0.0);\n"

#define HIGHLIGHT(k)                           \
  "k.x = (h | l) * COUL" #k ".w;\n"            \
  "k.x = max(k.x, 0.0);\n"

// Unmorphed: each highlight raised to the power, then summed.
#define HIGHLIGHT_POWERED(k) \
  HIGHLIGHT(k)               \
  "k.x = pow(k.x, POWER.x);\n" \
  "sp.x = sp.x + k.x;\n"

// Morphed: the highlights summed, then the sum raised to the power.
#define HIGHLIGHT_SUMMED(k) \
  HIGHLIGHT(k)              \
  "sp.x = sp.x + k.x;\n"

#define SPECULAR_OUTPUT                   \
  "sp.x = clamp(sp.x, 0.0, 1.0);\n"       \
  "oSpecular = sp.xxxx;\n"

#define LIT_POWERED(k) LIGHT_TERM(k) HIGHLIGHT_POWERED(k)
#define LIT_SUMMED(k) LIGHT_TERM(k) HIGHLIGHT_SUMMED(k)

#define TNL_SPECULAR                                                          \
  DIFFUSE_START HALF_DIRECTION                                                \
  LIT_POWERED(1) LIT_POWERED(2) LIT_POWERED(3) LIT_POWERED(4)                 \
  LIT_POWERED(5) LIT_POWERED(6) LIT_POWERED(7) LIT_POWERED(8) DIFFUSE_END     \
  "[SPECULAR]\n" SPECULAR_OUTPUT

#define TNL_SPECULAR_MORPH                                                    \
  DIFFUSE_START HALF_DIRECTION                                                \
  LIT_SUMMED(1) LIT_SUMMED(2) LIT_SUMMED(3) LIT_SUMMED(4)                     \
  LIT_SUMMED(5) LIT_SUMMED(6) LIT_SUMMED(7) LIT_SUMMED(8) DIFFUSE_END         \
  "[SPECULAR]\n"                                                             \
  "sp.x = pow(sp.x, POWER.x);\n"                                              \
  SPECULAR_OUTPUT

#define TNL_READ               \
  "[SHADER]\n"                 \
  "c = sample(0, Tex0);\n"

#define TNL_DISCARD "if (c.w < Tex0.z) discard;\n"
#define TNL_LIT "c.xyz = c.xyz * Diffuse.xyz;\n"
#define TNL_HIGHLIT "c.xyz = c.xyz + Specular.xyz;\n"
#define TNL_TAIL "Out = c;\n" ONE_TEXTURE_STATES "[END]\n"

#define TNL_STATIC_FORMAT "[VERTEXFORMAT]\nXYZ NORMAL TEX0\n"
#define TNL_MORPH_FORMAT "[VERTEXFORMAT]\nMORPH\n"
#define PASS_HEAD "[TECHNIQUE]\nMODEL2X\n[PASS0]\n"

const char kTnlMorph[] =
    TNL_MORPH_FORMAT
    "[DEFINES]\n" TNL_DECLARATIONS "VECTOR Interpolant;\n"
    PASS_HEAD MORPH_POSITION TNL_DIFFUSE SET_PASS(0)
    TNL_READ TNL_LIT TNL_TAIL;

const char kTnlSpecularMorph[] =
    TNL_MORPH_FORMAT
    "[DEFINES]\n" TNL_DECLARATIONS "VECTOR CAMERA;\nVECTOR POWER;\nVECTOR Interpolant;\n"
    PASS_HEAD MORPH_POSITION TNL_SPECULAR_MORPH SET_PASS(0)
    TNL_READ TNL_LIT TNL_HIGHLIT TNL_TAIL;

const char kTnlMorphAlphaTest[] =
    TNL_MORPH_FORMAT
    "[DEFINES]\n" TNL_DECLARATIONS "VECTOR ALPHA;\nVECTOR Interpolant;\n"
    PASS_HEAD MORPH_POSITION TNL_DIFFUSE SET0_WITH_ALPHA
    TNL_READ TNL_DISCARD TNL_LIT TNL_TAIL;

const char kTnlSpecularMorphAlphaTest[] =
    TNL_MORPH_FORMAT
    "[DEFINES]\n" TNL_DECLARATIONS "VECTOR CAMERA;\nVECTOR POWER;\nVECTOR ALPHA;\nVECTOR Interpolant;\n"
    PASS_HEAD MORPH_POSITION TNL_SPECULAR_MORPH SET0_WITH_ALPHA
    TNL_READ TNL_DISCARD TNL_LIT TNL_HIGHLIT TNL_TAIL;

const char kTnl[] =
    TNL_STATIC_FORMAT
    "[DEFINES]\n" TNL_DECLARATIONS
    PASS_HEAD STATIC_POSITION TNL_DIFFUSE SET_PASS(0)
    TNL_READ TNL_LIT TNL_TAIL;

const char kTnlAlphaTest[] =
    TNL_STATIC_FORMAT
    "[DEFINES]\n" TNL_DECLARATIONS "VECTOR ALPHA;\n"
    PASS_HEAD STATIC_POSITION TNL_DIFFUSE SET0_WITH_ALPHA
    TNL_READ TNL_DISCARD TNL_LIT TNL_TAIL;

const char kTnlSpecular[] =
    TNL_STATIC_FORMAT
    "[DEFINES]\n" TNL_DECLARATIONS "VECTOR CAMERA;\nVECTOR POWER;\n"
    PASS_HEAD STATIC_POSITION TNL_SPECULAR SET_PASS(0)
    TNL_READ TNL_LIT TNL_HIGHLIT TNL_TAIL;

const char kTnlSpecularAlphaTest[] =
    TNL_STATIC_FORMAT
    "[DEFINES]\n" TNL_DECLARATIONS "VECTOR CAMERA;\nVECTOR POWER;\nVECTOR ALPHA;\n"
    PASS_HEAD STATIC_POSITION TNL_SPECULAR SET0_WITH_ALPHA
    TNL_READ TNL_DISCARD TNL_LIT TNL_HIGHLIT TNL_TAIL;

// ---------------------------------------------------------------------------
// Stencil shadow volumes. VAR = (extrusion length, facing threshold, near distance, -);
// the x of set 0 says whether the vertex may move. A vertex facing away from the light
// moves along the light direction u; the alternative form clamps what would pass behind
// the near distance through PROJNEARPLANE. No pixel side: colour writes are off.

#define STENCIL_DECLARATIONS \
  "VECTOR Light;\n"          \
  "VECTOR VAR;\n"            \
  "MATRIX VIEWPROJ;\n"       \
  "MATRIX WORLD;\n"

#define STENCIL_EXTRUDE          \
  "u = normalize(p - Light);\n"  \
  "u.w = 0.0;\n"                 \
  "f.x = u | n;\n"               \
  "f.x = slt(f.x, VAR.y);\n"     \
  "f.x = f.x * iTexture0.x;\n"   \
  "f.x = f.x * VAR.x;\n"         \
  "q = p + f.x * u;\n"

#define STENCIL_SIMPLE_OUTPUT "oPos = q *4 VIEWPROJ;\n"

// s.x is 1 where the moved point lies beyond the near distance, s.y where it does not.
#define STENCIL_ALTERNATIVE_OUTPUT \
  "vq = q *4 VIEW;\n"              \
  "s.x = slt(VAR.z, vq.z);\n"      \
  "s.y = sge(VAR.z, vq.z);\n"      \
  "a = q *4 VIEWPROJ;\n"           \
  "b = q *4 PROJNEARPLANE;\n"      \
  "b = b *4 VIEWPROJ;\n"           \
  "pos = a * s.x + b * s.y;\n"     \
  "oPos = pos;\n"

#define STENCIL_STATIC_NORMAL \
  "p = iPos *4 WORLD;\n"      \
  "n = iNorm *3 WORLD;\n"

#define STENCIL_MORPH_NORMAL                                   \
  "p = interpolate(iPos, iPos2, Interpolant, WORLD);\n"        \
  "n = normal_interpolate(iNorm, iNorm2, Interpolant, WORLD);\n"

const char kStencilSimple[] =
    "[VERTEXFORMAT]\n"
    "XYZ NORMAL TEX0\n"
    "[DEFINES]\n" STENCIL_DECLARATIONS
    PASS_HEAD
    "[POSITION]\n" STENCIL_STATIC_NORMAL STENCIL_EXTRUDE STENCIL_SIMPLE_OUTPUT
    "[RENDER_STATE]\n"
    "[END]\n";

const char kStencilAlternative[] =
    "[VERTEXFORMAT]\n"
    "XYZ NORMAL TEX0\n"
    "[DEFINES]\n" STENCIL_DECLARATIONS "MATRIX VIEW;\nMATRIX PROJNEARPLANE;\n"
    PASS_HEAD
    "[POSITION]\n" STENCIL_STATIC_NORMAL STENCIL_EXTRUDE STENCIL_ALTERNATIVE_OUTPUT
    "[RENDER_STATE]\n"
    "[END]\n";

const char kStencilSimpleMorph[] =
    "[VERTEXFORMAT]\n"
    "MORPH\n"
    "[DEFINES]\n" STENCIL_DECLARATIONS "VECTOR Interpolant;\n"
    PASS_HEAD
    "[POSITION]\n" STENCIL_MORPH_NORMAL STENCIL_EXTRUDE STENCIL_SIMPLE_OUTPUT
    "[RENDER_STATE]\n"
    "[END]\n";

const char kStencilAlternativeMorph[] =
    "[VERTEXFORMAT]\n"
    "MORPH\n"
    "[DEFINES]\n" STENCIL_DECLARATIONS "MATRIX VIEW;\nMATRIX PROJNEARPLANE;\nVECTOR Interpolant;\n"
    PASS_HEAD
    "[POSITION]\n" STENCIL_MORPH_NORMAL STENCIL_EXTRUDE STENCIL_ALTERNATIVE_OUTPUT
    "[RENDER_STATE]\n"
    "[END]\n";

// ---------------------------------------------------------------------------
// Environment mapping. n is the reversed normal; the environment coordinates come from a
// direction turned by MATLIGHT, scaled vertically by FactorMap y.

#define ENV_DECLARATIONS \
  "TEXTURE Tex;\n"       \
  "TEXTURE Env;\n"       \
  "MATRIX WORLD;\n"      \
  "MATRIX VIEWPROJ;\n"   \
  "MATRIX MATLIGHT;\n"   \
  "VECTOR CAMERA;\n"     \
  "VECTOR VECLIGHT;\n"   \
  "VECTOR FactorMap;\n"

#define ENV_STATIC_POSITION \
  "[POSITION]\n"            \
  "p = iPos *4 WORLD;\n"    \
  "n = iNorm *3 WORLD;\n"   \
  "n = -n;\n"               \
  "oPos = p *4 VIEWPROJ;\n"

#define ENV_MORPH_POSITION                                     \
  "[POSITION]\n"                                               \
  "p = interpolate(iPos, iPos2, Interpolant, WORLD);\n"        \
  "n = normal_interpolate(iNorm, iNorm2, Interpolant, WORLD);\n" \
  "n = -n;\n"                                                  \
  "oPos = p *4 VIEWPROJ;\n"

// m = the environment coordinates of direction q.
#define ENV_COORDINATES(set)                 \
  "m.x = 0.5 * q.x + 0.5;\n"                 \
  "m.y = FactorMap.y * 0.5 * q.y + 0.5;\n"   \
  "m.z = 0.0;\n"                             \
  "m.w = 0.0;\n"                             \
  "oTexture" #set " = m;\n"

// Environment at set 0, base texture at set 1.
#define ENV1_BODY                  \
  "[DIFFUSE]\n"                    \
  "d.x = n | VECLIGHT;\n"          \
  "d.xyz = d.xxx;\n"               \
  "d.w = 1.0;\n"                   \
  "oDiffuse = d;\n"                \
  "[MAPPING0]\n"                   \
  "q = n *3 MATLIGHT;\n"           \
  ENV_COORDINATES(0)               \
  "[MAPPING1]\n"                   \
  "oTexture1.xy = iTexture0.xy;\n" \
  "[SHADER]\n"                     \
  "b = sample(1, Tex1);\n"         \
  "if (b.w < 0.0313) discard;\n"   \
  "e = sample(0, Tex0);\n"         \
  "c.xyz = e.xyz * Diffuse.xyz + b.xyz;\n" \
  "c.w = b.w;\n"                   \
  "Out = c;\n"                     \
  "[RENDER_STATE]\n"               \
  "Texture[0] Env\n"               \
  "Texture[1] Tex\n"               \
  "TextureCoordinate[0] TexCoo0\n" \
  "TextureCoordinate[1] TexCoo1\n" \
  "[END]\n"

// Base texture at set 0, environment at set 1 along the reflected view.
#define ENV2_BODY                        \
  "[DIFFUSE]\n"                          \
  "li.x = n | VECLIGHT;\n"               \
  "li.y = n | VECLIGHT2;\n"              \
  "li.x = li.x + li.y;\n"                \
  "li.x = min(li.x, 1.0);\n"             \
  "d = max(li.xxxx, AMBIENT);\n"         \
  "d.w = 1.0;\n"                         \
  "oDiffuse = d;\n"                      \
  SET_PASS(0)                            \
  "[MAPPING1]\n"                         \
  "v = normalize(p - CAMERA);\n"         \
  "v = v + 2.0 * n;\n"                   \
  "v = normalize(v);\n"                  \
  "v = -v;\n"                            \
  "q = v *3 MATLIGHT;\n"                 \
  ENV_COORDINATES(1)                     \
  "[SHADER]\n"                           \
  "b = sample(0, Tex0);\n"               \
  "if (b.w < 0.0313) discard;\n"         \
  "e = sample(1, Tex1);\n"               \
  "c.xyz = b.xyz + e.xyz * Diffuse.xyz;\n" \
  "c.w = b.w;\n"                         \
  "Out = c;\n"                           \
  "[RENDER_STATE]\n"                     \
  "Texture[0] Tex\n"                     \
  "Texture[1] Env\n"                     \
  "TextureCoordinate[0] TexCoo0\n"       \
  "TextureCoordinate[1] TexCoo1\n"       \
  "[END]\n"

const char kEnvmap1[] =
    "[VERTEXFORMAT]\n"
    "XYZ NORMAL TEX0\n"
    "[DEFINES]\n" ENV_DECLARATIONS
    PASS_HEAD ENV_STATIC_POSITION ENV1_BODY;

const char kEnvmap2[] =
    "[VERTEXFORMAT]\n"
    "XYZ NORMAL TEX0\n"
    "[DEFINES]\n" ENV_DECLARATIONS "VECTOR VECLIGHT2;\nVECTOR AMBIENT;\n"
    PASS_HEAD ENV_STATIC_POSITION ENV2_BODY;

const char kEnvmap1Morph[] =
    "[VERTEXFORMAT]\n"
    "MORPH\n"
    "[DEFINES]\n" ENV_DECLARATIONS "VECTOR Interpolant;\n"
    PASS_HEAD ENV_MORPH_POSITION ENV1_BODY;

const char kEnvmap2Morph[] =
    "[VERTEXFORMAT]\n"
    "MORPH\n"
    "[DEFINES]\n" ENV_DECLARATIONS "VECTOR VECLIGHT2;\nVECTOR AMBIENT;\nVECTOR Interpolant;\n"
    PASS_HEAD ENV_MORPH_POSITION ENV2_BODY;

// ---------------------------------------------------------------------------
// Bump mapping: base map "tex" and bump map repeat over set 0, the light map at set 1, the
// light vectors at set 2.

#define BUMP_TEXTURES    \
  "TEXTURE tex;\n"       \
  "TEXTURE lightmap;\n"  \
  "TEXTURE vectors;\n"   \
  "TEXTURE bump;\n"

#define BUMP_MOVING_LIGHTS \
  "VECTOR vecLight1;\n"    \
  "VECTOR vecLight2;\n"    \
  "VECTOR vecLight3;\n"    \
  "VECTOR vecVar1;\n"      \
  "VECTOR vecVar2;\n"      \
  "VECTOR vecVar3;\n"

#define BUMP_STATES                  \
  "[RENDER_STATE]\n"                 \
  "Texture[0] tex\n"                 \
  "Texture[1] lightmap\n"            \
  "Texture[2] vectors\n"             \
  "Texture[3] bump\n"                \
  "TextureCoordinate[0] TexCoo0\n"   \
  "TextureCoordinate[1] TexCoo1\n"   \
  "TextureCoordinate[2] TexCoo2\n"   \
  "TextureCoordinate[3] TexCoo0\n"   \
  "Mip[0] Linear\n"                  \
  "Mip[1] Point\n"                   \
  "Mip[2] Point\n"                   \
  "Mip[3] Linear\n"

// D.rgb = 1 - the sum of the three moving lights' terms vecVarN / distance to vecLightN.
#define MOVING_LIGHT_TERM             \
  "[DIFFUSE]\n"                       \
  "g = inv(vecLight1 - p);\n"         \
  "acc = vecVar1 * g;\n"              \
  "g = inv(vecLight2 - p);\n"         \
  "g = vecVar2 * g;\n"                \
  "acc = acc + g;\n"                  \
  "g = inv(vecLight3 - p);\n"         \
  "g = vecVar3 * g;\n"                \
  "acc = acc + g;\n"                  \
  "d.x = 1.0 - acc.x;\n"              \
  "d.xyz = d.xxx;\n"                  \
  "d.w = 1.0;\n"                      \
  "oDiffuse = d;\n"

#define BUMP_READS                    \
  "[SHADER]\n"                        \
  "f.xy = fractionnal(Tex0.xy);\n"    \
  "b = sample(0, f.xy);\n"            \
  "nb = sample(3, f.xy);\n"           \
  "lv = sample(2, Tex2);\n"           \
  "k = dotbx2(nb, lv);\n"             \
  "m = sample(1, Tex1);\n"

#define BUMP_OUTPUT                   \
  "c.xyz = 2.0 * b.xyz * m.xyz * k.xyz;\n" \
  "c.w = b.w;\n"                      \
  "Out = c;\n"

const char kBumpMapping[] =
    "[VERTEXFORMAT]\n"
    "XYZ DIFFUSE TEX0 TEX1 TEX2\n"
    "[DEFINES]\n" BUMP_TEXTURES
    "MATRIX WORLD;\n"
    "MATRIX VIEWPROJ;\n"
    PASS_HEAD OBJECT_POSITION SET_PASS(0) SET_PASS(1) SET_PASS(2)
    BUMP_READS BUMP_OUTPUT BUMP_STATES
    "[END]\n";

const char kBumpMappingStencil[] =
    "[VERTEXFORMAT]\n"
    "XYZ DIFFUSE TEX0 TEX1 TEX2\n"
    "[DEFINES]\n"
    "MATRIX WORLD;\n"
    "MATRIX VIEWPROJ;\n"
    PASS_HEAD OBJECT_POSITION
    "[SHADER]\n"
    "Out = vec4(0.0, 0.0, 0.0, 1.0);\n"
    "[RENDER_STATE]\n"
    "[END]\n";

const char kBumpMappingAnimated[] =
    "[VERTEXFORMAT]\n"
    "XYZ DIFFUSE TEX0 TEX1 TEX2\n"
    "[DEFINES]\n" BUMP_TEXTURES
    "MATRIX WORLD;\n"
    "MATRIX VIEWPROJ;\n"
    BUMP_MOVING_LIGHTS
    PASS_HEAD OBJECT_POSITION MOVING_LIGHT_TERM SET_PASS(0) SET_PASS(1) SET_PASS(2)
    BUMP_READS
    "m.xyz = m.xyz * Diffuse.xyz;\n"
    BUMP_OUTPUT BUMP_STATES
    "[END]\n";

// Parallax from the height in the alpha of "displace", a highlight between the bump normal
// and the light vector seen along the eye direction carried in set 4, and a horizon test
// against the "horizon" map that darkens what the relief hides from the light.
const char kBumpMappingDisplace[] =
    "[VERTEXFORMAT]\n"
    "XYZ NORMAL DIFFUSE TEX0 TEX1 TEX2 TEX3\n"
    "[DEFINES]\n" BUMP_TEXTURES
    "TEXTURE displace;\n"
    "TEXTURE horizon;\n"
    "MATRIX WORLD;\n"
    "MATRIX VIEWPROJ;\n"
    BUMP_MOVING_LIGHTS
    "VECTOR Eye;\n"
    PASS_HEAD
    "[POSITION]\n"
    "p = iPos *4 WORLD;\n"
    "n = iNorm *3 WORLD;\n"
    "oPos = p *4 VIEWPROJ;\n"
    MOVING_LIGHT_TERM
    SET_PASS(0)
    SET_PASS(1)
    SET_PASS(2)
    "[MAPPING3]\n"
    "t = vec4(0.0, -1.0, 0.0, 0.0);\n"
    "h.x = n | t;\n"
    "h.x = abs(h.x);\n"
    "h.x = 1.0 - h.x;\n"
    "h.y = sge(h.x, 0.025);\n"
    "h.x = slt(h.x, 0.025);\n"
    "bn = t ^ n;\n"
    "e = vec4(0.0, 0.0, -1.0, 0.0);\n"
    "t = e ^ n;\n"
    "t = bn * h.y + t * h.x;\n"
    "bn = n ^ t;\n"
    "e = normalize(Eye - p);\n"
    "h.x = e | t;\n"
    "h.y = e | bn;\n"
    "h.xy = h.xy * iTexture3.xy;\n"
    "oTexture3.xy = h.xy;\n"
    "[MAPPING4]\n"
    "oTexture4.xy = iTexture3.xy;\n"
    "[SHADER]\n"
    "a = sample(3, Tex0);\n"
    "h.x = bx2(a.w);\n"
    "h.x = 0.04 * h.x;\n"
    "g = Tex0;\n"
    "g.x = g.x + h.x * Tex3.x;\n"
    "g.y = g.y - h.x * Tex3.y;\n"
    "g.xy = fractionnal(g.xy);\n"
    "k = sample(0, g.xy);\n"
    "m = sample(1, Tex1);\n"
    "k = k * m;\n"
    "k = k * Diffuse;\n"
    "nb = sample(4, g.xy);\n"
    "lv = sample(2, Tex2);\n"
    "hv.xyz = bx2(nb.xyz);\n"
    "u.xyz = bx2(lv.xyz);\n"
    "hv.xyz = hv.xyz - 0.5 * u.xyz;\n"
    "hl.x = Tex4 | hv;\n"
    "hl.x = saturate(hl.x);\n"
    "hl.x = hl.x * hl.x;\n"
    "kd = dotbx2(nb, lv);\n"
    "k.xyz = 2.0 * k.xyz * kd.xyz;\n"
    "k.w = 1.0 - k.w;\n"
    "k.w = k.w * kd.x;\n"
    "k.xyz = k.xyz + k.xyz * hl.x;\n"
    "wv = sample(2, Tex1);\n"
    "wv = bx2(wv);\n"
    "wv.z = -wv.x;\n"
    "wv.w = -wv.y;\n"
    // Names whose values are spent are used again: the fragment stage has 17 registers.
    "a = sample(5, g.xy);\n"
    "u = wv - a;\n"
    "m = vec4(1.0, 1.0, 1.0, 1.0);\n"
    "hv = vec4(0.0, 0.0, 0.0, 0.0);\n"
    "u = compare(u, m, hv);\n"
    "lv = vec4(0.5, 0.5, 0.5, 0.5);\n"
    "nb = dot4(lv, u);\n"
    "c.xyz = mix(k.xyz, hv.xyz, nb.xyz);\n"
    "c.w = k.w;\n"
    "Out = c;\n"
    "[RENDER_STATE]\n"
    "Texture[0] tex\n"
    "Texture[1] lightmap\n"
    "Texture[2] vectors\n"
    "Texture[3] displace\n"
    "Texture[4] bump\n"
    "Texture[5] horizon\n"
    "TextureCoordinate[0] TexCoo0\n"
    "TextureCoordinate[1] TexCoo1\n"
    "TextureCoordinate[2] TexCoo2\n"
    "TextureCoordinate[3] TexCoo0\n"
    "Mip[0] Linear\n"
    "Mip[1] Point\n"
    "Mip[2] Point\n"
    "Mip[3] Linear\n"
    "Blend False\n"
    "[END]\n";

const char kBumpMappingDisplaceStencil[] =
    "[VERTEXFORMAT]\n"
    "XYZ NORMAL DIFFUSE TEX0 TEX1 TEX2 TEX3\n"
    "[DEFINES]\n"
    "MATRIX WORLD;\n"
    "MATRIX VIEWPROJ;\n"
    "VECTOR Eye;\n"
    PASS_HEAD OBJECT_POSITION
    "[SHADER]\n"
    "Out = vec4(0.0, 0.0, 0.0, 1.0);\n"
    "[RENDER_STATE]\n"
    "Blend False\n"
    "[END]\n";

}  // namespace

// ---------------------------------------------------------------------------
// The effect buffers and their table.

CVertexBuffer effect_hll_diffuse;
CVertexBuffer effect_hll_diffuse_alphatest;
CVertexBuffer effect_hll_diffuse_model;
CVertexBuffer effect_hll_diffuse_alphatest_model;
CVertexBuffer effect_hll_diffuse_nomap;
CVertexBuffer effect_hll_quads;
CVertexBuffer effect_hll_quads_blend;
CVertexBuffer effect_hll_quads_snd;
CVertexBuffer effect_hll_quads_alphatest;
CVertexBuffer effect_hll_quad2;
CVertexBuffer effect_hll_quadblur;
CVertexBuffer effect_hll_quadbump;
CVertexBuffer effect_hll_quadspec;
CVertexBuffer effect_hll_quadglow;
CVertexBuffer effect_hll_quadglow2;
CVertexBuffer effect_hll_multi00;
CVertexBuffer effect_hll_multi00_at;
CVertexBuffer effect_hll_multi01;
CVertexBuffer effect_hll_multi01_at;
CVertexBuffer effect_hll_multi10;
CVertexBuffer effect_hll_multi10_at;
CVertexBuffer effect_hll_multi11;
CVertexBuffer effect_hll_multi11_at;
CVertexBuffer effect_hll_TNL_morph;
CVertexBuffer effect_hll_TNL_specular_morph;
CVertexBuffer effect_hll_TNL_morph_alphatest;
CVertexBuffer effect_hll_TNL_specular_morph_alphatest;
CVertexBuffer effect_hll_TNL;
CVertexBuffer effect_hll_TNL_alphatest;
CVertexBuffer effect_hll_TNL_specular;
CVertexBuffer effect_hll_TNL_specular_alphatest;
CVertexBuffer effect_hll_stencil_simple;
CVertexBuffer effect_hll_stencil_alternative;
CVertexBuffer effect_hll_stencil_simple_morph;
CVertexBuffer effect_hll_stencil_alternative_morph;
CVertexBuffer effect_hll_envmap1;
CVertexBuffer effect_hll_envmap2;
CVertexBuffer effect_hll_envmap1_morph;
CVertexBuffer effect_hll_envmap2_morph;
CVertexBuffer effect_hll_bump_mapping;
CVertexBuffer effect_hll_bump_mapping_s;
CVertexBuffer effect_hll_bump_mapping_anim;
CVertexBuffer effect_hll_bump_mapping_displacement;
CVertexBuffer effect_hll_bump_mapping_displacement_s;

BuiltinEffect BUILTIN[] = {
    {&effect_hll_diffuse, kDiffuse, "DIFFUSE", 1},
    {&effect_hll_diffuse_alphatest, kDiffuseAlphaTest, "DIFFUSEAT", 1},
    {&effect_hll_diffuse_model, kDiffuseModel, "DIFFUSEMDL", 1},
    {&effect_hll_diffuse_alphatest_model, kDiffuseAlphaTestModel, "DIFFUSEATMDL", 1},
    {&effect_hll_diffuse_nomap, kDiffuseOnly, "DIFFUSEONLY", 1},
    {&effect_hll_quads, kQuads, "QUADS", 1},
    {&effect_hll_quads_blend, kQuadsBlend, "QUADSBLEND", 1},
    {&effect_hll_quads_snd, kQuads, "QUADS", 1},
    {&effect_hll_quads_alphatest, kQuadsAlphaTest, "QUADSAT", 1},
    {&effect_hll_quad2, kQuad2, "QUAD2", 1},
    {&effect_hll_quadblur, kQuadBlur, "QUADBLUR", 1},
    {&effect_hll_quadbump, kQuadBump, "QUADBUMP", 1},
    {&effect_hll_quadspec, kQuadSpec, "QUADSPEC", 1},
    {&effect_hll_quadglow, kQuadGlow, "QUADGLOW", 1},
    {&effect_hll_quadglow2, kQuadGlow2, "QUADGLOW2", 1},
    {&effect_hll_multi00, kMulti00, "MULTI00", 0},
    {&effect_hll_multi00_at, kMulti00At, "MULTI00AT", 0},
    {&effect_hll_multi01, kMulti01, "MULTI01", 0},
    {&effect_hll_multi01_at, kMulti01At, "MULTI01AT", 0},
    {&effect_hll_multi10, kMulti10, "MULTI10", 0},
    {&effect_hll_multi10_at, kMulti10At, "MULTI10AT", 0},
    {&effect_hll_multi11, kMulti11, "MULTI11", 0},
    {&effect_hll_multi11_at, kMulti11At, "MULTI11AT", 0},
    {&effect_hll_TNL_morph, kTnlMorph, "TNL MORPH", 0},
    {&effect_hll_TNL_specular_morph, kTnlSpecularMorph, "TNL SPECULAR MORPH", 0},
    {&effect_hll_TNL_morph_alphatest, kTnlMorphAlphaTest, "TNL MORPH AT", 0},
    {&effect_hll_TNL_specular_morph_alphatest, kTnlSpecularMorphAlphaTest, "TNL SPECULAR MORPH AT", 0},
    {&effect_hll_TNL, kTnl, "TNL", 0},
    {&effect_hll_TNL_alphatest, kTnlAlphaTest, "TNL ALPHA", 0},
    {&effect_hll_TNL_specular, kTnlSpecular, "TNL SPECULAR", 0},
    {&effect_hll_TNL_specular_alphatest, kTnlSpecularAlphaTest, "TNL SPECULAR_ALPHA", 0},
    {&effect_hll_stencil_simple, kStencilSimple, "STENCIL SIMPLE", 0},
    {&effect_hll_stencil_alternative, kStencilAlternative, "STENCIL ALTERNATIVE", 0},
    {&effect_hll_stencil_simple_morph, kStencilSimpleMorph, "STENCIL SIMPLE MORPH", 0},
    {&effect_hll_stencil_alternative_morph, kStencilAlternativeMorph, "STENCIL ALTERNATIVE MORPH", 0},
    {&effect_hll_envmap1, kEnvmap1, "ENVMAP 1", 0},
    {&effect_hll_envmap2, kEnvmap2, "ENVMAP 2", 0},
    {&effect_hll_envmap1_morph, kEnvmap1Morph, "ENVMAP 1 MORPH", 0},
    {&effect_hll_envmap2_morph, kEnvmap2Morph, "ENVMAP 2 MORPH", 0},
    {&effect_hll_bump_mapping, kBumpMapping, "BUMP MAPPING", 0},
    {&effect_hll_bump_mapping_s, kBumpMappingStencil, "BUMP MAPPING STENCIL", 0},
    {&effect_hll_bump_mapping_anim, kBumpMappingAnimated, "BUMP MAPPING ANIMATED", 0},
    {&effect_hll_bump_mapping_displacement, kBumpMappingDisplace, "BUMP MAPPING DISPLACE", 0},
    {&effect_hll_bump_mapping_displacement_s, kBumpMappingDisplaceStencil, "BUMP MAPPING DISPLACE STENCIL", 0},
    {nullptr, nullptr, nullptr, 0},
};
