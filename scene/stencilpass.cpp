// The scene pass of shadow method 0: the spine shared with the shadow-map pass,
// with the lights' shadows drawn as stencil shadow volumes of their casters (added
// objects, clones, bone trees and the secondary scenes' casters) instead of maps.
#include "foundation/globals.h"
#include "mesh/object/object3d.h"
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/drawhelpers.h"
#include "scene/qel.h"
#include "scene/secondaryscene.h"
#include "scene/stencilvolumes.h"  // Conic

namespace {

constexpr int kSun = -666;
constexpr int kNoCastTag = 8;  // addedKind: the object casts no shadow
constexpr int kKindEmpty = 0, kKindExterior = 2;
// The daylight's stand-in light: this far back along the daylight from the caster.
constexpr float kSunProxyDistance = 100.0f;
constexpr float kSunProxyRange = 100.0f;

int Count(int n) { return n < 0 ? 0 : (n < SCENE_OBJECTS ? n : SCENE_OBJECTS); }

CObject3D* WorldAt(QEL* q, int n) { return n >= 0 && n < Count(q->nbWorld) ? q->World[n] : nullptr; }

int Kind(const CObject3D* o) { return o->Status2 & 3; }

bool RendererLight(int light) { return light >= 0 && light < RENDER_LIGHTS; }

CVector LightPosition(const C3DAPIBASE* r, int light) {
  const CLight3D& l = r->lights[light];
  return CVector{l.pos[0], l.pos[1], l.pos[2]};
}

void ClearMarks(QEL* q) {
  for (int i = 0; i < Count(q->nbWorld); ++i)
    if (q->World[i]) q->World[i]->Mark = 0;
}

// The object's shown, casting and visible tests, and its zone's visibility (read
// from the main scene's world objects).
bool MayCast(QEL* main, const CObject3D* o, unsigned char shown, int zone) {
  if (!shown || !o->Lights[0].Shadow || o->volumeOff || (o->Status2 & kNoCastTag) || !o->Status5) return false;
  if (zone < 0) return true;
  const CObject3D* w = WorldAt(main, zone);
  return w && w->Status5;
}

// Whether added object o of scene `owner`, standing in zone of the main scene,
// casts for light of list k: the stored slots (the zone's, else the object's
// interior ones, the first the daylight for an exterior object lit from outside),
// or the first light the light choice gives.
bool ShadowedBy(QEL* main, QEL* owner, CObject3D* o, int zone, const CVector& p, int k, int light) {
  if (main->shadowLevelHigh) {
    const CObject3D* w = WorldAt(main, zone);
    const int* t = w ? ObjectLightSlots(w) : InteriorLightSlots(o);
    int l[3] = {t[0], t[1], t[2]};
    if (Kind(o) == kKindExterior && o->Drawn) l[0] = kSun;
    return k >= 0 && k <= 2 && l[k] == light;
  }
  int first = -1, second = -1, third = -1;
  owner->LightSort(o, p, zone, &first, &second, &third, main);
  return first == light;
}

// The cone test: without the camera in the object's shadow only the sides are
// drawn (when the buffer has them).
void ConeCaps(QEL* main, QEL* owner, int i, const CObject3D* o, CVertexBuffer* v, const CVector& p,
              const CVector& light, const CVector& camera) {
  if (!main->DynamicLightBounds || owner->addedLightLink[i] < 0) return;
  CVector from = light;
  CVector axis = p + o->BoxCenter - light;
  CVector eye = camera;
  if (Conic(from, axis, eye, o->BoxRadius)) return;
  const long long sides = 3LL * v->edge_triangle_count;
  if (sides > 0 && sides <= v->index_capacity) v->index_count = (int)sides;
}

// The volume of added object i of scene `owner` (placed by m) for light, drawn by
// the main scene; true when one was drawn. The daylight's volume is extruded from a
// stand-in light in the renderer's slot just past its lights; with no free slot, or
// for an object that is not exterior, nothing is cast for the daylight.
bool AddedVolume(QEL* main, QEL* owner, int i, CObject3D* o, const CMatrix& m, int light, const CVector& camera) {
  C3DAPIBASE* r = main->Renderer;
  const CVector p = m.Translation();
  const int kind = Kind(o);
  if (light == kSun) {
    if (kind != kKindExterior) return false;
    const int n = r->lightCount;
    if (!RendererLight(n)) return false;
    const CVector proxy = p - main->DayLightVector * kSunProxyDistance;
    const CRGBA& c = main->DayLightColor;
    r->SetLightPoint(n, proxy, c.r, c.g, c.b, 0.0f, kSunProxyRange);
    CVertexBuffer* v = owner->AddedEdgesVB[i];
    if (!v || !main->OcclusionShadows(p, r->view)) return false;
    ConeCaps(main, owner, i, o, v, p, proxy, camera);
    r->LoadWorldMatrix(m);
    const float length = o->Radius * 1.4f + main->shadowVolumeLength;
    if (owner->HasKeys(i) > 0) {
      main->DrawObjMorphShadowVolume(v, o, p, proxy, length);
    } else {
      v->light_index = n;
      main->DrawObjShadowVolume(v, o, p, proxy, length);
    }
    v->index_count = v->index_capacity;
    return true;
  }
  if (!RendererLight(light)) return false;
  CVertexBuffer* v = owner->AddedEdgesVB[i];
  if (!v) return false;
  const float length = o->Radius + main->shadowVolumeLength;
  v->light_index = light;
  v->extrusion = length;
  r->LoadWorldMatrix(m);
  const CVector position = LightPosition(r, light);
  if (kind != kKindEmpty) {
    if (!main->OcclusionShadows(p, r->view)) return false;
    ConeCaps(main, owner, i, o, v, p, position, camera);
  } else {
    // Seen from inside: always capped, whatever the distance.
    v->index_count = v->index_capacity;
  }
  if (owner->HasKeys(i) > 0) main->DrawObjMorphShadowVolume(v, o, p, position, length);
  else main->DrawObjShadowVolume(v, o, p, position, length);
  v->index_count = v->index_capacity;
  return true;
}

// A bone tree casts for the daylight outside any zone or when its first light is
// the daylight, and for a light when it stands in a zone whose first light it is.
bool TreeCasts(int light, int zone, int first) {
  return light == kSun ? (zone < 0 || first == kSun) : (zone >= 0 && first == light);
}

// Whether the clones of `owner` drew a volume: the draw count moves.
bool ClonesCast(QEL* main, QEL* owner, int light) {
  const int before = main->Renderer->statDraws;
  owner->ClonesStencilBufferShadowing(light, main);
  return main->Renderer->statDraws != before;
}

// One secondary scene's casters for light of list k.
bool SecondaryCasters(QEL* main, SecondaryScene* s, int k, int light, const CVector& camera) {
  C3DAPIBASE* r = main->Renderer;
  QEL* q = s->scene;
  bool drawn = false;
  main->PlaceSecondary(s);
  r->SetEffect(nullptr);
  r->SetEffectContext(nullptr);
  popDataClones(s);
  if (ClonesCast(main, q, light)) drawn = true;

  for (int j = 0; j < Count(q->nbWorld); ++j) {
    CObject3D* w = q->World[j];
    const CMatrix* m = s->PlacedWorldMatrix(j);
    if (!w || s->worldTreeMarks[j] != 1 || !m) continue;
    const int zone = s->worldZones[j];
    w->Status4 = zone;
    w->M = *m;
    const CVector p = w->M.Translation();
    int first = -1, second = -1, third = -1;
    main->LightSort(nullptr, p, zone, &first, &second, &third, main);
    r->LoadWorldMatrix(w->M);
    if (TreeCasts(light, zone, first) && q->WorldObjectTreeDrawing(light, j, zone, p, 1, 0, main)) drawn = true;
  }

  // The daylight's volumes only while the main scene holds an exterior object.
  const bool sun = light != kSun || !main->noExteriorObject;
  for (int i = 0; i < Count(q->nbAdded); ++i) {
    CObject3D* o = q->Added[i];
    if (!o) continue;
    const int zone = s->addedZones[i];
    q->AddedGround[i] = o->Status4 = zone;
    o->Status5 = s->addedVisible[i];
    if (!MayCast(main, o, q->AddedVisible[i], zone)) continue;
    q->SetMorph(i);
    const CMatrix* m = s->PlacedAddedMatrix(i);
    if (!m) continue;
    o->M = *m;
    if (!sun || !ShadowedBy(main, q, o, zone, o->M.Translation(), k, light)) continue;
    if (AddedVolume(main, q, i, o, o->M, light, camera)) drawn = true;
  }
  return drawn;
}

// Shadows light of list k (node's objects): its volumes into a cleared stencil,
// then, when any was drawn, its lit pass where the stencil stays zero.
void ShadowOneLight(QEL* q, int k, QEL::wolight* node, const CVector& camera) {
  C3DAPIBASE* r = q->Renderer;
  const int light = node->light;
  r->ClearStencilBuffer();
  r->SetParams(11, 0);
  r->SetParams(9, 20);
  ClearMarks(q);
  const bool drawn = q->StencilCasters(k, light, camera);
  r->SetParams(9, 21);
  r->SetParams(12, 29);
  r->SetParams(11, 0);
  r->SetParams(30, 0);
  r->SetParams(21, 265);
  r->SetParams(4, 1);
  ClearMarks(q);
  if (!drawn) return;  // lit without shadows later

  const bool sun = light == kSun;
  if (sun) q->lightUseTable[0] = 1;
  else if (light >= 0 && light + 1 < SCENE_OBJECTS) q->lightUseTable[light + 1] = 1;
  globalActualLight = sun ? kSun : 1;
  q->preshaderLightValue = light;
  q->preshaderShadowing = 1;
  q->preshaderDetails = 0;
  q->preshaderType = sun ? 0 : 1;
  q->RunPassHook(sun ? q->PreShaderExterior : q->PreShaderLighting);

  r->SetParams(11, 4);
  r->SetParams(1, 1);
  r->SetParams(1, 17);
  // The lit pass closes the light (its hook, draw variant, alpha test and bias);
  // the volumes stay in the stencil.
  q->LitPassShadowed(k, node, light, QEL::LIT_STENCIL);
  q->stencilClean = 0;
}

}  // namespace

