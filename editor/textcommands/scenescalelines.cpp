// Scene displacement and scaling lines: the whole scene moved, its mapping
// scaled, or its geometry, animation, stored placements, vegetation and lights
// scaled at once.
#include <string.h>  // Required for: strcmp()

#include "editor/textcommands/lines.h"
#include "editor/textcommands/selectiontransforms.h"  // Required for: SCALING_FACTOR
#include "mesh/object/object3d.h"
#include "render/api.h"  // Required for: Render, RENDER_LIGHTS
#include "scene/anim.h"  // Required for: Anim
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: tag_preserve2, tag_preserve3
#include "scene/sceneio.h"    // Required for: SceneVegetalParams()
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected
#include "world/vegetal.h"

// The scaling factors of the last scaling lines and dialogs.
float SCALING_FACTOR = 1.0f, SCALING_FACTORX = 1.0f, SCALING_FACTORY = 1.0f, SCALING_FACTORZ = 1.0f;

namespace {

int Clamped(int n, int most) { return n < 0 ? 0 : n > most ? most : n; }
int LightCount() { return Clamped(Render.lightCount, RENDER_LIGHTS); }

CVector Times(const CVector& p, const CVector& s) { return CVector{p.x * s.x, p.y * s.y, p.z * s.z}; }

void MoveLight(int i, const CVector& to) {
  const CLight3D l = Render.lights[i];
  Render.SetLightPoint(i, to, l.color[0], l.color[1], l.color[2], l.attenuation, l.range);
}

CVector LightAt(int i) {
  const CLight3D& l = Render.lights[i];
  return CVector{l.pos[0], l.pos[1], l.pos[2]};
}

int SceneDisplace(const LineWords& w, QEL* scene) {
  CVector d{0, 0, 0};
  ReadFloat(w[1], &d.x);
  ReadFloat(w[2], &d.y);
  ReadFloat(w[3], &d.z);
  // The displacement dialog writes "TAG" before its two options.
  const int first = w.Is(4, "TAG") ? 5 : 4;
  int lightsOnly = 0, objectsOnly = 0;
  ReadInt(w[first], &lightsOnly);
  ReadInt(w[first + 1], &objectsOnly);
  if (lightsOnly != 1) {
    for (int i = 0; i < Clamped(scene->nbWorld, SCENE_OBJECTS); ++i)
      if (CObject3D* o = scene->World[i]) o->Coo += d;
    for (int i = 0; i < Clamped(scene->nbAdded, SCENE_OBJECTS); ++i) {
      if (CObject3D* o = scene->Added[i]) o->Coo += d;
      for (AddedPlacement* p : scene->AddedPlacements[i])
        if (p) p->Position += d;
    }
  }
  if (lightsOnly == 1 || objectsOnly == 0)
    for (int i = 0; i < LightCount(); ++i) MoveLight(i, LightAt(i) + d);
  return 1;
}

int MapperScaling(const LineWords& w, QEL* scene) {
  ReadFloat(w[1], &SCALING_FACTOR);
  const float s = SCALING_FACTOR;
  for (int i = 0; i < ActiveCount(scene); ++i) {
    if (TOGGLE_SELECTION == 1 && !WorldObjectSelected[i]) continue;
    CObject3D* o = ActiveObject(scene, i);
    if (!o) continue;
    o->Modified = 1;
    for (int v = 0; v < o->nVertices; ++v) o->Vertices[v].Map *= s;
  }
  return 1;
}

void ScaleKeys(CVector* keys, int last, const CVector& s) {
  if (!keys) return;
  for (int k = 0; k <= last; ++k) keys[k] = Times(keys[k], s);
}

void ScaleAnimation(const QEL* scene, const CVector& s, float m) {
  if (Anim.nbFrames < 1) return;
  // Keys 0 to nbFrames; an array not made is left alone.
  const int last = Anim.nbFrames;
  ScaleKeys(Anim.cameraKeys, last, s);
  ScaleKeys(Anim.targetKeys, last, s);
  ScaleKeys(Anim.decalKeys, last, s);
  if (Anim.zoomKeys)
    for (int k = 0; k <= last; ++k) Anim.zoomKeys[k] *= m;
  for (int j = 0; j < ANIM_SLOTS; ++j) {
    ScaleKeys(Anim.positionKeys[j], last, s);
    ScaleKeys(Anim.positionAddedKeys[j], last, s);
  }
  Anim.startZoom *= m;
  Anim.startCamera = Times(Anim.startCamera, s);
  Anim.startTarget = Times(Anim.startTarget, s);
  Anim.startDecal = Times(Anim.startDecal, s);
  for (int i = 0; i < Clamped(scene->nbWorld, ANIM_SLOTS); ++i)
    Anim.startPosition[i] = Times(Anim.startPosition[i], s);
  for (int i = 0; i < Clamped(scene->nbAdded, ANIM_SLOTS); ++i)
    Anim.startPositionAdded[i] = Times(Anim.startPositionAdded[i], s);
}

// Placement baked in, the vertices scaled, the object centred on its mean again.
void ScaleObject(CObject3D* o, const CVector& s) {
  o->Modified = 1;
  o->Set();
  for (int v = 0; v < o->nVertices; ++v) o->Vertices[v].Stok = Times(o->Vertices[v].Stok, s);
  const CVector c = o->Center();
  o->Centered();
  o->Coo = c;
  o->Rot = CVector{0, 0, 0};
}


CVegetal* NewVegetal(const QEL* scene, int drawing, const unsigned char* record) {
  CVegetal* v = new CVegetal;
  v->api = &Render;
  v->leavesMin.Init(100000, 100000, 100000);
  v->leavesMax.Init(-100000, -100000, -100000);
  v->useMetaballs = scene->MetaVegetation == 0 ? 0 : 1;
  v->leavesOnly = drawing;
  // The record's trunk textures and bump maps stay with the regenerated tree.
  v->setTex(VegetalRecordInt(record, 18), VegetalRecordInt(record, 19), VegetalRecordInt(record, 20), VegetalRecordInt(record, 21), VegetalRecordInt(record, 22));
  v->setBump(VegetalRecordInt(record, 23), VegetalRecordInt(record, 24), VegetalRecordInt(record, 25), VegetalRecordInt(record, 26),
             VegetalRecordInt(record, 27));
  return v;
}

// Vegetal i generated again from its stored record at the new size.
void RegenerateVegetal(QEL* scene, int i, const CVector& s, float uniform, float m) {
  VegetalPair& pair = scene->Vegetals[i];
  unsigned char* record = scene->VegetalData[i];
  if (!pair.Near || !record) {
    for (CVegetal* v : {pair.Near, pair.Far})
      if (v) v->position = Times(v->position, s);
    return;
  }
  const CVector p = pair.Near->position;
  const int drawing = pair.Near->leavesOnly;
  // A clone only forgets the trees it shares; those of an earlier entry were
  // already made again.
  CVegetalParams* old = pair.Near->params;
  pair.Near->clean();
  if (pair.Far && pair.Far != pair.Near) {
    pair.Far->clean();
    delete pair.Far;
  }
  delete old;
  delete pair.Near;
  pair.Near = pair.Far = nullptr;

  SetVegetalRecordFloat(record, 4, VegetalRecordFloat(record, 4) * m);
  SetVegetalRecordFloat(record, 5, VegetalRecordFloat(record, 5) * m);
  SetVegetalRecordFloat(record, 9, VegetalRecordFloat(record, 9) * m);
  CVegetalParams* q = SceneVegetalParams(record);
  SetVegetalRecordFloat(record, 9, VegetalRecordFloat(record, 9) * uniform);
  const float size = VegetalRecordFloat(record, 9);

  CVegetal* nearModel = NewVegetal(scene, drawing, record);
  CVegetal* farModel = NewVegetal(scene, drawing, record);
  int match = -1;
  for (int j = 0; j < i; ++j)
    if (scene->Vegetals[j].Near && scene->VegetalData[j] &&
        CVegetal::isClone(q, size, scene->Vegetals[j].Near->params, VegetalRecordFloat(scene->VegetalData[j], 9)))
      match = j;
  if (match >= 0) {
    nearModel->clone(q, scene->Vegetals[match].Near);
    farModel->clone(q, scene->Vegetals[match].Far);
  } else {
    int generated = 0;
    for (int j = 0; j < i; ++j)
      if (scene->Vegetals[j].Near && scene->Vegetals[j].Near->shared != 1) ++generated;
    nearModel->gen(q, size, 3 * generated, 0);
    farModel->gen(q, size, 3 * generated, 1);
  }
  nearModel->position = Times(p, s);
  farModel->position = Times(p, s);
  pair.Near = nearModel;
  pair.Far = farModel;
}

int FullSceneScaling(const LineWords& w, QEL* scene) {
  ReadFloat(w[2], &SCALING_FACTOR);
  ReadFloat(w[3], &SCALING_FACTORX);
  ReadFloat(w[4], &SCALING_FACTORY);
  ReadFloat(w[5], &SCALING_FACTORZ);
  ReadInt(w[7], &tag_preserve2);
  ReadInt(w[8], &tag_preserve3);
  const CVector s{SCALING_FACTORX, SCALING_FACTORY, SCALING_FACTORZ};
  const float m = (s.x + s.y + s.z) * 0.33333334f;

  ScaleAnimation(scene, s, m);
  for (int i = 0; i < Clamped(scene->nbWorld, SCENE_OBJECTS); ++i)
    if (CObject3D* o = scene->World[i]) ScaleObject(o, s);
  for (int i = 0; i < Clamped(scene->nbAdded, SCENE_OBJECTS); ++i) {
    CObject3D* o = scene->Added[i];
    if (!o) continue;
    if (tag_preserve2 == 0 && strcmp(o->Name, "TAG") != 0) ScaleObject(o, s);
    else o->Coo = Times(o->Coo, s);
  }
  for (int i = 0; i < SCENE_OBJECTS; ++i)
    for (AddedPlacement* p : scene->AddedPlacements[i])
      if (p) p->Position = Times(p->Position, s);
  const int vegetals = Clamped(scene->nbVegetals, SCENE_OBJECTS);
  for (int i = 0; i < vegetals; ++i) {
    if (tag_preserve3 == 0) {
      RegenerateVegetal(scene, i, s, SCALING_FACTOR, m);
      continue;
    }
    VegetalPair& pair = scene->Vegetals[i];
    if (pair.Near) pair.Near->position = Times(pair.Near->position, s);
    if (pair.Far && pair.Far != pair.Near) pair.Far->position = Times(pair.Far->position, s);
  }
  for (int i = 0; i < LightCount(); ++i) MoveLight(i, Times(LightAt(i), s));
  return 1;
}

}  // namespace

const CommandRow kSceneScaleRows[] = {
    {"SCENEDISPLACE", nullptr, SceneDisplace},
    {"MAPPERFULLSCENESCALING", nullptr, MapperScaling},
    {"FULLSCENESCALING", nullptr, FullSceneScaling},
    {nullptr, nullptr, nullptr},
};
