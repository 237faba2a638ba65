// The quick-ball table, its settings, the sprite, the effects and the two passes.
#include "scriptapi/world/quickballs.h"

#include <limits.h>
#include <math.h>
#include <stdlib.h>

#include "editor/text/editinput.h"  // Required for: RENDERX, RENDERY
#include "foundation/globals.h"     // Required for: MVIEW, SECONDARY7_W
#include "foundation/matrix.h"
#include "foundation/runtime.h"  // Required for: QUICKBALLS_f, QUICKBALLS_a, INIT_QUICKBALLSHook
#include "mesh/object/object3d.h"
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/qel.h"
#include "scriptapi/builtin.h"
#include "scriptapi/script_anim.h"  // Required for: vbQZ, shaderQZ to shaderQZ3, basefxblack, basefxblackmorph
#include "scriptapi/world/effecttexts.h"
#include "scriptapi/world/passes.h"  // Required for: secondary_rendertarget, scale_rendertarget

CVector QB_VolumMin = {0, 0, 0}, QB_VolumMax = {0, 0, 0};
CVector CST_QUICKBALLS = {0, 0, 0};
float SCALE_QUICKBALLS = 1.0f;
int texture_sprite_quickballs = -1;
unsigned char QUICKBALLS_DrawSilhouette = 1, ENVIRONMENT_QUICKBALLS = 0, init_quickballs = 1;
float save_alpha_qz = -1.0f;
int shaderQZ_pos = 0, shaderQZ_locked = 0, shaderQZ_value = 0;
CVertexBuffer *fxblack = nullptr, *fxblackmorph = nullptr;
int qbtab[QUICKBALLS_MAX];
float qbtabz[QUICKBALLS_MAX];
float qbtabV[QUICKBALLS_MAX][3];

