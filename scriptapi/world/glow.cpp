// Glow images, the glow pass settings, the bubble, smoke and wave effects and
// the scene's height map.
#include "scriptapi/world/glow.h"

#include <math.h>

#include "editor/text/editinput.h"  // Required for: RENDERX, RENDERY
#include "foundation/globals.h"     // Required for: Camera, MVIEW, STENCILSHADOW_MANIA
#include "foundation/matrix.h"
#include "mesh/object/object3d.h"
#include "render/api.h"  // Required for: Render
#include "render/vertexbuffer.h"
#include "scene/qel.h"
#include "script/expression.h"  // Required for: SCRIPT_RUNTIME_ERROR
#include "scriptapi/builtin.h"
#include "scriptapi/world/effecttexts.h"
#include "scriptapi/world/passes.h"        // Required for: secondary_rendertarget, scale_rendertarget, TEXTURESHIFT
#include "scriptapi/world/shaderparams.h"  // Required for: ScriptTextureNumber()

float GLOW_PARAM_VALUE_MISC = 0.1f;
float GLOW_PARAM_VALUE_MISC_K = 48.0f;
int MEGA_GLOW = -1;
int MEGA_GLOW_FOCUS = -1;
int SHADOWS_GLOW_ACTIVATED = 0;

CVertexBuffer *effheight = nullptr, *vb_bubble_fx = nullptr, *vb_smoke_fx = nullptr, *vb_wave_fx = nullptr;
CVertexBuffer *vb_bubble = nullptr, *vb_smoke = nullptr, *vb_wave = nullptr;

