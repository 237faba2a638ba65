// The lines that set the editor's edit state rather than geometry: placement and
// bevel words of the generator, face and vertex tags, the active table, the
// selection mode, the current object and the selection flags, the light.
#include <string.h>  // Required for: memset()

#include "editor/state/interface.h"        // Required for: PGActif
#include "editor/state/modes.h"            // Required for: SelectedLight
#include "editor/textcommands/lines.h"
#include "mesh/object/object3d.h"
#include "modelling/ops/vertexselection.h"  // Required for: SelectVerticesOnContours, VerticesCloseToFaces
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

namespace {

void ClearSelectionFlags() { memset(WorldObjectSelected, 0, sizeof WorldObjectSelected); }

int ToggleLine(const LineWords& w) {
  if (w.Is(1, "ADDED")) {
    TOGGLE_ADDED = 1 - (TOGGLE_ADDED & 1);
  } else if (w.Is(1, "SELECTION")) {
    ClearSelectionFlags();
    TOGGLE_SELECTION = 1 - (TOGGLE_SELECTION & 1);
  }
  return 1;  // any other TOGGLE line ends here too, doing nothing
}

int SetSelLine(const LineWords& w, QEL* scene) {
  scene->FacesMode = 0;
  scene->VertexTagsMode = 0;
  ClearSelectionFlags();
  scene->Focus = 0;
  scene->FocusOld = 0;
  if (w.Is(1, "ADDED")) {
    TOGGLE_ADDED = 1;
    TOGGLE_SELECTION = 0;
  } else if (w.Is(1, "WORLD")) {
    TOGGLE_ADDED = 0;
    TOGGLE_SELECTION = 0;
  } else if (w.Is(1, "SELECTION")) {
    TOGGLE_SELECTION = 1;
  } else if (w.Is(1, "NOSELECTION")) {
    TOGGLE_SELECTION = 0;
  }
  return 1;
}

// The single-selection lines on the selected object; with multiple selection they
// do nothing. false when the line is none of them.
bool SelectedObjectLine(const LineWords& w, QEL* scene) {
  CObject3D* o = TOGGLE_SELECTION ? nullptr : SelectedObject(scene);
  if (w.Is(0, "SELECT") && w.Is(1, "CONTOURS")) {
    if (o) SelectVerticesOnContours(o);
  } else if (w.Is(0, "VERTICES") && w.Is(1, "CLOSE") && w.Is(2, "FACES")) {
    if (o) VerticesCloseToFaces(o, 2.0f);
  } else if (w.Is(0, "CLEAR") && w.Is(1, "TAG") && w.Is(2, "FACES")) {
    if (o)
      for (int f = 0; f < o->nFaces; ++f) o->Faces[f].tag2 = 0;
  } else if (w.Is(0, "CLEAR") && w.Is(1, "TAG") && w.Is(2, "VERTICES")) {
    if (o)
      for (int v = 0; v < o->nVertices; ++v) o->Vertices[v].tag = 0;
  } else {
    return false;
  }
  return true;
}

}  // namespace

int SelectionStateLine(const LineWords& w, QEL* scene) {
  static const struct {
    const char* word;
    int* field;
    int value;
  } generator[] = {
      {"POS1", &PGActif.application, 0}, {"POS2", &PGActif.application, 1}, {"POS3", &PGActif.application, 2},
      {"STYLE1", &PGActif.style, 0},     {"STYLE2", &PGActif.style, 1},
  };
  for (const auto& g : generator)
    if (w.Is(0, g.word)) {
      *g.field = g.value;
      return 1;
    }
  if (SelectedObjectLine(w, scene)) return 1;
  if (w.Is(0, "TOGGLE")) return ToggleLine(w);
  if (w.Is(0, "SETSEL")) return SetSelLine(w, scene);
  if (w.Is(0, "SELECTLIGHT")) {
    ReadInt(w[1], &SelectedLight);
    return 1;
  }
  return LINE_GOES_ON;
}

int SelectedLine(const LineWords& w, QEL* scene) {
  if (!w.Is(0, "SELECTED")) return LINE_GOES_ON;
  // No range test: the index is the one the editor had when it logged the line.
  scene->FocusOld = scene->Focus;
  ReadInt(w[1], &scene->Focus);
  return 1;
}

int TableSelectionLine(const LineWords& w, QEL* scene) {
  const bool world = w.Is(0, "ALLWORLD"), added = w.Is(0, "ALLADDED");
  if (world || added) {
    TOGGLE_SELECTION = 1;
    TOGGLE_ADDED = added ? 1 : 0;
    for (int i = 0; i < ActiveCount(scene); ++i) {
      if (CObject3D* o = ActiveObject(scene, i)) o->Modified = 1;
      WorldObjectSelected[i] = 1;
    }
    return 1;
  }
  if (w.Is(0, "INVSELECTION")) {
    TOGGLE_SELECTION = 1;
    for (int i = 0; i < ActiveCount(scene); ++i) {
      WorldObjectSelected[i] = (WorldObjectSelected[i] & 1) ? 0 : 1;
      if (CObject3D* o = ActiveObject(scene, i)) o->Modified = 1;
    }
    return 1;
  }
  if (w.Is(0, "WOS")) {
    // Only an object of the active table has a flag to turn.
    int n = -1;
    if (ReadInt(w[1], &n) && n >= 0 && n < ActiveCount(scene)) {
      WorldObjectSelected[n] = (WorldObjectSelected[n] & 1) ? 0 : 1;
      if (CObject3D* o = ActiveObject(scene, n)) o->Modified = 1;
    }
    return 1;
  }
  return LINE_GOES_ON;
}
