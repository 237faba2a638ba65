#include "scriptapi/world/quads.h"
#include "scriptapi/world/effecttexts.h"

#include <math.h>

#include "editor/text/editinput.h"  // Required for: RENDERX, RENDERY
#include "foundation/globals.h"     // Required for: Camera, Target
#include "foundation/runtime.h"     // Required for: QUADS_R to QUADS_A, FSRActivated
#include "render/api.h"             // Required for: Render
#include "render/vertexbuffer.h"
#include "scene/fogbolts.h"         // Required for: angle_rotation()
#include "scriptapi/builtin.h"
#include "scriptapi/world/shaderparams.h"  // Required for: ScriptTextureNumber()
#include "scriptapi/world/states.h"        // Required for: MACHINE_STATE

float QUADS_R2 = 1.0f, QUADS_G2 = 1.0f, QUADS_B2 = 1.0f, QUADS_A2 = 1.0f;
float FSR_VALUE = 666.0f;
CVertexBuffer *vb_expo = nullptr, *vb_rcas = nullptr, *vb_rcas_expo = nullptr;

namespace {

#define QUAD_HEAD                                                          \
  "[VERTEXFORMAT]\nXYZ DIFFUSE TEX0\n[DEFINES]\nTEXTURE Tex;\nMATRIX PROJ;\n"
#define QUAD_PLACE "[PASS0]\n[POSITION]\noPos = iPos *4 PROJ;\n"
#define QUAD_MAPPING "[MAPPING0]\noTexture0.xy = iTexture0.xy;\n"
#define RCAS_DEFINES "PSVECTOR SIZETEX;\nPSVECTOR SIZEDEST;\nPSVECTOR RCAS;\n"
#define RCAS_SAMPLE "[PSFUNCTIONS]\nfloat4 FSRSample(float2 m)\n{\nc = sample(0, m.xy);\nc;\n};\n"
// col.rgb + t col.rgb with t = PARAM.x + (0.3 r + 0.6 g + 0.1 b) ^ PARAM.y, clamped, alpha 1.
#define EXPOSURE                                                                                   \
  "t.x = 0.3 * c.x;\nu.x = 0.6 * c.y;\nt.x = t.x + u.x;\nu.x = 0.1 * c.z;\nt.x = t.x + u.x;\n"    \
  "t.x = pow(t.x, PARAM.y);\nt.x = PARAM.x + t.x;\nd.xyz = c.xyz * t.x;\nd.xyz = c.xyz + d.xyz;\n" \
  "d.xyz = saturate(d.xyz);\nd.w = 1.0;\nOut = d;\n"
#define QUAD_STATES "[RENDER_STATE]\nTexture[0] Tex\n[END]\n"

const char kExposure[] = QUAD_HEAD "VECTOR ALPHA;\nPSVECTOR PARAM;\n[TECHNIQUE]\nModel3\n" QUAD_PLACE QUAD_MAPPING
    "[SHADER]\nc = sample(0, Tex0);\n" EXPOSURE
    "[RENDER_STATE]\nShadeMode Smooth\nTexture[0] Tex\nZBuffer False\nTextureCoordinate[0] TexCoo0\nMip[0] Point\n"
    "[END]\n";
const char kRcas[] = QUAD_HEAD RCAS_DEFINES "[TECHNIQUE]\nFSR\n" QUAD_PLACE "[DIFFUSE]\noDiffuse = iDiffuse;\n"
    QUAD_MAPPING RCAS_SAMPLE "[SHADER]\nOut = fsrRCAS(RCAS.x,Tex0);\n" QUAD_STATES;
const char kRcasExpo[] = QUAD_HEAD RCAS_DEFINES "PSVECTOR PARAM;\n[TECHNIQUE]\nFSR\n" QUAD_PLACE
    "[DIFFUSE]\noDiffuse = iDiffuse;\n" QUAD_MAPPING RCAS_SAMPLE "[SHADER]\nc = fsrRCAS(RCAS.x,Tex0);\n" EXPOSURE
    QUAD_STATES;

enum { ALPHA = 21, DEPTH = 1, BLEND = 6, CULL = 4, TARGET = 9 };
enum { ALPHA_ON = 264, ALPHA_OFF = 265, GREATER = 257, ALWAYS = 258, ALPHA_REF = 16, WRITE_OFF = 17 };
// The state record of the drawing surface, and its value for the primary surface.
enum { TARGET_RECORD = 74, PRIMARY = 13, FIRST_AUTO = -4, LAST_AUTO = -6 };

// One quad effect: made and compiled once; a failed compile is kept as failed.
struct QuadEffect {
  CVertexBuffer** fx;
  const char** text;
  int state;  // 0 not tried, 1 compiled, -1 failed
};
QuadEffect kEffects[3] = {{&vb_expo, &script_exposure, 0},
                          {&vb_rcas, &script_quads_rcas, 0},
                          {&vb_rcas_expo, &script_quads_rcas_expo, 0}};

// The effect, or null (one log line the first time) when its text does not compile.
CVertexBuffer* Effect(QuadEffect& e) {
  if (e.state == 0) {
    *e.fx = NewEffectFromText(*e.text, "a quad effect (plain quads drawn)");
    e.state = *e.fx ? 1 : -1;
  }
  return e.state > 0 ? *e.fx : nullptr;
}
QuadEffect& Expo() { return kEffects[0]; }
QuadEffect& Rcas() { return kEffects[1]; }
QuadEffect& RcasExpo() { return kEffects[2]; }

void Set(int kind, int value) { Render.SetParams(kind, value); }

void AlphaTestOn() {
  Set(ALPHA, ALPHA_ON);
  Set(ALPHA, ALPHA_REF);
  Set(ALPHA, GREATER);
}
void AlphaTestOff() {
  Set(ALPHA, ALPHA_OFF);
  Set(ALPHA, ALWAYS);
}

// The state sets around a quad: before (true) or after.
void SetA(bool before) {
  if (before) {
    AlphaTestOn();
    Set(DEPTH, 0);
  } else {
    Set(DEPTH, 1);
    AlphaTestOff();
    Render.Flush();
  }
}
void SetB(bool before) {
  if (before) {
    Set(ALPHA, ALPHA_OFF);
    Set(DEPTH, 0);
  } else {
    SetA(false);
  }
}
void SetC(bool before) {
  if (before) {
    SetA(true);
    Set(BLEND, 1);
  } else {
    Set(BLEND, 0);
    SetA(false);
  }
}
void SetD(bool before) {
  if (before) {
    AlphaTestOn();
    Set(DEPTH, 1);
  } else {
    Set(ALPHA, ALPHA_OFF);
    Render.Flush();
  }
}
void SetE(bool before) {
  if (before) {
    Set(DEPTH, 1);
    Set(BLEND, 1);
    AlphaTestOn();
  } else {
    Set(BLEND, 0);
    AlphaTestOff();
    Render.Flush();
  }
}

typedef void (*StateSet)(bool before);

// Runs a quad between its state set while the built-ins keep their own states.
template <class Draw>
int Around(StateSet set, Draw draw) {
  if (MACHINE_STATE) set(true);
  draw();
  if (MACHINE_STATE) set(false);
  return 0;
}

void Texture(Variable* args) { Render.SetTexture(ScriptTextureNumber(ArgInt(args, 0))); }

// Draws the textured w x h quad at 0, 0 through fx (the plain quad effect when
// null), then flushes.
void Through(CVertexBuffer* fx, float w, float h) {
  if (fx) Render.SetOverClassQuadEffect(fx);
  Render.Quad(0, 0, w, h, 0, 0, 1, 1, QUADS_R, QUADS_G, QUADS_B, QUADS_A);
  Render.Flush();
  Render.SetOverClassQuadEffect(nullptr);
}

void Sizes(CVertexBuffer* fx, float w, float h, float rcas) {
  const CVector4 size = {w, h, 1.0f / w, 1.0f / h};
  fx->setVector4("SIZETEX", size);
  fx->setVector4("SIZEDEST", size);
  fx->setFloat("RCAS", rcas);
}

// Full-screen quads of secondary surfaces 4 to 6 drawn into the primary surface
// are sharpened while the automatic sharpening is on; true when it drew.
bool AutomaticQuadFSR(int nt, int x, int y, int w, int h) {
  const int t = ScriptTextureNumber(nt);
  if (!FSRActivated || x != 0 || y != 0 || w != RENDERX || h != RENDERY) return false;
  if (t > FIRST_AUTO || t < LAST_AUTO || Render.getState(TARGET_RECORD) != PRIMARY) return false;
  CVertexBuffer* fx = Effect(Rcas());
  if (fx) Sizes(fx, float(w), float(h), FSR_VALUE);
  Render.SetTexture(t);
  Through(fx, float(w), float(h));
  return true;
}

void ExposureStates(bool before) {
  if (before) {
    Set(ALPHA, ALPHA_OFF);
    Set(DEPTH, 0);
    Set(CULL, 1);
    Set(CULL, 5);
  } else {
    Set(DEPTH, 1);
    AlphaTestOff();
  }
}

int Fsr(Variable* args, QuadEffect& which) {
  const float w = float(ArgInt(args, 1)), h = float(ArgInt(args, 2));
  ExposureStates(true);
  CVertexBuffer* fx = Effect(which);
  if (fx) {
    Sizes(fx, w, h, ArgFloat(args, 5));
    if (&which == &RcasExpo()) fx->setVector4("PARAM", CVector4{ArgFloat(args, 6), ArgFloat(args, 7), 0, 0});
  }
  Texture(args);
  Through(fx, w, h);
  ExposureStates(false);
  return 0;
}

// Args x, y, w, h from k on.
float I(Variable* args, int k) { return float(ArgInt(args, k)); }
float F(Variable* args, int k) { return ArgFloat(args, k); }

// nt, x, y, w, h, ax, ay, bx, by in the QUADS colour; with sharpen, a full-screen
// quad the automatic sharpening takes queues nothing.
void PlainQuad(Variable* args, bool sharpen) {
  if (sharpen && AutomaticQuadFSR(ArgInt(args, 0), ArgInt(args, 1), ArgInt(args, 2), ArgInt(args, 3), ArgInt(args, 4)))
    return;
  Texture(args);
  Render.Quad(I(args, 1), I(args, 2), I(args, 3), I(args, 4), F(args, 5), F(args, 6), F(args, 7), F(args, 8), QUADS_R,
              QUADS_G, QUADS_B, QUADS_A);
}

// nt, x, y, z, rhw, w, h, ax, ay, bx, by in the QUADS colour.
void DepthQuad(Variable* args) {
  Texture(args);
  Render.QuadZ(F(args, 3), F(args, 4), I(args, 1), I(args, 2), I(args, 5), I(args, 6), F(args, 7), F(args, 8),
               F(args, 9), F(args, 10), QUADS_R, QUADS_G, QUADS_B, QUADS_A);
}

}  // namespace

