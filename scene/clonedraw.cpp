// Clone drawing: each visible clone loads its own world matrix and draws its source
// object (a skinned world object, a world or added morph, or an added object) through
// the object draws, once per pass; its pre-shader may veto or redirect the draw.
#include <string.h>

#include "foundation/globals.h"
#include "mesh/object/object3d.h"
#include "mesh/object/physicobject.h"
#include "modelling/bones/bonetree.h"
#include "physics/prop.h"
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/effectslots.h"
#include "scene/qel.h"
#include "scene/scenehooks.h"
#include "scene/sceneplacement.h"

CMatrix ScenePlacement(const QEL& q) {
  CMatrix p;
  p.Id();
  p.RotationDegre(q.placementRotation);
  p.Translation(q.placementTranslation);
  p.Mul(q.placementMatrix);
  return p;
}

namespace {

const int kDayLight = -666;
const int kShaderFunctionOnly = -666;

enum { kWorldTree = 0, kWorldMorph = 1, kAdded = 2, kAddedMorph = 3 };

int CloneCount(const QEL& q) {
  return q.nbClones < 0 ? 0 : q.nbClones > SCENE_CLONES ? SCENE_CLONES : q.nbClones;
}

int Bounded(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? SCENE_OBJECTS : n; }

bool WorldKind(int kind) { return kind == kWorldTree || kind == kWorldMorph; }

// The source object of a clone of that kind, null when k names none.
CObject3D* Source(const QEL& q, int kind, int k) {
  if (k < 0) return nullptr;
  if (WorldKind(kind)) return k < Bounded(q.nbWorld) ? q.World[k] : nullptr;
  if (kind == kAdded || kind == kAddedMorph) return k < Bounded(q.nbAdded) ? q.Added[k] : nullptr;
  return nullptr;
}

CTree* TreeOf(const QEL& q, int kind, int k) {
  if (kind != kWorldTree || !Source(q, kind, k)) return nullptr;
  return q.WorldTrees[k];
}

// A world object of the lights scene, or -1.
int ValidTag(const QEL* lights, int tag) {
  return tag >= 0 && tag < Bounded(lights->nbWorld) && lights->World[tag] ? tag : -1;
}

float Distance2(const CVector& a, const CVector& b) {
  const CVector d = a - b;
  return d.x * d.x + d.y * d.y + d.z * d.z;
}

CMatrix Build(const Clone& c, const CMatrix& placement) {
  CMatrix m;
  m.Id();
  m.Scaling(c.Scale);
  m.RotationDegre(c.Rotation);
  m.Translation(c.Position);
  m.Mul(placement);
  return m;
}

// The lighting centre of a clone: its matrix translation, or for a skinned world
// object the tree's root position of Key1 placed by the matrix.
CVector Centre(const QEL& q, const Clone& c) {
  const CTree* tree = TreeOf(q, c.CloneKind, c.Source);
  if (tree && c.Key1 >= 0 && c.Key1 < NODE_KEYS) return tree->KeyCenter[c.Key1] * c.WorldMatrix;
  return c.WorldMatrix.Translation();
}

// Poses world object k's tree for clone j: from the keys, or from the clone's palette
// (at most the node count, the palette's length and the tree's matrices).
void PoseTree(QEL& q, int j, int k) {
  const Clone& c = q.Clones[j];
  CTree* tree = TreeOf(q, kWorldTree, k);
  if (!tree) return;
  if (c.PivotsMode == 0) {
    q.CloneAnimWoInterpolateTree(j, k);
    return;
  }
  int n = QEL::TreeNodeCount(tree);
  if (n > q.clonePivotsLength[j]) n = q.clonePivotsLength[j];
  if (n > tree->MatrixCount) n = tree->MatrixCount;
  if (c.Pivots && tree->Matrices && n > 0) memcpy(tree->Matrices, c.Pivots, sizeof(CMatrix) * n);
  if (c.PivotsMode == 1) q.Renderer->LoadWorldMatrixId();
}

// The tree drawing's pose: 0 from the keys, 1 a palette in world space, 2 one
// relative to the clone's matrix.
int TreePose(const Clone& c) { return c.PivotsMode == 0 ? 0 : c.PivotsMode == 1 ? 1 : 2; }

int AddedCull(const QEL& q) { return q.inverseCulling ? 4 : 5; }

int WorldMorphCull(const QEL& q, const CObject3D* o) {
  if (q.inverseCulling) return o->Status != 0 ? 5 : 4;
  return o->Status == 0 ? 5 : 4;
}

// The script shader of a clone, null for none or an index outside the table.
CVertexBuffer* UserShader(const QEL& q, int index) {
  if (index < 0 || index >= SCENE_SCRIPT_SHADERS) return nullptr;
  return q.ScriptShaders[index];
}

// Records the clone as the one being drawn.
void SetActual(QEL& q, int j) {
  const Clone& c = q.Clones[j];
  q.actualCloneIndex = j;
  q.actualClonePosition = c.Position;
  q.actualCloneRotation = c.Rotation;
  q.actualCloneVSParams = c.VSParam;
  q.actualClonePSParams = c.PSParam;
}

// Loads the clone's matrix and runs its pre-shader; false when the pre-shader vetoed
// the draw. actualCloneSource then holds the object to draw.
bool PreShade(QEL& q, int j) {
  Clone& c = q.Clones[j];
  q.Renderer->LoadWorldMatrix(c.WorldMatrix);
  q.actualCloneSource = c.Source;
  q.actualCloneDraw = 1;
  q.cloneCulling = 0;
  if (c.PreShader) SceneRunFunction(c.PreShader);
  c.Drawn = q.actualCloneDraw ? 1 : 0;
  if (q.actualCloneSource < 0) q.actualCloneSource = c.Source;
  return c.Drawn != 0;
}

void UpdateTag(Clone& c, QEL* lights, const CVector& centre) {
  if (c.TagPending || Distance2(centre, c.TagPosition) > SMALLF2) {
    c.Tag = static_cast<short>(lights->WO_w_added(centre));
    c.TagPosition = centre;
    c.TagPending = 0;
  }
}

// The temporary day light of an exterior clone in the slot after the active lights;
// -1 when every slot is active.
int DayLightSlot(QEL& q, const CVector& centre) {
  C3DAPIBASE* api = q.Renderer;
  const int slot = api->lightCount;
  if (slot < 0 || slot >= RENDER_LIGHTS) return -1;
  CVector d = q.DayLightVector;
  d.Normalise();
  const CVector p{centre.x - 100 * d.x, centre.y - 100 * d.y, centre.z - 100 * d.z};
  api->SetLightPoint(slot, p, q.DayLightColor.r, q.DayLightColor.g, q.DayLightColor.b, 0.1f, 50.0f);
  return slot;
}

bool Exterior(const CObject3D* o) { return (o->Status2 & 3) == 2; }

// An added clone in the lit passes: its script shader, or the lit or exterior drawing.
void DrawAddedClone(QEL& q, int j, int k, const CVector& centre, int tag, QEL* lights) {
  Clone& c = q.Clones[j];
  C3DAPIBASE* api = q.Renderer;
  CObject3D* o = q.Added[k];
  api->SetParams(4, AddedCull(q));
  if (CVertexBuffer* fx = UserShader(q, c.ShaderIndex)) {
    SceneRunFunction(c.ShaderFunction);
    CVertexBuffer* vb = q.AddedVB[k];
    if (!vb) return;
    fx->setMatrixViewProj("VIEWPROJ");
    fx->setMatrix("WORLD", c.WorldMatrix);
    fx->setVector4("VSParams", q.actualCloneVSParams);
    fx->setVector4("PSParams", q.actualClonePSParams);
    api->SetEffect(fx);
    api->SetVertexBuffer(vb);
    api->DrawVertexBuffer();
    api->SetEffect(nullptr);
    return;
  }
  const bool exterior = Exterior(o);
  int L = kDayLight;
  bool lit = false, normal = false;
  if (tag < 0) {
    if (exterior)
      lit = lights->ExteriorLighted(CVector{centre.x, centre.y - 0.5f, centre.z});
    else
      L = GetCloserLight(api, centre);
  } else {
    const CObject3D* w = lights->World[tag];
    if (w->Status > 1)
      lit = true;
    else if (w->Properties[0] != kDayLight)
      normal = true;
    else
      L = w->Properties[1];
  }
  int slot = -1;
  if (!normal && (lit || L == kDayLight) && exterior) slot = DayLightSlot(q, centre);
  q.honourShadowToggles = 0;
  if (normal || !(lit && exterior)) {
    q.DrawAdded(k, centre, c.WorldMatrix, api->reflection, -1, -1, 0, 0, nullptr, lights);
  } else {
    const int stage = q.drawingStage;
    q.drawingStage = 0;
    if (lights->shadowsMethod < 2 || o->Env) {
      q.DrawAddedExt(k, slot, centre, c.WorldMatrix, api->reflection, -1, 0, 0, lights);
      if (!lights->dayLightOff) c.ExteriorDrawn = 1;
    } else if (!lights->dayLightOff || lights->lightPass == 0) {
      const int pass = lights->lightPass;
      lights->lightPass = 0;
      q.DrawAddedExt(k, slot, centre, c.WorldMatrix, api->reflection, -1, 0, 0, lights);
      lights->lightPass = pass;
      c.ExteriorDrawn = 1;
    }
    q.drawingStage = stage;
  }
  q.honourShadowToggles = 1;
}

// Draws clone j from object k in the lit passes (light -1).
void DrawLit(QEL& q, int j, int k, const CVector& centre, int tag, QEL* lights) {
  Clone& c = q.Clones[j];
  C3DAPIBASE* api = q.Renderer;
  CObject3D* o = Source(q, c.CloneKind, k);
  if (!o) return;
  switch (c.CloneKind) {
    case kWorldTree:
      q.honourShadowToggles = 0;
      PoseTree(q, j, k);
      q.WorldObjectTreeDrawing(-1, k, tag, centre, 0, TreePose(c), lights);
      q.honourShadowToggles = 1;
      break;
    case kWorldMorph: {
      api->SetParams(4, WorldMorphCull(q, o));
      const bool plain = o->Status != 0;
      if (lights->shadowsMethod == 0)
        q.currentKeyMorphEffect() = q.SceneEffects[plain ? FX_MORPH_PLAIN_BASIC : FX_MORPH_EMPTY_BASIC];
      else
        q.currentKeyMorphEffect() = q.currentMorphEffects(plain ? 1 : 0);
      const int lightCount = api->lightCount;
      q.DrawKeyMorph(-1, k, tag, centre, c.Key1, c.Key2, c.Interpolation, 0, q.WorldVB[k], q.WorldEdgesVB[k], o,
                     lights);
      api->lightCount = lightCount;
      break;
    }
    case kAddedMorph:
      api->SetParams(4, AddedCull(q));
      q.currentKeyMorphEffect() =
          lights->shadowsMethod == 0 ? q.SceneEffects[FX_MORPH_EMPTY_BASIC] : q.currentMorphEffects(0);
      q.DrawKeyMorph(-1, k, tag, centre, c.Key1, c.Key2, c.Interpolation, 0, q.AddedVB[k], q.AddedEdgesVB[k], o,
                     lights);
      break;
    case kAdded:
      DrawAddedClone(q, j, k, centre, tag, lights);
      break;
  }
}

// Matrix, visibility and shadow visibility of clone j for this frame; false when the
// clone is not drawn. centre receives its lighting centre.
bool Place(QEL& q, int j, const CMatrix& placement, CVector* centre, bool* depthOff) {
  Clone& c = q.Clones[j];
  const CObject3D* s = Source(q, c.CloneKind, c.Source);
  const float sourceRadius = s && s->Radius >= 0 ? s->Radius : c.Height;
  const float r = q.glowPass && c.OcclusionRadius > 0 ? c.OcclusionRadius : sourceRadius;
  const float far = SC_VR_SCALINGFACTOR * q.ZFar;
  const bool cube = c.OptimizedOcclusion && !c.Prop;
  const int status = c.ForceDraw;
  c.Visible = 0;
  auto cubeCentre = [&] { return c.WorldMatrix.Translation() + c.OcclusionCentre; };
  if (status == -1) {
    c.ShadowMapVisible = 0;
    c.Tag = -1;
    return false;
  }
  if (status == 888) {
    c.WorldMatrix = Build(c, placement);
    c.Visible = 1;
  } else if (status == 1 || status == 666) {
    c.WorldMatrix = Build(c, placement);
    const CVector p = c.WorldMatrix.Translation();
    c.Visible = cube ? q.OcclusionSpeNoZFAR(cubeCentre(), r, r) : q.OcclusionNoZFAR(p, r);
    *depthOff = status == 666;
  } else if (status >= 2 && status <= 10) {
    c.WorldMatrix = Build(c, placement);
    const CVector p = c.WorldMatrix.Translation();
    const float zfar = q.ZFar;
    q.ZFar = zfar * static_cast<float>(status);
    c.Visible = cube ? q.OcclusionSpe(cubeCentre(), r, r) : q.Occlusion(p, r);
    q.ZFar = zfar;
  } else {
    const CPhysicObject* body = c.Prop ? c.Prop->Body : nullptr;
    CMatrix bodyMatrix;
    if (body) bodyMatrix = body->ActualMatrix();
    const CVector at = body ? bodyMatrix.Translation() : c.Position + q.placementTranslation;
    const float limit = far + 1.5f * r;
    if (!(Distance2(q.Camera, at) < limit * limit)) {
      c.ShadowMapVisible = 0;
      c.Tag = -1;
      return false;
    }
    c.WorldMatrix = body ? bodyMatrix * placement : Build(c, placement);
  }
  *centre = Centre(q, c);
  c.ShadowMapVisible = c.Visible;
  if (q.Occlusion(*centre, 1.5f * sourceRadius)) c.ShadowMapVisible = 1;
  c.ExteriorDrawn = 0;
  if (!c.Visible) {
    if (status > 0) return false;
    c.Visible = cube ? q.OcclusionSpe(cubeCentre(), r, r) : q.Occlusion(*centre, r);
    if (!c.Visible) return false;
  }
  return s != nullptr;
}

// Begins the drawing of a scene's clones: this scene becomes the scripts' scene and
// takes the lights scene's view corners.
struct CloneRun {
  QEL& q;
  QEL* previous;
  CloneRun(QEL& scene, QEL* lights) : q(scene), previous(ActualScene) {
    ActualScene = &q;
    if (lights != &q)
      for (int k = 0; k < 5; ++k) q.viewPyramid[k] = lights->viewPyramid[k];
  }
  ~CloneRun() {
    ActualScene = previous;
    q.actualCloneIndex = -1;
  }
};

// The clone's distance rule of the single-light passes.
bool InLightRange(const QEL& q, const Clone& c, const CVector& centre, int light, float range, QEL* lights) {
  if (light == kDayLight) return true;
  const CLight3D& l = q.Renderer->lights[light];
  const CObject3D* s = Source(q, c.CloneKind, c.Source);
  const float radius = s && s->Radius >= 0 ? s->Radius : c.Height;
  float reach = range;
  if (l.attenuation > 0) {
    const float byThreshold = lights->LightDrawThreshold / l.attenuation;
    if (byThreshold < reach) reach = byThreshold;
  }
  const float limit = radius + reach;
  const CVector p{l.pos[0], l.pos[1], l.pos[2]};
  return Distance2(centre, p) < limit * limit;
}

// A light that the single-light passes can read: a renderer slot or the day light.
bool ValidLight(int light) { return light == kDayLight || (light >= 0 && light < RENDER_LIGHTS); }

// The clones the variants consider: in use, visible and not kept from drawing.
bool Considered(const Clone& c) { return c.Source >= 0 && c.Visible && !c.OnlyShadow; }

bool MorphSkipsDayLight(const CObject3D* o, int kind, int light, int tag) {
  if (light != kDayLight || tag >= 0) return false;
  return (WorldKind(kind) ? o->Status : o->Status2) < 2;
}

CVertexBuffer* MorphBuffer(QEL& q, int kind, int k) { return WorldKind(kind) ? q.WorldVB[k] : q.AddedVB[k]; }
CVertexBuffer* MorphEdges(QEL& q, int kind, int k) {
  return WorldKind(kind) ? q.WorldEdgesVB[k] : q.AddedEdgesVB[k];
}

}  // namespace

