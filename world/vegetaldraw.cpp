// The drawing of a vegetal: the four built-in tree effects (wood, leaves with
// alpha test, and both blended between WORLD and DISTORT in sway mode) and the
// level buffers drawn with them.
#include <string>

#include "foundation/matrix.h"
#include "render/api.h"
#include "render/backend.h"  // Required for: RenderOpenGL()
#include "render/vertexbuffer.h"
#include "world/vegetal.h"

namespace {

#define TREE_DEFINES         \
  "CONST zero;\n"            \
  "CONST one=1.0,1.0,1.0,1.0;\n" \
  "TEXTURE Tex;\n"           \
  "MATRIX WORLD;\n"          \
  "MATRIX VIEWPROJ;\n"       \
  "VECTOR Light;\n"          \
  "VECTOR Camera;\n"         \
  "VECTOR Ambient;\n"        \
  "VECTOR Color;\n"

#define TREE_LIGHT           \
  "u=normalise(Light);\n"    \
  "N=normalise(N);\n"        \
  "oPos=tPos*4VIEWPROJ;\n"   \
  "[DIFFUSE]\n"              \
  "u.x=(u|N);\n"             \
  "u=u.xxxx*Color;\n"        \
  "u=max(u,zero);\n"         \
  "u=u+Ambient;\n"           \
  "u=min(u,one);\n"          \
  "oDiffuse=u;\n"            \
  "[MAPPING0]\n"             \
  "oTexture0.xy=iTexture0.xy;\n" \
  "[SHADER]\n"               \
  "Out = sample(0,Tex0);\n"  \
  "Out.rgb = Out.rgb * Diffuse.rgb;\n"

#define TREE_PLACE "tPos=iPos*4WORLD;\nN=iNorm*3WORLD;\n"
#define TREE_BLEND_PLACE                                                   \
  "tPos=iWeights.xxxx*(iPos*4WORLD) + iWeights.yyyy*(iPos*4DISTORT);\n" \
  "N=iWeights.xxxx*(iNorm*3WORLD) + iWeights.yyyy*(iNorm*3DISTORT);\n"

#define TREE_WOOD_STATES \
  "Blend False\n"         \
  "Texture[0] Tex\n"      \
  "ZBuffer True\n"        \
  "ZBufferWrite True\n"   \
  "Mip[0] Linear\n"       \
  "Mag[0] Linear\n"       \
  "Min[0] Linear\n"

#define TREE_LEAF_STATES           \
  "ShadeMode Smooth\n"             \
  "Blend False\n"                  \
  "Texture[0] Tex\n"               \
  "ZBuffer True\n"                 \
  "ZBufferWrite True\n"            \
  "TextureCoordinate[0] TexCoo0\n" \
  "Mip[0] Linear\n"                \
  "Mag[0] Linear\n"                \
  "Min[0] Linear\n"                \
  "AlphaTest True\n"               \
  "AlphaRef 0x80\n"                \
  "AlphaFunc Greater\n"

const char kWood[] =
    "[VERTEXFORMAT]\nXYZ NORMAL TEX0\n[DEFINES]\n" TREE_DEFINES
    "[TECHNIQUE] Model3\n[PASS0]\n[POSITION]\n" TREE_PLACE TREE_LIGHT
    "[RENDER_STATE]\n" TREE_WOOD_STATES
    "TextureCoordinate[0] TexCoo0\n"
    "[END]\n";

const char kLeaves[] =
    "[VERTEXFORMAT]\nXYZ NORMAL TEX0\n[DEFINES]\n" TREE_DEFINES
    "[TECHNIQUE] Model3\n[PASS0]\n[POSITION]\n" TREE_PLACE TREE_LIGHT
    "[RENDER_STATE]\n" TREE_LEAF_STATES "[END]\n";

const char kWoodBlend[] =
    "[VERTEXFORMAT]\nXYZ NORMAL BLEND TEX0\n[DEFINES]\n" TREE_DEFINES
    "MATRIX DISTORT;\n"
    "CONST med=0.5,0.5,0.5,0.5;\n"
    "[TECHNIQUE] Model3\n[PASS0]\n[POSITION]\n" TREE_BLEND_PLACE TREE_LIGHT
    "[RENDER_STATE]\n" TREE_WOOD_STATES
    "Mip[1] Linear\n"
    "Mag[1] Linear\n"
    "Min[1] Linear\n"
    "TextureCoordinate[0] TexCoo0\n"
    "[END]\n";

const char kLeavesBlend[] =
    "[VERTEXFORMAT]\nXYZ NORMAL BLEND TEX0\n[DEFINES]\n" TREE_DEFINES
    "MATRIX DISTORT;\n"
    "[TECHNIQUE] Model3\n[PASS0]\n[POSITION]\n" TREE_BLEND_PLACE TREE_LIGHT
    "[RENDER_STATE]\n" TREE_LEAF_STATES "AlphaArg2[0] Texture\n[END]\n";

const char* const kLogNames[4] = {"_gen_vegetal_effect_tronc", "_gen_vegetal_effect_feuilles",
                                  "_gen_vegetal_effect_tronc_blend", "_gen_vegetal_effect_feuilles_blend"};

CVertexBuffer* effects[4] = {};
C3DAPIBASE* effectsApi = nullptr;

// Render-state kinds and values of the pass.
const int kCulling = 4, kCullValue = 5, kBlending = 6, kAlphaTest = 21, kAlphaTestOff = 265;
// Slots outside the texture table draw with no texture.
const int kNoTexture = 1 << 30;
const int kTextureSlots = 448;

}  // namespace