const char* script_exposure = kExposure;
const char* script_quads_rcas = kRcas;
const char* script_quads_rcas_expo = kRcasExpo;

void FreeScriptQuadEffects() {
  for (QuadEffect& e : kEffects) {
    if (*e.fx) {
      (*e.fx)->Release();
      delete *e.fx;
    }
    *e.fx = nullptr;
    e.state = 0;
  }
}

namespace {

// r, g, b and a (1 without one) from the arguments.
int SetColour(Variable* args, bool alpha, float* r, float* g, float* b, float* a) {
  *r = F(args, 0), *g = F(args, 1), *b = F(args, 2), *a = alpha ? F(args, 3) : 1.0f;
  return 0;
}

}  // namespace

int script_set_color_quad_RGBA(Variable* args) { return SetColour(args, true, &QUADS_R, &QUADS_G, &QUADS_B, &QUADS_A); }
int script_set_color_quad_RGB(Variable* args) { return SetColour(args, false, &QUADS_R, &QUADS_G, &QUADS_B, &QUADS_A); }
int script_set_color_quad_RGBA2(Variable* args) {
  return SetColour(args, true, &QUADS_R2, &QUADS_G2, &QUADS_B2, &QUADS_A2);
}
int script_set_color_quad_RGB2(Variable* args) {
  return SetColour(args, false, &QUADS_R2, &QUADS_G2, &QUADS_B2, &QUADS_A2);
}

