// Selection by name, texture and base: a multiple selection of the world
// objects whose name holds a text or that have a face on a texture slot, and
// the added object whose mesh the current one shows.
#include "editor/textcommands/lines.h"
#include "foundation/text.h"  // Required for: str_cmp_match()
#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

namespace {

int WorldCount(const QEL* scene) {
  return scene->nbWorld < 0 ? 0 : scene->nbWorld > SCENE_OBJECTS ? SCENE_OBJECTS : scene->nbWorld;
}

bool HasSlot(const CObject3D* o, int nt) {
  for (int f = 0; o->Faces && f < o->nFaces; ++f)
    if (o->Faces[f].nT == nt) return true;
  return false;
}

int SelectByNames(const LineWords& w, QEL* scene) {
  TOGGLE_SELECTION = 1;
  for (int i = 0; i < WorldCount(scene); ++i) {
    CObject3D* o = scene->World[i];
    if (o) o->Modified = 1;
    WorldObjectSelected[i] = o && str_cmp_match(o->Name, w[1]) ? 1 : 0;
  }
  return 1;
}

int SelectByTexture(const LineWords& w, QEL* scene) {
  int nt = 0;
  if (!ReadInt(w[1], &nt)) return 1;  // no slot to compare with
  TOGGLE_SELECTION = 1;
  for (int i = 0; i < WorldCount(scene); ++i) {
    CObject3D* o = scene->World[i];
    WorldObjectSelected[i] = 0;
    if (!o) continue;
    o->Modified = 1;
    if (HasSlot(o, nt)) WorldObjectSelected[i] = 1;
  }
  return 1;
}

// Acts, then lets the walk go on; a line that moved the selection ends with 1.
int SelectAddedBase(const LineWords&, QEL* scene) {
  if (!TOGGLE_ADDED) return LINE_GOES_ON;
  const CObject3D* o = SelectedObject(scene);
  if (!o || o->Impostor < 0 || !ActiveObject(scene, o->Impostor)) return LINE_GOES_ON;
  scene->Focus = o->Impostor;
  return 1;
}

}  // namespace

const CommandRow kNameSelectionRows[] = {
    {"SELECTBYNAMES", nullptr, SelectByNames},
    {"SELECTBYTEXTURE", nullptr, SelectByTexture},
    {"SELECTADDEDBASE", nullptr, SelectAddedBase},
    {nullptr, nullptr, nullptr},
};