namespace {

#define QZ_TOP                                                                                        \
  "[VERTEXFORMAT]\nXYZ DIFFUSE TEX0\n[DEFINES]\nTEXTURE Tex;\nTEXTURE Snd;\nMATRIX PROJ;\nPSVECTOR PARAM;\n" \
  "PSVECTOR CST;\n[TECHNIQUE]\nModel3\n[PASS0]\n[POSITION]\noPos = iPos *4 PROJ;\n[DIFFUSE]\n"           \
  "oDiffuse = iDiffuse;\n[MAPPING0]\noTexture0.xy = iTexture0.xy;\n[SHADER]\nL = PARAM;\nval = CST;\n"
#define QZ_DENSITY(v) v " = sample(1,Tex0);\nif (" v ".r<0.1) discard;\n"
#define QZ_GRADIENT                                                                                         \
  "val.z = 2.0 * val.x;\nd = coord(Tex0);\nd.x += val.x;\ni0 = sample(1,d.xy);\nd.x -= val.z;\n"             \
  "i1 = sample(1,d.xy);\nd = coord(Tex0);\nd.y += val.x;\ni2 = sample(1,d.xy);\nd.y -= val.z;\n"             \
  "i3 = sample(1,d.xy);\ndlt.x = i0.x - i1.x;\ndlt.y = i2.x - i3.x;\ndlt.z = 0.5;\ndlt.w = 0.0;\n"            \
  "d.x = 0.5 + val.y*dlt.x;\nd.y = 0.5 + val.y*dlt.y;\nd.xy = fract( d.xy );\n"
#define QZ_LIGHT "d = normalize( dlt );\nd.x = (d|L);\nd.x = clamp(d.x,0.1,1.0);\n"
#define QZ_TAIL "Out.rgb = Out.rgb * 2.0;\nOut.rgb = Out.rgb * Diffuse.rgb;\n"
#define QZ_BLEND "Blend\tTrue\nSrcBlend\tSrcAlpha\nDstBlend\tInvSrcAlpha\n"
#define QZ_STATES(blend) \
  "[RENDER_STATE]\n" blend "Texture[0]\tTex\nTexture[1]\tSnd\nTextureCoordinate[0]\tTexCoo0\n[END]\n"

const char kQZ[] = QZ_TOP QZ_DENSITY("col") QZ_GRADIENT "Out = sample(0,d.xy);\n" QZ_LIGHT
    "Out.rgb = Out.rgb * d.xxx;\n" QZ_TAIL "Out.a = Diffuse.a;\n" QZ_STATES("");
const char kQZ2[] = QZ_TOP QZ_DENSITY("col") QZ_GRADIENT "col = sample(0,d.xy);\n" QZ_LIGHT
    "Out.rgb = col.rgb * d.xxx;\n" QZ_TAIL "Out.a = col.a * Diffuse.a;\n" QZ_STATES(QZ_BLEND);
const char kQZ3[] = QZ_TOP QZ_DENSITY("dens") QZ_GRADIENT "col = sample(0,d.xy);\n" QZ_LIGHT
    "Out.rgb = col.rgb * dens.rrr * d.xxx;\n" QZ_TAIL "Out.a = dens.r * Diffuse.a;\n" QZ_STATES(QZ_BLEND);

#define BLACK_BODY                                                                                         \
  "oPos = pos *4 VIEWPROJ;\n[DIFFUSE]\noDiffuse = vec4(1,1,1,1);\n[MAPPING0]\noTexture0.xy = iTexture0.xy;\n" \
  "[SHADER]\ncol = sample(0,Tex0);\nif (col.a<0.1) discard;\nOut.rgba=vec4(0.0,0.0,0.0,1.0);\n"              \
  "[RENDER_STATE]\nTexture[0]\tTex\nTextureCoordinate[0]\tTexCoo0\n[END]\n"
const char kBlack[] =
    "[VERTEXFORMAT]\nXYZ NORMAL TEX0\n[DEFINES]\nTEXTURE Tex;\nMATRIX WORLD;\nMATRIX VIEWPROJ;\n[TECHNIQUE]\n"
    "Model3\n[PASS0]\n[POSITION]\npos = iPos *4 WORLD;\n" BLACK_BODY;
const char kBlackMorph[] =
    "[VERTEXFORMAT]\nMORPH\n[DEFINES]\nTEXTURE Tex;\nMATRIX WORLD;\nMATRIX VIEWPROJ;\nVECTOR Interpolant;\n"
    "[TECHNIQUE]\nModel3\n[PASS0]\n[POSITION]\npos=interpolate(iPos,iPos2,Interpolant,WORLD);\n" BLACK_BODY;

enum { FORMAT = 67108999, VERTICES = 4 * QUICKBALLS_BATCH, INDICES = 6 * QUICKBALLS_BATCH };
enum { DEPTH = 1, CULL = 4, BLEND = 6, ASPECT = 8, TARGET = 9, ALPHA = 21, SURFACE7 = 50044, SURFACE7_INDEX = 6 };
enum { PRIMARY = 13, SHADERS = 64 };

QEL* S() { return ActualScene; }

void Compile(CVertexBuffer* fx, const char* text, bool occluder) {
  if (!CompileEffectText(fx, text, "a quick-ball effect") || !occluder) return;
  fx->resetAssignation();
  fx->setTextureAssociation("Tex", 1);
}

CVertexBuffer* Usable(CVertexBuffer* fx) { return fx && fx->effect ? fx : nullptr; }

void Sprite() {
  enum { SIDE = 512 };
  unsigned char* texels = static_cast<unsigned char*>(malloc(size_t(SIDE) * SIDE * 4));
  if (!texels) return;
  for (int j = 0; j < SIDE; ++j)
    for (int i = 0; i < SIDE; ++i) {
      unsigned char* t = texels + 4 * (size_t(j) * SIDE + i);
      t[0] = t[1] = t[2] = (unsigned char)QuickBallSpriteValue(i, j);
      t[3] = 255;
    }
  Render.CreateTexture(QUICKBALLS_SPRITE, SIDE, SIDE, reinterpret_cast<char*>(texels), SIDE, SIDE, 0);
  free(texels);
}

void Build() {
  save_alpha_qz = -1.0f;
  Sprite();
  shaderQZ_pos = 0;
  vbQZ.SetAPI(&Render);
  vbQZ.format = FORMAT;
  vbQZ.Init(VERTICES, INDICES);
  vbQZ.LockIndices();
  for (int q = 0; q < QUICKBALLS_BATCH; ++q) {
    vbQZ.SetIndices(2 * q, 4 * q, 4 * q + 1, 4 * q + 2);
    vbQZ.SetIndices(2 * q + 1, 4 * q, 4 * q + 2, 4 * q + 3);
  }
  vbQZ.UnlockIndices();
  Compile(&shaderQZ, kQZ, false);
  Compile(&shaderQZ2, kQZ2, false);
  Compile(&shaderQZ3, kQZ3, false);
  Compile(&basefxblack, kBlack, true);
  Compile(&basefxblackmorph, kBlackMorph, true);
  init_quickballs = 0;
}

// The sprite, the buffer and the effects built, or the sprite again when dropped.
void Ready() {
  if (init_quickballs)
    Build();
  else if (!Render.IsActiveTexture(QUICKBALLS_SPRITE))
    Sprite();
}

// A ball's view point and its depth; false before the near distance.
bool ViewDepth(const float* ball, const CMatrix& view, CVector4* p, float* d) {
  CVector4 q;
  q.Init(ball[0], ball[1], ball[2], 1);
  q = q * view;
  *p = q;
  *d = q.z / q.w;
  return *d > Render.zNear;
}

// The screen point (x, y, depth) of a view point.
CVector Screen(const CVector4& p, float d) {
  CVector4 q;
  q.Init(p.x / p.w, p.y / p.w, d, 1);
  q = q * Render.proj;
  if (q.w != 0) q.Init(q.x / q.w, q.y / q.w, q.z / q.w, 1);
  q = q * Render.screen;
  if (q.w != 0) q.Init(q.x / q.w, q.y / q.w, q.z / q.w, 1);
  return CVector{q.x, q.y, q.z};
}

// A size or place in pixels from a float a script scales (a margin, a scale):
// kept within the largest surface, 0 for a non-number, so that no int overflows.
int Pixels(float v) {
  constexpr int kMax = 1 << 15;
  if (v != v) return 0;
  return v >= kMax ? kMax : v <= -kMax ? -kMax : int(v);
}

// The sizes of one draw: the density image, its sprite scale, the projection
// and the composition scale.
struct Sizes {
  int w, h;
  float s7;
  int wr, hr;
  float wd, hd;
};

Sizes DrawSizes() {
  Sizes z;
  const int surface = secondary_rendertarget - RENDER_TARGET_SURFACE;
  const bool known = surface >= 0 && surface < RENDER_SURFACES;
  const int cw = known ? Render.secondaryWidth[surface] : RENDERX;
  const int ch = known ? Render.secondaryHeight[surface] : RENDERY;
  if (secondary_rendertarget == PRIMARY) {
    z.w = Pixels(RENDERX / SCALE_QUICKBALLS), z.h = Pixels(RENDERY / SCALE_QUICKBALLS);
    z.s7 = 7 / SCALE_QUICKBALLS;
    z.wr = RENDERX, z.hr = RENDERY;
    z.wd = float(RENDERX), z.hd = float(RENDERY);
  } else if (scale_rendertarget) {
    const int w7 = Render.secondaryWidth[SURFACE7_INDEX];
    const float k = w7 > 0 ? SECONDARY7_W * SCALE_QUICKBALLS / w7 : SCALE_QUICKBALLS;
    z.w = Pixels(RENDERX / k), z.h = Pixels(RENDERY / k);
    z.s7 = 7 / k;
    z.wr = RENDERX, z.hr = RENDERY;
    z.wd = float(cw), z.hd = float(ch);
  } else {
    z.w = cw, z.h = ch;
    z.s7 = 7;
    z.wr = cw, z.hr = ch;
    z.wd = float(cw), z.hd = float(ch);
  }
  return z;
}

// The occluders of the silhouette pass: the added objects without (morph 0) or
// with (morph 1) keys near the balls.
void Occluders(bool morph) {
  CVertexBuffer* fx = Usable(morph ? fxblackmorph : fxblack);
  QEL* q = S();
  if (!fx || !q) return;
  const int added = q->nbAdded < SCENE_OBJECTS ? q->nbAdded : SCENE_OBJECTS;
  for (int i = 0; i < added; ++i) {
    CObject3D* o = q->Added[i];
    CVertexBuffer* vb = q->AddedVB[i];
    if (!o || !vb || !q->AddedVisible[i] || (q->HasKeys(i) > 0) != morph) continue;
    if (!q->OcclusionADDED(i, 1) || !QBInclusionAdded(i)) continue;
    fx->setMatrix("WORLD", o->M);
    fx->setVector4("VSParams", o->VSParam);
    fx->setVector4("PSParams", o->PSParam);
    if (morph) fx->setFloat("Interpolant", vb->interpolant);
    Render.SetEffect(fx);
    Render.SetVertexBuffer(vb);
    Render.DrawVertexBuffer();
    Render.SetEffect(nullptr);
  }
}

// Silhouette pass; the visible list's length.
int Silhouette(const Sizes& z, float* ws, float* hs) {
  Render.SetParams(TARGET, SURFACE7);
  Render.SetParams(ASPECT, 36);
  *ws = float(Render.GetWidth()), *hs = float(Render.GetHeight());
  const float mx = CST_QUICKBALLS.x * *ws, my = CST_QUICKBALLS.x * *hs;
  auto frame = [&] {
    Render.SetViewport(0, 0, Pixels(z.w + 2 * mx), Pixels(z.h + 2 * my));
    Render.SetProjection(Pixels(z.wr + 2 * mx), Pixels(z.hr + 2 * my));
    Render.LoadViewMatrix(MVIEW);
  };
  frame();
  Render.SetParams(DEPTH, 1);
  Render.ClearVideoAndZBuffer();
  Render.LoadWorldMatrixId();
  const bool occluded = ENVIRONMENT_QUICKBALLS != 0;
  if (occluded) {
    Render.SetViewport(Pixels(mx), Pixels(my), Pixels(mx + z.w), Pixels(my + z.h));
    Render.SetProjection(z.wr, z.hr);
    Render.LoadViewMatrix(MVIEW);
    Render.SetParams(DEPTH, 1);
    Render.SetParams(CULL, 5);
    Render.SetParams(BLEND, 0);
    if (Usable(fxblack)) fxblack->setMatrixViewProj("VIEWPROJ");
    Occluders(false);
    if (Usable(fxblackmorph)) fxblackmorph->setMatrixViewProj("VIEWPROJ");
    Occluders(true);
    frame();
  }
  Render.SetParams(DEPTH, 1);
  Render.SetParams(DEPTH, 17);
  Render.SetParams(CULL, 5);
  Render.SetParams(BLEND, 18);
  Render.SetTexture(texture_sprite_quickballs < 0 ? QUICKBALLS_SPRITE : texture_sprite_quickballs);
  Render.SetParams(ALPHA, 264);
  Render.SetParams(ALPHA, 257);
  Render.SetParams(ALPHA, 16);
  const float f = QUICKBALLS_f, a = QUICKBALLS_a;
  int n = 0;
  for (int i = 0; i < nQuickBalls; ++i) {
    CVector4 p;
    float d;
    if (!ViewDepth(QuickBalls[i], Render.view, &p, &d)) continue;
    const CVector s = Screen(p, d);
    const float h = QuickBalls[i][3] * z.s7 * Render.focal / d;
    qbtab[n] = i, qbtabz[n] = d;
    if (occluded) {
      qbtabV[n][0] = s.x - h, qbtabV[n][1] = s.y - h, qbtabV[n][2] = 2 * h;
      Render.QuadZ(s.z, 0, s.x - h, s.y - h, 2 * h, 2 * h, 0, 0, 1, 1, f, 0, 0, a);
    } else {
      Render.Quad(s.x - h, s.y - h, 2 * h, 2 * h, 0, 0, 1, 1, f, f, f, a);
    }
    ++n;
  }
  if (occluded) {
    Render.SetParams(DEPTH, 0);
    for (int k = 0; k < n; ++k)
      Render.Quad(qbtabV[k][0], qbtabV[k][1], qbtabV[k][2], qbtabV[k][2], 0, 0, 1, 1, 0, 0, f, a);
  }
  return n;
}

CVertexBuffer* Composition() {
  if (shaderQZ_value == 0) return Usable(&shaderQZ);
  if (shaderQZ_value == 1) return Usable(&shaderQZ2);
  if (shaderQZ_value == 2) return Usable(&shaderQZ3);
  const int slot = -1 - shaderQZ_value;
  return S() && slot >= 0 && slot < SHADERS ? Usable(S()->ScriptShaders[slot]) : nullptr;
}

void DRAWQZ(const CVector& light) {
  vbQZ.vertex_count = 4 * shaderQZ_pos;
  vbQZ.index_count = 6 * shaderQZ_pos;
  if (shaderQZ_locked) vbQZ.UnlockVertices();
  shaderQZ_locked = 0;
  CVertexBuffer* e = shaderQZ_pos > 0 ? Composition() : nullptr;
  if (e) {
    if (shaderQZ_value >= 0) {
      const float* m = Render.view.m;
      e->setVector4("PARAM", CVector4{light.x * m[0] + light.y * m[4] + light.z * m[8],
                                      light.x * m[1] + light.y * m[5] + light.z * m[9],
                                      light.x * m[2] + light.y * m[6] + light.z * m[10], 0});
    } else {
      e->setVector4("PARAM", CVector4{light.x, light.y, light.z, 0});
    }
    Render.SetEffect(e);
    Render.SetVertexBuffer(&vbQZ);
    Render.DrawVertexBuffer();
    Render.SetEffect(nullptr);
  }
  shaderQZ_pos = 0;
}

// Appends one quad of the composition, the full batch drawn first.
void QZ(float x0, float y0, float w, float h, float z, const Sizes& s, float ws, float hs, const CVector& light) {
  const int* clip = Render.clipRect;
  if (x0 + w < clip[0] || y0 + h < clip[1] || x0 > clip[2] || y0 > clip[3] || !(z >= 0)) return;
  if (shaderQZ_pos == QUICKBALLS_BATCH) DRAWQZ(light);
  if (shaderQZ_pos == 0) {
    vbQZ.LockVertices();
    shaderQZ_locked = 1;
  }
  const float vw = 2 * Render.screen.m[12], vh = 2 * Render.screen.m[13];
  const float du = ws * vw != 0 ? s.w / (ws * vw) : 0, dv = hs * vh != 0 ? s.h / (hs * vh) : 0;
  const float ox = Render.quadDecal[0] - Render.screen.m[12], oy = Render.quadDecal[1] - Render.screen.m[13];
  const float cx[4] = {x0, x0 + w, x0 + w, x0}, cy[4] = {y0, y0, y0 + h, y0 + h};
  const int v = 4 * shaderQZ_pos;
  for (int k = 0; k < 4; ++k) {
    vbQZ.SetVertex(v + k, cx[k] + ox, cy[k] + oy, z);
    vbQZ.SetTexCoo(v + k, cx[k] * du + CST_QUICKBALLS.x, cy[k] * dv + CST_QUICKBALLS.x);
  }
  ++shaderQZ_pos;
}

// Hoare partition of lo to hi around the entry at lo; the crossing point.
int Partition(int lo, int hi) {
  const float pivot = qbtabz[lo];
  int i = lo - 1, j = hi + 1;
  for (;;) {
    do --j;
    while (qbtabz[j] > pivot);
    do ++i;
    while (qbtabz[i] < pivot);
    if (i >= j) return j;
    const float z = qbtabz[i];
    qbtabz[i] = qbtabz[j], qbtabz[j] = z;
    const int t = qbtab[i];
    qbtab[i] = qbtab[j], qbtab[j] = t;
  }
}

int Draw(Variable* args, int value, const char* name) {
  const float* light = ArgVector(args, 1, name);
  if (!light) return 0;
  shaderQZ_value = value;
  Ready();
  DRAW_QUICKBALLS(ArgInt(args, 0), ArgFloat(args, 2), CVector{light[0], light[1], light[2]});
  return 0;
}

int Add(float x, float y, float z, float r, const char* name) {
  if (nQuickBalls < 0 || nQuickBalls >= QUICKBALLS_MAX) {
    ScriptRefuseOverbounds(name, nQuickBalls, QUICKBALLS_MAX - 1);
    return 0;
  }
  float* b = QuickBalls[nQuickBalls++];
  b[0] = x, b[1] = y, b[2] = z, b[3] = r;
  QB_VolumMin.x = fminf(QB_VolumMin.x, x), QB_VolumMin.y = fminf(QB_VolumMin.y, y);
  QB_VolumMin.z = fminf(QB_VolumMin.z, z);
  QB_VolumMax.x = fmaxf(QB_VolumMax.x, x), QB_VolumMax.y = fmaxf(QB_VolumMax.y, y);
  QB_VolumMax.z = fmaxf(QB_VolumMax.z, z);
  return 0;
}

int BlackShader(Variable* args, CVertexBuffer** chosen, CVertexBuffer* base, const char* name) {
  const int shd = ArgInt(args, 0);
  if (shd >= SHADERS) {
    ScriptRefuse(name, kScriptNotShader);
    return 0;
  }
  CVertexBuffer* fx = shd >= 0 && S() ? S()->ScriptShaders[shd] : nullptr;
  *chosen = fx ? fx : base;
  return 0;
}

}  // namespace

