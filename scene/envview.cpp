// Environment views (a small render of the scene from a glass object or a script's
// point, for environment images) and exterior reflections (the scene mirrored in
// the first plane of a visible exterior world object), with the small render-target
// operations that reflection drawing uses.
#include "foundation/globals.h"
#include "foundation/rsqrt.h"
#include "physics/physic.h"
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/drawhelpers.h"
#include "scene/effectslots.h"
#include "scene/qel.h"
#include "scene/shadersetup.h"

namespace {

constexpr int kFlareTexture = 1022;
constexpr int kSecondary7 = 50044;  // the blur surface of separate-surface reflections
constexpr int kNoOwnLight = -666;

enum { CTX_1, CTX_2, CTX_4, CTX_00, CTX_TEX, CTX_AMBIENT, CTX_COUNT };

bool (*const kContextFunctions[CTX_COUNT])(CVertexBuffer*, int, int, int) = {
    smoothing_set1, smoothing_set2, smoothing_set4, smoothing_set00, smoothing_settex, smoothing_set_ambient};

CMatrix Identity() {
  CMatrix m;
  m.Id();
  return m;
}

// World matrix from the rotation (degrees), then the position.
CMatrix Placed(const CObject3D* o) {
  CMatrix m;
  m.Id();
  m.RotationDegre(o->Rot);
  m.Translation(o->Coo);
  return m;
}

int Clamped(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? SCENE_OBJECTS : n; }

bool Exterior(const CObject3D* o) { return o->Status == 2; }
bool Mirror(const CObject3D* o) { return o && Exterior(o) && o->nPlanes >= 1; }
bool Glass(const CObject3D* o) { return (o->Status & 7) == 4; }

// A length from its square by the reciprocal square root estimate and one Newton
// step; 0 below the smallest normal float.
float EstimatedLength(float squared) {
  if (!(squared >= 1.1754944e-38f)) return 0;
  const float r0 = RsqrtEstimate(squared);
  const float r = r0 * -0.5f * (squared * r0 * r0 - 3.0f);
  return squared * r;
}

// A light slot of the renderer's table that holds a light.
bool LightIn(const C3DAPIBASE* api, int l) { return l >= 0 && l < RENDER_LIGHTS && l < api->lightCount; }

// The next free light slot taken for a temporary light; -1 when the table is full.
int TakeSlot(C3DAPIBASE* api, const CVector& p, float r, float g, float b, float attenuation, float range) {
  const int slot = api->lightCount;
  if (slot < 0 || slot >= RENDER_LIGHTS) return -1;
  api->SetLightPoint(slot, p, r, g, b, attenuation, range);
  api->lightCount = slot + 1;
  return slot;
}

void DrawBuffer(C3DAPIBASE* api, CVertexBuffer* vb) {
  if (!vb) return;
  api->SetVertexBuffer(vb);
  api->DrawVertexBuffer();
}

// A flare quad of half-size s centred on the view-space point (x, y) at depth d - 0.4.
void Flare(C3DAPI* api, float x, float y, float d, float s, float r, float g, float b) {
  CVector4 e;
  e.Init(x, y, d - 0.4f, 1);
  const CVector4 p = ThroughMatrix(ThroughMatrix(e, api->proj), api->screen);
  api->SetTexture(kFlareTexture);
  api->SetParams(27, 103);
  api->SetParams(4, 5);
  api->SetParams(6, 18);
  api->SetParams(6, 106);
  api->SetParams(1, 1);
  api->QuadZ(p.z, 0, p.x - s, p.y - s, 2 * s, 2 * s, 0, 0, 1, 1, r, g, b);
  api->SetParams(6, 106);
  api->SetParams(27, 103);
}

CVector4 ViewSpace(const C3DAPIBASE* api, const CVector& w) {
  CVector4 p;
  p.Init(w);
  return ThroughMatrix(p, api->view);
}

}  // namespace

// ---------------------------------------------------------------------------
// Per-part contexts.

QEL::PartContextSet::~PartContextSet() {
  for (CContextEffectParameters*& c : Slots) {
    delete c;
    c = nullptr;
  }
}

CContextEffectParameters* QEL::PartContext(int k) {
  if (k < 0 || k >= CTX_COUNT) return nullptr;
  CContextEffectParameters*& c = partContexts.Slots[k];
  if (!c) {
    c = new CContextEffectParameters;
    c->setContextFunction(kContextFunctions[k]);
  }
  if (k == CTX_AMBIENT && !ambientContext) ambientContext = c;
  return c;
}

