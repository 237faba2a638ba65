// Shadows a script asks for before drawing its own lit objects: the orthographic
// depth map of a directional light, and the shadow passes of a point light of the
// interface's table or of a directional light, which end with the shadows bound
// (stencil marks or map textures) and the drawing state the script's draws need.
#include "foundation/globals.h"
#include "mesh/object/object3d.h"
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/effectslots.h"
#include "scene/qel.h"
#include "scene/secondaryscene.h"

namespace {

constexpr int kSun = -666;
constexpr int kNoCastTag = 8;
// The directional light's range, and the least extent of its map.
constexpr float kDirectionalRange = 1000;
constexpr float kLeastExtent = 32;

int Count(int n) { return n < 0 ? 0 : (n < SCENE_OBJECTS ? n : SCENE_OBJECTS); }

CObject3D* WorldAt(QEL* q, int n) { return n >= 0 && n < Count(q->nbWorld) ? q->World[n] : nullptr; }

float Max(float a, float b) { return a > b ? a : b; }
float Min(float a, float b) { return a < b ? a : b; }

CVector Unit(CVector v) {
  v.Normalise();
  return v;
}

bool Casts(const CObject3D* o) { return o->Lights[0].Shadow && !(o->Status2 & kNoCastTag); }

// Secondary target of the map's surface set by type; -1 keeps the last set.
int TargetOfType(int type) {
  switch (type) {
    case 0: return 17;
    case 1: return 13;
    case 2: return 9;
  }
  return -1;
}

// A light of the table by its place and range.
struct Reach {
  CVector at;
  float range;
  explicit Reach(const CLight3D& l) : at{l.pos[0], l.pos[1], l.pos[2]}, range(l.range) {}
  float Distance(const CVector& p) const { return (p - at).Norme(); }
  // Out of reach only when beyond both the sphere's reach and the light's range.
  bool In(const CVector& p, float radius) const {
    const float d = Distance(p);
    return !(d >= radius + 4 && d >= range);
  }
};

// Zone W of an added object: marked as taking part, then it must be visible.
bool ZoneTakesPart(QEL* q, int W) {
  if (W < 0) return true;
  CObject3D* w = WorldAt(q, W);
  if (!w) return false;
  w->Mark = 1;
  return w->Status5 != 0;
}

// The directional map's casters: this scene's added objects, clones and bone trees,
// then the secondary scenes'. true when any was drawn.
bool DrawCasters(QEL* q, const CMatrix& view, int light, const Reach& reach) {
  C3DAPIBASE* r = q->Renderer;
  bool drawn = false;
  for (int i = 0; i < Count(q->nbAdded); ++i) {
    CObject3D* o = q->Added[i];
    if (!o || !q->AddedVisible[i] || !Casts(o) || !o->Lit) continue;
    if (!ZoneTakesPart(q, q->AddedGround[i])) continue;
    const CVector p = o->M.Translation();
    if (!q->OcclusionShadowMap(p, o->Radius) || !reach.In(p, o->Radius) || !q->OcclusionShadows(p, view)) continue;
    o->Mark = 1;
    if (!q->AddedVB[i]) continue;
    r->LoadWorldMatrix(o->M);
    q->SetMorph(i);
    if (q->HasKeys(i) > 0) q->DrawMorphShadowMapping(q->AddedVB[i], o, light);
    else q->DrawShadowMapping(q->AddedVB[i], o, light);
    drawn = true;
  }

  // Clones cast whatever the scene's clone switch says.
  r->SetParams(18, 65);
  if (q->ClonesStencilBufferShadowMapping(light, q)) drawn = true;

  // Bone trees drawn this frame; one standing in no zone never casts for a light.
  for (int i = 0; i < Count(q->nbWorld); ++i) {
    CObject3D* o = q->World[i];
    if (!o || o->Drawn != 1 || !q->WorldVisible[i]) continue;
    const CVector p = o->M.Translation();
    if (!reach.In(p, o->Radius)) continue;
    const int W = o->Status4;
    int l0 = -1, l1 = -1, l2 = -1;
    q->LightSort(nullptr, p, W, &l0, &l1, &l2, q);
    r->LoadWorldMatrix(o->M);
    if (W >= 0 && l0 == light && q->WorldObjectTreeDrawingShadowMapping(0, i, 0, p, 0, q)) drawn = true;
  }

  if (q->LoadedAsSecondary) return drawn;
  for (CElement<SecondaryScene*>* e = q->SecondaryScenes.First; e; e = e->next) {
    SecondaryScene* ss = e->data;
    if (!ss || !ss->scene || ss->scene == q) continue;
    QEL* s = ss->scene;
    s->shadowLightVector = q->shadowLightVector;
    q->PlaceSecondary(ss);
    q->InstallSecondaryContainers(ss);
    popDataClones(ss);
    if (s->ClonesStencilBufferShadowMapping(light, q)) drawn = true;

    for (int i = 0; i < Count(s->nbWorld); ++i) {
      CObject3D* o = s->World[i];
      const CMatrix* placed = ss->PlacedWorldMatrix(i);
      if (!o || ss->worldTreeMarks[i] != 1 || !s->WorldVisible[i] || !placed) continue;
      const int zone = ss->worldZones[i];
      o->Status4 = zone;
      o->M = *placed;
      const CVector p = o->M.Translation();
      if (!reach.In(p, o->Radius)) continue;
      if (CObject3D* w = WorldAt(q, zone)) w->Mark = 1;
      int l0 = -1, l1 = -1, l2 = -1;
      q->LightSort(nullptr, p, zone, &l0, &l1, &l2, q);
      r->LoadWorldMatrix(o->M);
      if (zone >= 0 && l0 == light && s->WorldObjectTreeDrawingShadowMapping(0, i, 0, p, 0, q)) drawn = true;
    }

    for (int i = 0; i < Count(s->nbAdded); ++i) {
      CObject3D* o = s->Added[i];
      if (!o) continue;
      const int zone = ss->addedZones[i];
      s->AddedGround[i] = o->Status4 = zone;
      o->Status5 = ss->addedVisible[i];
      if (!s->AddedVisible[i] || !Casts(o) || !ZoneTakesPart(q, zone)) continue;
      const CMatrix* placed = ss->PlacedAddedMatrix(i);
      if (!placed) continue;
      o->M = *placed;
      const CVector p = o->M.Translation();
      if (!q->OcclusionShadowMap(p, o->Radius) || !reach.In(p, o->Radius) || !q->OcclusionShadows(p, view)) continue;
      if (!s->AddedVB[i]) continue;
      r->LoadWorldMatrix(o->M);
      s->SetMorph(i);
      if (s->HasKeys(i) > 0) q->DrawMorphShadowMapping(s->AddedVB[i], o, light);
      else q->DrawShadowMapping(s->AddedVB[i], o, light);
      drawn = true;
    }
    q->RestoreRenderContainers();
  }
  return drawn;
}

// The world objects that took part, into the map; water surfaces stay out while
// the water is on.
void DrawWorldCasters(QEL* q) {
  for (int i = 0; i < Count(q->nbWorld); ++i) {
    CObject3D* o = q->World[i];
    if (!o || !o->Mark || !q->WorldVisible[i] || !o->Status5) continue;
    if (q->WaterEffect[0] && o->nPlanes > 0 && o->Status == 2) continue;
    if (DrawWorldIntoMap(q, i)) q->shadowSurfaceClear[0] = 1;
  }
}

// ---------------------------------------------------------------------------
// The passes.

// The light table counts the pass's light while the pass runs: a light written
// just past the count (the script's temporary light) is counted until the pass
// ends; a light further on, or past the table, has no entry.
class CountedLight {
 public:
  CountedLight(C3DAPIBASE* r, int light) : r_(r), saved_(r ? r->lightCount : 0) {
    if (!r || light < 0 || light >= RENDER_LIGHTS || light > r->lightCount) return;
    if (light == r->lightCount) r->lightCount = light + 1;
    held_ = true;
  }
  ~CountedLight() {
    if (r_) r_->lightCount = saved_;
  }
  CountedLight(const CountedLight&) = delete;
  CountedLight& operator=(const CountedLight&) = delete;
  bool held() const { return held_; }