void QEL::ClonesDrawing(QEL* lights) {
  if (!clonesEnabled || !DrawClones[0] || !Renderer) return;
  if (!lights) lights = this;
  C3DAPIBASE* api = Renderer;
  const unsigned char enviro = lights->drawingEnviro;
  CloneRun run(*this, lights);
  api->SetParams(11, 0);
  const CMatrix placement = ScenePlacement(*this);
  const int count = CloneCount(*this);
  for (int j = 0; j < count; ++j) {
    Clone& c = Clones[j];
    if (c.Source < 0) continue;
    api->SaveStates();
    api->SetParams(1, 1);
    api->SetParams(4, 5);
    CVector centre{0, 0, 0};
    bool depthOff = false;
    if (Place(*this, j, placement, &centre, &depthOff)) {
      SetActual(*this, j);
      if (!c.OnlyShadow && PreShade(*this, j)) {
        lights->drawingEnviro = c.DrawEnviro;
        UpdateTag(c, lights, centre);
        if (c.ShaderIndex == kShaderFunctionOnly) SceneRunFunction(c.ShaderFunction);
        if (depthOff) api->SetParams(1, 0);
        DrawLit(*this, j, actualCloneSource, centre, ValidTag(lights, c.Tag), lights);
        if (depthOff) api->SetParams(1, 1);
      }
    }
    api->ReloadStates();
  }
  lights->drawingEnviro = enviro;
}

