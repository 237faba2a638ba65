// Key-morph drawing: an object whose drawing buffer holds one vertex stream per
// key, drawn between two keys lit, for one light or as its stencil shadow volume,
// and the two shadow-map draws of such an object. The light helpers at the end
// serve the bone-tree draws too.
#include <math.h>
#include <string.h>

#include <vector>

#include "mesh/object/object3d.h"
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/effectslots.h"
#include "scene/addeddraw.h"
#include "scene/drawhelpers.h"
#include "scene/qel.h"

namespace {

const int kDayLight = -666;
const int kNoAmbientPass = 666;

// The override when the object has one, else the scene's effect.
CVertexBuffer* Choose(const CObject3D* o, AddedContext which, CVertexBuffer* scene) {
  CVertexBuffer* e = ObjectContext(o, which);
  return e ? e : scene;
}

// The renderer slot a light index stands for: the temporary day light for -666 (-1
// when none was written), the slot itself inside the table, else -1.
int SlotOf(int light, int day) {
  if (light == kDayLight) return day;
  return light >= 0 && light < RENDER_LIGHTS ? light : -1;
}

CVector LightPosition(const C3DAPIBASE* api, int slot) {
  const float* p = api->lights[slot].pos;
  return CVector{p[0], p[1], p[2]};
}

// Whether a stream number pair lies in the buffer's streams.
bool StreamsFit(const CVertexBuffer* vb, int key1, int key2) {
  return key1 >= 0 && key2 >= 0 && key1 < vb->stream_count && key2 < vb->stream_count;
}

void WriteKeys(CVertexBuffer* vb, int key1, int key2, float t) {
  if (!vb || !StreamsFit(vb, key1, key2)) return;
  vb->stream_a = key1;
  vb->stream_b = key2;
  vb->interpolant = t;
}

// The largest scale of the matrix's rows (radii grow with it).
float LargestScale(const CMatrix& m) {
  float s = 0;
  for (int r = 0; r < 3; ++r) {
    const CVector row = m.row(r);
    const float n = row.Norme();
    if (n > s) s = n;
  }
  return s;
}

}  // namespace

// Whether the camera may lie inside the shadow volume that a sphere (centre c, radius
// r) casts from the light at l when its silhouette moves by e away from the light:
// the capsule around the segment from the light through the centre to the volume's
// far end, its radius r widened along the light's tangent cone beyond the centre.
// True whenever the camera can be inside (a light inside the sphere, a bad radius).
bool QEL::CameraMayBeInShadowVolume(const CVector& camera, const CVector& l, const CVector& c, float r, float e) {
  if (!(r >= 0) || !(e >= 0)) return true;
  const CVector D = c - l;
  const float d = D.Norme();
  if (!(d > r)) return true;
  const CVector u = D * (1.0f / d);
  const float far = d + r + e;
  float a = (camera - l).dot(u);
  if (!(a == a)) return true;
  if (a < 0) a = 0;
  if (a > far) a = far;
  const float widened = a * r / sqrtf((d - r) * (d + r));
  const float radius = widened > r ? widened : r;
  const CVector nearest = l + u * a;
  return (camera - nearest).Norme2() <= radius * radius;
}

int QEL::MorphTreeDayLight(CVector pos, QEL* lights) {
  C3DAPIBASE* api = Renderer;
  if (!api) return -1;
  const int slot = api->lightCount;
  // With every slot active there is no room for it: the object goes without.
  if (slot < 0 || slot >= RENDER_LIGHTS) return -1;
  QEL* L = lights ? lights : this;
  CVector d = L->DayLightVector;
  d.Normalise();
  api->SetLightPoint(slot, pos - d * 100.0f, L->DayLightColor.r, L->DayLightColor.g, L->DayLightColor.b, 0.0001f,
                     100.0f);
  return slot;
}

void QEL::MorphTreeLightParameters(CVertexBuffer* effect, int slot) {
  if (!effect || !Renderer || slot < 0 || slot >= RENDER_LIGHTS) return;
  SetPointLightParameters(effect, Renderer->lights[slot]);
}

void QEL::MorphTreeVectors(CVertexBuffer* effect, const CObject3D* o) {
  SetObjectVectors(this, effect, o);
}

