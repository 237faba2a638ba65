// Face texture slot, texture group and reflection lines: the texture and
// environment slot of every face of the targets, the group atlas and its
// repeat, and the reflection parts of the selected world object.
#include "editor/textcommands/lines.h"
#include "mesh/object/object3d.h"
#include "modelling/scene/seamatlas.h"  // Required for: UnwarpGroupTexture(), RewarpGroupTexture()
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

namespace {

enum { REFLECTION_PARTS = 6 };
const float kDefaultStep = 0.01f;

// Every face of the targets gets the slot in nT (or nT2 for the environment).
int FaceSlots(const LineWords& w, QEL* scene, bool environment) {
  int nt = 0;
  if (!ReadInt(w[1], &nt)) return 1;
  const short slot = (short)(unsigned short)(nt & 0xFFFF);  // faces keep 16 bits
  auto apply = [&](CObject3D* o) {
    const int faces = o->Faces ? o->nFaces : 0;  // a sleeping object keeps its arrays packed
    for (int f = 0; f < faces; ++f) (environment ? o->Faces[f].nT2 : o->Faces[f].nT) = slot;
  };
  ForEachTarget(scene, [&apply](CObject3D* o, int) { apply(o); });
  return 1;
}

int TextureEnv(const LineWords& w, QEL* scene) { return FaceSlots(w, scene, true); }

int Texture(const LineWords& w, QEL* scene) {
  // The group atlas and its repeat use the editor scene's slots.
  const bool group = w.Is(1, "GROUP"), ungroup = w.Is(1, "UNGROUP");
  if (group || ungroup) {
    CObject3D* o = scene == &Scene ? SelectedObject(scene) : nullptr;
    if (o && group) UnwarpGroupTexture(o);
    if (o && ungroup) RewarpGroupTexture(o, 32);
    return 1;
  }
  return FaceSlots(w, scene, false);
}

// The selected world object of the reflection lines; none in added mode.
CObject3D* ReflectionTarget(QEL* scene) {
  if (TOGGLE_ADDED || scene->Focus < 0 || scene->Focus >= scene->nbWorld || scene->Focus >= SCENE_OBJECTS)
    return nullptr;
  return scene->World[scene->Focus];
}

int ReflectAll(const LineWords& w, QEL* scene) {
  CObject3D* o = ReflectionTarget(scene);
  if (!o) return 1;
  int nb = 0;
  float step = kDefaultStep;
  ReadInt(w[1], &nb);
  ReadFloat(w[2], &step);
  for (int p = 0; p < REFLECTION_PARTS; ++p) o->ReflectionNb[p] = nb, o->ReflectionStep[p] = step;
  return 1;
}

int Reflect(const LineWords& w, QEL* scene) {
  CObject3D* o = ReflectionTarget(scene);
  if (!o) return 1;
  int part = 0, nb = 0;
  float step = kDefaultStep;
  ReadInt(w[1], &part);
  ReadInt(w[2], &nb);
  ReadFloat(w[3], &step);
  if (part < 0 || part >= REFLECTION_PARTS) return 1;
  o->ReflectionNb[part] = nb;
  o->ReflectionStep[part] = step;
  return 1;
}

}  // namespace

const CommandRow kFaceTextureRows[] = {
    {"TEXTUREENV", nullptr, TextureEnv},
    {"TEXTURE", nullptr, Texture},
    {"REFLECTALL", nullptr, ReflectAll},
    {"REFLECT", nullptr, Reflect},
    {nullptr, nullptr, nullptr},
};
