// Mirror planes: the table of distinct reflecting planes of the visible world
// objects, their stencil marks, the mirrored scene drawn in each (in place or
// through the reflection surface, composited and optionally blurred), and the
// release of the table.
#include <stdio.h>

#include "foundation/globals.h"
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/drawhelpers.h"
#include "scene/effectslots.h"
#include "scene/qel.h"

namespace {

constexpr int kBlackTexture = 1023;

CMatrix Identity() {
  CMatrix m;
  m.Id();
  return m;
}

int WorldCount(const QEL* q) { return q->nbWorld < 0 ? 0 : q->nbWorld > SCENE_OBJECTS ? SCENE_OBJECTS : q->nbWorld; }

bool SamePlane(const CPlane& p, const CPlane& r) {
  const float dot = p.a * r.a + p.b * r.b + p.c * r.c;
  if (dot > 0.999f && __builtin_fabsf(p.d - r.d) < 0.001f) return true;
  return dot < -0.999f && __builtin_fabsf(p.d + r.d) < 0.001f;
}

CVector Unit(CVector v) {
  const float n = __builtin_sqrtf(v.x * v.x + v.y * v.y + v.z * v.z);
  if (n > 0) v = CVector{v.x / n, v.y / n, v.z / n};
  return v;
}

// The reflection through a record's plane, from its unit form.
CMatrix ReflectionOf(const refl& r) {
  CPlane p = r.plane;
  p.Normalise();
  CMatrix m = Identity();
  m.Reflection(p.a, p.b, p.c, p.d);
  return m;
}

// The mirror object of a record: the world object of its last index.
CObject3D* MirrorObject(QEL* q, refl& r) {
  CElement<int>* e = r.objects.Last;
  if (!e || e->data < 0 || e->data >= WorldCount(q)) return nullptr;
  return q->World[e->data];
}

// "VIEWPROJ" on the ten effects the mirrored drawing uses (the ambient pass's
// fourteen but the four diffuse-mix ones).
void CameraMatrices(QEL* q) {
  CVertexBuffer* fx[10] = {q->SceneEffects[FX_AMBIENT],
                           q->SceneEffects[FX_AMBIENT_MORPH],
                           q->SceneEffects[FX_BUMP_ENVMAP_AMB],
                           q->SceneEffects[FX_BUMP_ENVMAP_MORPH_AMB],
                           q->currentBumpEnvmapEffects(0),
                           q->currentBumpEnvmapEffects(1),
                           q->currentBumpWOEffects(0),
                           q->currentBumpWOEffects(1),
                           q->currentBumpWOMorphEffects(0),
                           q->currentBumpWOMorphEffects(1)};
  for (CVertexBuffer* e : fx)
    if (e) e->setMatrixViewProj("VIEWPROJ");
}

void ColourState(QEL* q) {
  C3DAPIBASE* api = q->Renderer;
  api->SetParams(9, 20);
  if (q->inverseCulling && !q->WaterEffect[0]) {
    api->SetParams(9, 21);
    api->SetParams(12, 26);
  }
}

// The mirrored scene of record k under the states already set. Unless the records
// hold unit planes, the mirror's first plane is made unit in place.
void MirroredScene(QEL* q, int k, float width, float height, bool unitPlanes) {
  refl& r = q->reflTable[k];
  CObject3D* mirror = MirrorObject(q, r);
  if (mirror && !unitPlanes) {
    CPlane first;
    first.Init(mirror->Params[0], mirror->Params[1], mirror->Params[2], mirror->Params[3]);
    first.Normalise();
    mirror->Params[0] = first.a, mirror->Params[1] = first.b, mirror->Params[2] = first.c;
    mirror->Params[3] = first.d;
  }
  const CMatrix m = ReflectionOf(r);
  q->Renderer->LoadReflectionMatrix(m);
  q->DrawSecondReality(&r, mirror, m, width, height);
}

}  // namespace

