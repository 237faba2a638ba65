// Nearest lights, the outline object of the highlight dialog, impostor
// restoring and whole-scene scaling on the editor's scene.
#include "modelling/scene/scaling.h"

#include <string.h>  // Required for: strcmp()

#include "foundation/debuglog.h"     // Required for: ZOB()
#include "foundation/hostwindows.h"  // Required for: POK_INFO()
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"          // Required for: CNode, NODE_KEYS
#include "modelling/generate/highlight.h"
#include "modelling/objecttags.h"        // Required for: resetobjecttags()
#include "modelling/scene/overlaps.h"    // Required for: CleanNaNCoo()
#include "modelling/bones/treemirror.h"        // Required for: ApplyScalingTree()
#include "render/api.h"                  // Required for: Render, RENDER_LIGHTS
#include "scene/anim.h"                  // Required for: Anim
#include "scene/qel.h"
#include "scene/sceneio.h"    // Required for: SceneVegetalParams(), VegetalRecordFloat()
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected
#include "world/vegetal.h"

VegetalGeneratorCalls VegetalGenerator = {nullptr, nullptr, nullptr, nullptr};
const char kVegetalsOnlyMovedLine[] = "FullSceneScaling: no tree generator, the vegetals were only moved.";

namespace {

int Clamped(int n, int most) { return n < 0 ? 0 : n > most ? most : n; }
int LightCount() { return Clamped(Render.lightCount, RENDER_LIGHTS); }

CVector LightAt(int i) {
  const CLight3D& l = Render.lights[i];
  return CVector{l.pos[0], l.pos[1], l.pos[2]};
}

CVector Times(const CVector& p, const CVector& s) { return CVector{p.x * s.x, p.y * s.y, p.z * s.z}; }

// Render's light positions into out (RENDER_LIGHTS records); their count.
int LightPositions(CVector* out) {
  const int n = LightCount();
  for (int i = 0; i < n; ++i) out[i] = LightAt(i);
  return n;
}

// ---- Animation ----------------------------------------------------------------

void ScaleKeys(CVector* keys, int last, const CVector& s) {
  if (!keys) return;
  for (int k = 0; k <= last; ++k) keys[k] = Times(keys[k], s);
}

void ScaleAnimation(const QEL* scene, const CVector& s, float mean) {
  if (Anim.nbFrames < 1) return;
  // Keys 0 to nbFrames; an array not made is left alone.
  const int last = Anim.nbFrames;
  ScaleKeys(Anim.cameraKeys, last, s);
  ScaleKeys(Anim.targetKeys, last, s);
  ScaleKeys(Anim.decalKeys, last, s);
  if (Anim.zoomKeys)
    for (int k = 0; k <= last; ++k) Anim.zoomKeys[k] *= mean;
  for (int j = 0; j < ANIM_SLOTS; ++j) {
    ScaleKeys(Anim.positionKeys[j], last, s);
    ScaleKeys(Anim.positionAddedKeys[j], last, s);
  }
  for (int i = 0; i < Clamped(scene->nbWorld, ANIM_SLOTS); ++i)
    Anim.startPosition[i] = Times(Anim.startPosition[i], s);
  for (int i = 0; i < Clamped(scene->nbAdded, ANIM_SLOTS); ++i)
    Anim.startPositionAdded[i] = Times(Anim.startPositionAdded[i], s);
  Anim.startZoom *= mean;
  Anim.startCamera = Times(Anim.startCamera, s);
  Anim.startTarget = Times(Anim.startTarget, s);
  Anim.startDecal = Times(Anim.startDecal, s);
}

// ---- Objects ------------------------------------------------------------------

void ScaleVertices(CObject3D* o, const CVector& s) {
  for (int v = 0; v < o->nVertices; ++v) o->Vertices[v].Stok = Times(o->Vertices[v].Stok, s);
}

void Replace(CObject3D* o) {
  o->Calculate();
  o->Radius = o->CalculateRadius();
  o->Modified = 1;
}

void ScaleWorld(QEL* scene, const CVector& s) {
  for (int i = 0; i < Clamped(scene->nbWorld, SCENE_OBJECTS); ++i) {
    CObject3D* o = scene->World[i];
    if (!o) continue;
    o->Modified = 1;
    if (CTree* tree = scene->WorldTrees[i]) {
      ApplyScalingTree(o, tree, s, true);
    } else {
      ScaleVertices(o, s);
      const int nodes = Clamped(scene->WorldNodesCount[i], SCENE_NODES);
      for (int k = 0; k < nodes; ++k) {
        CNode* node = scene->WorldNodes[i][k];
        if (!node) continue;
        node->Pivot = Times(node->Pivot, s);
        for (int key = 0; key < NODE_KEYS; ++key) node->KeyTranslate[key] = Times(node->KeyTranslate[key], s);
      }
    }
    o->Coo = Times(o->Coo, s);
    Replace(o);
  }
}

// ImpostorBase: 1 on every added object that some impostor stands for.
void MarkImpostorBases(QEL* scene, int n) {
  for (int i = 0; i < n; ++i)
    if (scene->Added[i]) scene->Added[i]->ImpostorBase = 0;
  for (int i = 0; i < n; ++i) {
    const CObject3D* o = scene->Added[i];
    if (o && o->Impostor >= 0 && o->Impostor < n && scene->Added[o->Impostor])
      scene->Added[o->Impostor]->ImpostorBase = 1;
  }
}

void ScaleAdded(QEL* scene, const CVector& s, int keepAdded) {
  const int n = Clamped(scene->nbAdded, SCENE_OBJECTS);
  if (keepAdded) {
    for (int i = 0; i < n; ++i)
      if (CObject3D* o = scene->Added[i]) o->Coo = Times(o->Coo, s);
    return;
  }
  MarkImpostorBases(scene, n);
  for (int i = 0; i < n; ++i) {
    CObject3D* o = scene->Added[i];
    if (!o) continue;
    if (strcmp(o->Name, "TAG") == 0 || o->Impostor >= 0) {
      o->Coo = Times(o->Coo, s);
    } else if (o->ImpostorBase == 1) {
      // Its impostors copy its shape: the placement goes into the vertices,
      // which are then kept about the scaled position.
      o->Set();
      ScaleVertices(o, s);
      const CVector c = Times(o->Coo, s);
      for (int v = 0; v < o->nVertices; ++v) o->Vertices[v].Stok -= c;
      o->Coo = c;
      o->Rot = CVector{0, 0, 0};
      o->Modified = 1;
    } else {
      ScaleVertices(o, s);
      o->Coo = Times(o->Coo, s);
      if (CObject3D* lod = o->child) {
        ScaleVertices(lod, s);
        lod->Coo = Times(lod->Coo, s);
      }
      Replace(o);
    }
  }
}

// ---- Vegetation ---------------------------------------------------------------

bool GeneratorInstalled() {
  return VegetalGenerator.clean && VegetalGenerator.gen && VegetalGenerator.isClone && VegetalGenerator.clone;
}

void MoveVegetal(VegetalPair& pair, const CVector& s) {
  if (pair.Near) pair.Near->position = Times(pair.Near->position, s);
  if (pair.Far && pair.Far != pair.Near) pair.Far->position = Times(pair.Far->position, s);
}

CVegetal* NewVegetal(const QEL* scene, const CVegetal& old, const unsigned char* record) {
  CVegetal* v = new CVegetal;
  v->api = scene->Renderer;
  if (scene->Renderer && scene->Renderer->videoReady) v->setMode(1);
  v->leavesMin.Init(100000, 100000, 100000);
  v->leavesMax.Init(-100000, -100000, -100000);
  v->useMetaballs = scene->MetaVegetation == 0 ? 0 : 1;
  v->leavesOnly = old.leavesOnly;
  v->seed = old.seed;
  // The record's trunk textures and bump maps stay with the new tree.
  v->setTex(VegetalRecordInt(record, 18), VegetalRecordInt(record, 19), VegetalRecordInt(record, 20),
            VegetalRecordInt(record, 21), VegetalRecordInt(record, 22));
  v->setBump(VegetalRecordInt(record, 23), VegetalRecordInt(record, 24), VegetalRecordInt(record, 25),
             VegetalRecordInt(record, 26), VegetalRecordInt(record, 27));
  return v;
}

// Vegetal i made again from its record at the new size: three sizes by the
// mean factor, then the generation size by m.
void RegenerateVegetal(QEL* scene, int i, const CVector& s, float mean, float m) {
  VegetalPair& pair = scene->Vegetals[i];
  unsigned char* record = scene->VegetalData[i];
  if (!pair.Near || !record) {
    MoveVegetal(pair, s);
    return;
  }
  CVegetal* oldNear = pair.Near;
  CVegetal* oldFar = pair.Far ? pair.Far : pair.Near;
  CVegetal* nearModel = NewVegetal(scene, *oldNear, record);
  CVegetal* farModel = NewVegetal(scene, *oldFar, record);
  const CVector nearAt = oldNear->position, farAt = oldFar->position;
  // A clone only forgets the trees it shares; those of an earlier vegetal were
  // already made again.
  CVegetalParams* oldParams = oldNear->params;
  VegetalGenerator.clean(oldNear);
  if (oldFar != oldNear) {
    VegetalGenerator.clean(oldFar);
    delete oldFar;
  }
  delete oldNear;
  delete oldParams;
  pair.Near = pair.Far = nullptr;

  for (int k : {4, 5, 9}) SetVegetalRecordFloat(record, k, VegetalRecordFloat(record, k) * mean);
  CVegetalParams* q = SceneVegetalParams(record);
  SetVegetalRecordFloat(record, 9, VegetalRecordFloat(record, 9) * m);
  const float size = VegetalRecordFloat(record, 9);

  int match = -1;
  for (int j = 0; j < i; ++j) {
    const CVegetal* earlier = scene->Vegetals[j].Near;
    const unsigned char* data = scene->VegetalData[j];
    if (earlier && data && VegetalGenerator.isClone(q, size, earlier->params, VegetalRecordFloat(data, 9))) match = j;
  }
  if (match >= 0) {
    const VegetalPair& source = scene->Vegetals[match];
    VegetalGenerator.clone(nearModel, q, source.Near);
    VegetalGenerator.clone(farModel, q, source.Far ? source.Far : source.Near);
  } else {
    int generated = 0;
    for (int j = 0; j < i; ++j)
      if (scene->Vegetals[j].Near && scene->Vegetals[j].Near->shared != 1) ++generated;
    VegetalGenerator.gen(nearModel, q, size, 3 * generated, 0);
    VegetalGenerator.gen(farModel, q, size, 3 * generated, 1);
  }
  // The scene releases the parameters through the near tree.
  nearModel->params = farModel->params = q;
  nearModel->position = Times(nearAt, s);
  farModel->position = Times(farAt, s);
  pair.Near = nearModel;
  pair.Far = farModel;
}

void ScaleVegetation(QEL* scene, const CVector& s, float mean, float m, int keepVegetal) {
  const int n = Clamped(scene->nbVegetals, SCENE_OBJECTS);
  if (n == 0) return;
  const bool regenerate = !keepVegetal && GeneratorInstalled();
  if (!keepVegetal && !regenerate) ZOB(kVegetalsOnlyMovedLine);
  for (int i = 0; i < n; ++i) {
    if (regenerate)
      RegenerateVegetal(scene, i, s, mean, m);
    else
      MoveVegetal(scene->Vegetals[i], s);
  }
}

}  // namespace