const char* shader_script_QZ = kQZ;
const char* shader_script_QZ_2 = kQZ2;
const char* shader_script_QZ_3 = kQZ3;
const char* shader_script_black = kBlack;
const char* shader_script_black_morph = kBlackMorph;

int QuickBallSpriteValue(int i, int j) {
  const float cx = i * 0.003921569f - 1, cy = j * 0.003921569f - 1;
  const float r2 = cx * cx + cy * cy;
  const float r = r2 < 1.1754944e-38f ? 0 : sqrtf(r2);
  const float s = sinf(-fminf(r, 1) * 1.5707964f);
  return int((1 + s) * (1 + s) * 255 * (1 + s));
}

void InitQuickBalls() {
  Ready();
  fxblack = &basefxblack;
  fxblackmorph = &basefxblackmorph;
}

void FreeQuickBalls() {
  for (CVertexBuffer* fx : {&shaderQZ, &shaderQZ2, &shaderQZ3, &basefxblack, &basefxblackmorph}) fx->Release();
  vbQZ.Release();
  fxblack = fxblackmorph = nullptr;
  shaderQZ_pos = shaderQZ_locked = 0;
  init_quickballs = 1;
}

void InstallQuickBalls() { INIT_QUICKBALLSHook = InitQuickBalls; }