bool QEL::StencilCasters(int k, int light, const CVector& camera) {
  C3DAPIBASE* r = Renderer;
  // Only the daylight and the renderer's lights have a place to extrude from.
  if (!r || (light != kSun && !RendererLight(light))) return false;
  bool drawn = false;

  for (int i = 0; i < Count(nbAdded); ++i) {
    CObject3D* o = Added[i];
    const int zone = AddedGround[i];
    if (!o || !MayCast(this, o, AddedVisible[i], zone)) continue;
    SetMorph(i);
    if (!ShadowedBy(this, this, o, zone, o->M.Translation(), k, light)) continue;
    if (AddedVolume(this, this, i, o, o->M, light, camera)) drawn = true;
  }
  if (ClonesCast(this, this, light)) drawn = true;

  for (int j = 0; j < Count(nbWorld); ++j) {
    CObject3D* w = World[j];
    if (!w || w->Drawn != 1) continue;
    const int zone = w->Status4;
    int first = -1, second = -1, third = -1;
    LightSort(nullptr, w->Coo, zone, &first, &second, &third, this);
    r->LoadWorldMatrix(w->M);
    if (TreeCasts(light, zone, first) && WorldObjectTreeDrawing(light, j, zone, w->Coo, 1, 0, this)) drawn = true;
  }

  if (!LoadedAsSecondary) {
    for (CElement<SecondaryScene*>* e = SecondaryScenes.First; e; e = e->next) {
      SecondaryScene* s = e->data;
      if (!s || !s->scene || s->scene == this) continue;
      if (SecondaryCasters(this, s, k, light, camera)) drawn = true;
    }
  }
  return drawn;
}