void QEL::ResetPartContexts() {
  for (int k = 0; k < CTX_COUNT; ++k) {
    CContextEffectParameters* c = PartContext(k);
    c->reset();
    c->setContextFunction(kContextFunctions[k]);
  }
}

// ---------------------------------------------------------------------------
// Small operations.

int QEL::ReflectionPlane() { return reflectionPlaneOn; }

void QEL::SetInverseCulling(int on) { inverseCulling = on; }

void QEL::SetRenderTarget() {
  if (!Renderer) return;
  Renderer->SetParams(9, 20);
  if (inverseCulling) {
    Renderer->SetParams(9, 21);
    Renderer->SetParams(12, 26);
  }
}

void QEL::BackToDrawingSurface(int target) {
  C3DAPIBASE* api = Renderer;
  if (!api) return;
  api->SetParams(9, target);
  const int w = api->projSize[0], h = api->projSize[1];
  if (target == RENDER_TARGET_WINDOW) {
    if (w > 0) {
      api->SetViewport(0, 0, w, h);
      api->SetProjection(w, h);
    } else {
      api->SetViewport(0, 0, api->width, api->height);
      api->SetProjection();
    }
  } else {
    api->SetParams(8, 36);
    api->SetProjection(w, h);
  }
}

// Only x and z are compared: an object above or below the box still counts.
bool QEL::MiniMaxiRefl(CObject3D* o) {
  if (!o) return false;
  const float* b = o->Bounds;
  if (b[0] > reflectionBoxMax.x || b[4] > reflectionBoxMax.z || b[1] < reflectionBoxMin.x) return false;
  return b[5] >= reflectionBoxMin.z;
}

// ---------------------------------------------------------------------------
// Environment views.