void QZ_QuickSort(int lo, int hi) {
  // The smaller side recursed, the larger looped: the stack stays logarithmic.
  while (lo < hi) {
    const int j = Partition(lo, hi);
    if (j - lo < hi - j) {
      QZ_QuickSort(lo, j);
      lo = j + 1;
    } else {
      QZ_QuickSort(j + 1, hi);
      hi = j;
    }
  }
}

int QBInclusionAdded(int n) {
  QEL* q = S();
  if (!q || n < 0 || n >= q->nbAdded || n >= SCENE_OBJECTS || !q->Added[n]) return 0;
  const CObject3D* o = q->Added[n];
  const CVector c = o->M.Translation();
  const float r = o->Radius;
  const float lo[3] = {QB_VolumMin.x, QB_VolumMin.y, QB_VolumMin.z};
  const float hi[3] = {QB_VolumMax.x, QB_VolumMax.y, QB_VolumMax.z};
  const float at[3] = {c.x, c.y, c.z};
  for (int k = 0; k < 3; ++k)
    if (at[k] + r < lo[k] || at[k] - r > hi[k]) return 0;
  return 1;
}

void DRAW_QUICKBALLS(int nt, float a, const CVector& light) {
  const CMatrix saved = MVIEW;
  if (a != save_alpha_qz && !isnan(a)) {
    vbQZ.vertex_count = VERTICES;
    vbQZ.LockVertices();
    for (int v = 0; v < VERTICES; ++v) vbQZ.SetColor(v, 1, 1, 1, a);
    vbQZ.UnlockVertices();
    save_alpha_qz = a;
  }
  const Sizes z = DrawSizes();
  float ws, hs;
  int n = 0;
  if (QUICKBALLS_DrawSilhouette) {
    n = Silhouette(z, &ws, &hs);
  } else {
    for (int i = 0; i < nQuickBalls; ++i) {
      CVector4 p;
      float d;
      if (!ViewDepth(QuickBalls[i], MVIEW, &p, &d)) continue;
      qbtab[n] = i, qbtabz[n] = d;
      ++n;
    }
    ws = hs = float(Render.secondaryRequested[SURFACE7_INDEX]);
  }
  Render.SetParams(CULL, 5);
  Render.SetParams(TARGET, secondary_rendertarget);
  Render.SetParams(ASPECT, scale_rendertarget ? 36 : 37);
  Render.SetParams(DEPTH, 1);
  if (secondary_rendertarget == PRIMARY)
    Render.SetViewport(0, 0, RENDERX, RENDERY);
  else
    Render.SetViewport(0, 0, Render.GetWidth(), Render.GetHeight());
  Render.SetProjection(RENDERX, RENDERY);
  Render.LoadViewMatrix(saved);
  Render.SetParams(DEPTH, 1);
  Render.SetParams(BLEND, 1);
  if (n > 0) QZ_QuickSort(0, n - 1);
  // The shift only while the sum stays an int: a larger number names no texture as it is.
  const int shift = Render.textureTranslate;
  const int shifted = nt >= 0 && (shift <= 0 || nt <= INT_MAX - shift) ? nt + shift : nt;
  Render.SetTexture(shifted);
  Render.SetTexture2(-(SURFACE7_INDEX + 1));
  if (CVertexBuffer* e = Composition()) {
    e->setVector4("CST", CVector4{CST_QUICKBALLS.x, CST_QUICKBALLS.y, CST_QUICKBALLS.z, 0});
    e->setTexture("Tex", shifted);
    e->setTexture("Snd", -(SURFACE7_INDEX + 1));
    e->setMatrix("PROJ", Render.proj2D);
  }
  for (int k = 0; k < n; ++k) {
    const float* b = QuickBalls[qbtab[k]];
    CVector4 p;
    float d;
    if (!ViewDepth(b, Render.view, &p, &d)) continue;
    const CVector s = Screen(p, d);
    const float hw = b[3] * Render.focal * (z.wd * z.s7 / 1920) / d;
    const float hh = b[3] * Render.focal * (z.hd * z.s7 / 1080) / d;
    QZ(s.x - hw, s.y - hh, 2 * hw, 2 * hh, s.z, z, ws, hs, light);
  }
  DRAWQZ(light);
  Render.quadDecal[0] = 0;
  Render.SetParams(BLEND, 0);
  Render.SetParams(DEPTH, 1);
}