int QEL::DrawKeyMorph(int light, int n, int tag, CVector pos, int key1, int key2, float t, int mode,
                      CVertexBuffer* vb, CVertexBuffer* edges, CObject3D* o, QEL* lights) {
  (void)n;
  C3DAPIBASE* api = Renderer;
  if (!api) return 0;
  const CMatrix W = api->world;
  if (!vb || !o) return 0;
  QEL* L = lights ? lights : this;

  // Without key streams there is nothing to blend, and the morph effects would read
  // a second stream and their constants where this buffer has none: the fixed path
  // draws it as its object draws unlit, in the ambient step only.
  if (vb->stream_count <= 0 || !vb->stream_positions) {
    if (mode != 0 || (L->lightPass != 0 && L->lightPass != -1)) return 1;
    api->SetEffect(nullptr);
    api->SetEffectContext(nullptr);
    api->SetFlag(-1);
    api->SetVertexBuffer(vb);
    api->DrawVertexBuffer();
    return 1;
  }

  if (key1 >= 0 && key2 >= 0 && key1 < o->nKeys && key2 < o->nKeys) {
    WriteKeys(vb, key1, key2, t);
    WriteKeys(edges, key1, key2, t);
  }

  CRGBA A = L->Ambient;
  int L1 = -666, L2 = -1, L3 = -1;
  LightSort(nullptr, pos, tag, &L1, &L2, &L3, L);
  int day = -1;
  if (light == kDayLight)
    day = MorphTreeDayLight(pos, L);
  else if (light >= 0)
    A = L->AmbientSecond;

  CVertexBuffer* const morph = currentKeyMorphEffect();
  CVertexBuffer* const* fx = SceneEffects;
  const bool oneLight = morph && (morph == fx[FX_MORPH_EMPTY_ONE] || morph == fx[FX_MORPH_PLAIN_ONE] ||
                                  morph == fx[FX_MORPH_EMPTY_ONE_SOFT] || morph == fx[FX_MORPH_PLAIN_ONE_SOFT]);
  const bool fourLights =
      morph && (morph == fx[FX_MORPH_EMPTY_FOURTY] || morph == fx[FX_MORPH_PLAIN_FOURTY] ||
                morph == fx[FX_MORPH_EMPTY_FOURTY_SOFT] || morph == fx[FX_MORPH_PLAIN_FOURTY_SOFT]);
  const int keys = o->Impostor >= 0 && o->Impostor < nbAdded && o->Impostor < SCENE_OBJECTS && Added[o->Impostor]
                       ? Added[o->Impostor]->nKeys
                       : o->nKeys;
  const CMatrix reflection = api->reflection;

  std::vector<int> slots(static_cast<size_t>(vb->material_groups.Count()) +
                             (vb->lod_buffer ? static_cast<size_t>(vb->lod_buffer->material_groups.Count()) : 0) + 1,
                         -1);
  const int count = GetMaterialRelatives(vb, slots.data());

  // The common parameters of a lit draw, then the draw itself.
  auto draw = [&](CVertexBuffer* e) {
    api->SetEffect(e);
    api->SetVertexBuffer(vb);
    api->DrawVertexBuffer();
  };
  auto common = [&](CVertexBuffer* e) {
    e->setMatrixViewProj("VIEWPROJ");
    e->setMatrix("WORLD", W);
    MorphTreeVectors(e, o);
    e->setMatrix("REFLEC", reflection);
    e->setFloat("Interpolant", t);
  };
  auto lit = [&](CVertexBuffer* e, int slot) {
    if (!e || slot < 0) return;
    common(e);
    MorphTreeLightParameters(e, slot);
    draw(e);
  };
  // The volume of light slot s, when the edge buffer exists.
  auto volume = [&](int s) {
    if (!edges || s < 0) return;
    api->SetParams(1, 1);
    const CVector lp = LightPosition(api, s);
    const float length = o->Radius + shadowVolumeLength;
    const int full = edges->index_count;
    if (cameraInShadowTest) {
      const CVector centre = CVector{0, 0, 0} * W;
      const float r = o->Radius * LargestScale(W);
      // Outside the volume the sides alone do; the caps only when the camera may be in it.
      const int sides = 3 * edges->edge_triangle_count;
      if (!CameraMayBeInShadowVolume(Camera, lp, centre, r, length) && sides > 0 && sides < full)
        edges->index_count = sides;
    }
    edges->light_index = s;
    api->LoadWorldMatrix(W);
    DrawObjMorphShadowVolume(edges, o, pos, lp, length);
    edges->index_count = full;
  };

  for (int s = 0; s < count; ++s) {
    CObject3D* m = s == 0 ? o : GetMaterialObject(o, slots[static_cast<size_t>(s)]);
    api->SetFlag(s == 0 ? -1 : s);

    CVertexBuffer* E = morph;
    if (oneLight)
      E = Choose(m, CTX_SHADOW_ONE, E);
    else if (fourLights)
      E = Choose(m, CTX_SHADOW_FOURTY, E);
    else
      E = Choose(m, light == kDayLight ? CTX_DAYLIGHT : CTX_LIGHT, E);
    CVertexBuffer* ambient = Choose(m, CTX_AMBIENT, fx[FX_MORPH_AMB]);

    if (mode == 1) {
      const bool sun = light == kDayLight && L1 == kDayLight;
      const bool sorted = light == L1 || (L->fixedLighting && (light == L2 || light == L3));
      if (sun || sorted) volume(SlotOf(light, day));
    } else if (mode == 2) {
      volume(SlotOf(light, day));
    } else if (mode == -1) {
      CVertexBuffer* single = currentBumpWOMorphEffects(0);
      const bool basic = single && single == fx[FX_BUMPWO_MORPH_BASIC];
      switch (singleLightKind) {
        case 2: single = Choose(m, basic ? CTX_LIGHT_SPOT_MAPPING : CTX_SHADOW_SPOT, single); break;
        case 1: single = Choose(m, basic ? CTX_LIGHT : CTX_SHADOW_SPOTLIGHT, single); break;
        case 0: single = Choose(m, basic ? CTX_LIGHT : CTX_SHADOW_FOURTY, single); break;
        default: break;
      }
      api->SetEffectContext(nullptr);
      lit(single, SlotOf(light, day));
    } else if (mode == 0 && o->Env) {
      if ((o->Status2 & 3) == 2 && light < 0) {
        CVertexBuffer* env = keys > 0 ? currentBumpEnvmapEffects(1) : currentBumpEnvmapEffects(0);
        const bool basic = env && (env == fx[FX_BUMP_ENVMAP_MORPH_BASIC] || env == fx[FX_BUMP_ENVMAP_BASIC]);
        env = Choose(m, basic ? CTX_LIGHT : CTX_LIGHT_AND_AMBIENT, env);
        if (env) {
          env->setMatrixViewProj("VIEWPROJ");
          if (keys > 0) env->setFloat("Interpolant", t);
          env->setMatrix("WORLD", W);
          env->setMatrix("REFLEC", reflection);
          MorphTreeVectors(env, o);
          env->setVector("CAMERA", Camera);
          env->setVector("VECLIGHT", -L->DayLightVector);
          env->setRGB("Color", L->DayLightColor);
          env->setRGB("Ambient", L->Ambient);
          draw(env);
        }
      } else {
        lit(E, SlotOf(L1, day));
      }
    } else if (mode == 0) {
      const int pass = L->lightPass;
      if ((pass == 0 || pass == -1) && m->PassValues[0] != kNoAmbientPass && ambient) {
        ambient->setMatrixViewProj("VIEWPROJ");
        ambient->setMatrix("REFLEC", reflection);
        ambient->setFloat("Interpolant", t);
        ambient->setMatrix("WORLD", W);
        MorphTreeVectors(ambient, o);
        ambient->setRGB("Ambient", A);
        draw(ambient);
      }
      if (pass == -1) {
        lit(E, light == kDayLight ? day : SlotOf(L1, day));
        lit(E, SlotOf(L2, day));
        lit(E, SlotOf(L3, day));
      } else if (pass >= 1 && pass <= 3) {
        const int chosen = pass == 1 ? L1 : pass == 2 ? L2 : L3;
        if (chosen == light) lit(E, SlotOf(chosen, day));
      }
    }
  }

  api->SetFlag(-1);
  Resetnfo(vb);
  api->SetEffect(nullptr);
  return 1;
}