namespace {

// Added object i's world object when it names one of the table, else -1.
int Linked(const QEL* q, int i, int worldCount) {
  const int g = q->AddedGround[i];
  return g >= 0 && g < worldCount && q->World[g] ? g : -1;
}

// Whether added object i takes its keys from another added object.
bool KeysFromOther(const QEL* q, int i, int addedCount) {
  const int k = q->Added[i]->Impostor;
  return k >= 0 && k < addedCount && k != i && q->Added[k];
}


// The matrices and vectors of an object pass; the world matrix is the loaded one.
void ObjectParams(const QEL* q, CVertexBuffer* fx, const CObject3D* o, const CMatrix& reflection) {
  fx->setMatrixViewProj("VIEWPROJ");
  fx->setMatrix("REFLEC", reflection);
  fx->setMatrixWorld("WORLD");
  SetObjectVectors(q, fx, o);
}

// The ambient pass of a lit world object.
void AmbientPass(QEL* q, C3DAPIBASE* api, const CObject3D* o, CVertexBuffer* vb, const CRGBA& ambient) {
  CVertexBuffer* fx = q->SceneEffects[FX_AMBIENT];
  if (!fx) return;
  api->SetEffect(fx);
  api->SetEffectContext(q->PartContext(CTX_AMBIENT));
  api->SetParams(4, 5);
  ObjectParams(q, fx, o, Identity());
  fx->setRGB("Ambient", ambient);
  DrawBuffer(api, vb);
}

void NoEffect(C3DAPIBASE* api) {
  api->SetEffect(nullptr);
  api->SetEffectContext(nullptr);
}

// World object w lit by ambient colour, its own lights (or the sun) and the extra
// lights of slots base to count - 1.
void EnviroWorld(QEL* q, C3DAPIBASE* api, int w, bool glass, int base, int count) {
  CObject3D* o = q->World[w];
  CVertexBuffer* vb = q->WorldVB[w];
  const bool exterior = Exterior(o);
  api->LoadWorldMatrix(glass ? o->M : Placed(o));
  api->SetParams(4, o->Status == 0 ? 5 : 4);
  api->SetParams(10, 0);
  api->SetParams(1, 1);
  CVertexBuffer* lit = q->currentBumpWOEffects(0);

  if (q->WorldLightingMode[w] == 0) {
    NoEffect(api);
    DrawBuffer(api, vb);
  } else {
    AmbientPass(q, api, o, vb, exterior ? q->Ambient : q->AmbientSecond);
    CVertexBuffer* day = q->currentBumpWOEffects(2);
    if (lit) ObjectParams(q, lit, o, api->reflection);
    if (exterior && day) ObjectParams(q, day, o, api->reflection);

    const int* own = ObjectLightSlots(o);
    int passes[3] = {own[0], own[1], own[2]};
    if (exterior && own[0] == kNoOwnLight) {
      // The sun as a near point light; no pass when the table is full.
      CVector l = q->DayLightVector;
      l.Normalise();
      const int slot = TakeSlot(api, o->Coo - l * 100.0f, q->DayLightColor.r, q->DayLightColor.g,
                                q->DayLightColor.b, 0.002f, 50);
      if (slot >= 0) {
        if (day) {
          api->SetEffect(day);
          api->SetEffectContext(q->PartContext(CTX_1));
          SetPointLightParameters(day, api->lights[slot], false);
          DrawBuffer(api, vb);
        }
        api->lightCount = slot;
      }
      passes[0] = own[1];
      passes[1] = passes[2] = -1;
    }
    for (int k = 0; k < 3; ++k) {
      if (!lit || !LightIn(api, passes[k])) continue;
      api->SetEffect(lit);
      api->SetEffectContext(q->PartContext(CTX_1 + k));
      SetPointLightParameters(lit, api->lights[passes[k]], glass);
      DrawBuffer(api, vb);
    }
    NoEffect(api);
  }

  if (!lit) return;
  for (int l = base; l < count; ++l) {
    api->SetEffect(lit);
    api->SetEffectContext(q->PartContext(CTX_00));
    lit->setMatrixViewProj("VIEWPROJ");
    lit->setMatrix("REFLEC", Identity());
    SetPointLightParameters(lit, api->lights[l], glass);
    api->SetParams(18, 65);
    api->SetParams(4, 5);
    lit->setMatrixWorld("WORLD");
    SetObjectVectors(q, lit, o);
    DrawBuffer(api, q->WorldLightingMode[w] ? vb : q->WorldDynamicVB[w]);
  }
  NoEffect(api);
}

// The added objects of the script form.
void EnviroAddedScript(QEL* q, C3DAPIBASE* api, int worldCount, int addedCount) {
  for (int i = 0; i < addedCount; ++i) {
    CObject3D* o = q->Added[i];
    if (!o || q->AddedVisible[i] != 1 || !o->InView) continue;
    const int g = Linked(q, i, worldCount);
    if (g >= 0 && (Glass(o) || !q->World[g]->InView)) continue;
    const CMatrix world = o->M;
    const CVector p = world.getTranslation() + o->BoxCenter;
    api->SetParams(4, 5);
    q->lightPass = -1;
    CVector low = p;
    low.y -= 0.5f;
    if (worldCount == 0 && q->ExteriorLighted(low) && ((o->Status2 & 3) == 2 || KeysFromOther(q, i, addedCount))) {
      const int base = api->lightCount;
      CVector l = q->DayLightVector;
      l.Normalise();
      const int slot = TakeSlot(api, p - l * 100.0f, q->DayLightColor.r, q->DayLightColor.g, q->DayLightColor.b,
                                0.000025f, 5000);
      q->DrawAddedExt(i, slot, p, world, api->reflection, -1, 0, 0, q);
      api->lightCount = base;
      continue;
    }
    q->DrawAdded(i, p, world, api->reflection, -1, -1, 0, 0, nullptr, q);
  }
}

// The added objects of the glass form: those standing on a reached world object.
void EnviroAddedGlass(QEL* q, int n, int worldCount, int addedCount) {
  const unsigned char kept = q->drawingEnviro;
  q->drawingEnviro = 0;
  for (int i = 0; i < addedCount; ++i) {
    CObject3D* o = q->Added[i];
    if (i == n || !o) continue;
    const int g = Linked(q, i, worldCount);
    if (g < 0 || !q->World[g]->Mark || o->Status != 0) continue;
    q->lightPass = -1;
    q->DrawAdded(i, o->Coo, o->M, Identity(), -1, -1, 0, 0, nullptr, q);
  }
  q->drawingEnviro = kept;
}

// Both forms; glass is the glass object's index, -1 for the script form.
void Enviro(QEL* q, CVector direction, CVector eye, int depth, int glass) {
  C3DAPI* api = static_cast<C3DAPI*>(q->Renderer);
  const int nw = Clamped(q->nbWorld), na = Clamped(q->nbAdded);
  const bool glassForm = glass >= 0;

  const CMatrix savedReflection = api->reflection;
  const float savedFocal = api->focal;
  const int savedSize[2] = {api->projSize[0], api->projSize[1]};
  int savedMode = RENDER_UNSET;
  if (glassForm) {
    savedMode = api->getState(104);  // the write mode the interface last took
    api->SetParams(9, 20);
    api->LoadReflectionMatrix(Identity());
  }
  api->SetParams(21, 265);
  api->SetParams(16, 64);

  for (int i = 0; i < nw; ++i)
    if (q->World[i]) q->World[i]->Mark = 0;
  api->focal = 160;
  api->SetViewport(0, 0, api->GetWidth(), api->GetHeight());
  api->SetProjection(256, 256);
  if (nw > 0) q->Recurs_pPVS(-1, q->WO_w(eye), 0, depth);

  CMatrix view;
  view.View(eye, direction - eye, 0);
  api->LoadViewMatrix(view);

  // Lights carried by added objects standing on reached world objects.
  const int base = api->lightCount;
  for (int i = 0; i < na; ++i) {
    const CObject3D* o = q->Added[i];
    if (!o) continue;
    const int g = Linked(q, i, nw);
    const CObjectLight& l = o->Lights[0];
    if (g < 0 || !q->World[g]->Mark || !(l.Att > 0)) continue;
    if (TakeSlot(api, l.Pos * o->M, l.Color.r, l.Color.g, l.Color.b, l.Att, l.Range) < 0) break;
  }
  const int count = api->lightCount;

  for (int w = 0; w < nw; ++w)
    if (q->World[w] && q->World[w]->Mark) EnviroWorld(q, api, w, glassForm, base, count);

  api->SetParams(18, 65);
  if (glassForm) EnviroAddedGlass(q, glass, nw, na);
  else EnviroAddedScript(q, api, nw, na);
  api->SetParams(18, 65);

  // A flare for every light in use, then the sun's.
  api->SetParams(4, 5);
  api->SetParams(6, 18);
  api->SetParams(1, 0);
  api->LoadWorldMatrixId();
  for (int l = 0; l < count; ++l) {
    const CLight3D& light = api->lights[l];
    const CVector4 e = ViewSpace(api, CVector{light.pos[0], light.pos[1], light.pos[2]});
    if (!(e.z > 0)) continue;
    Flare(api, e.x, e.y, e.z, api->focal * 0.5f / e.z, 0.5f + 0.5f * light.color[0], 0.5f + 0.5f * light.color[1],
          0.5f + 0.5f * light.color[2]);
  }
  api->lightCount = base;
  const int g = glassForm ? Linked(q, glass, nw) : -1;
  if (!glassForm || g < 0 || Exterior(q->World[g])) {
    const float far = glassForm ? 10.0f : 100.0f, size = glassForm ? 12.0f : 4.0f;
    const CVector4 e = ViewSpace(api, eye - q->DayLightVector * far);
    if (e.z > 0) Flare(api, e.x, -e.y, e.z, size * api->focal / e.z, 1, 1, 1);
  }

  api->focal = savedFocal;
  api->projSize[0] = savedSize[0];
  api->projSize[1] = savedSize[1];
  api->SetParams(1, 1);
  api->SetParams(6, 0);
  if (glassForm && savedMode == 21) {
    api->SetParams(9, 21);
    api->SetParams(12, 26);
    api->SetParams(4, 5);
    api->SetParams(18, 65);
    api->SetParams(10, 0);
    api->SetParams(1, 1);
    api->SetParams(1, 259);
    api->SetParams(11, 0);
  }
  api->LoadReflectionMatrix(savedReflection);
}

}  // namespace