int script_render_quad(Variable* args) {
  return Around(SetA, [args] { PlainQuad(args, false); });
}

int script_render_quadnoalpha(Variable* args) {
  return Around(SetB, [args] { PlainQuad(args, true); });
}

int script_render_quadgradient(Variable* args) {
  return Around(SetB, [args] {
    Texture(args);
    Render.QuadGradient(I(args, 1), I(args, 2), I(args, 3), I(args, 4), F(args, 5), F(args, 6), F(args, 7),
                        F(args, 8), QUADS_R, QUADS_G, QUADS_B, QUADS_A, QUADS_R2, QUADS_G2, QUADS_B2, QUADS_A2,
                        ArgInt(args, 9) != 0);
  });
}

int script_render_quad_blend(Variable* args) {
  return Around(SetC, [args] { PlainQuad(args, true); });
}

int script_render_quad_color(Variable* args) {
  return Around(SetC, [args] {
    if (AutomaticQuadFSR(ArgInt(args, 0), ArgInt(args, 1), ArgInt(args, 2), ArgInt(args, 3), ArgInt(args, 4))) return;
    Texture(args);
    Render.Quad(I(args, 1), I(args, 2), I(args, 3), I(args, 4), 0, 0, 1, 1, F(args, 5), F(args, 6), F(args, 7),
                F(args, 8));
  });
}

