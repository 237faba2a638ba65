// Platform answers of this build, the frame timer, settings and traces.
#include "scriptapi/data/platform.h"

#include <stdio.h>

#include <atomic>

#include "editor/text/editinput.h"        // Required for: LEVELEDIT_TIME_DT
#include "platform/duzod/startup.h"       // Required for: TimeGet
#include "render/api.h"                   // Required for: LOGING, LIB3DLog, Render
#include "render/vertexbuffer.h"
#include "scene/qel.h"                    // Required for: ActualScene
#include "script/refuse.h"                // Required for: ScriptRefuseOverbounds
#include "script/registryvars.h"          // Required for: NITER_ENVPHYSIC
#include "script/scriptlog.h"             // Required for: printfX
#include "scriptapi/builtin.h"

namespace {

std::atomic<int> g_debug_lines{0};

}  // namespace

int ScriptDebugLines() { return g_debug_lines.load(); }
void ResetScriptDebugLines() { g_debug_lines = 0; }

int script_get_macosx(Variable*) { return 0; }
int script_get_win32(Variable*) { return 0; }
int script_get_linux(Variable*) { return 1; }
int script_get_os(Variable*) { return 0; }
int script_is_web(Variable*) { return 0; }
int script_get_gles(Variable*) { return 1; }
int script_set_highp(Variable*) { return 0; }
int script_get_recentmodible(Variable*) { return 1; }
int script_is_editor(Variable*) { return 1; }

