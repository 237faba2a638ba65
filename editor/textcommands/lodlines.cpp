// Level-of-detail and face sorting lines: the reduced copy an object carries
// (built at three strengths, deleted) and the three face sorts.
#include "editor/textcommands/lines.h"
#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

namespace {

bool Single(const LineWords&, const QEL*) { return TOGGLE_SELECTION != 1; }

// True when the object had a level-of-detail mesh to release.
bool DropLod(CObject3D* o) {
  if (!o || !o->child) return false;
  DeleteObject(o->child);
  o->child = nullptr;
  return true;
}

// The face sorts and the decimation come with the mesh operations that hold them.
int Sorting(const LineWords& w, QEL*) {
  if (w.Is(1, "ALEA")) return NotAvailable("SORTING ALEA");
  if (w.Is(1, "RECURS")) return NotAvailable("SORTING RECURS");
  return NotAvailable("SORTING");
}

int Lod(const LineWords& w, QEL* scene) {
  if (w.Is(1, "DELETEALL")) {
    // The added table whatever table is active; with multiple selection only
    // its flagged objects, and nothing while the world table is active.
    if (TOGGLE_SELECTION == 1 && !TOGGLE_ADDED) return LINE_GOES_ON;
    const int n = scene->nbAdded < 0 ? 0 : scene->nbAdded > SCENE_OBJECTS ? SCENE_OBJECTS : scene->nbAdded;
    bool acted = false;
    for (int i = 0; i < n; ++i)
      if (TOGGLE_SELECTION != 1 || WorldObjectSelected[i]) acted |= DropLod(scene->Added[i]);
    return acted ? 1 : LINE_GOES_ON;
  }
  if (w.Is(1, "DELETE")) {
    DropLod(SelectedObject(scene));
    return 1;
  }
  if (TOGGLE_SELECTION == 1) return LINE_GOES_ON;
  if (w.Is(1, "HALF")) return NotAvailable("LOD HALF");
  if (w.Is(1, "QUARTER")) return NotAvailable("LOD QUARTER");
  if (w.Is(1, "SIXTH")) return NotAvailable("LOD SIXTH");
  return LINE_GOES_ON;
}

}  // namespace

const CommandRow kLodRows[] = {
    {"SORTING", Single, Sorting},
    {"LOD", nullptr, Lod},
    {nullptr, nullptr, nullptr},
};