 private:
  C3DAPIBASE* r_;
  int saved_;
  bool held_ = false;
};

class ScriptPass {
 public:
  // direction: the directional light's (one map), null for a point light (four).
  ScriptPass(QEL* q, int light, const CVector* direction, int quality)
      : q_(q), r_(q->Renderer), light_(light), direction_(direction), quality_(quality),
        method_(q->dynamicShadowsMethod), reach_(q->Renderer->lights[light]) {}

  int Run(bool shadows) {
    Entry();
    q_->DynamicLightRooms(light_);
    bool shadowed = false;
    if (!shadows) NearMarks();
    else if (method_ == 0) shadowed = Volumes();
    else shadowed = direction_ ? OneMap() : FourMaps();
    Receivers();
    End(shadowed);
    return shadowed ? 1 : 0;
  }

 private:
  QEL* q_;
  C3DAPIBASE* r_;
  const int light_;
  const CVector* direction_;
  const int quality_;
  const int method_;
  const Reach reach_;

  void Entry() {
    r_->SetParams(4, 1);
    r_->SetParams(4, 5);
    r_->SetParams(1, 1);
    r_->LoadViewMatrix(q_->ViewMatrix);
    r_->SetParams(14, 0);
    r_->SetParams(9, 20);
    r_->SetParams(1, 1);
    r_->SetParams(1, 259);
  }

