// Scene displacement and scaling lines: the whole scene moved, its mapping
// scaled, or its geometry, animation, stored placements, vegetation and lights
// scaled at once.
#include "editor/dialogs/displacement.h"  // Required for: InstallVegetalGenerator()
#include "editor/textcommands/lines.h"
#include "editor/textcommands/selectiontransforms.h"  // Required for: SCALING_FACTOR
#include "mesh/object/object3d.h"
#include "modelling/scene/scaling.h"  // Required for: FullSceneScaling(), VegetalGenerator
#include "render/api.h"               // Required for: Render, RENDER_LIGHTS
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: tag_preserve2, tag_preserve3
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected
#include "world/vegetal.h"

// The scaling factors of the last scaling lines and dialogs.
float SCALING_FACTOR = 1.0f, SCALING_FACTORX = 1.0f, SCALING_FACTORY = 1.0f, SCALING_FACTORZ = 1.0f;

namespace {

int Clamped(int n, int most) { return n < 0 ? 0 : n > most ? most : n; }
int LightCount() { return Clamped(Render.lightCount, RENDER_LIGHTS); }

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

int FullSceneScaling(const LineWords& w, QEL* scene) {
  ReadFloat(w[2], &SCALING_FACTOR);
  ReadFloat(w[3], &SCALING_FACTORX);
  ReadFloat(w[4], &SCALING_FACTORY);
  ReadFloat(w[5], &SCALING_FACTORZ);
  ReadInt(w[7], &tag_preserve2);
  ReadInt(w[8], &tag_preserve3);
  InstallVegetalGenerator();
  ::FullSceneScaling(scene, SCALING_FACTOR, SCALING_FACTORX, SCALING_FACTORY, SCALING_FACTORZ, tag_preserve2,
                     tag_preserve3);
  return 1;
}

}  // namespace

const CommandRow kSceneScaleRows[] = {
    {"SCENEDISPLACE", nullptr, SceneDisplace},
    {"MAPPERFULLSCENESCALING", nullptr, MapperScaling},
    {"FULLSCENESCALING", nullptr, FullSceneScaling},
    {nullptr, nullptr, nullptr},
};
