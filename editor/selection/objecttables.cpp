// Removing objects from the scene's tables (one, or the selection), freeing
// the textures only the removed objects used, and turning faces over. The
// single removals are those of deletion.cpp; here the last object also brings
// its selection flag, and the current indexes stay where they were.
#include "editor/selection/objecttables.h"

#include "editor/selection/deletion.h"  // Required for: DeleteWorldSelected(), DeleteAddedSelected()
#include "mesh/object/object3d.h"
#include "modelling/objecttags.h"  // Required for: TurnTaggedFacesOver()
#include "scene/editorhooks.h"  // Required for: SendMessage
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: WorldObjectSelected, TOGGLE_SELECTION

namespace {

enum { MULTIPLE_SELECTION_BUTTON = 40179 };

int Clamp(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? (int)SCENE_OBJECTS : n; }

// The current and previous indexes after a removal from a table of count objects.
void ClampIndexes(int count) {
  if (Scene.Focus >= count) Scene.Focus = count - 1;
  if (Scene.FocusOld >= count) Scene.FocusOld = count - 1;
}

// Object n removed by `remove` (which works on Scene.Focus); the last object's
// selection flag follows it into slot n; the indexes are kept, then clamped.
void RemoveByNum(int n, int& count, void (*remove)()) {
  const int total = Clamp(count);
  if (n < 0 || n >= total) return;
  const int focus = Scene.Focus, previous = Scene.FocusOld;
  const int last = total - 1;
  const int moved = WorldObjectSelected[last];
  Scene.Focus = n;
  remove();
  WorldObjectSelected[n] = n == last ? 0 : moved;
  WorldObjectSelected[last] = 0;
  Scene.Focus = focus;
  Scene.FocusOld = previous;
  ClampIndexes(Clamp(count));
}

// Every selected object of a table, then multiple selection off.
void DeleteSelection(int& count, void (*byNum)(int)) {
  for (int i = 0; i < Clamp(count);) {
    if (WorldObjectSelected[i])
      byNum(i);  // slot i now holds the object that was last: look again
    else
      ++i;
  }
  for (int i = 0; i < SCENE_OBJECTS; ++i) WorldObjectSelected[i] = 0;
  TOGGLE_SELECTION = 0;
  ClampIndexes(Clamp(count));
  SendMessage(1, 12, MULTIPLE_SELECTION_BUTTON, 1);
}

// Texture slots of the active table's objects: those the doomed ones use and
// those the others use.
void MarkSlots(const CObject3D* o, bool* used) {
  for (int f = 0; o && o->Faces && f < o->nFaces; ++f)
    for (short t : {o->Faces[f].nT, o->Faces[f].nT2})
      if (t >= 0 && t < SCENE_SLOTS) used[t] = true;
}

CObject3D* CurrentObject() {
  const int n = TOGGLE_ADDED ? Clamp(Scene.nbAdded) : Clamp(Scene.nbWorld);
  const int i = Scene.Focus;
  if (i < 0 || i >= n) return nullptr;
  return TOGGLE_ADDED ? Scene.Added[i] : Scene.World[i];
}

}  // namespace

void DeleteWorldbyNum(int n) { RemoveByNum(n, Scene.nbWorld, DeleteWorldSelected); }

void DeleteAddedbyNum(int n) { RemoveByNum(n, Scene.nbAdded, DeleteAddedSelected); }

void DeleteWorld() {
  if (TOGGLE_SELECTION)
    DeleteSelection(Scene.nbWorld, DeleteWorldbyNum);
  else
    DeleteWorldSelected();
}

void DeleteAdded() {
  if (TOGGLE_SELECTION)
    DeleteSelection(Scene.nbAdded, DeleteAddedbyNum);
  else
    DeleteAddedSelected();
}

void ClearTextureSelection() {
  CObject3D** table = TOGGLE_ADDED ? Scene.Added : Scene.World;
  const int count = TOGGLE_ADDED ? Clamp(Scene.nbAdded) : Clamp(Scene.nbWorld);
  const int current = Scene.Focus;
  bool doomed[SCENE_SLOTS] = {}, kept[SCENE_SLOTS] = {};
  for (int i = 0; i < count; ++i) {
    const bool goes = TOGGLE_SELECTION ? WorldObjectSelected[i] != 0 : i == current;
    MarkSlots(table[i], goes ? doomed : kept);
  }
  for (int t = 0; t < SCENE_SLOTS; ++t)
    if (doomed[t] && !kept[t]) Scene.FreeTexture(t);
}