  // The target current at entry (the window when none was set) and the camera's view.
  int EntryTarget() const {
    const int t = r_->getState(74);
    return t == RENDER_UNSET ? RENDER_TARGET_WINDOW : t;
  }
  CMatrix CameraView() const {
    CMatrix M;
    M.Id();
    M.View(q_->Camera, q_->Target - q_->Camera, 0);
    return M * q_->EyeMatrix;
  }

  bool FourMaps() {
    const int target = EntryTarget();
    r_->SetParams(18, 65);
    r_->SetParams(21, 265);
    CMatrix M = CameraView();
    q_->SetShadowMapFamily(QEL::SHADOWMAP_FOUR);
    const bool probe = q_->fourtyProbeTarget && method_ >= 2;
    if (probe) {
      q_->fourtyFov = PROBE_VALUE_FOV;
      q_->fourtyAspect = PROBE_VALUE_ASPECT;
    }
    bool shadowed = false;
    for (int part = 0; part < 4; ++part) {
      // Each part gets the camera view afresh: it is taken by reference.
      CMatrix view = M;
      CVector d = QEL::FourtyDirection(part);
      if (q_->SingleShadowMappingFourtyGeneric(part, view, light_, d, target, quality_)) shadowed = true;
    }
    q_->fourtyFov = ANGLE_FOURTY;
    q_->fourtyAspect = 1.0f;
    if (probe) q_->FourtyProbeCopy();
    q_->BackToDrawingSurface(target);
    r_->LoadViewMatrix(M);
    if (method_ == 1) {
      r_->SetParams(4, 1);
      r_->SetParams(4, 5);
      r_->SetParams(1, 1);
      CVector d = QEL::FourtyDirection(3);
      if (shadowed) q_->SingleShadowMappingStencil(M, light_, d, target);
    } else {
      // The script's own effects read the maps.
      r_->SetEffectContext(nullptr);
      const int t = q_->shadowMapTexture;
      if (q_->fourtyProbeTarget) {
        r_->SetTexture(SecondaryTextureFromSurface(q_->fourtyProbeTarget));
      } else {
        r_->SetTexture(t);
        r_->SetTexture2(t - 1);
        r_->SetTexture3(t - 2);
        r_->SetTexture4(t - 3);
      }
    }
    return shadowed;
  }

  bool OneMap() {
    const int target = EntryTarget();
    r_->SetParams(18, 65);
    r_->SetParams(21, 265);
    CMatrix M = CameraView();
    q_->SetShadowMapFamily(QEL::SHADOWMAP_ONE);
    CVector d = *direction_;
    const bool shadowed = q_->SingleShadowMappingGeneric(M, light_, d, target, quality_) != 0;
    q_->BackToDrawingSurface(target);
    r_->LoadViewMatrix(M);
    if (method_ == 1) {
      r_->SetParams(4, 1);
      r_->SetParams(4, 5);
      r_->SetParams(1, 1);
    } else {
      r_->SetEffectContext(nullptr);
      r_->SetTexture(q_->shadowMapTexture);
    }
    return shadowed;
  }