const char* const script_tronc = kWood;
const char* const script_feuilles = kLeaves;
const char* const script_tronc_blend = kWoodBlend;
const char* const script_feuilles_blend = kLeavesBlend;

CVertexBuffer* VegetalEffect(int kind) { return kind >= 0 && kind < 4 ? effects[kind] : nullptr; }

void ReleaseVegetalEffects() {
  for (CVertexBuffer*& fx : effects) ReleaseVertexBuffer(fx);
  effectsApi = nullptr;
}

void CreateVegetalEffects(C3DAPIBASE* api) {
  if (!api) return;
  if (effectsApi && effectsApi != api) ReleaseVegetalEffects();
  const char* const texts[4] = {script_tronc, script_feuilles, script_tronc_blend, script_feuilles_blend};
  for (int k = 0; k < 4; ++k) {
    if (effects[k]) continue;
    if (LOGING) LIB3DLog(kLogNames[k]);
    CVertexBuffer* fx = new CVertexBuffer;
    fx->SetAPI(api);
    fx->BasicEffect();
    // A text that does not compile leaves the buffer with what the compiler gave it.
    std::string copy = texts[k];
    FreeShaderMessage(fx->SetVertexProgram(&copy[0]));
    effects[k] = fx;
  }
  effectsApi = api;
}

void CVegetal::draw(CVector camera, CVector light) {
  CVector ambient = {0.2f, 0.2f, 0.2f}, colour = {1, 1, 1};
  draw(camera, light, ambient, colour);
}

void CVegetal::draw(CVector camera, CVector light, CVector ambient, CVector colour) {
  if (!api || !params) return;
  CreateVegetalEffects(api);
  int levels = params->levels;
  levels = levels < 0 ? 0 : levels > VEGETAL_LEVELS - 1 ? VEGETAL_LEVELS - 1 : levels;
  const int first = leavesOnly ? levels : 0;
  const bool sway = mode == 1;
  CVertexBuffer* leaves = effects[sway ? VEGETAL_EFFECT_LEAVES_BLEND : VEGETAL_EFFECT_LEAVES];
  CVertexBuffer* wood = effects[sway ? VEGETAL_EFFECT_WOOD_BLEND : VEGETAL_EFFECT_WOOD];
  api->SetParams(kCulling, kCullValue);
  CMatrix distortion;
  if (sway) {
    distortion.Id();
    distortion.RotationDegre(distort[0], distort[1], distort[2]);
    distortion = distortion * (RenderOpenGL() ? api->apiWorld : api->world) * api->reflection;
  }
  api->SetParams(kBlending, 0);
  const CVector toLight = {-light.x, -light.y, -light.z};
  for (int j = first; j <= levels; ++j) {
    if (!buffers[j]) continue;
    CVertexBuffer* fx = tex[j] == tex[levels] ? leaves : wood;
    if (fx) {
      fx->setTexture("Tex", tex[j] >= 0 && tex[j] < kTextureSlots ? tex[j] : kNoTexture);
      fx->setVector("Camera", camera);
      fx->setVector("Light", toLight);
      fx->setVector("Color", colour);
      fx->setVector("Ambient", ambient);
      fx->setMatrixViewProj("VIEWPROJ");
      fx->setMatrixWorld("WORLD");
      if (sway) fx->setMatrix("DISTORT", distortion);
    }
    api->SetEffect(fx);
    api->SetVertexBuffer(buffers[j]);
    api->DrawVertexBuffer();
    api->SetEffect(nullptr);
  }
  api->SetParams(kAlphaTest, kAlphaTestOff);
}