namespace {

#define OBJECT_FX_HEAD(extra)                                                                               \
  "[VERTEXFORMAT]\n\tXYZ NORMAL TEX0\n[DEFINES]\n\tMATRIX WORLD;\n\tMATRIX VIEWPROJ;\n" extra              \
  "\tVECTOR Scale;\n\tPSVECTOR Color;\n\tPSVECTOR Ambient;\n\tVECTOR Light;\n\tCONST zero;\n"                \
  "\tCONST one=1.0,1.0,1.0,1.0;\n\tCONST med=0.5,0.3;\n\tTEXTURE Env;\n\tPSCONST psone=0.2,0.2,0.8,1.0;\n" \
  "[TECHNIQUE]\n\tModel3\n[PASS0]\n"
#define OBJECT_FX_STATES(extra)                                                                                \
  "\t[RENDER_STATE]\n\t\tShadeMode Smooth\n\t\tBlend True\n\t\tSrcBlend SrcAlpha\n\t\tDstBlend InvSrcAlpha\n"   \
  "\t\tTexture[0] Env\n\t\tZBuffer True\n" extra "\t\tTextureCoordinate[0] TexCoo0\n\t\tMip[0] Linear\n"       \
  "\t\tMag[0] Linear\n\t\tMin[0] Linear\n[END]\n"
#define SMOKE_SHADER_HEAD                                                                                  \
  "\t[SHADER]\n\t\tval =coord(Tex0);\n\t\tOut = sample(0,val.xy);\n\t\tOut.rgb = Out.rgb * Color.rgb;\n" \
  "\t\ts.x = norm( Out.xyz );\n"
#define SMOKE_SHADER_TAIL "\t\tOut.rgb = max( Out.rgb , Ambient.rgb );\n\t\tOut.a = Color.a * s.x;\n"

const char kBubble[] = OBJECT_FX_HEAD("\tMATRIX MATLIGHT;\n")
    "\t[POSITION]\n\t\tpos=iPos;\n\t\tpos.xyz=pos.xyz*Scale.xyz;\n\t\ttPos = pos *4 WORLD;\n"
    "\t\ttNorm = iNorm *3 MATLIGHT;\n\t\tN = normalise( tNorm );\n\t\tcol.x = ( N | Light );\n"
    "\t\toPos = tPos *4 VIEWPROJ;\n"
    "\t[DIFFUSE]\n\t\tcol.x = max( -col.x , 0.0 );\n\t\toDiffuse.rgb = col.xxx;\n\t\toDiffuse.a = 1.0;\n"
    "\t[MAPPING0]\n\t\toTexture0.x = med.x - med.x * N.x;\n\t\toTexture0.y = med.x + med.x * N.y;\n"
    "\t[SHADER]\n\t\tOut = sample(0,Tex0);\n\t\tOut.rgb = Out.rgb + Diffuse.rgb;\n\t\tOut.rgb = Out.rgb * Color.rgb;\n"
    "\t\tOut.rgb = max( Out.rgb , Ambient.rgb );\n\t\tOut.a = Color.a;\n" OBJECT_FX_STATES("");
const char kSmoke[] = OBJECT_FX_HEAD("")
    "\t[POSITION]\n\t\tpos=iPos;\n\t\tpos.xy=pos.xy*Scale.yy;\n\t\tpos.x=pos.x + 0.6*Scale.x*sin(Scale.z+pos.y);\n"
    "\t\ttPos = pos *4 WORLD;\n\t\toPos = tPos *4 VIEWPROJ;\n"
    "\t[MAPPING0]\n\t\toTexture0.x = iTexture0.x;\n\t\toTexture0.y = iTexture0.y+0.07*Scale.z;\n"
    "\t\toTexture0.z = iTexture0.y;\n" SMOKE_SHADER_HEAD "\t\ts.x *=1-val.z;\n" SMOKE_SHADER_TAIL
    OBJECT_FX_STATES("\t\tZBufferWrite False\n");
const char kWave[] = OBJECT_FX_HEAD("")
    "\t[POSITION]\n\t\tpos=iPos;\n\t\ts.x = (1.0 + iTexture0.y) * Scale.y;\n\t\tpos.xz = pos.xz * Scale.xz * s.x;\n"
    "\t\ttPos = pos *4 WORLD;\n\t\toPos = tPos *4 VIEWPROJ;\n"
    "\t[MAPPING0]\n\t\toTexture0.xy = iTexture0.xy;\n" SMOKE_SHADER_HEAD SMOKE_SHADER_TAIL
    OBJECT_FX_STATES("\t\tZBufferWrite False\n");
const char kRelief[] =
    "[VERTEXFORMAT]\n\tXYZ NORMAL TEX0\n[DEFINES]\n\tMATRIX WORLD;\n\tMATRIX VIEWPROJ;\n\tPSVECTOR H;\n"
    "[TECHNIQUE]\n\tModel3\n[PASS0]\n"
    "\t[POSITION]\n\t\tpos = iPos *4 WORLD;\n\t\toPos = pos *4 VIEWPROJ;\n"
    "\t[MAPPING0]\n\t\toTexture0.xy = iTexture0.xy;\n\t\toTexture0.z = pos.y;\n"
    "\t[SHADER]\n\t\ttmp = coord(Tex0);\n\t\ttmp.x = (tmp.z-H.x)/H.y;\n\t\tOut = halfValue16ToRGB(-1.0,tmp.x);\n"
    "\t[RENDER_STATE]\n\t\tBlend False\n\t\tMip[0] Linear\n\t\tMag[0] Linear\n\t\tMin[0] Linear\n"
    "\t\tTextureCoordinate[0] TexCoo0\n\t\tZBuffer True\n\t\tZBufferWrite True\n[END]\n";

enum { FORMAT = 2097293, GLOW_TARGET = 50039, GLOW_RESULT = 50040, GLOW_SURFACE_INDEX = 2 };
enum { SECONDARY1 = 50038, SECONDARY9 = 50046, PRIMARY = 13, TARGET_RECORD = 74, SHIFT = 2048 };
enum { DEPTH = 1, CULL = 4, BLEND = 6, ASPECT = 8, TARGET = 9, ZBIAS = 11, ALPHA = 21, ALPHA_OFF = 265 };

QEL* S() { return ActualScene; }

CVertexBuffer* Effect(CVertexBuffer** fx, const char* text) {
  if (!*fx) *fx = NewEffectFromText(text, "an object effect");
  return *fx;
}

CVertexBuffer* Geometry(CObject3D* o) {
  CVertexBuffer* vb = new CVertexBuffer;
  vb->SetAPI(&Render);
  vb->CreateFrom2(o, FORMAT);
  o->Free();
  return vb;
}

void Corner(CVertex* v, float x, float y, float z, float u, float w) {
  v->Stok.Init(x, y, z);
  v->Map.x = u;
  v->Map.y = w;
}

// Sixteen quads of four vertices, quad i's corners from the maker; the wave's
// faces turn the other way.
template <typename Quad>
CObject3D* Strip(Quad quad, bool wave) {
  CObject3D* o = new CObject3D;
  o->Init(64, 32);
  for (int i = 0; i < 16; ++i) {
    quad(i, &o->Vertices[4 * i]);
    const int a = 4 * i;
    CFace* f = &o->Faces[2 * i];
    if (wave) {
      f[0].Init(a, a + 2, a + 1);
      f[1].Init(a, a + 3, a + 2);
    } else {
      f[0].Init(a, a + 1, a + 2);
      f[1].Init(a, a + 2, a + 3);
    }
    for (int k = 0; k < 2; ++k) f[k].nT = 0, f[k].tag = 0;
  }
  o->SetFaces();
  o->CalculateNormals(-1);
  return o;
}

struct SmokeQuad {
  void operator()(int i, CVertex* v) const {
    const float y0 = i / 16.0f - 1, y1 = (i + 1) / 16.0f - 1, t0 = i / 16.0f, t1 = (i + 1) / 16.0f;
    Corner(&v[0], -0.13f, y0, 0, 0, t0);
    Corner(&v[1], 0.13f, y0, 0, 1, t0);
    Corner(&v[2], 0.13f, y1, 0, 1, t1);
    Corner(&v[3], -0.13f, y1, 0, 0, t1);
  }
};

struct WaveQuad {
  void operator()(int i, CVertex* v) const {
    const float a0 = i * 0.3926991f, a1 = (i + 1) * 0.3926991f, u0 = i / 16.0f, u1 = (i + 1) / 16.0f;
    Corner(&v[0], cosf(a0), 0, sinf(a0), u0, 0);
    Corner(&v[1], 2 * cosf(a0), 0, 2 * sinf(a0), u0, 1);
    Corner(&v[2], 2 * cosf(a1), 0, 2 * sinf(a1), u1, 1);
    Corner(&v[3], cosf(a1), 0, sinf(a1), u1, 0);
  }
};

CObject3D* Bubble() {
  CObject3D* o = new CObject3D;
  o->OpenSphereTri(1, 16);
  o->InverseOrientation();
  return o;
}

// The geometry, made on first use.
CVertexBuffer* Shape(CVertexBuffer** vb, CObject3D* (*make)()) {
  if (!*vb) {
    CObject3D* o = make();
    *vb = Geometry(o);
    delete o;
  }
  return *vb;
}

CObject3D* Smoke() { return Strip(SmokeQuad{}, false); }
CObject3D* Wave() { return Strip(WaveQuad{}, true); }

CVector Vec(const float* v) { return CVector{v[0], v[1], v[2]}; }

// Steps 5 (from the culls) to 7 of a glow: the filter into secondary surface 3,
// then the surface s drawn before selected again.
void GlowFilter(int glow, int focus, int s, bool pow2) {
  Render.SetParams(CULL, 1);
  Render.SetParams(CULL, 5);
  Render.SetParams(DEPTH, 0);
  const float w = float(Render.secondaryWidth[GLOW_RESULT - SECONDARY1]);
  const float h = float(Render.secondaryHeight[GLOW_RESULT - SECONDARY1]);
  const float p = 1.0f / (float(glow) * GLOW_PARAM_VALUE_MISC_K);
  const float aspect = RENDERY != 0 ? float(RENDERX) / float(RENDERY) : 1.0f;
  if (pow2)
    Render.GlowPow2(0, 0, w, h, p, focus, GLOW_PARAM_VALUE_MISC, aspect);
  else
    Render.Glow(0, 0, w, h, p, focus, GLOW_PARAM_VALUE_MISC, aspect);
  Render.SetParams(BLEND, 0);
  Render.SetParams(DEPTH, 0);
  scale_rendertarget = s != PRIMARY;
  secondary_rendertarget = s;
  if (S()) S()->BackToDrawingSurface(s);
  Render.LoadViewMatrix(MVIEW);
}

void FilterTarget() {
  Render.SetParams(DEPTH, 1);
  Render.SetParams(ASPECT, 37);
  Render.SetParams(TARGET, GLOW_RESULT);
  Render.SetParams(BLEND, 0);
  Render.SetParams(ALPHA, ALPHA_OFF);
}

void TextureShift(int shift) {
  Render.SetTextureTranslate(shift);
  if (S()) S()->decalTextureBase = shift;
}

int DrawGlow(Variable* args, bool pow2) {
  // With an error pending the function would stop before its first operation
  // and take the report over: nothing is drawn.
  if (SCRIPT_RUNTIME_ERROR) return 0;
  Fonction* f = ScriptFunctionByName(ArgText(args, 2));
  if (!f) return 0;
  const int s = Render.getState(TARGET_RECORD);
  TextureShift(TEXTURESHIFT);
  Render.SetParams(TARGET, GLOW_TARGET);
  Render.SetParams(ASPECT, 36);
  Render.SetParams(DEPTH, 1);
  Render.SetParams(CULL, 1);
  Render.SetParams(CULL, 5);
  Render.ClearVideoAndZBuffer();
  Render.SetProjection(RENDERX, RENDERY);
  Render.LoadViewMatrix(MVIEW);
  scale_rendertarget = 1;
  secondary_rendertarget = GLOW_TARGET;
  const int stencil = STENCILSHADOW_MANIA;
  if (S()) S()->aggressiveOcclusion = 0;
  f->intExecute(nullptr, nullptr);
  if (S()) S()->aggressiveOcclusion = 1;
  Render.Flush();
  FilterTarget();
  Render.SetTexture(-GLOW_SURFACE_INDEX);
  GlowFilter(ArgInt(args, 0), ArgInt(args, 1), s, pow2);
  STENCILSHADOW_MANIA = stencil;
  TextureShift(0);
  return GLOW_RESULT;
}

int DrawGlowSurface(Variable* args, bool pow2) {
  const int s = Render.getState(TARGET_RECORD);
  FilterTarget();
  const int surf = ArgInt(args, 2);
  if (surf >= SECONDARY1 && surf <= SECONDARY9) Render.SetTexture(-(surf - SECONDARY1 + 1));
  GlowFilter(ArgInt(args, 0), ArgInt(args, 1), s, pow2);
  return GLOW_RESULT;
}

// Steps 4 and 5 of an object effect, the world matrix loaded; extra sets the
// effect's own parameters.
template <typename Extra>
void DrawObject(CVertexBuffer* fx, CVertexBuffer* vb, Variable* args, const float* const v[5], Extra extra) {
  Render.SetEffect(fx);
  fx->setMatrixViewProj("VIEWPROJ");
  fx->setMatrixWorld("WORLD");
  extra(fx);
  fx->setRGBA("Color", v[4][0], v[4][1], v[4][2], ArgFloat(args, 5));
  fx->setRGB("Ambient", v[3][0], v[3][1], v[3][2]);
  fx->setTexture("Env", ScriptTextureNumber(ArgInt(args, 6)));
  Render.SetParams(ZBIAS, 0);
  Render.SetParams(CULL, 5);
  Render.SetVertexBuffer(vb);
  Render.DrawVertexBuffer();
  Render.SetEffect(nullptr);
}

// The vector arguments pos, scale (when a vector), the third, amb and color; false when one is refused.
bool Vectors(Variable* args, bool vectorScale, const char* name, const float* v[5]) {
  for (int k = 0; k < 5; ++k) {
    if (k == 1 && !vectorScale) {
      v[k] = nullptr;
      continue;
    }
    v[k] = ArgVector(args, k, name);
    if (!v[k]) return false;
  }
  return true;
}

int Bubble(Variable* args, bool vectorScale, const char* name) {
  const float* v[5];
  if (!Vectors(args, vectorScale, name, v)) return 0;
  CVertexBuffer* fx = Effect(&vb_bubble_fx, script_eff_bubble);
  CVertexBuffer* vb = Shape(&vb_bubble, Bubble);
  if (!fx) return 0;
  const CVector pos = Vec(v[0]);
  CMatrix world;
  world.Id();
  world.Translation(pos);
  Render.LoadWorldMatrix(world);
  CMatrix light;
  light.Id();
  light.View(CVector{0, 0, 0}, pos - Camera, 0);
  DrawObject(fx, vb, args, v, [&](CVertexBuffer* e) {
    e->setMatrix("MATLIGHT", light);
    if (vectorScale)
      e->setVector("Scale", Vec(v[1]));
    else
      e->setFloat("Scale", ArgFloat(args, 1));
  });
  return 0;
}

}  // namespace