void QEL::ClonesDrawingSingleLight(int light, float range, QEL* lights) {
  if (!clonesEnabled || !DrawClones[0] || !Renderer || !ValidLight(light)) return;
  if (!lights) lights = this;
  C3DAPIBASE* api = Renderer;
  CloneRun run(*this, lights);
  lightPass = -1;
  if (lights != this) {
    nbVisibleLights = lights->nbVisibleLights;
    memcpy(visibleLights, lights->visibleLights, sizeof visibleLights);
    memcpy(visibleLightRecords, lights->visibleLightRecords, sizeof visibleLightRecords);
  }
  const int count = CloneCount(*this);
  for (int j = 0; j < count; ++j) {
    Clone& c = Clones[j];
    if (!Considered(c)) continue;
    const CVector centre = Centre(*this, c);
    if (!InLightRange(*this, c, centre, light, range, lights)) continue;
    api->SaveStates();
    api->SetParams(1, 1);
    api->SetParams(4, 5);
    SetActual(*this, j);
    if (PreShade(*this, j)) {
      const int k = actualCloneSource, tag = ValidTag(lights, c.Tag);
      if (CObject3D* o = Source(*this, c.CloneKind, k)) {
        honourShadowToggles = 0;
        switch (c.CloneKind) {
          case kWorldTree:
            PoseTree(*this, j, k);
            WorldObjectTreeDrawing(light, k, tag, centre, -1, TreePose(c), lights);
            break;
          case kWorldMorph:
          case kAddedMorph:
            if (MorphSkipsDayLight(o, c.CloneKind, light, tag)) break;
            api->SetParams(4, c.CloneKind == kWorldMorph ? WorldMorphCull(*this, o) : AddedCull(*this));
            DrawKeyMorph(light, k, tag, centre, c.Key1, c.Key2, c.Interpolation, -1, MorphBuffer(*this, c.CloneKind, k),
                         MorphEdges(*this, c.CloneKind, k), o, lights);
            break;
          case kAdded:
            if (UserShader(*this, c.ShaderIndex)) break;
            api->SetParams(4, AddedCull(*this));
            {
              const int stage = drawingStage;
              drawingStage = 1;
              DrawAddedSingleLight(k, centre, c.WorldMatrix, light);
              drawingStage = stage;
            }
            break;
        }
        honourShadowToggles = 1;
      }
    }
    api->ReloadStates();
  }
}

