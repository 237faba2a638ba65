// Selection by name, script and table: the added objects chosen by a name, a
// texture slot or their script, the selection flags of a whole table, their
// inversion, one object's flag, and the exchange of the current and previous
// objects.
#include <string.h>  // Required for: strcmp()

#include "editor/textcommands/lines.h"
#include "foundation/text.h"  // Required for: str_cmp_match()
#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

namespace {

int Count(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? SCENE_OBJECTS : n; }

void MarkWorld(QEL* scene) {
  for (int i = 0; i < Count(scene->nbWorld); ++i)
    if (scene->World[i]) scene->World[i]->Modified = 1;
}

int TableSelection(const LineWords& w, QEL* scene) {
  const bool world = w.Is(0, "ALLWORLD"), added = w.Is(0, "ALLADDED"), interior = w.Is(0, "ALLINTERIOR");
  // SELECTEXTERIOR flags the exterior world objects (ALLEXTERIOR makes every
  // world object exterior).
  const bool exterior = w.Is(0, "SELECTEXTERIOR");
  if (world || added || interior || exterior) {
    TOGGLE_SELECTION = 1;
    TOGGLE_ADDED = added ? 1 : 0;
    for (int i = 0; i < ActiveCount(scene); ++i) {
      CObject3D* o = ActiveObject(scene, i);
      if (o) o->Modified = 1;
      const bool kind = o && (o->Status == 2) == exterior;
      WorldObjectSelected[i] = !(interior || exterior) || kind ? 1 : 0;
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

bool HasSlot(const CObject3D* o, int nt) {
  for (int f = 0; o->Faces && f < o->nFaces; ++f)
    if (o->Faces[f].nT == nt) return true;
  return false;
}

// The added objects whose name holds word 1, or that have a face on the slot
// of word 1 (no number: nothing changes).
int AddedByNameOrTexture(const LineWords& w, QEL* scene) {
  const bool names = w.Is(0, "SELECTADDEDBYNAMES");
  int nt = 0;
  if (!names && !ReadInt(w[1], &nt)) return 1;
  TOGGLE_SELECTION = 1;
  for (int i = 0; i < Count(scene->nbAdded); ++i) {
    CObject3D* o = scene->Added[i];
    WorldObjectSelected[i] = 0;
    if (!o) continue;
    o->Modified = 1;
    if (names ? str_cmp_match(o->Name, w[1]) != 0 : HasSlot(o, nt)) WorldObjectSelected[i] = 1;
  }
  return 1;
}

// The added objects named exactly word 1: one becomes the current object,
// several the multiple selection.
int AddedStrict(const LineWords& w, QEL* scene) {
  int found = 0, last = -1;
  for (int i = 0; i < Count(scene->nbAdded); ++i) {
    CObject3D* o = scene->Added[i];
    WorldObjectSelected[i] = 0;
    if (!o) continue;
    o->Modified = 1;
    if (strcmp(o->Name, w[1]) != 0) continue;
    WorldObjectSelected[i] = 1;
    scene->Focus = last = i;
    ++found;
  }
  if (found >= 2) TOGGLE_SELECTION = 1;
  if (found == 1) WorldObjectSelected[last] = 0;
  return 1;
}

// The added objects by their script: holding word 1, having one without it, or
// having none.
int AddedByScript(const LineWords& w, QEL* scene) {
  const bool holding = w.Is(0, "SELECTADDEDBYSCRIPT"), less = w.Is(0, "SELECTADDEDBYSCRIPTLESS");
  MarkWorld(scene);
  for (int i = 0; i < Count(scene->nbAdded); ++i) {
    CObject3D* o = scene->Added[i];
    WorldObjectSelected[i] = 0;
    if (!o) continue;
    o->Modified = 1;
    const char* script = o->AnimString;
    const bool chosen = holding ? script && str_cmp_match(script, w[1])
                        : less  ? script && !str_cmp_match(script, w[1])
                                : !script;
    if (!chosen) continue;
    WorldObjectSelected[i] = 1;
    scene->Focus = i;
    TOGGLE_ADDED = 1;
    TOGGLE_SELECTION = 1;
  }
  return 1;
}

// Acts, then lets the walk go on; a line that exchanged the two ends with 1.
int Exchange(const LineWords&, QEL* scene) {
  const int c = scene->Focus, p = scene->FocusOld, n = ActiveCount(scene);
  if (c < 0 || c >= n || p < 0 || p >= n) return LINE_GOES_ON;
  CObject3D** table = TOGGLE_ADDED ? scene->Added : scene->World;
  CObject3D* o = table[c];
  table[c] = table[p];
  table[p] = o;
  if (table[c]) table[c]->Modified = 1;
  if (table[p]) table[p]->Modified = 1;
  return 1;
}

bool SingleSelection(const LineWords&, const QEL*) { return TOGGLE_SELECTION == 0; }

}  // namespace

const CommandRow kTableSelectionRows[] = {
    {"SELECTADDEDBYNAMES", nullptr, AddedByNameOrTexture},
    {"SELECTADDEDSTRICT", nullptr, AddedStrict},
    {"SELECTADDEDBYTEXTURE", nullptr, AddedByNameOrTexture},
    {"SELECTADDEDBYSCRIPT", nullptr, AddedByScript},
    {"SELECTADDEDBYSCRIPTLESS", nullptr, AddedByScript},
    {"SELECTADDEDWITHOUTSCRIPT", nullptr, AddedByScript},
    {"ALLWORLD", nullptr, TableSelection},
    {"ALLINTERIOR", nullptr, TableSelection},
    {"SELECTEXTERIOR", nullptr, TableSelection},
    {"ALLADDED", nullptr, TableSelection},
    {"INVSELECTION", nullptr, TableSelection},
    {"WOS", nullptr, TableSelection},
    {"XCHG", SingleSelection, Exchange},
    {nullptr, nullptr, nullptr},
};