const char* script_eff_bubble = kBubble;
const char* script_eff_smoke = kSmoke;
const char* script_eff_wave = kWave;
const char* script_eff_relief = kRelief;

int script_set_glow_misc(Variable* args) {
  GLOW_PARAM_VALUE_MISC = ArgFloat(args, 0);
  GLOW_PARAM_VALUE_MISC_K = ArgFloat(args, 1);
  return 0;
}

int script_set_glow(Variable* args) {
  MEGA_GLOW = ArgInt(args, 0);
  MEGA_GLOW_FOCUS = ArgInt(args, 1);
  return 0;
}

int script_set_glow_shd(Variable* args) {
  SHADOWS_GLOW_ACTIVATED = ArgInt(args, 0) == 1;
  return 0;
}

int script_set_glow_texture_shift(Variable* args) {
  TEXTURESHIFT = ArgInt(args, 0) == 1 ? SHIFT : 0;
  return 0;
}

int script_set_glow_texture_shift_reload(Variable* args) {
  const bool on = ArgInt(args, 0) == 1;
  if (S()) S()->ShiftTexture(on);
  TEXTURESHIFT = on ? SHIFT : 0;
  return 0;
}

int script_draw_glow(Variable* args) { return DrawGlow(args, false); }
int script_draw_glow_pow2(Variable* args) { return DrawGlow(args, true); }
int script_draw_glow_surface(Variable* args) { return DrawGlowSurface(args, false); }
int script_draw_glow_surface_pow2(Variable* args) { return DrawGlowSurface(args, true); }