void SaveQuickBallsTab(QuickBallsTab* t) {
  t->count = nQuickBalls, t->sprite = texture_sprite_quickballs, t->scale = SCALE_QUICKBALLS;
  t->init = init_quickballs, t->value = shaderQZ_value, t->pos = shaderQZ_pos, t->locked = shaderQZ_locked;
  t->alpha = save_alpha_qz;
}

void LoadQuickBallsTab(const QuickBallsTab& t) {
  nQuickBalls = t.count, texture_sprite_quickballs = t.sprite, SCALE_QUICKBALLS = t.scale;
  // The effects are built once for the program: a fresh tab does not ask for them again.
  if (t.init == 0) init_quickballs = 0;
  shaderQZ_value = t.value, shaderQZ_pos = t.pos, shaderQZ_locked = t.locked, save_alpha_qz = t.alpha;
}

int script_reset_quickball(Variable*) {
  CST_QUICKBALLS = CVector{0.0075f, 0.35f, 0};
  nQuickBalls = 0;
  QB_VolumMin = CVector{100000, 100000, 100000};
  QB_VolumMax = CVector{-100000, -100000, -100000};
  return 0;
}

int script_resetextra_quickball(Variable* args) {
  CST_QUICKBALLS = CVector{0.0075f, 0.35f, ArgFloat(args, 0)};
  nQuickBalls = 0;
  return 0;
}