void QEL::DrawEnviro(CVector direction, CVector eye, int depth) {
  if (!Renderer) return;
  Enviro(this, direction, eye, depth, -1);
}

void QEL::DrawEnviro(CVector direction, int n) {
  if (!Renderer || n < 0 || n >= Clamped(nbAdded) || !Added[n]) return;
  Enviro(this, direction, Added[n]->Coo, 1, n);
}

// ---------------------------------------------------------------------------
// Exterior reflections.

namespace {

// The mirrors' surfaces marked in the stencil, and the depth inside them reset to
// the far plane.
void MarkMirrors(QEL* q, C3DAPI* api, int worldCount) {
  api->SetParams(5, 98);
  api->SetParams(14, 98);
  api->SetAmbient(q->Ambient.r, q->Ambient.g, q->Ambient.b);
  api->SetParams(1, 259);
  for (int j = 0; j < worldCount; ++j) {
    CObject3D* o = q->World[j];
    if (!Mirror(o)) continue;
    api->LoadWorldMatrix(Placed(o));
    api->SetParams(4, 4);
    api->SetParams(10, 0);
    api->SetParams(18, 67);
    api->SetParams(1, 1);
    api->SetParams(9, 19);
    api->SetParams(12, 24);
    CVertexBuffer* fx = q->SceneEffects[FX_AMBIENT];
    if (q->WorldLightingMode[j] && fx) {
      api->SetEffect(fx);
      api->SetEffectContext(q->PartContext(CTX_AMBIENT));
      api->SetParams(4, 5);
      ObjectParams(q, fx, o, Identity());
      fx->setRGB("Ambient", q->Ambient);
    } else {
      NoEffect(api);
    }
    DrawBuffer(api, q->WorldVB[j]);
  }
  NoEffect(api);
  StencilDepthRewriteStates(api);
  api->QuadZ(1, 0, 0, 0, (float)api->GetWidth(), (float)api->GetHeight(), 0, 0, 1, 1, 1, 1, 1);
  api->Flush();
  api->SetParams(9, 21);
  api->SetParams(12, 26);
  api->SetParams(4, 5);
  api->SetParams(18, 65);
  api->SetParams(10, 0);
  api->SetParams(1, 1);
  api->SetParams(1, 259);
  api->SetParams(11, 0);
}

// The separate surface made the target of the mirrored drawing.
void IntoReflectionSurface(QEL* q, C3DAPI* api) {
  const int target = api->getState(74);
  q->reflectionSavedTarget = target == RENDER_UNSET ? RENDER_TARGET_WINDOW : target;
  api->SetParams(9, q->reflectionSurface);
  api->ClearVideoAndZBuffer();
  api->SetParams(8, q->waterEffectScaling || q->reflectionSavedTarget == RENDER_TARGET_WINDOW ? 36 : 37);
  api->SetParams(21, 265);
  api->SetViewport(0, 0, api->GetWidth(), api->GetHeight());
  if (q->waterEffectScaling) api->SetProjection(api->projSize[0], api->projSize[1]);
  else api->SetProjection();
  api->LoadViewMatrix(q->ViewMatrix);
}

// Whether world object i is the mirror of this frame: in view, near the target and
// not hidden.
bool Qualifies(QEL* q, int i) {
  const CObject3D* o = q->World[i];
  if (!Mirror(o) || !o->InView) return false;
  if (!(o->Coo.y < q->Target.y + q->ZFar / 2)) return false;
  const CVector d = o->Coo - q->Target;
  if (!(EstimatedLength(d.Norme2()) < q->ZFar / MUL_ZFAR_REFL + 0.70710677f * o->Radius)) return false;
  return q->OcclusionWO(i, 666);
}

void Grow(QEL* q, const float* b) {
  if (b[0] < q->reflectionBoxMin.x) q->reflectionBoxMin.x = b[0];
  if (b[2] < q->reflectionBoxMin.y) q->reflectionBoxMin.y = b[2];
  if (b[4] < q->reflectionBoxMin.z) q->reflectionBoxMin.z = b[4];
  if (b[1] > q->reflectionBoxMax.x) q->reflectionBoxMax.x = b[1];
  if (b[3] > q->reflectionBoxMax.y) q->reflectionBoxMax.y = b[3];
  if (b[5] > q->reflectionBoxMax.z) q->reflectionBoxMax.z = b[5];
}

}  // namespace