int QEL::DrawKeyMorphObject(int light, int n, int tag, CVector pos, int key1, int key2, float t, int mode,
                            QEL* lights) {
  const int count = nbWorld < SCENE_OBJECTS ? nbWorld : SCENE_OBJECTS;
  if (!Renderer || n < 0 || n >= count || !World[n]) return 0;
  QEL* L = lights ? lights : this;
  CObject3D* o = World[n];
  const int saved = Renderer->lightCount;
  if (inverseCulling)
    Renderer->SetParams(4, o->Status != 0 ? 5 : 4);
  else
    Renderer->SetParams(4, o->Status == 0 ? 5 : 4);
  if (o->Status != 0)
    currentKeyMorphEffect() = L->shadowsMethod == 0 ? SceneEffects[FX_MORPH_PLAIN_BASIC] : currentMorphEffects(1);
  else
    currentKeyMorphEffect() = L->shadowsMethod == 0 ? SceneEffects[FX_MORPH_EMPTY_BASIC] : currentMorphEffects(0);
  if (light == kDayLight && tag == -1 && o->Status < 2) return 0;
  const int r = DrawKeyMorph(light, n, tag, pos, key1, key2, t, mode, WorldVB[n], WorldEdgesVB[n], o, L);
  Renderer->lightCount = saved;
  return r;
}

