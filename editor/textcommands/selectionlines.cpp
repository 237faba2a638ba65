// The lines that set the editor's edit state rather than geometry: placement and
// bevel words of the generator, face and vertex tags, the active table, the
// selection mode, the current object and the selection flags, the light.
#include <string.h>  // Required for: memset()

#include "editor/state/interface.h"        // Required for: PGActif
#include "editor/state/modes.h"            // Required for: SelectedLight
#include "editor/textcommands/lines.h"
#include "mesh/object/object3d.h"
#include "modelling/select/contours.h"  // Required for: SelectVerticesOnContours
#include "modelling/select/levels.h"    // Required for: VerticesCloseToFaces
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

int StateLine(const LineWords& w, QEL* scene) {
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

}  // namespace

const CommandRow kStateRows[] = {
    {"POS1", nullptr, StateLine},   {"POS2", nullptr, StateLine},     {"POS3", nullptr, StateLine},
    {"STYLE1", nullptr, StateLine}, {"STYLE2", nullptr, StateLine},   {"SELECT", nullptr, StateLine},
    {"VERTICES", nullptr, StateLine}, {"CLEAR", nullptr, StateLine},  {"TOGGLE", nullptr, StateLine},
    {"SETSEL", nullptr, StateLine}, {"SELECTLIGHT", nullptr, StateLine}, {nullptr, nullptr, nullptr},
};