int script_render_quadrot_color(Variable* args) {
  return Around(SetC, [args] {
    Texture(args);
    Render.QuadRot(I(args, 1), I(args, 2), I(args, 3), I(args, 4), F(args, 5), 0, 0, 1, 1, F(args, 6), F(args, 7),
                   F(args, 8), F(args, 9));
  });
}

int script_render_quadrot_color_full(Variable* args) {
  return Around(SetC, [args] {
    Texture(args);
    Render.QuadRot(I(args, 1), I(args, 2), I(args, 3), I(args, 4), F(args, 5), F(args, 6), F(args, 7), F(args, 8),
                   F(args, 9), F(args, 10), F(args, 11), F(args, 12), F(args, 13));
  });
}

// The depth quads: nt, x, y, z, rhw, w, h, then their own arguments.
int script_render_quadz(Variable* args) {
  return Around(SetD, [args] { DepthQuad(args); });
}

int script_render_quad_blendz(Variable* args) {
  return Around(SetE, [args] { DepthQuad(args); });
}

int script_render_quad_colorz(Variable* args) {
  return Around(SetE, [args] {
    Texture(args);
    Render.QuadZ(F(args, 3), F(args, 4), I(args, 1), I(args, 2), I(args, 5), I(args, 6), 0, 0, 1, 1, F(args, 7),
                 F(args, 8), F(args, 9), F(args, 10));
  });
}

int script_render_quadrot_colorz(Variable* args) {
  return Around(SetE, [args] {
    Texture(args);
    Render.QuadRotZ(F(args, 3), F(args, 4), I(args, 1), I(args, 2), I(args, 5), I(args, 6), F(args, 7), 0, 0, 1, 1,
                    F(args, 8), F(args, 9), F(args, 10), F(args, 11));
  });
}

int script_render_quadrot_colorz_full(Variable* args) {
  return Around(SetE, [args] {
    Texture(args);
    Render.QuadRotZ(F(args, 3), F(args, 4), I(args, 1), I(args, 2), I(args, 5), I(args, 6), F(args, 7), F(args, 8),
                    F(args, 9), F(args, 10), F(args, 11), F(args, 12), F(args, 13), F(args, 14), F(args, 15));
  });
}