int QEL::DrawKeyMorphObjectAdded(int light, int n, int tag, CVector pos, int key1, int key2, float t, int mode,
                                 QEL* lights) {
  const int count = nbAdded < SCENE_OBJECTS ? nbAdded : SCENE_OBJECTS;
  if (!Renderer || n < 0 || n >= count || !Added[n]) return 0;
  QEL* L = lights ? lights : this;
  CObject3D* o = Added[n];
  const int saved = Renderer->lightCount;
  Renderer->SetParams(4, inverseCulling ? 4 : 5);
  currentKeyMorphEffect() = L->shadowsMethod == 0 ? SceneEffects[FX_MORPH_EMPTY_BASIC] : currentMorphEffects(0);
  if (light == kDayLight && tag == -1 && o->Status2 < 2) return 0;
  const int r = DrawKeyMorph(light, n, tag, pos, key1, key2, t, mode, AddedVB[n], AddedEdgesVB[n], o, L);
  Renderer->lightCount = saved;
  return r;
}

namespace {

// The shadow-map draw of a morphing buffer with the given depth effect.
int DrawMorphDepth(QEL* q, CVertexBuffer* vb, CObject3D* o, int key1, int key2, float t, CVertexBuffer* effect) {
  C3DAPIBASE* api = q->Renderer;
  if (!api || !vb) return 0;
  const bool keysOk = !o || (key1 >= 0 && key2 >= 0 && key1 < o->nKeys && key2 < o->nKeys);
  if (keysOk) WriteKeys(vb, key1, key2, t);
  if (!effect) return 0;
  if (effect != vb) {
    effect->stream_a = vb->stream_a;
    effect->stream_b = vb->stream_b;
    effect->interpolant = t;
  }
  effect->setFloat("Interpolant", t);
  effect->setMatrix("WORLD", api->world);
  q->MorphTreeVectors(effect, o);
  api->SetEffect(effect);
  api->SetVertexBuffer(vb);
  api->DrawVertexBuffer();
  api->SetEffect(nullptr);
  return 1;
}

}  // namespace

int QEL::DrawKeyMorphShadowMapping(CVertexBuffer* vb, CObject3D* o, CVector, int key1, int key2, int, float, float,
                                   float t) {
  CVertexBuffer* effect = o && o->PassVB[0] ? o->PassVB[0] : SceneEffects[FX_SHADOWZBUFFER_MORPH];
  const int r = DrawMorphDepth(this, vb, o, key1, key2, t, effect);
  if (r && effect) shadowMapMorphDrawn = 1;
  return r;
}

int QEL::DrawKeyMorphShadowMappingStencil(CVertexBuffer* vb, CObject3D* o, CVector, int key1, int key2, int, float,
                                          float, float t) {
  CVertexBuffer* effect = o && o->PassVB[1] ? o->PassVB[1] : currentShadowMapMorphEffect();
  return DrawMorphDepth(this, vb, o, key1, key2, t, effect);
}