int script_setscale_quickball(Variable* args) {
  const float scale = ArgFloat(args, 0);
  if (!(scale > 0) || isinf(scale)) {
    ScriptRefuse("quickballSetScale", "Error scale of the quick balls.");
    return 0;
  }
  SCALE_QUICKBALLS = scale;
  return 0;
}

int script_setex_quickballs(Variable* args) {
  texture_sprite_quickballs = ArgInt(args, 0);
  return 0;
}

int script_setparams_quickball(Variable* args) {
  CST_QUICKBALLS = CVector{ArgFloat(args, 0), ArgFloat(args, 1), 0};
  return 0;
}

int script_setparamsextra_quickball(Variable* args) {
  CST_QUICKBALLS = CVector{ArgFloat(args, 0), ArgFloat(args, 1), ArgFloat(args, 2)};
  return 0;
}

int script_draw_quickball_setparams(Variable* args) {
  QUICKBALLS_f = ArgFloat(args, 0);
  QUICKBALLS_a = ArgFloat(args, 1);
  return 0;
}

int script_add_quickball(Variable* args) {
  return Add(ArgFloat(args, 0), ArgFloat(args, 1), ArgFloat(args, 2), ArgFloat(args, 3), "quickballAdd");
}

int script_addV_quickball(Variable* args) {
  const float* p = ArgVector(args, 0, "quickballAddV");
  if (!p) return 0;
  return Add(p[0], p[1], p[2], ArgFloat(args, 1), "quickballAddV");
}

