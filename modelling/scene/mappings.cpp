// Texture use across the world and added tables of the editor's scene.
#include "modelling/scene/mappings.h"

#include "mesh/object/object3d.h"
#include "scene/qel.h"

namespace {

int Clamped(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? SCENE_OBJECTS : n; }

bool FacesUse(const CObject3D* o, int nt, bool environment) {
  if (!o || !o->Faces) return false;
  for (int i = 0; i < o->nFaces; ++i) {
    if (o->Faces[i].nT == nt) return true;
    if (environment && o->Faces[i].nT2 == nt) return true;
  }
  return false;
}

}  // namespace

bool isThereAnObjectWithNT(int nt) {
  for (int i = 0; i < Clamped(Scene.nbWorld); ++i)
    if (FacesUse(Scene.World[i], nt, false)) return true;
  for (int i = 0; i < Clamped(Scene.nbAdded); ++i) {
    const CObject3D* o = Scene.Added[i];
    if (o && FacesUse(o, nt, o->Env != 0)) return true;
  }
  return false;
}