  // The volumes start from an empty stencil; the script's rules let every added
  // object cast.
  bool Volumes() {
    r_->ClearStencilBuffer();
    q_->stencilClean = 1;
    const bool drawn = q_->DynamicLightVolumes(light_, QEL::DYN_POINT, QEL::VOLUMES_SCRIPT);
    if (drawn) q_->stencilClean = 0;
    r_->SetParams(11, 0);
    return drawn;
  }

  // Without shadows: the casters close to the light.
  void NearMarks() {
    for (int j = 0; j < Count(q_->nbAdded); ++j) {
      CObject3D* o = q_->Added[j];
      if (!o) continue;
      o->Mark = 0;
      if (!o->Status5 || !o->Lit || !Casts(o) || !q_->AddedVisible[j]) continue;
      const float d = reach_.Distance(o->M.Translation());
      if (d < o->Radius + 4 || d < 6) o->Mark = 1;
    }
  }

  // The receivers: within half the light's range and their radius.
  void Receivers() {
    for (int j = 0; j < Count(q_->nbAdded); ++j) {
      CObject3D* o = q_->Added[j];
      if (o && 2 * reach_.Distance(o->M.Translation()) < reach_.range + o->Radius) o->Mark = 1;
    }
  }

  void End(bool shadowed) {
    r_->LoadViewMatrix(q_->ViewMatrix);
    if (direction_) r_->SetParams(11, 0);
    r_->SetParams(4, 1);
    r_->SetParams(4, 5);
    r_->SetParams(1, 1);
    if (!shadowed) {
      r_->SetParams(9, 20);
      return;
    }
    q_->stencilClean = 0;
    if (method_ == 0 || method_ == 1) {
      // Colour only where the stencil holds no shadow mark.
      r_->SetParams(9, 21);
      r_->SetParams(12, 25);
    } else {
      r_->SetParams(9, 20);
      q_->SetupSecondarySceneSizeValue(direction_ ? kSun : light_);
    }
  }
};

}  // namespace

int QEL::SingleShadowMappingGeneric(CMatrix& view, int light, CVector& direction, int savedState, int type) {
  C3DAPIBASE* r = Renderer;
  if (!r || light < 0 || light >= RENDER_LIGHTS) return 0;
  const Reach reach(r->lights[light]);

  shadowCameraView = view;
  SingleMapSurface(TargetOfType(type));
  shadowLightVector = direction;
  r->SetEffectContext(nullptr);

  // The map is drawn afresh at every call.
  r->SetParams(9, shadowSurface);
  r->SetParams(9, 20);
  r->SetParams(1, 1);
  r->ClearVideoAndZBuffer(1, 1, 1, 1);
  shadowSurfaceClear[0] = 0;
  r->SetParams(11, 0);
  for (int fx : {FX_SHADOWZBUFFER, FX_SHADOWZBUFFER_MORPH, FX_SHADOWZBUFFER_TREE})
    if (SceneEffects[fx]) SceneEffects[fx]->setVector("MULTI", VECTOR_MULTI);
  r->SetParams(4, 5);

  CVector eye = Target - LIGHTDIST * direction;
  CMatrix M;
  M.Id();
  M.View(eye, direction, 0);

  // The extent covers the casting added objects in the light's reach, measured
  // under the camera's view.
  float I = 16, J = 0;
  for (int i = 0; i < Count(nbAdded); ++i) {
    CObject3D* o = Added[i];
    if (!o || !AddedVisible[i] || !Casts(o)) continue;
    const CVector p = o->M.Translation();
    if (!reach.In(p, o->Radius)) continue;
    const CVector offset = p - Camera;
    const float seen = DistanceFromView(offset, o->Radius);
    I = Max(I, offset.Norme() + seen);
    J = Max(J, seen);
  }
  for (int i = 0; i < Count(nbWorld); ++i)
    if (World[i]) World[i]->Mark = 0;
  const float N = Max(Min(SC_VR_SCALINGFACTOR * ZFarShadows + 0.4f * J + 4, I + 4), kLeastExtent);
  r->SetOrthoProjection(N, N);
  shadowMapExtent = N;
  shadowMapEye = eye;
  shadowMapDirection = Unit(direction);
  shadowMapRange = kDirectionalRange;
  r->LoadViewMatrix(M);

  BindSingleMapEffects(eye, -1);
  scriptLightPosition = eye;
  r->CalcViewProj(&shadowRefMatrix);

  const bool drawn = DrawCasters(this, view, light, reach);
  // The world object holding the camera always takes part.
  if (CObject3D* w = WorldAt(this, WO_w_added(Camera))) w->Mark = 1;
  if (!drawn) {
    BackToDrawingSurface(savedState);
    r->LoadViewMatrix(view);
    return 0;
  }
  DrawWorldCasters(this);
  BackToDrawingSurface(savedState);
  r->LoadViewMatrix(view);
  shadowSurfaceClear[0] = 1;
  MarkReceiversGeneric(view, light);
  r->SetParams(11, 0);
  return 1;
}