namespace {

// The two effects of the score: 16 rounds of two multiply-adds a pixel, then
// the first one's trigonometry, clamp, power and maximum, the second one's power.
#define GFLOPS_EFFECT_HEAD(C0, C1, C2)   \
  "[VERTEXFORMAT]\n"                     \
  "XYZ DIFFUSE TEX0\n"                   \
  "[DEFINES]\n"                          \
  "TEXTURE Tex;\n"                       \
  "TEXTURE Env;\n"                       \
  "MATRIX PROJ;\n"                       \
  "PSCONST cst=" C0 ";\n"                \
  "PSCONST cst1=" C1 ";\n"               \
  "PSCONST cst2=" C2 ";\n"               \
  "PSCONST k=2.7,1.3,1.77,3.14159;\n"    \
  "PSCONST kp=177.0,17.0,0.0,1.0;\n"     \
  "[TECHNIQUE]\n"                        \
  "Model3\n"                             \
  "[PASS0]\n"                            \
  "[POSITION]\n"                         \
  "oPos = iPos *4 PROJ;\n"               \
  "[DIFFUSE]\n"                          \
  "oDiffuse = iDiffuse;\n"               \
  "[MAPPING0]\n"                         \
  "oTexture0.xy = iTexture0.xy;\n"       \
  "[SHADER]\n"                           \
  "map = coord(Tex0);\n"                 \
  "Out = sample(0, map.xy);\n"
#define GFLOPS_ROUND                                 \
  "Out.rgb = Out.rgb * Diffuse.rgb + k.x * cst.rgb;\n" \
  "Out.rgb = Out.rgb * cst1.rgb + k.y * cst2.rgb;\n"
#define GFLOPS_ROUNDS4 GFLOPS_ROUND GFLOPS_ROUND GFLOPS_ROUND GFLOPS_ROUND
#define GFLOPS_ROUNDS16 GFLOPS_ROUNDS4 GFLOPS_ROUNDS4 GFLOPS_ROUNDS4 GFLOPS_ROUNDS4
#define GFLOPS_EFFECT_TAIL             \
  "[RENDER_STATE]\n"                   \
  "Texture[0] Tex\n"                   \
  "Texture[1] Env\n"                   \
  "TextureCoordinate[0] TexCoo0\n"     \
  "[END]\n"

const char kGflopsFirst[] = GFLOPS_EFFECT_HEAD("0.5,0.5,0.5,0.0", "0.77,0.45,0.13,0.0", "0.15,0.75,0.35,0.0")
    "map.xy = frac(map.xy * k.x);\n"
    "Out = Out + sample(1, map.xy);\n"
    GFLOPS_ROUNDS16
    "Out.r = Out.r * sin(map.x * k.z);\n"
    "Out.g = Out.g + map.y * k.w;\n"
    "Out.b = clamp(Out.b, kp.z, kp.w);\n"
    "Out.rgb = pow(Out.rgb, kp.xxx);\n"
    "Out.rgb = max(Out.rgb, cst1.rgb);\n"
    "Out.a = Out.a * Diffuse.a;\n" GFLOPS_EFFECT_TAIL;

const char kGflopsSecond[] = GFLOPS_EFFECT_HEAD("0.5,0.5,0.5,0.0", "0.15,0.75,0.35,0.0", "0.77,0.45,0.13,0.0")
    "map.xy = frac(map.xy * k.y);\n"
    "Out = Out + sample(1, map.xy);\n"
    GFLOPS_ROUNDS16
    "Out.rgb = pow(Out.rgb, kp.yyy);\n"
    "Out.a = Out.a * Diffuse.a;\n" GFLOPS_EFFECT_TAIL;

float RendererPassClock() { return Render.TimeGetFPS(); }

CVertexBuffer* GflopsEffect(const char* text) {
  CVertexBuffer* fx = new CVertexBuffer;
  fx->SetAPI(&Render);
  fx->BasicEffect();
  const char* message = fx->SetVertexProgram(const_cast<char*>(text));
  if (!message && fx->effect) return fx;
  char line[256];
  snprintf(line, sizeof line, "getGFLOPS: an effect does not compile: %s", message ? message : "");
  LIB3DLog(line);
  FreeShaderMessage(message);
  fx->Release();
  delete fx;
  return nullptr;
}

void ReleaseEffect(CVertexBuffer* fx) {
  if (!fx) return;
  fx->Release();
  delete fx;
}

// 16 quads over the first off-screen surface, at depth 0.5, in four colours.
void GflopsQuads(CVertexBuffer* vb) {
  static const float kColours[4][4] = {
      {1, 1, 0.5f, 0.7f}, {0.5f, 1, 0.5f, 0.35f}, {1, 0.5f, 0.16666667f, 0.7f}, {0.2f, 0.33333334f, 0.5f, 0.23333333f}};
  const float s = (float)Render.secondaryWidth[0], dx = Render.quadDecal[0], dy = Render.quadDecal[1];
  const float corner[4][4] = {{-dx, -dy, 0, 0}, {s - dx, -dy, 1, 0}, {s - dx, s - dy, 1, 1}, {-dx, s - dy, 0, 1}};
  vb->SetAPI(&Render);
  vb->format = VB_POSITIONS | VB_COLOURS | VB_TEX0;
  vb->Init(64, 96);
  vb->LockVertices();
  for (int q = 0; q < 16; ++q)
    for (int c = 0; c < 4; ++c) {
      const int n = 4 * q + c;
      vb->SetVertex(n, corner[c][0], corner[c][1], 0.5f);
      vb->SetTexCoo(n, corner[c][2], corner[c][3]);
      vb->SetColor(n, kColours[c][0], kColours[c][1], kColours[c][2], kColours[c][3]);
    }
  vb->UnlockVertices();
  vb->LockIndices();
  for (int q = 0; q < 16; ++q) {
    vb->SetIndices(2 * q, 4 * q, 4 * q + 1, 4 * q + 2);
    vb->SetIndices(2 * q + 1, 4 * q, 4 * q + 2, 4 * q + 3);
  }
  vb->UnlockIndices();
}

void GflopsDraw(CVertexBuffer* fx, CVertexBuffer* vb) {
  Render.SetEffect(fx);
  Render.SetVertexBuffer(vb);
  Render.DrawVertexBuffer();
  Render.SetEffect(nullptr);
}

}  // namespace

float (*GflopsPassClock)() = RendererPassClock;

