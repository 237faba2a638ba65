// The mirrored scene seen in one reflection plane: the world objects, added
// objects and skinned world objects on the plane's visible side, the script's
// reflection hook, the quick dynamic lights and a flare on every visible light.
#include "foundation/globals.h"
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/effectslots.h"
#include "scene/drawhelpers.h"
#include "scene/qel.h"
#include "scene/scenehooks.h"

namespace {

constexpr int kFlareTexture = 1022;

float Side(const CPlane& p, const CVector& v) { return p.a * v.x + p.b * v.y + p.c * v.z + p.d; }

CVector Translation(const CMatrix& m) { return CVector{m.m[12], m.m[13], m.m[14]}; }

// World object i lit by effects: the ambient pass, then its three lights with the
// three light contexts.
void SmoothWorldObject(QEL* q, int i, const CMatrix& reflection) {
  C3DAPIBASE* r = q->Renderer;
  CObject3D* o = q->World[i];
  CVertexBuffer* vb = q->WorldVB[i];
  TAG_SMOOTH_WORLDOBJECT = i;
  if (CVertexBuffer* fx = q->SceneEffects[FX_AMBIENT]) {
    r->SetEffect(fx);
    r->SetEffectContext(q->ambientContext);
    r->SetParams(4, 4);
    fx->setMatrixViewProj("VIEWPROJ");
    fx->setMatrix("REFLEC", reflection);
    fx->setMatrix("WORLD", o->M);
    SetObjectVectors(q, fx, o);
    fx->setRGB("Ambient", q->AmbientSecond);
    r->SetVertexBuffer(vb);
    r->DrawVertexBuffer();
  }
  CVertexBuffer* fx = static_cast<CVertexBuffer*>(o->PassContexts[1]);
  if (!fx) fx = q->currentBumpWOEffects(0);
  if (fx) {
    fx->setMatrixViewProj("VIEWPROJ");
    fx->setMatrix("WORLD", o->M);
    SetObjectVectors(q, fx, o);
    fx->setMatrix("REFLEC", reflection);
    for (int k = 0; k < 3; ++k) {
      const int light = o->Properties[k];
      if (light < 0 || light >= r->lightCount || light >= RENDER_LIGHTS) continue;
      r->SetEffect(fx);
      r->SetEffectContext(q->PartContext(k));
      SetPointLightParameters(fx, r->lights[light]);
      r->SetVertexBuffer(vb);
      r->DrawVertexBuffer();
    }
  }
  r->SetEffect(nullptr);
  r->SetEffectContext(nullptr);
}

// Whether added object n stands inside the mirrored world.
bool InsideMirroredWorld(QEL* q, int n, bool glass) {
  CObject3D* o = q->Added[n];
  const int w = q->AddedGround[n];
  if (w >= 0) {
    if (w >= q->nbWorld || !q->World[w]) return false;
    CObject3D* g = q->World[w];
    if (!g->Drawable || g->Status == 2) return false;
    return glass || q->ObjectInclusion(o, g, 1.2f * o->Radius);
  }
  for (int i = 0; i < q->nbWorld && i < SCENE_OBJECTS; ++i) {
    CObject3D* g = q->World[i];
    if (g && g->Drawable && g->Status < 2 && !q->WorldTrees[i] && q->ObjectInclusion(o, g, 1.2f * o->Radius))
      return true;
  }
  return false;
}

}  // namespace

void QEL::DrawSecondReality(refl* plane, CObject3D*, const CMatrix& reflection, float a, float b) {
  C3DAPI* r = static_cast<C3DAPI*>(Renderer);
  if (!r || !plane) return;
  const CPlane& pl = plane->plane;
  const int nw = nbWorld < SCENE_OBJECTS ? nbWorld : SCENE_OBJECTS;
  const int na = nbAdded < SCENE_OBJECTS ? nbAdded : SCENE_OBJECTS;

  // World objects on the visible side; R the largest radius drawn.
  float R = 0;
  for (int i = 0; i < nw; ++i) {
    CObject3D* o = World[i];
    if (!o || WorldTrees[i]) continue;
    CVector p = Translation(o->M);
    p.y = (o->Bounds[2] + 3 * o->Bounds[3]) / 4;
    r->SetParams(6, 0);
    if (!o->Drawable || o->Status >= 2 || !(Side(pl, p) > 0) || !WorldVB[i]) continue;
    if (o->Radius > R) R = o->Radius;
    if (WorldLightingMode[i] == 0) {
      r->LoadWorldMatrix(o->M);
      r->SetParams(4, o->Status == 0 ? 4 : 5);
      r->SetParams(10, 0);
      r->SetParams(1, 1);
      r->SetParams(18, 65);
      r->SetEffect(nullptr);
      r->SetVertexBuffer(WorldVB[i]);
      r->DrawVertexBuffer();
    } else {
      r->SetParams(10, 0);
      r->SetParams(1, 1);
      r->SetParams(18, 65);
      r->LoadWorldMatrix(o->M);
      SmoothWorldObject(this, i, reflection);
    }
  }

  R *= 1.3f;
  lightPass = -1;
  r->SetParams(4, 4);
  for (int glass = 0; glass < 2; ++glass) {
    for (int n = 0; n < na; ++n) {
      CObject3D* o = Added[n];
      if (!o || ((o->Status & 4) != 0) != (glass != 0)) continue;
      if (!(o->Radius < R) || !(Side(pl, o->Coo) > 0) || !o->Drawable) continue;
      if (!InsideMirroredWorld(this, n, glass != 0)) continue;
      DrawAdded(n, o->Coo, o->M, reflection, -1, -1, 0, r->textureTranslate, nullptr, this);
    }
  }

  for (int i = 0; i < nw; ++i) {
    CObject3D* o = World[i];
    if (!o || !WorldTrees[i] || !WorldVisible[i]) continue;
    const CVector p = Translation(o->M);
    if (!(Side(pl, p) > 0)) continue;
    bool inside = false;
    for (int k = 0; k < nw && !inside; ++k) {
      CObject3D* g = World[k];
      inside = k != i && g && g->Drawable && g->Status < 2 && !WorldTrees[k] && ObjectInclusion(o, g, 1.2f * o->Radius);
    }
    if (!inside) continue;
    lightPass = -1;
    WorldObjectTreeDrawing(-1, i, o->Status4, p, 0, 0, this);
  }

  SceneRunFunction(reflectionHook);

  r->SetParams(11, 0);
  r->LoadReflectionMatrix(reflection);
  int k = r->lightCount;
  if (reflDynamicLightsOn) k = DrawQuickDynamicLighting(reflSecondaries, reflClones, a, b);
  if (k > RENDER_LIGHTS) k = RENDER_LIGHTS;

  r->SetParams(11, 0);
  r->SetParams(4, 5);
  r->SetParams(6, 18);
  r->SetParams(1, 1);
  r->SetParams(1, 17);
  r->SetParams(21, 265);
  r->SetParams(27, 103);
  for (int i = 0; i < k; ++i) {
    const CVector lp{r->lights[i].pos[0], r->lights[i].pos[1], r->lights[i].pos[2]};
    if (!(Side(pl, lp) > 0)) continue;
    CVector4 p;
    p.Init(lp);
    const CVector4 s = ThroughMatrix(ThroughMatrix(ThroughMatrix(ThroughMatrix(p, reflection), r->view), r->proj), r->screen);
    r->SetTexture(kFlareTexture);
    r->QuadZ(s.z - 0.0001f, 0, s.x - R, s.y - R, 2 * R, 2 * R, 0, 0, 1, 1, 1, 1, 1);
  }
}