bool QEL::IsExteriorReflection() {
  if (noExteriorReflections) return false;
  ResetPartContexts();
  reflectionPlaneOn = 0;
  reflectionBoxMin.Init(1e7f, 1e7f, 1e7f);
  reflectionBoxMax.Init(-1e7f, -1e7f, -1e7f);
  C3DAPI* api = static_cast<C3DAPI*>(Renderer);
  const int nw = Clamped(nbWorld);
  if (nw == 0 || !api) return false;

  for (int i = 0; i < nw; ++i) {
    if (!Qualifies(this, i)) continue;
    CObject3D* o = World[i];
    Grow(this, o->Bounds);
    api->LoadWorldMatrix(Placed(o));
    CPlane plane;
    plane.Init(o->Params[0], o->Params[1], o->Params[2], o->Params[3]);

    if (plane.Distance(Camera) > 0) {
      // The camera on the positive side: only the mirrors' surfaces are marked.
      reflectionPlaneOn = 1;
      api->SetParams(4, 5);
      api->SetParams(10, 0);
      api->SetParams(18, 67);
      api->SetParams(1, 1);
      api->SetParams(1, 258);
      api->SetParams(9, 19);
      api->SetParams(9, 70);
      api->LoadReflectionMatrix(Identity());
      NoEffect(api);
      for (int j = 0; j < nw; ++j) {
        if (!Mirror(World[j])) continue;
        api->LoadWorldMatrix(Placed(World[j]));
        DrawBuffer(api, WorldVB[j]);
      }
      api->SetParams(1, 259);
      api->SetParams(9, 20);
      api->SetParams(12, 258);
      return false;
    }

    if (api->stencilOn && reflectionToSurface) IntoReflectionSurface(this, api);
    else if (api->stencilOn) MarkMirrors(this, api, nw);

    // The mirror from the unit plane (the plane as given may not be unit).
    plane.Normalise();
    CMatrix mirror;
    mirror.Reflection(plane.a, plane.b, plane.c, plane.d);
    api->LoadReflectionMatrix(mirror);
    mirrorObject = i;
    mirrorPlane = plane;
    return true;
  }
  return false;
}

