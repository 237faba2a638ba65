// Object draws of shadow mapping: the depth pass that renders casters from the
// light into the shadow map and the mapping pass that renders receivers reading
// it, for plain and morphing objects material by material, skinned world objects
// and clones.
#include <vector>

#include "foundation/globals.h"
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/effectslots.h"
#include "scene/drawhelpers.h"
#include "scene/qel.h"
#include "scene/scenehooks.h"
#include "scene/secondaryscene.h"

namespace {

const int kSun = -666;
// Palette elements the skinned effects declare.
const int kPaletteSize = 192;

int Count(int n) { return n < 0 ? 0 : (n < SCENE_OBJECTS ? n : SCENE_OBJECTS); }

CObject3D* WorldAt(QEL* q, int n) { return n >= 0 && n < Count(q->nbWorld) ? q->World[n] : nullptr; }
CObject3D* AddedAt(QEL* q, int n) { return n >= 0 && n < Count(q->nbAdded) ? q->Added[n] : nullptr; }

// The three world-light and added-light slots of an object.
const int* WorldLights(const CObject3D* o) { return o->Properties; }
const int* AddedLights(const CObject3D* o) { return o->Properties + 16; }

// The clone's world object, -1 when its tag names none in scene.
int CloneTag(QEL* scene, const Clone& c) { return WorldAt(scene, c.Tag) ? c.Tag : -1; }

// Room for the material lookup of vb: one entry more than either buffer has groups.
int MaterialRoom(const CVertexBuffer* vb) {
  int groups = vb->material_groups.Length;
  if (vb->lod_buffer && vb->lod_buffer->material_groups.Length > groups)
    groups = vb->lod_buffer->material_groups.Length;
  return groups + 1;
}

enum Pass { DEPTH, MAPPING };

// Draws o from vb once per material entry: the object itself (group flag -1), then
// each material object that owns some of the buffer's groups.
void DrawByMaterials(QEL* q, CVertexBuffer* vb, CObject3D* o, int light, Pass pass, bool morph) {
  C3DAPIBASE* api = q->Renderer;
  if (!api || !vb || !o) return;
  const bool savedLod = api->lod != 0;
  if (pass == DEPTH) {
    const CVector t = api->world.Translation();
    const bool far = q->ZFarLOD >= 0 && o->NoLodDraw < 0 && (t - q->Camera).Norme() > q->ZFarLOD;
    const bool lightLod = light == kSun ? q->shadowsLOD != 0 : q->shadowsInteriorLOD != 0;
    if (far || lightLod) api->SetLOD(true);
  }
  std::vector<int> entries((size_t)MaterialRoom(vb));
  const int n = q->GetMaterialRelatives(vb, entries.data());
  for (int i = 0; i < n; ++i) {
    CObject3D* m = i == 0 ? o : q->GetMaterialObject(o, entries[(size_t)i]);
    api->SetFlag(i == 0 ? -1 : i);
    CVertexBuffer* fx = m->PassVB[pass == DEPTH ? 0 : 1];
    if (!fx) {
      if (pass == DEPTH)
        fx = q->SceneEffects[morph ? FX_SHADOWZBUFFER_MORPH : FX_SHADOWZBUFFER];
      else
        fx = morph ? q->currentShadowMapMorphEffect() : q->currentShadowMapEffect();
    }
    if (!fx) continue;
    if (pass == MAPPING) fx->setMatrixViewProj("VIEWPROJ");
    if (morph) {
      if (pass == DEPTH) api->SetEffect(fx);
      fx->setFloat("Interpolant", vb->interpolant);
      fx->stream_a = vb->stream_a;
      fx->stream_b = vb->stream_b;
    }
    fx->setMatrixWorld("WORLD");
    SetObjectVectors(q, fx, o);
    api->SetEffect(fx);
    api->SetVertexBuffer(vb);
    api->DrawVertexBuffer();
    api->SetEffect(nullptr);
    if (pass == DEPTH) q->shadowMapDirty = 1;
  }
  api->SetFlag(-1);
  q->Resetnfo(vb);
  if (pass == DEPTH) api->SetLOD(savedLod);
}

// World object n skinned by its bone tree. mode 0 the tree's pose (palette built
// first when its marker asks), 1 a palette in world space, 2 one relative to the
// current world matrix.
void DrawTree(QEL* q, int n, int mode, Pass pass) {
  C3DAPIBASE* api = q->Renderer;
  CObject3D* o = WorldAt(q, n);
  if (!api || !o || !q->WorldTrees[n] || !q->WorldVB[n]) return;
  CTree* tree = q->WorldTrees[n];
  const int nodes = QEL::TreeNodeCount(tree);
  // The effects' palette holds kPaletteSize bones: a larger tree is not drawn.
  if (nodes > kPaletteSize) return;
  CMatrix base;
  base.Id();
  if (mode == 2) base = api->world;
  if (mode == 0 && tree->FirstProp < 0 && tree->Mapping < 0) {
    // A ragdoll's palette is mapped from its bodies in world space (or kept from them once deleted).
    tree->MatrixPalette();
    base = api->world;
  }
  CVertexBuffer* fx = o->PassVB[pass == DEPTH ? 0 : 1];
  const bool overridden = fx != nullptr;
  if (!fx) fx = pass == DEPTH ? q->SceneEffects[FX_SHADOWZBUFFER_TREE] : q->currentShadowMapTreeEffect();
  if (!fx) return;
  api->SetParams(4, o->Status > 0 ? 4 : 5);
  fx->setMatrixWorld("WORLD");
  SetObjectVectors(q, fx, o);
  if (pass == MAPPING && overridden) fx->setMatrixViewProj("VIEWPROJ");
  const int held = nodes < tree->MatrixCount ? nodes : tree->MatrixCount;
  for (int i = 0; i < held; ++i) fx->setMatrixArrayElement("PALETTE", i, tree->Matrices[i] * base);
  api->SetEffect(fx);
  api->SetVertexBuffer(q->WorldVB[n]);
  api->DrawVertexBuffer();
  api->SetEffect(nullptr);
  api->SetParams(4, q->inverseCulling ? 4 : 5);
  if (pass == DEPTH) q->shadowMapDirty = 1;
}

// The source object of a clone of that kind: a world object for 0 and 1, an added
// object for 2 and 3.
CObject3D* CloneSource(QEL* q, int kind, int source) {
  return kind == 0 || kind == 1 ? WorldAt(q, source) : AddedAt(q, source);
}

// Whether the added clone is lit by light in the mapping pass.
bool CloneLitBy(QEL* q, QEL* scene, const Clone& c, const CObject3D* added, int tag, int light) {
  int first = -1, second = -1, third = -1;
  if (q->twoLightPass) {
    const int* lights = tag >= 0 ? WorldLights(scene->World[tag]) : AddedLights(added);
    first = lights[0], second = lights[1];
  } else {
    q->LightSort(nullptr, c.Position, tag, &first, &second, &third, scene);
  }
  return first == light || (q->twoLightPass && second == light);
}

// Draws clone j for the pass; true when a draw was made.
bool DrawClone(QEL* q, QEL* scene, int j, int tag, int light, Pass pass) {
  const Clone& c = q->Clones[j];
  const int k = q->actualCloneSource;
  switch (c.CloneKind) {
    case 0: {
      CObject3D* o = WorldAt(q, k);
      CTree* tree = o ? q->WorldTrees[k] : nullptr;
      if (!tree) return false;
      if (c.PivotsMode) {
        // No more than the tree has nodes and matrices, and the palette holds.
        int held = QEL::TreeNodeCount(tree);
        if (held > tree->MatrixCount) held = tree->MatrixCount;
        if (held > q->clonePivotsLength[j]) held = q->clonePivotsLength[j];
        if (c.Pivots && tree->Matrices)
          for (int i = 0; i < held; ++i) tree->Matrices[i] = c.Pivots[i];
        if (c.PivotsMode == 1) q->Renderer->LoadWorldMatrixId();
      } else if (c.TwoAnimations) {
        tree->InterpolateKeysTwoAnim(c.Key1, c.Key2, c.FirstInterpolation, c.SecondKey1, c.SecondKey2,
                                     c.SecondInterpolation, c.Interpolation);
      } else {
        tree->InterpolateKeys(c.Key1, c.Key2, c.Interpolation);
      }
      if (pass == DEPTH)
        q->WorldObjectTreeDrawingShadowMapping(light, k, tag, c.Position, c.PivotsMode, scene);
      else
        q->WorldObjectTreeDrawingShadowMappingStencil(light, k, tag, c.Position, c.PivotsMode, scene);
      return true;
    }
    case 1:
    case 3: {
      CObject3D* o = c.CloneKind == 1 ? WorldAt(q, k) : AddedAt(q, k);
      CVertexBuffer* vb = o ? (c.CloneKind == 1 ? q->WorldVB[k] : q->AddedVB[k]) : nullptr;
      if (!vb) return false;
      if (pass == DEPTH)
        q->DrawKeyMorphShadowMapping(vb, o, c.Position, c.Key1, c.Key2, 0, 0, 0, c.Interpolation);
      else
        q->DrawKeyMorphShadowMappingStencil(vb, o, c.Position, c.Key1, c.Key2, 0, 0, 0, c.Interpolation);
      return true;
    }
    case 2: {
      const int a = q->cloneShadowsMap >= 0 ? q->cloneShadowsMap : k;
      CObject3D* o = AddedAt(q, a);
      if (!o || !q->AddedVB[a] || c.CastShadow != 1) return false;
      if (pass == DEPTH) {
        q->DrawShadowMapping(q->AddedVB[a], o, light);
      } else {
        if (!CloneLitBy(q, scene, c, o, tag, light)) return false;
        q->DrawShadowMappingStencil(q->AddedVB[a], o, light);
      }
      return true;
    }
  }
  return false;
}

// Both clone passes: this scene's clones drawn into scene's shadow pass for light.
bool ClonesPass(QEL* q, int light, QEL* scene, Pass pass) {
  C3DAPIBASE* api = q->Renderer;
  if (!q->clonesEnabled || !api || !api->videoReady) return false;
  if (!scene) scene = q;
  if (q != scene) {
    q->shadowMapEye = scene->shadowMapEye;
    q->shadowMapDirection = scene->shadowMapDirection;
    q->shadowMapRange = scene->shadowMapRange;
    q->shadowMapExtent = scene->shadowMapExtent;
    ActualScene = q;
  }
  q->cloneShadowsMap = -1;
  q->Camera = scene->Camera;
  for (int i = 0; i < 5; ++i) q->viewPyramid[i] = scene->viewPyramid[i];

  bool drawn = false;
  const int count = q->nbClones < 0 ? 0 : (q->nbClones < SCENE_CLONES ? q->nbClones : SCENE_CLONES);
  for (int j = 0; j < count; ++j) {
    Clone& c = q->Clones[j];
    if (c.Source < 0) continue;
    if (pass == DEPTH ? !c.ShadowMapVisible : !c.Visible) continue;
    CObject3D* source = CloneSource(q, c.CloneKind, c.Source);
    if (pass == DEPTH && light < 0) {
      if (!source) continue;
      const CVector p = c.WorldMatrix.Translation();
      if (!q->OcclusionShadowMap(p, source->Radius) || !q->BallShadowVisible(q->DayLightVector, p, source->Radius))
        continue;
    }
    api->SaveStates();
    q->actualCloneIndex = j;
    q->actualClonePosition = c.Position;
    q->actualCloneRotation = c.Rotation;
    q->actualCloneVSParams = c.VSParam;
    q->actualClonePSParams = c.PSParam;
    api->LoadWorldMatrix(c.WorldMatrix);
    const int tag = CloneTag(scene, c);
    if (tag >= 0) scene->World[tag]->Mark = 1;

    q->actualCloneDraw = 1;
    q->shadowsClone = pass == DEPTH ? 1 : 0;
    q->cloneShadowsMap = -1;
    q->cloneCulling = 0;
    q->actualCloneSource = c.Source;
    Fonction* pre = pass == DEPTH && c.PreShaderShadows ? c.PreShaderShadows : c.PreShader;
    SceneRunFunction(pre);
    q->shadowsClone = 0;
    if (q->actualCloneSource < 0) q->actualCloneSource = c.Source;
    if (q->actualCloneDraw && DrawClone(q, scene, j, tag, light, pass)) drawn = true;
    api->ReloadStates();
  }
  ActualScene = scene;
  q->actualCloneIndex = -1;
  api->SetParams(11, 0);
  return drawn;
}

}  // namespace