void QEL::StencilShadowLists(const CVector& camera) {
  if (!Renderer) return;
  for (int k = 2; k >= 0; --k) {
    wolightList& list = shadowLightLists[k];
    if (!list.head) {
      list.head = list.tail = list.cursor = nullptr;
      list.count = 0;
      continue;
    }
    for (list.cursor = list.head; list.cursor; list.cursor = list.cursor->next)
      ShadowOneLight(this, k, list.cursor, camera);
    FreeShadowLightList(k);
  }
  Renderer->SetParams(9, 20);
}

void QEL::StencilShadowStage(int shadowLevel, const CVector& camera) {
  if (!Renderer) return;
  shadowLevelHigh = Renderer->lightCount >= 1 && shadowLevel >= 2 ? 1 : 0;
  BuildShadowLightLists(true);
  StencilShadowLists(camera);
}

void QEL::DrawSTENCIL(CVector camera, CVector target, float width, float height, int, bool, bool reflections,
                      bool shadows, bool mirrors, int shadowLevel) {
  C3DAPIBASE* r = Renderer;
  if (!r) return;

  // Entry set-up. Nothing is kept from the renderer: the volumes are drawn into
  // the target current at entry, under its view.
  dayLightOff = !shadows && activeDaylight ? 0 : 1;
  lightPass = -1;
  ResetPartContexts();
  r->SetParams(21, 265);
  r->SetParams(11, 0);
  r->SetParams(9, 20);
  PassAliasesBasic();
  PassCameraMatrices();
  SetupBaseEffects();
  for (int i = 0; i < Count(nbWorld); ++i)
    if (World[i]) World[i]->Mark = 1;
  SetFrame();
  for (int i = 0; i < r->lightCount && i < RENDER_LIGHTS; ++i) r->DisableLight(i);
  r->SetParams(5, 98);
  r->SetParams(14, 98);
  r->SetAmbient(Ambient.r, Ambient.g, Ambient.b);
  r->SetParams(1, 259);
  PassColourState();

  // The ambient image.
  AmbientFlatAdded();
  if (reflections) CollectMirrorPlanes();
  AmbientResetAndSort();
  if (!inverseCulling && !ShadowPassesForced) AmbientFirstEmpty();
  if (reflections && mirrors && !inverseCulling && r->stencilOn) {
    const int depth = mirrorWalkDepth;
    mirrorWalkDepth = 1;
    DrawReflections(width, height);
    mirrorWalkDepth = depth;
  }
  ReleaseMirrorPlanes();
  if (WaterEffect[0]) AmbientWaterParameters();
  AmbientWorldObjects(shadows);
  ShadowLightUseTable();
  if (!LoadedAsSecondary) AmbientSecondaryTransforms(camera, target);
  AmbientAddedObjects();
  AmbientWaterSurfaces();
  if (ShadowPasses && inverseCulling) AmbientMirroredAdded();
  AmbientClonesTreesSecondaries();
  if (!activeDaylight && !activeLights) return;

  // The lights.
  if (shadows && !inverseCulling) StencilShadowStage(shadowLevel, camera);
  PassColourState();
  r->SetParams(11, 0);
  r->SetParams(18, 67);
  LitPassesUnshadowed(4);
  if (ShadowPasses && !inverseCulling) GlassAddedObjects();
  PassEndState();
}
