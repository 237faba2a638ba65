#include "scriptapi/world/shadows.h"

#include "editor/text/editinput.h"  // Required for: RENDERX, RENDERY
#include "foundation/globals.h"     // Required for: Camera, Target, MVIEW, force_reflection
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/qel.h"
#include "scriptapi/builtin.h"
#include "scriptapi/script_anim.h"  // Required for: saREFLECTION
#include "scriptapi/world/lights.h"  // Required for: ScriptLightOk()
#include "scriptapi/world/passes.h"  // Required for: the render target values
#include "scriptapi/world/shaders.h"  // Required for: ScriptShaderSlotOk()

namespace {

constexpr int kParts = 4;

CVector VectorOf(const float* v) { return CVector{v[0], v[1], v[2]}; }

void LoadView() { Render.LoadViewMatrix(MVIEW); }

// The camera, viewport and projection of a shadowed pass over the window.
void PassView(QEL* q) {
  q->SetCamera(Camera, Target);
  Render.SetViewport(0, 0, RENDERX, RENDERY);
  Render.SetProjection(RENDERX, RENDERY);
  LoadView();
}

// Part NS (0 to 3) of the four-part map; otherwise refused under name.
bool PartOk(int ns, const char* name) {
  if (ns < 0 || ns >= kParts) {
    ScriptRefuseOverbounds(name, ns, kParts - 1);
    return false;
  }
  return true;
}

// The surface of part ns at a quality: 2 surfaces 10 to 13, 1 14 to 17, others 18 to 21.
int PartSurface(int ns, int quality) { return (quality == 2 ? 50047 : quality == 1 ? 50051 : 50055) + ns; }


// The script shader ns with a parameter name, or null refused under name.
CVertexBuffer* Effect(Variable* args, const char* name) {
  const int ns = ArgInt(args, 0);
  return ScriptShaderSlotOk(ns, name) ? ActualScene->ScriptShaders[ns] : nullptr;
}

int ShadowMethod(Variable* args, void (QEL::*update)(int)) {
  if (ActualScene) (ActualScene->*update)(ArgInt(args, 0));
  return 0;
}

// The mirror about the plane made unit first: a longer normal would scale the
// mirrored scene as well.
CMatrix Mirror(float a, float b, float c, float d) {
  CPlane plane;
  plane.Init(a, b, c, d);
  plane.Normalise();
  CMatrix m;
  m.Id();
  m.Reflection(plane.a, plane.b, plane.c, plane.d);
  return m;
}

// The mirror about the plane through P with normal N, or false refused.
bool MirrorOf(Variable* args, const char* name, CMatrix* m) {
  const float* p = ArgVector(args, 0, name);
  const float* n = p ? ArgVector(args, 1, name) : nullptr;
  if (!n) return false;
  *m = Mirror(n[0], n[1], n[2], -(p[0] * n[0] + p[1] * n[1] + p[2] * n[2]));
  return true;
}

}  // namespace

int script_rendershadow(Variable* args) {
  const char* name = "drawRenderShadows";
  QEL* q = ActualScene;
  const float* p = ArgVector(args, 0, name);
  const float* color = p ? ArgVector(args, 1, name) : nullptr;
  if (!color || !q) return 0;
  PassView(q);
  return q->DrawRenderShadows(VectorOf(p), VectorOf(color), ArgFloat(args, 2), ArgFloat(args, 3), ArgInt(args, 4),
                              ArgInt(args, 5), ArgInt(args, 6));
}

int script_rendershadowbuiltin(Variable* args) {
  const int light = ArgInt(args, 0);
  QEL* q = ActualScene;
  if (!q || (light >= 0 && !ScriptLightOk(light, "drawRenderShadowsBuiltIn"))) return 0;
  PassView(q);
  return q->DrawRenderShadowsBuiltIn(light, ArgInt(args, 1), ArgInt(args, 2));
}

int script_toggle_shadow_method(Variable* args) {
  return ShadowMethod(args, &QEL::UpdateVertexBufferInChangeOfShadowsMethod);
}

int script_toggle_shadow_method_int(Variable* args) {
  return ShadowMethod(args, &QEL::UpdateVertexBufferInChangeOfShadowsMethodInterior);
}

int script_toggle_shadow_method_dyn(Variable* args) {
  return ShadowMethod(args, &QEL::UpdateVertexBufferInChangeOfShadowsMethodDynamic);
}

int script_setfourty(Variable* args) {
  const float ang = ArgFloat(args, 0);
  ANGLE_FOURTY = ang < 0 ? STARTING_ANGLE_FOURTY : ang;
  return 0;
}

int script_setsurfshdmap(Variable* args) {
  const int ns = ArgInt(args, 0), scale = ArgInt(args, 2);
  if (!PartOk(ns, "setSecondaryFourty")) return 0;
  const int s = PartSurface(ns, ArgInt(args, 1));
  scale_rendertarget = scale;
  secondary_rendertarget = s;
  Render.SetParams(9, s);
  Render.SetParams(8, scale == 0 ? 37 : 36);
  Render.SetParams(1, 1);
  Render.ClearVideoAndZBuffer();
  // The renderer's SetProjection() takes the window's size; the surface's is passed.
  Render.SetProjection(Render.GetWidth(), Render.GetHeight());
  Render.SetViewport(0, 0, Render.GetWidth(), Render.GetHeight());
  LoadView();
  return 0;
}

int script_settexshdmap_sqn(Variable* args) {
  const int ns = ArgInt(args, 1);
  if (!PartOk(ns, "setTextureFourty")) return 0;
  ScriptBindTextureStage(ArgInt(args, 0), -(PartSurface(ns, ArgInt(args, 2)) - 50037));
  return 0;
}