int script_draw_bubble(Variable* args) { return Bubble(args, false, "fxDrawBubble"); }
int script_draw_bubble_xyz(Variable* args) { return Bubble(args, true, "fxDrawBubbleXYZ"); }

int script_draw_fumee(Variable* args) {
  const float* v[5];
  if (!Vectors(args, true, "fxDrawSmoky", v)) return 0;
  CVertexBuffer* fx = Effect(&vb_smoke_fx, script_eff_smoke);
  CVertexBuffer* vb = Shape(&vb_smoke, Smoke);
  if (!fx) return 0;
  const CVector pos = Vec(v[0]);
  CMatrix world;
  world.Id();
  world.RotationDegre(0, 0, 90);
  world.Orientation_z(pos, pos - Camera);
  Render.LoadWorldMatrix(world);
  DrawObject(fx, vb, args, v, [&](CVertexBuffer* e) { e->setVector("Scale", Vec(v[1])); });
  return 0;
}

int script_draw_wave(Variable* args) {
  const float* v[5];
  if (!Vectors(args, true, "fxDrawChocWave", v)) return 0;
  CVertexBuffer* fx = Effect(&vb_wave_fx, script_eff_wave);
  CVertexBuffer* vb = Shape(&vb_wave, Wave);
  if (!fx) return 0;
  CMatrix world;
  world.Id();
  world.RotationDegre(Vec(v[2]));
  world.Translation(Vec(v[0]));
  Render.LoadWorldMatrix(world);
  DrawObject(fx, vb, args, v, [&](CVertexBuffer* e) { e->setVector("Scale", Vec(v[1])); });
  return 0;
}