int script_draw_quickball_zfight(Variable* args) {
  ENVIRONMENT_QUICKBALLS = ArgInt(args, 0) == 1;
  return 0;
}

int script_draw_quickball_set_param(Variable* args) {
  QUICKBALLS_DrawSilhouette = ArgInt(args, 0) == 1;
  return 0;
}

int script_draw_quickball_setshader(Variable* args) {
  return BlackShader(args, &fxblack, &basefxblack, "quickballSetShaderBlack");
}

int script_draw_quickball_setshaderm(Variable* args) {
  return BlackShader(args, &fxblackmorph, &basefxblackmorph, "quickballSetShaderBlackMorph");
}

int script_draw_quickball(Variable* args) { return Draw(args, 0, "quickballDraw"); }
int script_draw_quickball_smoke(Variable* args) { return Draw(args, 1, "quickballSmokeDraw"); }
int script_draw_quickball_smoke2(Variable* args) { return Draw(args, 2, "quickballCloudDraw"); }

int script_draw_quickball_owner(Variable* args) {
  const int shader = ArgInt(args, 3);
  if (shader < 0 || shader >= SHADERS) {
    ScriptRefuse("quickballOwnerDraw", kScriptNotShader);
    return -1;
  }
  if (!S() || !S()->ScriptShaders[shader]) return 0;
  return Draw(args, -1 - shader, "quickballOwnerDraw");
}
