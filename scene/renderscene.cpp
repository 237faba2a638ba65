#include "scene/renderscene.h"

#include "foundation/globals.h"
#include "modelling/bones/bonetree.h"
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/fogbolts.h"
#include "scene/drawhelpers.h"
#include "scene/qel.h"
#include "scene/scenehooks.h"

CVertexBuffer* vbEnv = nullptr;

float FogLayerDistance(int k) {
  return BROUILLARD_NB > 0 ? FOG_zfar1 + (FOG_zfar2 - FOG_zfar1) * (float)k / (float)BROUILLARD_NB : FOG_zfar2;
}

namespace {

constexpr int kFlareTexture = 1022;

bool Playing() { return ANIM != 0 || tagprobe; }

// Fog states: depth tested without writes, alpha blending.
void FogStates(C3DAPIBASE* r) {
  r->SetParams(1, 1);
  r->SetParams(1, 17);
  r->SetParams(5, 0);
  r->SetParams(14, 0);
  r->SetParams(5, 1);
  r->SetParams(6, 1);
  r->SetParams(4, 5);
}

// BROUILLARD_NB layers from the far fog distance towards the near one, the count
// read again after each layer.
void FogLayers(float w, float h) {
  for (int k = BROUILLARD_NB; k >= 1 && k <= BROUILLARD_NB; --k) DrawBrouillard(w, h, FogLayerDistance(k), 0);
}

// The particle slots of one group (0 alpha-blended, 1 additive), then a flush.
void Particles(C3DAPIBASE* r, QEL* q, int group, float w, float h) {
  if (ANIM != 1 || !SceneParticlesHook) return;
  for (int n = 0; n < 128; ++n)
    if (toggle_draw_particle[n]) SceneParticlesHook(n, group, w, h, q->Camera, q->ZFarParticles);
  r->Flush();
}

void RunScript(void* function) { SceneRunFunction(function); }

// QEL::Draw with the target's current size and the editor camera.
void Frame(QEL* q, bool a, bool b, bool c, bool d, int shadow) {
  C3DAPIBASE* r = q->Renderer;
  q->Draw(::Camera, ::Target, (float)r->GetWidth(), (float)r->GetHeight(), 0, a, b, c, d, shadow, LOWRENDERBOOL != 0);
}

// After the frame: the vegetal shadow maps and light maps, the dynamic lights, the
// objects drawn flat at the end.
void Tail(QEL* q, int shadow) {
  DrawVegetauxShadowMapsandLightmaps(q);
  q->DrawDynamicLighting(shadow != 0);
  q->DrawFlatAtEnd();
}

// The scene itself, with shadows when the shadow setting asks for them.
void SceneWithShadows(QEL* q, int m) {
  RunScript(function_before_draw);
  if (m) Frame(q, false, true, true, true, m);
  else Frame(q, false, true, false, true, 0);
  Tail(q, m);
}

// The mirrored scene of an exterior reflection, then its close.
void Reflection(C3DAPIBASE* r, QEL* q, float w0, float h0) {
  q->SetInverseCulling(1);
  const bool lod = r->lod != 0;
  if (q->reflectionLod) r->SetLOD(true);
  r->SetParams(4, 4);
  RunScript(function_before_draw);
  r->SetParams(4, 5);
  Frame(q, false, false, false, false, 0);
  const float tw = (float)r->GetWidth(), th = (float)r->GetHeight();
  if (FOG_set && Playing()) {
    FogStates(r);
    if (q->reflectionToSurface) FogLayers(tw, th);
    else FogLayers(w0, h0);
    r->SetParams(6, 0);
  }
  r->LoadWorldMatrixId();
  r->SetParams(6, 1);
  r->SetParams(1, 1);
  r->SetParams(1, 17);
  r->SetParams(4, 0);
  Particles(r, q, 0, tw, th);
  r->SetParams(4, 1);
  r->SetParams(4, 5);
  RunScript(function_after_draw);
  if (q->DayLightSpot) q->DrawDayLight();
  q->SetInverseCulling(0);
  CMatrix id;
  id.Id();
  r->LoadReflectionMatrix(id);
  q->CloseGrugeReflection();
  r->SetLOD(lod);
}

// Flares of every light slot: white quads facing the camera, depth tested.
void LightFlares(C3DAPIBASE* base) {
  C3DAPI* r = static_cast<C3DAPI*>(base);
  const float f = r->IsPrimarySurface() ? 0.5f * r->focal : 384.0f;
  const int count = r->lightCount < RENDER_LIGHTS ? r->lightCount : RENDER_LIGHTS;
  for (int i = 0; i < count; ++i) {
    CVector4 p;
    p.Init(CVector{r->lights[i].pos[0], r->lights[i].pos[1], r->lights[i].pos[2]});
    const CVector4 e = ThroughMatrix(p, r->view);
    const float d = e.z;
    if (!(d > 0)) continue;
    const float s = f / d;
    const CVector4 sp = ThroughMatrix(ThroughMatrix(e, r->proj), r->screen);
    CVector4 back;
    back.Init(e.x, -e.y, d - 0.4f, 1);
    const float z = ThroughMatrix(ThroughMatrix(back, r->proj), r->screen).z;
    r->SetParams(4, 0);
    r->SetParams(6, 18);
    r->SetParams(1, 17);
    r->SetTexture(kFlareTexture);
    r->QuadZ(z, 0, sp.x - s, sp.y - s, 2 * s, 2 * s, 0, 0, 1, 1, 1, 1, 1);
    r->SetParams(5, 0);
    r->SetParams(14, 0);
    r->SetParams(5, 1);
  }
}

bool HasTree(QEL* q, int i) { return q->WorldTrees[i] != nullptr; }

void DrawFlagsBefore(QEL* q) {
  for (int i = 0; i < q->nbWorld && i < SCENE_OBJECTS; ++i) {
    CObject3D* o = q->World[i];
    if (!o) continue;
    o->Drawable = q->WorldNodesCount[i] == 0 && o->nKeys == 0 ? 1 : 0;
    if (!FILTER_FULL && o->Status != 0) o->Drawable = 0;
    if (!FILTER_VOID && o->Status == 0) o->Drawable = 0;
  }
  Tag2SetDownDrawArtefact(q);
}

void DrawFlagsAfter(QEL* q) {
  for (int i = 0; i < q->nbWorld && i < SCENE_OBJECTS; ++i) {
    CObject3D* o = q->World[i];
    if (!o) continue;
    if (ANIM)
      o->Drawable = q->WorldNodesCount[i] == 0 && !HasTree(q, i) && o->nKeys == 0 && q->WorldVisible[i] ? 1 : 0;
    else
      o->Drawable = 1;
  }
  for (int i = 0; i < q->nbAdded && i < SCENE_OBJECTS; ++i) {
    CObject3D* o = q->Added[i];
    if (!o) continue;
    if (!ANIM) {
      o->Drawable = 1;
      continue;
    }
    const int w = q->WO_w_added(o->Coo);
    q->AddedGround[i] = w;
    o->Status4 = w;
    o->Drawable = w >= 0 && w < q->nbWorld && q->World[w] ? q->World[w]->Drawable : 1;
  }
}

}  // namespace