int script_settexshdmap(Variable* args) {
  const int ns = ArgInt(args, 1);
  if (!PartOk(ns, "setTextureShadowMap") || !ActualScene) return 0;
  ScriptBindTextureStage(ArgInt(args, 0), ActualScene->shadowMapTexture - ns);
  return 0;
}

int script_settexreflect(Variable* args) {
  if (ActualScene) ScriptBindTextureStage(ArgInt(args, 0), ActualScene->reflectionTexture);
  return 0;
}

int script_getviewvector_fourty(Variable* args) {
  const int fourty = ArgInt(args, 0);
  if (!PartOk(fourty, "getRenderTargetFourty")) return 0;
  float* dir = ArgVector(args, 1, "getRenderTargetFourty");
  if (!dir) return 0;
  const CVector d = QEL::FourtyDirection(fourty);
  dir[0] = d.x;
  dir[1] = d.y;
  dir[2] = d.z;
  return 0;
}

int script_getcentervector_fourty(Variable* args) {
  if (float* o = ArgVector(args, 1, "getRenderTargetFourtyCenter")) {
    o[0] = 0;
    o[1] = 0.125f;
    o[2] = 0;
  }
  return 0;
}

int script_setmulti_ext(Variable* args) {
  CVertexBuffer* fx = Effect(args, "drawRenderSetExteriorMulti");
  if (!fx) return -1;
  fx->setVector(ArgText(args, 1), ActualScene->savedMultiplier);
  return 0;
}

int script_setmulti(Variable* args) {
  CVertexBuffer* fx = Effect(args, "drawRenderSetMulti");
  if (!fx) return -1;
  fx->setVector(ArgText(args, 1), VECTOR_MULTI);
  return 0;
}

int script_setlight(Variable* args) {
  CVertexBuffer* fx = Effect(args, "drawRenderSetLight");
  if (!fx) return -1;
  fx->setVector(ArgText(args, 1), ActualScene->shadowLightVector);
  return 0;
}

int script_setref(Variable* args) {
  CVertexBuffer* fx = Effect(args, "drawRenderSetRef");
  if (!fx) return -1;
  const int n = ArgInt(args, 1);
  if (n < 0) fx->setMatrix(ArgText(args, 2), ActualScene->shadowRefMatrix);
  else if (n < kParts) fx->setMatrix(ArgText(args, 2), ActualScene->shadowRefMatrices[n]);
  return 0;
}

int script_setlightdist(Variable* args) {
  LIGHTDIST = ArgFloat(args, 0);
  return 0;
}

float script_lightdist(Variable*) { return LIGHTDIST; }

int script_getlightext(Variable* args) {
  float* light = ArgVector(args, 0, "getLightExterior");
  if (!light || !ActualScene) return 0;
  const CVector d = ActualScene->DayLightVector;
  light[0] = Target.x - d.x * LIGHTDIST;
  light[1] = Target.y - d.y * LIGHTDIST;
  light[2] = Target.z - d.z * LIGHTDIST;
  return 0;
}

int script_renderscene_noreflection(Variable*) {
  saREFLECTION.Id();
  return 0;
}

int script_renderscene_reflection(Variable* args) {
  CMatrix m;
  if (MirrorOf(args, "renderSetReflection", &m)) saREFLECTION = m;
  return 0;
}

int script_renderscene_reflection_abcd(Variable* args) {
  saREFLECTION = Mirror(ArgFloat(args, 0), ArgFloat(args, 1), ArgFloat(args, 2), ArgFloat(args, 3));
  return 0;
}

int script_renderscene_noreflection_builtin(Variable*) {
  Render.reflection.Id();
  return 0;
}

int script_renderscene_reflection_builtin(Variable* args) {
  CMatrix m;
  if (MirrorOf(args, "renderSetReflectionBuiltIn", &m)) Render.reflection = m;
  return 0;
}

int script_renderscene_reflection_builtin_abcd(Variable* args) {
  Render.reflection = Mirror(ArgFloat(args, 0), ArgFloat(args, 1), ArgFloat(args, 2), ArgFloat(args, 3));
  return 0;
}

int script_setreflectionplane(Variable* args) {
  QEL* q = ActualScene;
  const float a = ArgFloat(args, 0), b = ArgFloat(args, 1), c = ArgFloat(args, 2), d = ArgFloat(args, 3);
  Render.LoadReflectionMatrix(Mirror(a, b, c, d));
  if (!q) return 0;
  // No mirror object: the plane itself mirrors.
  q->mirrorObject = -1;
  q->mirrorPlane.Init(a, b, c, d);
  q->mirrorPlane.Normalise();
  if (ArgInt(args, 4) == 0) {
    q->SetInverseCulling(0);
    return 0;
  }
  q->SetInverseCulling(1);
  force_reflection = 1;
  q->reflectionBoxMin = CVector{-100000, -100000, -100000};
  q->reflectionBoxMax = CVector{100000, 100000, 100000};
  q->reflectionPlaneOn = 1;
  Render.SetViewport(0, 0, Render.GetWidth(), Render.GetHeight());
  Render.SetProjection(Render.projSize[0], Render.projSize[1]);
  LoadView();
  return 0;
}

int script_resetreflectionplane(Variable*) {
  CMatrix id;
  id.Id();
  Render.LoadReflectionMatrix(id);
  if (ActualScene) {
    ActualScene->SetInverseCulling(0);
    ActualScene->reflectionPlaneOn = 0;
  }
  force_reflection = 0;
  return 0;
}
