// The selection effects: two glows that blur and tint a selection mask, the
// black edge effect, and eight effects that draw selected world and added
// objects over a cutout texture (the N forms take buffers with normals).
#include "editor/viewport/seleffects.h"

#include <string.h>  // Required for: strlen(), memcpy()

#include "render/api.h"           // Required for: Render, LOGING, LIB3DLog()
#include "render/vertexbuffer.h"  // Required for: CVertexBuffer

CVertexBuffer* eff_dof = nullptr;
CVertexBuffer* eff_dof2 = nullptr;
CVertexBuffer* eff_edges = nullptr;
CVertexBuffer* eff_sel_added = nullptr;
CVertexBuffer* eff_sel_addedN = nullptr;
CVertexBuffer* eff_sel = nullptr;
CVertexBuffer* eff_sel2 = nullptr;
CVertexBuffer* eff_sel_ts = nullptr;
CVertexBuffer* eff_selN = nullptr;
CVertexBuffer* eff_sel2N = nullptr;
CVertexBuffer* eff_sel_tsN = nullptr;
int varInitShadersSelection = 0;

namespace {

// clang-format off
// The eight reads around pos at distance s, four along the axes and four on the
// diagonals (0.7 s on each axis).
#define SEL_QUAD_FUNCTION            \
  "[PSFUNCTIONS]\n"                  \
  "vec4 quad(vec2 pos,float s)\n" \
  "{\n"                              \
  "d.x = s * 0.7;\n"                 \
  "p.x = pos.x - s;\n"               \
  "p.y = pos.y;\n"                   \
  "sum = sample(0,p.xy);\n"          \
  "p.x = pos.x + s;\n"               \
  "r = sample(0,p.xy);\n"            \
  "sum = sum + r;\n"                 \
  "p.x = pos.x;\n"                   \
  "p.y = pos.y + s;\n"               \
  "r = sample(0,p.xy);\n"            \
  "sum = sum + r;\n"                 \
  "p.y = pos.y - s;\n"               \
  "r = sample(0,p.xy);\n"            \
  "sum = sum + r;\n"                 \
  "p.x = pos.x + d.x;\n"             \
  "p.y = pos.y + d.x;\n"             \
  "r = sample(0,p.xy);\n"            \
  "sum = sum + r;\n"                 \
  "p.y = pos.y - d.x;\n"             \
  "r = sample(0,p.xy);\n"            \
  "sum = sum + r;\n"                 \
  "p.x = pos.x - d.x;\n"             \
  "p.y = pos.y + d.x;\n"             \
  "r = sample(0,p.xy);\n"            \
  "sum = sum + r;\n"                 \
  "p.y = pos.y - d.x;\n"             \
  "r = sample(0,p.xy);\n"            \
  "sum = sum + r;\n"                 \
  "sum;\n"                           \
  "};\n"

#define SEL_GLOW_HEAD       \
  "[VERTEXFORMAT]\n"        \
  "XYZ DIFFUSE TEX0\n"      \
  "[DEFINES]\n"             \
  "TEXTURE Tex;\n"          \
  "MATRIX PROJ;\n"          \
  "VECTOR ALPHA;\n"         \
  "PSVECTOR BLEND;\n"       \
  "PSVECTOR TEINTE;\n"      \
  "[TECHNIQUE]\n"           \
  "Model3\n"                \
  "[PASS0]\n"               \
  "[POSITION]\n"            \
  "oPos = iPos *4 PROJ;\n"  \
  "[MAPPING0]\n"            \
  "oTexture0.xy = iTexture0.xy;\n" \
  "[SHADER]\n"              \
  "tmp = coord(Tex0);\n"    \
  "col = sample(0,tmp.xy);\n" \
  "col += 3.0 * col;\n"

// Above 0.025 the mask takes the tint and a raised alpha; below, it keeps its
// colour and mostly falls to the final cut.
#define SEL_GLOW_TAIL                  \
  "if (col.a>0.025)\n"                 \
  "{\n"                                \
  "col.rgb=TEINTE.rgb;\n"              \
  "col.a=pow(col.a,0.75);\n"           \
  "}\n"                                \
  "Out = col * BLEND.xxxx;\n"          \
  "if (Out.a<0.05) discard;\n"         \
  SEL_QUAD_FUNCTION                    \
  "[RENDER_STATE]\n"                   \
  "ShadeMode Smooth\n"                 \
  "Blend True\n"                       \
  "SrcBlend SrcAlpha\n"                \
  "DstBlend InvSrcAlpha\n"             \
  "Texture[0] Tex\n"                   \
  "TextureCoordinate[0] TexCoo0\n"     \
  "Mip[0] Point\n"                     \
  "[END]\n"

const char kDof[] = SEL_GLOW_HEAD
    "val = vec4(0.0,0.004,0.0,0.0);\n"
    "val.x += val.y;\n"
    "col += quad(tmp.xy,val.x);\n"
    "val.x += val.y;\n"
    "col += quad(tmp.xy,val.x);\n"
    "col.rgba = col.rgba * 0.08;\n" SEL_GLOW_TAIL;

const char kDof2[] = SEL_GLOW_HEAD
    "val = vec4(0.0,0.003,0.0,0.0);\n"
    "val.x += val.y;\n"
    "col += quad(tmp.xy,val.x);\n"
    "col.rgba = col.rgba * 0.088;\n" SEL_GLOW_TAIL;

const char kEdges[] =
    "[VERTEXFORMAT]\n"
    "XYZ DIFFUSE\n"
    "[DEFINES]\n"
    "MATRIX MODEL;\n"
    "[TECHNIQUE]\n"
    "[PASS0]\n"
    "[POSITION]\n"
    "oPos = iPos *4 MODEL;\n"
    "[SHADER]\n"
    "Out = vec4(0,0,0,1);\n"
    "[END]\n";

// The selection effects share their head, mapping, texture read and cutout.
#define SEL_DEFINES(format)   \
  "[VERTEXFORMAT]\n"          \
  format "\n"                 \
  "[DEFINES]\n"               \
  "TEXTURE Tex;\n"            \
  "MATRIX WORLD;\n"           \
  "MATRIX VIEWPROJ;\n"

#define SEL_POSITION          \
  "[TECHNIQUE]\n"             \
  "Model3\n"                  \
  "[PASS0]\n"                 \
  "[POSITION]\n"              \
  "pos = iPos *4 WORLD;\n"    \
  "oPos = pos *4 VIEWPROJ;\n"

#define SEL_READ                       \
  "[MAPPING0]\n"                       \
  "oTexture0.xy = iTexture0.xy;\n"     \
  "[SHADER]\n"                         \
  "tmp = coord(Tex0);\n"               \
  "col = sample(0,tmp.xy);\n"          \
  "if (col.a<0.0313) discard;\n"

#define SEL_TEXTURE_STATES            \
  "Texture[0] Tex\n"                  \
  "TextureCoordinate[0] TexCoo0\n"    \
  "[END]\n"

#define SEL_OPAQUE "[RENDER_STATE]\n" SEL_TEXTURE_STATES
#define SEL_ADDITIVE     \
  "[RENDER_STATE]\n"     \
  "Blend True\n"         \
  "SrcBlend SrcAlpha\n"  \
  "DstBlend One\n" SEL_TEXTURE_STATES

#define SEL_TIMES_TWO                               \
  "Out.rgb = 2.0 * Diffuse.rgb * col.rgb;\n"        \
  "Out.rgb = clamp(Out.rgb,0.0,1.0);\n"             \
  "Out.a = 1.0;\n"

const char kSelAdded[] = SEL_DEFINES("XYZ DIFFUSE TEX0")
    "VECTOR COLOR;\n" SEL_POSITION
    "[DIFFUSE]\n"
    "oDiffuse = iDiffuse.bbbb*COLOR;\n" SEL_READ SEL_TIMES_TWO SEL_OPAQUE;

// Lit from below: the shade runs from 1 for a normal pointing down to 0.3 (its
// floor) for one pointing up.
const char kSelAddedN[] = SEL_DEFINES("XYZ NORMAL TEX0")
    "VECTOR COLOR;\n" SEL_POSITION
    "N = iNorm *3 WORLD;\n"
    "[DIFFUSE]\n"
    "s.x = N.x+N.z-N.y;\n"
    "s.x = clamp(s.x,0.3,1.0);\n"
    "oDiffuse = s.xxxx * COLOR.rgba;\n" SEL_READ SEL_TIMES_TWO SEL_OPAQUE;

const char kSel[] = SEL_DEFINES("XYZ DIFFUSE TEX0") SEL_POSITION
    "[DIFFUSE]\n"
    "oDiffuse = iDiffuse;\n" SEL_READ
    "Out.rgb = col.rgb * Diffuse.rgb;\n"
    "Out.a = 0.65;\n" SEL_ADDITIVE;

const char kSel2[] = SEL_DEFINES("XYZ DIFFUSE TEX0") SEL_POSITION
    "[DIFFUSE]\n"
    "oDiffuse = iDiffuse;\n" SEL_READ
    "Out.rgb = Diffuse.rgb;\n"
    "Out.a = 0.3;\n" SEL_ADDITIVE;

const char kSelTs[] = SEL_DEFINES("XYZ DIFFUSE TEX0")
    "VECTOR Color;\n" SEL_POSITION
    "[DIFFUSE]\n"
    "oDiffuse = Color;\n" SEL_READ
    "Out.rgb = Diffuse.rgb;\n"
    "Out.a = 1.0;\n" SEL_OPAQUE;

const char kSelN[] = SEL_DEFINES("XYZ NORMAL TEX0")
    "VECTOR Color;\n" SEL_POSITION
    "[DIFFUSE]\n"
    "oDiffuse.rgb = Color.rgb;\n"
    "oDiffuse.a = 1.0;\n" SEL_READ
    "Out.rgb = Diffuse.rgb;\n"
    "Out.a = 0.3;\n" SEL_ADDITIVE;

const char kSel2N[] = SEL_DEFINES("XYZ NORMAL TEX0") SEL_POSITION
    "[DIFFUSE]\n"
    "oDiffuse = vec4(0.25,1.0,1.0,1.0);\n" SEL_READ
    "Out.rgb = Diffuse.rgb;\n"
    "Out.a = 0.2;\n" SEL_ADDITIVE;

const char kSelTsN[] = SEL_DEFINES("XYZ NORMAL TEX0")
    "VECTOR Color;\n" SEL_POSITION
    "[DIFFUSE]\n"
    "oDiffuse = Color;\n" SEL_READ
    "Out.rgb = Diffuse.rgb;\n"
    "Out.a = 0.65;\n" SEL_OPAQUE;

// clang-format on

// The first three (the glows and the edges) sample no scene texture.
const int kTextureless = 3;

}  // namespace