void QEL::ClonesDrawingSelfShadows(int light, bool stencilTest, QEL* lights) {
  // -1 names no light: it never matches a clone's empty light slots.
  if (!clonesEnabled || !DrawClones[0] || !Renderer || light == -1) return;
  if (!lights) lights = this;
  C3DAPIBASE* api = Renderer;
  const unsigned char enviro = lights->drawingEnviro;
  const int pass = lights->lightPass;
  CloneRun run(*this, lights);
  const int count = CloneCount(*this);
  for (int j = 0; j < count; ++j) {
    Clone& c = Clones[j];
    if (!Considered(c)) continue;
    const CVector centre = Centre(*this, c);
    const int tag = ValidTag(lights, c.Tag);
    CObject3D* s = Source(*this, c.CloneKind, c.Source);
    int l1 = -1, l2 = -1, l3 = -1;
    if (light < 0)
      LightSortExt(s, centre, tag, &l1, &l2, &l3, lights);
    else
      LightSort(s, centre, tag, &l1, &l2, &l3, lights);
    if (light == l3)
      lights->lightPass = 3;
    else if (light == l2)
      lights->lightPass = 2;
    else if (light == l1)
      lights->lightPass = 1;
    else
      continue;
    if (stencilTest && api->stencilOn) api->SetParams(12, 25);
    api->SaveStates();
    api->SetParams(1, 1);
    api->SetParams(4, 5);
    SetActual(*this, j);
    if (PreShade(*this, j)) {
      lights->drawingEnviro = c.DrawEnviro;
      if (c.ShaderIndex == kShaderFunctionOnly) SceneRunFunction(c.ShaderFunction);
      DrawLit(*this, j, actualCloneSource, centre, tag, lights);
    }
    api->ReloadStates();
  }
  lights->lightPass = pass;
  lights->drawingEnviro = enviro;
}