void QEL::CloseGrugeReflection() {
  C3DAPI* api = static_cast<C3DAPI*>(Renderer);
  if (api && reflectionToSurface) {
    const CObject3D* o = mirrorObject >= 0 && mirrorObject < Clamped(nbWorld) ? World[mirrorObject] : nullptr;
    const int v = o ? o->ReflectionNb[0] : 0;
    const float f = o ? o->ReflectionStep[0] : 0;
    const int s7 = kSecondary7 - RENDER_TARGET_SURFACE;
    const int w7 = api->secondaryWidth[s7], h7 = api->secondaryHeight[s7];
    CVertexBuffer* dof = SceneEffects[FX_SHADER_DOF];
    if (v > 0 && dof && w7 > 0 && h7 > 0) {
      const float w = (float)api->width, h = (float)api->height;
      // Blurred into SECONDARY7, then back over the reflection surface.
      api->SetParams(9, kSecondary7);
      api->ClearVideoAndZBuffer();
      api->SetParams(9, 20);
      api->SetParams(12, 258);
      api->SetParams(6, 0);
      api->SetParams(1, 0);
      CVector4 params;
      params.Init(0, f, 1, 1.0f / (float)v);
      dof->setVector4("PARAMS", params);
      api->SetParams(11, 0);
      api->SetParams(4, 5);
      api->SetTexture(reflectionSurfaceTexture);
      api->SetOverClassQuadEffect(dof);
      api->Quad(0, 0, w, h, 0, 0, 1, 1, 1, 1, 1, 1);
      api->Flush();
      api->SetOverClassQuadEffect(nullptr);

      api->SetParams(9, reflectionSurface);
      api->SetParams(9, 20);
      api->SetParams(4, 5);
      api->SetParams(12, 258);
      api->SetParams(6, 0);
      api->SetParams(1, 0);
      api->SetTexture(SecondaryTextureFromSurface(kSecondary7));
      api->Quad(0, 0, w, h, 0, 0, w / (float)w7, h / (float)h7, 1, 1, 1, 1);
      api->Flush();
      api->SetParams(1, 1);
    }
    BackToDrawingSurface(reflectionSavedTarget);
    api->LoadViewMatrix(ViewMatrix);
    api->SetParams(1, 1);
    api->SetParams(1, 259);
    api->SetParams(9, 20);
    api->SetParams(12, 258);
  }
  ResetPartContexts();
  if (api && inverseCulling && !reflectionToSurface) {
    api->SetParams(1, 259);
    api->SetParams(9, 20);
    api->SetParams(12, 258);
    api->ClearZBuffer();
    api->ClearStencilBuffer();
  }
}

bool QEL::SetEnvPhysicWater(CPhysic* physics) {
  if (!physics) return false;
  const int n = nbWorld < SCENE_OBJECTS ? nbWorld : SCENE_OBJECTS;
  for (int i = 0; i < n; ++i) {
    const CObject3D* o = World[i];
    if (!o || o->Status != 2 || o->nPlanes < 1) continue;
    physics->AddPlanWater(o->Params[0], o->Params[1], o->Params[2], o->Params[3], 1.0f, 0.5f);
    return true;
  }
  return false;
}