const SelectionEffect SelectionEffects[SELECTION_EFFECTS] = {
    {"eff_dof", &eff_dof, kDof},
    {"eff_dof2", &eff_dof2, kDof2},
    {"eff_edges", &eff_edges, kEdges},
    {"eff_sel_added", &eff_sel_added, kSelAdded},
    {"eff_sel_addedN", &eff_sel_addedN, kSelAddedN},
    {"eff_sel", &eff_sel, kSel},
    {"eff_sel2", &eff_sel2, kSel2},
    {"eff_sel_ts", &eff_sel_ts, kSelTs},
    {"eff_selN", &eff_selN, kSelN},
    {"eff_sel2N", &eff_sel2N, kSel2N},
    {"eff_sel_tsN", &eff_sel_tsN, kSelTsN},
};

void InitShadersSelection() {
  if (varInitShadersSelection) return;
  varInitShadersSelection = 1;
  for (int i = 0; i < SELECTION_EFFECTS; i++) {
    const SelectionEffect& e = SelectionEffects[i];
    if (LOGING) LIB3DLog(e.name);
    CVertexBuffer* vb = new CVertexBuffer;
    vb->SetAPI(&Render);
    vb->BasicEffect();
    // The compiler may write into its text: it gets its own copy.
    const size_t n = strlen(e.source) + 1;
    char* text = new char[n];
    memcpy(text, e.source, n);
    FreeShaderMessage(vb->SetVertexProgram(text));
    delete[] text;
    vb->resetAssignation();
    if (i >= kTextureless) vb->setTextureAssociation("Tex", 1);
    *e.effect = vb;
  }
}

void KillShadersSelection() {
  if (!varInitShadersSelection) return;
  for (const SelectionEffect& e : SelectionEffects) {
    if (!*e.effect) continue;
    (*e.effect)->Release();
    delete *e.effect;
    *e.effect = nullptr;
  }
}
