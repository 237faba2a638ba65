// Removing objects from the scene's tables (one, or the selection) and freeing
// the textures only the removed objects used. The entry removals themselves are
// those of deletion.cpp.
#include "editor/selection/objecttables.h"

#include "editor/selection/deletion.h"  // Required for: DeleteWorldSelected(), DeleteWorldSlot() ...
#include "editor/state/extra_modes.h"  // Required for: SELECT_OBJECT
#include "editor/state/extra_undo.h"   // Required for: CALC_METABALLS
#include "editor/state/extra_viewport.h"  // Required for: ENTERMOVING
#include "editor/state/modes.h"  // Required for: BIDULE_SELECTED, SELECTION
#include "editor/state/view.h"   // Required for: PREVIOUS_CLICK
#include "mesh/object/object3d.h"
#include "modelling/deform/vertical.h"  // Required for: DoubleVerticesSelected()
#include "scene/editorhooks.h"  // Required for: SendMessage
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: WorldObjectSelected, TOGGLE_SELECTION

namespace {

enum { MULTIPLE_SELECTION_BUTTON = 40179 };

int Clamp(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? (int)SCENE_OBJECTS : n; }

void ClampIndexes(int count) {
  if (Scene.Focus >= count) Scene.Focus = count - 1;
  if (Scene.FocusOld >= count) Scene.FocusOld = count - 1;
}

// Every selected object of a table goes (slot i holds the last object after a
// removal: it is looked at again), then multiple selection ends.
void DeleteSelection(int& count, void (*slot)(int)) {
  for (int i = 0; i < Clamp(count);) {
    if (WorldObjectSelected[i])
      slot(i);
    else
      ++i;
  }
  TOGGLE_SELECTION = 0;
  BIDULE_SELECTED = 0;
  SendMessage(1, 12, MULTIPLE_SELECTION_BUTTON, 1);
  SELECT_OBJECT = PREVIOUS_CLICK = SELECTION = ENTERMOVING = 0;
  if (Clamp(count) == 0) {
    TOGGLE_ADDED = 0;
    Scene.Focus = Scene.FocusOld = 0;
  } else {
    for (int i = 0; i < SCENE_OBJECTS; ++i) WorldObjectSelected[i] = 0;
    ClampIndexes(Clamp(count));
  }
  CALC_METABALLS = 1;
}

void Mark(const CObject3D* o, int* marks, int value) {
  if (!o || !o->Faces || !marks) return;
  for (int f = 0; f < o->nFaces; ++f) {
    const int t = o->Faces[f].nT;
    if (t >= 0 && t < SCENE_SLOTS) marks[t] = value;
  }
}

// Slots an object outside the deletion still shows, second textures included.
void Keep(const CObject3D* o, int* marks) {
  unNTSTexturesObject(o, marks);
  for (int f = 0; o && o->Faces && f < o->nFaces; ++f) {
    const int t = o->Faces[f].nT2;
    if (t >= 0 && t < SCENE_SLOTS) marks[t] = 0;
  }
}

void FreeMarked(const int* marks) {
  for (int t = 0; t < SCENE_SLOTS; ++t)
    if (marks[t] && Scene.Textures[t].Present) Scene.FreeTexture(t);
}

}  // namespace

CObject3D* ReplaceCurrentObject(CObject3D* made) {
  const int i = Scene.Focus;
  const int count = TOGGLE_ADDED ? Scene.nbAdded : Scene.nbWorld;
  CObject3D** slot = i >= 0 && i < count && i < SCENE_OBJECTS ? &(TOGGLE_ADDED ? Scene.Added : Scene.World)[i] : nullptr;
  if (!slot || !*slot) {
    if (made) DeleteObject(made);
    return nullptr;
  }
  if (!made) return *slot;
  if (made != *slot) DeleteObject(*slot);
  made->Modified = 1;
  *slot = made;
  return made;
}

CObject3D* DetachTaggedVertices() {
  CObject3D* o = ReplaceCurrentObject(nullptr);
  if (!o || !o->Vertices) return o;
  // The split reads the selection from tag2.
  for (int v = 0; v < o->nVertices; ++v) o->Vertices[v].tag2 = o->Vertices[v].tag != 0;
  return ReplaceCurrentObject(DoubleVerticesSelected(o));
}

void DeleteWorldbyNum(int n) {
  const int total = Clamp(Scene.nbWorld);
  if (n < 0 || n >= total) return;
  const int last = total - 1;
  for (int* index : {&Scene.Focus, &Scene.FocusOld})
    if (*index > n) *index = *index == last ? n : *index - 1;
  DeleteWorldSlot(n);
  if (n < Scene.nbWorld && Scene.World[n]) Scene.World[n]->Modified = 1;
  ClampIndexes(Clamp(Scene.nbWorld));
}

void DeleteAddedbyNum(int n) {
  const int total = Clamp(Scene.nbAdded);
  if (n < 0 || n >= total) return;
  DeleteAddedSlot(n);
  const int count = Clamp(Scene.nbAdded);
  if (count == 0) TOGGLE_ADDED = 0;
  if (n < count && Scene.Added[n]) Scene.Added[n]->Modified = 1;
  if (Scene.Focus >= count) Scene.Focus = 0;
}

void DeleteWorld() {
  if (TOGGLE_SELECTION)
    DeleteSelection(Scene.nbWorld, DeleteWorldSlot);
  else
    DeleteWorldSelected();
}

void DeleteAdded() {
  if (TOGGLE_SELECTION)
    DeleteSelection(Scene.nbAdded, DeleteAddedSlot);
  else
    DeleteAddedSelected();
}

void NTSTexturesObject(const CObject3D* o, int* marks) { Mark(o, marks, 1); }

void unNTSTexturesObject(const CObject3D* o, int* marks) { Mark(o, marks, 0); }

void ClearTexturesObject(const CObject3D* o) {
  int marks[SCENE_SLOTS] = {};
  NTSTexturesObject(o, marks);
  FreeMarked(marks);
}

void ClearTextureSelection() {
  const bool added = TOGGLE_ADDED != 0;
  CObject3D* const* table = added ? Scene.Added : Scene.World;
  const int count = added ? Clamp(Scene.nbAdded) : Clamp(Scene.nbWorld);
  int marks[SCENE_SLOTS] = {};
  for (int i = 0; i < count; ++i)
    if (TOGGLE_SELECTION ? WorldObjectSelected[i] != 0 : i == Scene.Focus) NTSTexturesObject(table[i], marks);
  for (int i = 0; i < count; ++i)
    if (!(TOGGLE_SELECTION ? WorldObjectSelected[i] != 0 : i == Scene.Focus)) Keep(table[i], marks);
  // The other table's objects stay: what they use stays too.
  CObject3D* const* other = added ? Scene.World : Scene.Added;
  const int others = added ? Clamp(Scene.nbWorld) : Clamp(Scene.nbAdded);
  for (int i = 0; i < others; ++i) Keep(other[i], marks);
  FreeMarked(marks);
}

bool confou(const CObject3D* o, int c, int i) {
  if (!o || !o->Faces || c < 0 || i < 0 || c >= o->nFaces || i >= o->nFaces) return false;
  const CFace& a = o->Faces[c];
  const CFace& b = o->Faces[i];
  const int va[3] = {a.v0, a.v1, a.v2}, vb[3] = {b.v0, b.v1, b.v2};
  int equal = 0;
  for (int x : va)
    for (int y : vb) equal += x == y;
  return equal == 3;
}