int GetLightAdded1(CVector p) { return GetLightAdded2(-1, p); }

int GetLightAdded2(int skip, CVector p) {
  CVector lights[RENDER_LIGHTS];
  const int n = LightPositions(lights);
  return NearestLight(lights, n, p, skip);
}

int AddHighlightObject(QEL* scene, int choice, float width) {
  if (!scene || scene->nbAdded < 0 || scene->nbAdded >= SCENE_OBJECTS) return -1;
  const int n = scene->Focus;
  if (n < 0 || n >= scene->nbAdded || !scene->Added[n]) return -1;
  CVector lights[RENDER_LIGHTS];
  const int count = LightPositions(lights);
  CObject3D* outline = GenHighlightObj(scene->Added[n], choice, width, scene->DayLightVector, lights, count);
  if (!outline) return -1;
  resetobjecttags(outline);
  scene->Added[scene->nbAdded] = outline;
  return scene->nbAdded++;
}

void RestoreImpostors(QEL* scene) {
  if (!scene) return;
  const int n = Clamped(scene->nbAdded, SCENE_OBJECTS);
  int restored = 0;
  for (int i = 0; i < n; ++i) {
    if (TOGGLE_SELECTION && !WorldObjectSelected[i]) continue;
    CObject3D* impostor = scene->Added[i];
    if (!impostor || impostor->Impostor < 0 || impostor->Impostor >= n) continue;
    CObject3D* base = scene->Added[impostor->Impostor];
    if (!base) continue;
    CObject3D* copy = base->Duplicate2();
    if (!copy) continue;
    copy->Coo = impostor->Coo;
    copy->Rot = impostor->Rot;
    copy->Modified = 1;
    scene->Added[i] = copy;
    DeleteObject(impostor);
    ++restored;
  }
  if (restored == 0) POK_INFO("There is nothing to do with your selection.");
}