// x, y, z, w, h: the current texture, nothing flushed.
int script_render_quad_blendz2(Variable* args) {
  Render.QuadZ(F(args, 2), 1.0f, I(args, 0), I(args, 1), I(args, 3), I(args, 4), 0, 0, 1, 1, QUADS_R, QUADS_G,
               QUADS_B, QUADS_A);
  return 0;
}

// x, y, z, rhw, w, h: its own w and h, past the rhw it declares.
int script_render_quad_blendz2_rhw(Variable* args) {
  Render.QuadZ(F(args, 2), 1.0f, I(args, 0), I(args, 1), I(args, 4), I(args, 5), 0, 0, 1, 1, QUADS_R, QUADS_G,
               QUADS_B, QUADS_A);
  return 0;
}

int script_render_quadzob(Variable* args) {
  Set(ALPHA, ALPHA_OFF);
  Set(DEPTH, 0);
  Render.Quad(I(args, 0), I(args, 1), I(args, 2), I(args, 3), F(args, 4), F(args, 5), F(args, 6), F(args, 7), QUADS_R,
              QUADS_G, QUADS_B, QUADS_A);
  Render.Flush();
  Set(DEPTH, 1);
  AlphaTestOff();
  return 0;
}

int script_render_quadzbuffer(Variable*) { return 0; }

int script_render_quad_expo(Variable* args) {
  ExposureStates(true);
  CVertexBuffer* fx = Effect(Expo());
  if (fx) fx->setVector4("PARAM", CVector4{F(args, 5), F(args, 6), 0, 0});
  if (fx) Render.SetOverClassQuadEffect(fx);
  Texture(args);
  Render.Quad(I(args, 1), I(args, 2), I(args, 3), I(args, 4), 0, 0, 1, 1, 1, 1, 1, 1);
  Render.Flush();
  Render.SetOverClassQuadEffect(nullptr);
  ExposureStates(false);
  return 0;
}

int script_render_quad_fsr(Variable* args) { return Fsr(args, Rcas()); }
int script_render_quad_fsr_wh(Variable* args) { return Fsr(args, Rcas()); }
int script_render_quad_fsr_expo(Variable* args) { return Fsr(args, RcasExpo()); }

int script_render_global_fsr(Variable* args) {
  FSRActivated = ArgInt(args, 0) == 1;
  FSR_VALUE = F(args, 1);
  return 0;
}

int script_render_brouillard(Variable* args) {
  const float W = float(Render.GetWidth()), H = float(Render.GetHeight());
  const float heading = angle_rotation(Camera, Target);
  const float z = F(args, 0);
  // The view-space point (0, 0, z) projected, then through the viewport.
  const float* p = Render.proj.m;
  float c[4];
  for (int k = 0; k < 4; ++k) c[k] = z * p[8 + k] + p[12 + k];
  for (int k = 0; k < 4; ++k) c[k] /= c[3];
  const float* s = Render.screen.m;
  float v[4];
  for (int k = 0; k < 4; ++k) v[k] = c[0] * s[k] + c[1] * s[4 + k] + c[2] * s[8 + k] + c[3] * s[12 + k];
  const float depth = v[2] / v[3];
  const float k = z * H / (Render.focal * 10.0f);
  const float shift = heading / (2.0f * 3.14159265f);
  Render.SetTexture(ArgInt(args, 5));
  Set(DEPTH, 1);
  Set(DEPTH, WRITE_OFF);
  Render.QuadZ(depth, 1.0f, 0, 0, W, H, -0.5f - shift, -k, 1.5f - shift, k, F(args, 1), F(args, 2), F(args, 3),
               F(args, 4));
  Render.Flush();
  return 0;
}

int script_render_line(Variable* args) {
  Render.Line(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), F(args, 6));
  return 0;
}

int script_render_3dline(Variable* args) {
  const float* a = ArgVector(args, 0, "line3d");
  const float* b = a ? ArgVector(args, 1, "line3d") : nullptr;
  if (!b) return 0;
  Render.Line(CVector{a[0], a[1], a[2]}, CVector{b[0], b[1], b[2]}, F(args, 2), F(args, 3), F(args, 4));
  return 0;
}