int script_render_scene_heightmap(Variable* args) {
  const float sx = ArgFloat(args, 0), sz = ArgFloat(args, 1);
  if (!(sx > 0) || !(sz > 0)) {
    ScriptRefuse("heightmapSceneDraw", "Error size of the height map.");
    return 0;
  }
  const float* center = ArgVector(args, 2, "heightmapSceneDraw");
  QEL* q = S();
  if (!center || !q) return 0;
  CVertexBuffer* fx = Effect(&effheight, script_eff_relief);
  if (!fx) return 0;
  CMatrix view;
  view.Id();
  view.View(CVector{center[0], center[1] - 1000, center[2]}, CVector{0, 1000, 0}, 0);
  Render.LoadViewMatrix(view);
  Render.SetOrthoProjection(sx, sz);
  fx->setVector("H", CVector{ArgFloat(args, 3), ArgFloat(args, 4), 0});
  fx->setMatrixViewProj("VIEWPROJ");
  Render.SetEffect(fx);
  Render.SetParams(DEPTH, 1);
  auto draw = [&](const CMatrix& m, CVertexBuffer* vb) {
    Render.LoadWorldMatrix(m);
    fx->setMatrixWorld("WORLD");
    Render.SetVertexBuffer(vb);
    Render.DrawVertexBuffer();
  };
  const int added = q->nbAdded < SCENE_OBJECTS ? q->nbAdded : SCENE_OBJECTS;
  for (int i = 0; i < added; ++i)
    if (q->Added[i] && q->AddedVisible[i] && q->AddedVB[i]) draw(q->Added[i]->M, q->AddedVB[i]);
  if (ArgInt(args, 5) != 0) {
    const int clones = q->nbClones < SCENE_CLONES ? q->nbClones : SCENE_CLONES;
    for (int c = 0; c < clones; ++c) {
      const Clone& k = q->Clones[c];
      if (k.CloneKind != 2 || k.Source < 0 || k.Source >= added || !q->Added[k.Source]) continue;
      if (CVertexBuffer* vb = q->AddedVB[k.Source]) draw(k.WorldMatrix, vb);
    }
  }
  Render.SetEffect(nullptr);
  return 0;
}