void RenderScene(bool full) {
  QEL* q = ActualScene;
  if (!q || !q->Renderer) return;
  C3DAPIBASE* r = q->Renderer;
  const float w0 = (float)r->GetWidth(), h0 = (float)r->GetHeight();

  if (q->GlowTextures > 0 && !q->GlowSwitch) {
    r->SetTextureTranslate(0);
    q->GlowTextures = 0;
  }
  q->clonesEnabled = 0;
  if (ANIM == 0) q->ZFar = q->ZFarShadows = 10000;
  r->SetParams(11, 0);
  r->SetParams(4, 5);

  if (FOG_set && Playing()) {
    r->SetParams(1, 1);
    if (FOG_set == 2) r->SetParams(1, 17);
    r->SetParams(5, 0);
    r->SetParams(14, 0);
    r->SetParams(5, 1);
    r->SetParams(6, 1);
    r->SetParams(4, 5);
    DrawBrouillard(w0, h0, 1.9f * FOG_zfar2, 0);
    r->SetParams(6, 0);
  }
  if (INITCERCLE == 0) {
    INITCERCLE = 1;
    GenereCercles();
  }

  r->SetParams(23, 75);
  r->SetParams(23, 74);
  r->SetParams(23, 7168);
  r->SetParams(4, 5);
  r->LoadViewMatrix(MVIEW);
  r->SetAmbient(0.1f, 0.1f, 0.3f);

  if (Playing() && TAG_ANIM_DRAWENV && vbEnv) {
    CMatrix sky;
    sky.Id();
    sky.RotationDegre(0, 0, 180);
    r->LoadWorldMatrix(sky);
    r->SetParams(1, 0);
    r->SetTexture(full ? 1100 : 1101);
    r->SetVertexBuffer(vbEnv);
    r->DrawVertexBuffer();
  }
  r->LoadWorldMatrixId();
  r->SetParams(10, 0);

  for (int i = 0; i < q->nbWorld && i < SCENE_OBJECTS; ++i)
    if (q->WorldTrees[i] && q->WorldTrees[i]->Mapping >= 0) MappingWOTree(i);

  const bool empty = q->nbWorld == 0 && q->nbAdded == 0 && q->SecondaryScenes.Count() == 0;
  if (!empty && q->SuperRendu == 1) {
    if (ANIM) q->clonesEnabled = 1;
    TAG_VIEW_WIREFRAME = 0;
    DrawFlagsBefore(q);
    q->SetCamera(::Camera, ::Target);
    const int m = STENCILSHADOW_MANIA;
    if (!full) {
      const float zfar = q->ZFar;
      const CRGBA ambient = q->Ambient;
      q->ZFar = ZFARGLOW;
      q->SetInverseCulling(0);
      q->Ambient.r *= 0.5f, q->Ambient.g *= 0.5f, q->Ambient.b *= 0.5f;
      Frame(q, false, true, SHADOWS_GLOW > 0, true, -1);
      DrawVegetauxShadowMapsandLightmaps(q);
      q->DrawDynamicLighting(false);
      q->DrawFlatAtEnd();
      q->Ambient = ambient;
      q->ZFar = zfar;
    } else if (force_reflection) {
      q->SetInverseCulling(1);
      r->SetParams(4, 5);
      RunScript(function_before_draw);
      if (m) Frame(q, false, false, true, false, m);
      else Frame(q, false, false, false, false, 0);
      Tail(q, m);
    } else if (q->IsExteriorReflection()) {
      Reflection(r, q, w0, h0);
      r->SetParams(4, 5);
      SceneWithShadows(q, m);
      r->SetParams(9, 20);
    } else {
      q->SetInverseCulling(0);
      r->SetParams(4, 5);
      SceneWithShadows(q, m);
    }
    DrawFlagsAfter(q);
  }

  r->SetParams(10, 0);
  r->SetParams(4, 0);
  r->SetParams(6, 18);
  r->SetParams(1, 17);
  if (ANIM == 0 && (TAG_ANIM_LIGHTS == 1 || tagprobe)) LightFlares(r);

  if (full && FOG_set && Playing()) {
    FogStates(r);
    FogLayers(w0, h0);
    r->SetParams(6, 1);
  }

  r->LoadWorldMatrixId();
  r->SetParams(1, 1);
  r->SetParams(11, 0);
  r->SetParams(6, 0);
  r->SetParams(4, 5);
  if (q->SuperRendu) RunScript(function_after_draw);
  const bool primary = r->IsPrimarySurface();
  const int w = primary ? r->projSize[0] : (int)w0, h = primary ? r->projSize[1] : (int)h0;
  r->SetViewport(0, 0, w, h);
  r->SetProjection(r->projSize[0], r->projSize[1]);
  r->LoadViewMatrix(MVIEW);
  r->LoadWorldMatrixId();
  r->SetParams(6, 1);
  r->SetParams(1, 1);
  r->SetParams(1, 17);
  r->SetParams(4, 5);
  Particles(r, q, 0, w0, h0);
  r->SetParams(1, 1);
  r->SetParams(6, 18);
  Particles(r, q, 1, w0, h0);

  if (ThunderBoltsBank >= 0 && ThunderBoltsBank < THUNDERBOLT_BANKS)
    BanksOfThunderBolts[ThunderBoltsBank].AffThunderBolts();
  r->SetParams(4, 5);
}