void QEL::DrawShadowMapping(CVertexBuffer* vb, CObject3D* o, int light) {
  DrawByMaterials(this, vb, o, light, DEPTH, false);
}

void QEL::DrawMorphShadowMapping(CVertexBuffer* vb, CObject3D* o, int light) {
  DrawByMaterials(this, vb, o, light, DEPTH, true);
}

void QEL::DrawShadowMappingStencil(CVertexBuffer* vb, CObject3D* o, int) {
  DrawByMaterials(this, vb, o, 0, MAPPING, false);
}

void QEL::DrawMorphShadowMappingStencil(CVertexBuffer* vb, CObject3D* o, int) {
  DrawByMaterials(this, vb, o, 0, MAPPING, true);
}

int QEL::WorldObjectTreeDrawingShadowMapping(int, int n, int, CVector, int mode, QEL*) {
  DrawTree(this, n, mode, DEPTH);
  return 1;
}

int QEL::WorldObjectTreeDrawingShadowMappingStencil(int, int n, int, CVector, int mode, QEL*) {
  DrawTree(this, n, mode, MAPPING);
  return 1;
}

bool QEL::ClonesStencilBufferShadowMapping(int light, QEL* lights) { return ClonesPass(this, light, lights, DEPTH); }

bool QEL::ClonesStencilBufferShadowMappingStencil(int light, QEL* lights) {
  return ClonesPass(this, light, lights, MAPPING);
}

void QEL::SetupVBZs(int kind, CVector& light) {
  SetupVBZsSingle(kind, light);
  if (LoadedAsSecondary) return;
  for (CElement<SecondaryScene*>* e = SecondaryScenes.First; e; e = e->next)
    if (e->data && e->data->scene) e->data->scene->SetupVBZsSingle(kind, light);
}