int script_get_gflops(Variable*) {
  if (ScriptRefuseOnScriptThread("getGFLOPS")) return 0;
  if (!Render.videoReady) return 0;
  Render.TimeInitFPS();
  CVertexBuffer* first = GflopsEffect(kGflopsFirst);
  CVertexBuffer* second = first ? GflopsEffect(kGflopsSecond) : nullptr;
  if (!second) {
    ReleaseEffect(first);
    return 0;
  }
  CVertexBuffer vb;
  GflopsQuads(&vb);
  Render.BEGIN();
  int best = 0;
  for (int pass = 0; pass < 4; ++pass) {
    Render.SetParams(9, RENDER_TARGET_SURFACE);
    Render.SetProjection();
    Render.SetParams(1, 1);
    Render.ClearVideoAndZBuffer();
    Render.SetParams(1, 0);
    Render.SetParams(6, 1);
    for (CVertexBuffer* fx : {first, second}) {
      fx->setTexture("Tex", 998);
      fx->setTexture("Env", 1027);
      fx->setMatrix("PROJ", Render.proj);
    }
    GflopsPassClock();
    for (int i = 0; i < 1024; ++i) GflopsDraw((43218 >> (i % 16)) & 1 ? first : second, &vb);
    for (int i = 0; i < 480; ++i) GflopsDraw(second, &vb);
    float ms = GflopsPassClock();
    if (!(ms > 0)) ms = 1;  // a pass too fast for the clock
    const float score = 8091.0f / ms;
    const int n = score >= 2e9f ? 2000000000 : (int)score;
    if (n > best) best = n;
  }
  Render.SetParams(1, 0);
  Render.SetParams(6, 1);
  vb.Release();
  ReleaseEffect(first);
  ReleaseEffect(second);
  Render.SetParams(9, RENDER_TARGET_WINDOW);
  return best;
}

int script_reset_timer(Variable*) {
  TimeGet();  // the time since the last read is dropped
  LEVELEDIT_TIME_DT = 1.0f;
  return 0;
}

int script_set_depth_env(Variable* args) {
  NITER_ENVPHYSIC = ArgInt(args, 0);
  return 0;
}

int script_same_shd(Variable* args) {
  if (ActualScene) ActualScene->SameShaderForLOD = ArgInt(args, 0) != 0 ? 1 : 0;
  return 0;
}

namespace {

int LightListEntry(int wo, int nl, const char* name) {
  if (nl < 0 || nl >= 3) {
    ScriptRefuseOverbounds(name, nl, 3);
    return -1;
  }
  return ActualScene->WorldLightList[wo][nl];
}

}  // namespace

int script_get_light_world(Variable* args) {
  const int wo = ArgInt(args, 0);
  if (!ScriptWorldObject(wo, "getLightWorld")) return -1;
  return LightListEntry(wo, ArgInt(args, 1), "getLightWorld");
}

int script_get_light_added(Variable* args) {
  const CObject3D* o = ScriptAddedObject(ArgInt(args, 0), "getLightAdded");
  if (!o) return -1;
  const int wo = o->Status4;
  if (wo < 0 || wo >= ActualScene->nbWorld || wo >= SCENE_OBJECTS || !ActualScene->World[wo]) return -666;
  return LightListEntry(wo, ArgInt(args, 1), "getLightAdded");
}

int script_logstrX(Variable* args) {
  printfX("%d: %s\n", g_debug_lines++, ArgText(args, 0));
  return 0;
}

int script_logstr(Variable*) { return 0; }
int script_logstri(Variable*) { return 0; }
int script_logstrf(Variable*) { return 0; }

int script_fn_log(Variable* args) {
  if (LOGING) LIB3DLog(ArgText(args, 0));
  return 0;
}

int script_fn_logi(Variable* args) {
  if (!LOGING) return 0;
  char text[16];
  snprintf(text, sizeof text, "(%d)", ArgInt(args, 0));
  LIB3DLog(text);
  return 0;
}

int script_fn_logi8(Variable* args) {
  if (!LOGING) return 0;
  char row[11] = "|........|";
  for (int k = 0; k < 8; ++k) {
    const int n = ArgInt(args, k);
    if (n == 1) row[k + 1] = 'o';
    if (n == -1) row[k + 1] = 'x';
  }
  LIB3DLog(row);
  return 0;
}