int QEL::DrawDynamicLightShadowing(int light, bool shadows, int quality) {
  if (!Renderer) return 0;
  const CountedLight counted(Renderer, light);
  if (!counted.held()) return 0;
  frameTextures = Renderer->textureContainer;
  frameLightmaps = Renderer->lightmapContainer;
  return ScriptPass(this, light, nullptr, quality).Run(shadows);
}

int QEL::DrawDynamicLightShadowingOne(CVector direction, CVector color, bool shadows, int quality) {
  C3DAPIBASE* r = Renderer;
  if (!r) return 0;
  // The temporary light takes the entry past the count: none when the table is full.
  const int n = r->lightCount;
  const CountedLight counted(r, n);
  if (!counted.held()) return 0;
  frameTextures = r->textureContainer;
  frameLightmaps = r->lightmapContainer;
  r->SetLightPoint(n, Target - LIGHTDIST * direction, color.x, color.y, color.z, 0.0f, kDirectionalRange);
  return ScriptPass(this, n, &direction, quality).Run(shadows);
}

int QEL::DrawRenderShadows(CVector p, CVector color, float att, float range, int stencil, int details,
                           int directional) {
  if (directional) return DrawDynamicLightShadowingOne(p, color, stencil != 0, details);
  if ((p - Camera).Norme() >= range && !OcclusionShd(p, 0.5f * range)) return -1;
  C3DAPIBASE* r = Renderer;
  if (!r) return 0;
  // Written past the count, which stays as it is; a full table has no entry for it.
  const int n = r->lightCount;
  if (n >= RENDER_LIGHTS) return 0;
  r->SetLightPoint(n, p, color.x, color.y, color.z, att, range);
  return DrawDynamicLightShadowing(n, stencil != 0, details);
}

int QEL::DrawRenderShadowsBuiltIn(int light, int stencil, int details) {
  C3DAPIBASE* r = Renderer;
  if (!r) return 0;
  if (light >= 0) {
    if (light >= r->lightCount || light >= RENDER_LIGHTS) return 0;
    const Reach reach(r->lights[light]);
    if (reach.Distance(Camera) >= reach.range && !OcclusionShd(reach.at, 0.5f * reach.range)) return 0;
    SetupVarsShadowMapping(light);
    return DrawDynamicLightShadowing(light, stencil != 0, details);
  }
  // The daylight's depth scale; its y is the caller's again afterwards.
  const float y = VECTOR_MULTI.y;
  savedMultiplier = CVector{0.015f / LIGHTDIST, 2048 * y, 0.015f / LIGHTDIST * 0.00390625f};
  VECTOR_MULTI = savedMultiplier;
  MultiShaders();
  const CVector colour = {DayLightColor.r, DayLightColor.g, DayLightColor.b};
  const int shadowed = DrawDynamicLightShadowingOne(DayLightVector, colour, stencil != 0, details);
  VECTOR_MULTI.y = y;
  return shadowed;
}