namespace {

// The shadow volumes of the clones for one light (all the clone's sorted lights when
// light is negative), within range of it when range is 0 or more.
void StencilClones(QEL& q, int light, float range, int morphMode, QEL* lights) {
  C3DAPIBASE* api = q.Renderer;
  if (!q.clonesEnabled || !api || !api->videoReady || !api->stencilOn) return;
  if (range >= 0 && !ValidLight(light)) return;
  if (light >= RENDER_LIGHTS) return;
  CloneRun run(q, lights);
  api->SetParams(1, 1);
  api->SetParams(1, 17);
  api->SetParams(11, 0);
  const int count = CloneCount(q);
  for (int j = 0; j < count; ++j) {
    Clone& c = q.Clones[j];
    if (!Considered(c) || !c.CastShadow) continue;
    const CVector centre = Centre(q, c);
    if (range >= 0 && !InLightRange(q, c, centre, light, range, lights)) continue;
    api->SaveStates();
    SetActual(q, j);
    if (PreShade(q, j)) {
      const int k = q.actualCloneSource, tag = ValidTag(lights, c.Tag);
      if (CObject3D* o = Source(q, c.CloneKind, k)) {
        q.honourShadowToggles = 0;
        switch (c.CloneKind) {
          case kWorldTree:
            PoseTree(q, j, k);
            q.WorldObjectTreeDrawing(light, k, tag, centre, 1, TreePose(c), lights);
            break;
          case kWorldMorph:
          case kAddedMorph:
            q.DrawKeyMorph(light, k, tag, centre, c.Key1, c.Key2, c.Interpolation, morphMode,
                           MorphBuffer(q, c.CloneKind, k), MorphEdges(q, c.CloneKind, k), o, lights);
            break;
          case kAdded: {
            if (range >= 0) {
              if (light >= 0) q.DrawAddedShadowVolumeConic(k, light, o, c.WorldMatrix, lights);
              break;
            }
            int sorted[3] = {-1, -1, -1};
            q.LightSort(o, centre, tag, &sorted[0], &sorted[1], &sorted[2], lights);
            for (int L : sorted)
              if (L >= 0 && L < RENDER_LIGHTS && (light < 0 || L == light))
                q.DrawAddedShadowVolumeConic(k, L, o, c.WorldMatrix, lights);
            break;
          }
        }
        q.honourShadowToggles = 1;
      }
    }
    api->ReloadStates();
  }
}

}  // namespace

void QEL::ClonesStencilBufferShadowing(int light, QEL* lights) {
  StencilClones(*this, light, -1.0f, 1, lights ? lights : this);
}

void QEL::ClonesStencilBufferShadowingSingleLight(int light, float range, QEL* lights) {
  StencilClones(*this, light, range < 0 ? 0.0f : range, 2, lights ? lights : this);
}