void FullSceneScaling(QEL* scene, float m, float sx, float sy, float sz, int keepAdded, int keepVegetal) {
  if (!scene) return;
  const CVector s{sx, sy, sz};
  const float mean = (sx + sy + sz) / 3.0f;
  ScaleAnimation(scene, s, mean);
  ScaleWorld(scene, s);
  ScaleAdded(scene, s, keepAdded);
  for (int i = 0; i < SCENE_OBJECTS; ++i)
    for (AddedPlacement* p : scene->AddedPlacements[i])
      if (p) p->Position = Times(p->Position, s);
  ScaleVegetation(scene, s, mean, m, keepVegetal);
  for (int i = 0; i < LightCount(); ++i) {
    const CLight3D l = Render.lights[i];
    Render.SetLightPoint(i, Times(LightAt(i), s), l.color[0], l.color[1], l.color[2], l.attenuation, l.range);
  }

  int repaired = 0;
  for (int i = 0; i < Clamped(scene->nbWorld, SCENE_OBJECTS); ++i)
    if (CObject3D* o = scene->World[i]; o && o->Modified) repaired += CleanNaNCoo(o);
  for (int i = 0; i < Clamped(scene->nbAdded, SCENE_OBJECTS); ++i)
    if (CObject3D* o = scene->Added[i]; o && o->Modified) repaired += CleanNaNCoo(o);
  if (repaired > 0) POK_INFO("Selected Object has incorrect vertex data (NaN)...has been corrected.");
}