void QEL::CollectMirrorPlanes(bool unitPlanes) {
  reflCount = 0;
  const CVector view = Unit(Target - Camera);
  const int count = WorldCount(this);
  for (int i = 0; i < count; ++i) {
    CObject3D* o = World[i];
    if (!o || o->Status != 0 || o->nPlanes < 1 || !o->Status5) continue;
    const int planes = o->nPlanes > 6 ? 6 : o->nPlanes;
    for (int n = 0; n < planes; ++n) {
      CPlane p;
      p.Init(o->Params[4 * n], o->Params[4 * n + 1], o->Params[4 * n + 2], o->Params[4 * n + 3]);
      int match = -1;
      for (int k = 0; k < reflCount; ++k)
        if (SamePlane(p, reflTable[k].plane)) match = k;
      if (match >= 0) {
        reflTable[match].objects.Add(i);
        continue;
      }
      const CVector normal = Unit(CVector{p.a, p.b, p.c});
      if (view.x * normal.x + view.y * normal.y + view.z * normal.z >= 0.7f) continue;
      if (reflCount >= REFL_RECORDS) continue;  // no room: this plane has no reflection
      refl& r = reflTable[reflCount++];
      r.plane = p;
      if (unitPlanes) r.plane.Normalise();
      r.blurCount = o->ReflectionNb[n];
      r.blurParam = o->ReflectionStep[n];
      r.objects.Free();
      r.objects.Add(i);
    }
  }
}

void QEL::MarkMirrorPlane(int k) {
  C3DAPIBASE* api = Renderer;
  if (!api || k < 0 || k >= reflCount || k >= REFL_RECORDS) return;
  refl& r = reflTable[k];
  const int count = WorldCount(this);
  for (int i = 0; i < count; ++i)
    if (World[i]) World[i]->Mark = 0;
  api->ClearStencilBuffer();
  api->LoadReflectionMatrix(Identity());
  if (count > 0 && r.objects.First) Recurs_pPVS(-1, r.objects.First->data, 0, mirrorWalkDepth);
  for (CElement<int>* e = r.objects.First; e; e = e->next) {
    const int i = e->data;
    if (i < 0 || i >= count || !World[i]) continue;
    CObject3D* o = World[i];
    if (!o->Status5 || WorldTrees[i]) continue;
    api->LoadWorldMatrix(o->M);
    api->SetParams(4, 5);
    api->SetParams(10, 0);
    api->SetParams(18, 67);
    api->SetParams(9, 19);
    api->SetParams(12, 24);
    api->SetParams(1, 1);
    api->SetParams(1, 17);
    CVertexBuffer* fx = SceneEffects[FX_AMBIENT];
    if (WorldLightingMode[i] && fx) {
      api->SetEffect(fx);
      api->SetEffectContext(PartContext(5));  // the ambient context
      api->SetParams(4, 5);
      fx->setMatrixViewProj("VIEWPROJ");
      fx->setMatrix("REFLEC", Identity());
      fx->setMatrix("WORLD", o->M);
      SetObjectVectors(this, fx, o);
      fx->setRGB("Ambient", AmbientSecond);
    } else {
      api->SetEffect(nullptr);
      api->SetEffectContext(nullptr);
    }
    if (WorldVB[i]) {
      api->SetVertexBuffer(WorldVB[i]);
      api->DrawVertexBuffer();
    }
  }
  api->SetEffect(nullptr);
  api->SetEffectContext(nullptr);
}

void QEL::DrawReflections(float width, float height, bool unitPlanes) {
  C3DAPI* api = static_cast<C3DAPI*>(Renderer);
  if (!api || inverseCulling || !api->stencilOn) return;
  const int records = reflCount < 0 ? 0 : reflCount > REFL_RECORDS ? REFL_RECORDS : reflCount;
  api->LoadReflectionMatrix(Identity());
  if (reflectionDetail == 0) {
    api->ClearStencilBuffer();
    api->LoadReflectionMatrix(Identity());
    for (int k = 0; k < records; ++k) MarkMirrorPlane(k);
    api->SetParams(6, 0);
    api->SetParams(4, 5);
    api->SetParams(9, 21);
    api->SetParams(12, 26);
    api->SetParams(1, 0);
    api->SetTexture(kBlackTexture);
    api->Quad(0, 0, width, height, 0, 0, 1, 1, 0, 0, 0);
    api->Flush();
    api->SetParams(9, 20);
  }
  for (int k = 0; k < records; ++k) {
    MarkMirrorPlane(k);
    api->Flush();
    if (reflectionDetail == 0) {
      StencilDepthRewriteStates(api);
      api->SetParams(27, 103);
      api->SetTexture(kBlackTexture);
      api->Quad0(0, 0, width, height, 0, 0, 1, 1, 0, 0, 0);
      api->SetParams(27, 103);
      api->SetParams(9, 21);
      api->SetParams(12, 26);
      api->SetParams(4, 5);
      api->SetParams(18, 65);
      api->SetParams(10, 0);
      api->SetParams(1, 0);
      api->SetParams(1, 1);
      api->SetParams(1, 259);
      api->SetParams(11, 0);
      MirroredScene(this, k, width, height, unitPlanes);
    } else {
      const int state = api->getState(74);
      const int kept = state == RENDER_UNSET ? RENDER_TARGET_WINDOW : state;
      api->SetParams(9, reflectionTarget);
      api->SetParams(1, 1);
      api->SetParams(12, 258);
      float w = width, h = height;
      if (forceScale == 0 && kept == RENDER_TARGET_WINDOW) w = (float)api->width, h = (float)api->height;
      api->SetParams(8, 36);
      api->SetParams(21, 265);
      api->SetViewport(0, 0, api->GetWidth(), api->GetHeight());
      api->SetProjection(api->width, api->height);
      api->LoadViewMatrix(ViewMatrix);
      CameraMatrices(this);
      api->SetParams(9, 20);
      if (k == 0) api->ClearVideoAndZBuffer();
      api->SetParams(4, 5);
      api->SetParams(18, 65);
      api->SetParams(10, 0);
      api->SetParams(1, 1);
      api->SetParams(1, 259);
      api->SetParams(11, 0);
      MirroredScene(this, k, width, height, unitPlanes);

      BackToDrawingSurface(kept);
      if (kept == RENDER_TARGET_WINDOW) api->SetViewport(0, 0, api->width, api->height);
      else api->SetViewport(0, 0, api->GetWidth(), api->GetHeight());
      api->SetProjection(api->width, api->height);
      api->LoadViewMatrix(ViewMatrix);
      CameraMatrices(this);

      if (reflectionDetail == 1) {
        const refl& r = reflTable[k];
        api->SetParams(11, 0);
        api->SetParams(6, 1);
        api->SetParams(4, 5);
        api->SetParams(1, 1);
        api->SetParams(9, 21);
        api->SetParams(12, 26);
        api->SetParams(5, 0);
        api->SetParams(27, 103);
        api->SetTexture(reflectionTexture);
        const float s = w > 0 ? width / w : 1, t = h > 0 ? height / h : 1;
        CVertexBuffer* dof = SceneEffects[FX_SHADER_DOF];
        if (r.blurCount < 1 || !dof) {
          api->Quad(0, 0, width, height, 0, 0, s, t, 1, 1, 1, 1);
          api->Flush();
        } else {
          CVector4 params;
          params.Init(0, r.blurParam, 1.0f, 1.0f / (float)r.blurCount);
          dof->setVector4("PARAMS", params);
          api->SetOverClassQuadEffect(dof);
          api->Quad(0, 0, width, height, 0, 0, s, t, 1, 1, 1, 1);
          api->Flush();
          api->SetOverClassQuadEffect(nullptr);
        }
      }
      api->SetParams(27, 103);
      api->SetParams(9, 20);
      api->SetParams(4, 5);
      api->SetParams(18, 65);
      api->SetParams(10, 0);
      api->SetParams(1, 0);
      api->SetParams(1, 1);
      api->SetParams(1, 259);
      api->SetParams(6, 0);
    }
    api->LoadReflectionMatrix(Identity());
    api->SetParams(27, 103);
    api->SetParams(1, 1);
    api->SetParams(11, 0);
    ColourState(this);
  }
  api->LoadReflectionMatrix(Identity());
}

void QEL::ReleaseMirrorPlanes(int variant) {
  const int records = reflCount < 0 ? 0 : reflCount > REFL_RECORDS ? REFL_RECORDS : reflCount;
  for (int k = 0; k < records; ++k) reflTable[k].objects.Free();
  PassCameraMatrices(variant, true);
}
