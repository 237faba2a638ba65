// Removing objects from the editor scene's world and added tables, through the
// editor's removals once it has installed them.
#include "modelling/scene/tableedits.h"

#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scene/selection.h"  // Required for: WorldObjectSelected, TOGGLE_SELECTION

TableSlotFunction TableDeleteWorldbyNumHook = nullptr;
TableSlotFunction TableDeleteAddedbyNumHook = nullptr;
TableFunction TableDeleteWorldSelectedHook = nullptr;
TableFunction TableDeleteAddedSelectedHook = nullptr;
TableFunction TableDeleteWorldHook = nullptr;
TableFunction TableDeleteAddedHook = nullptr;

namespace {

int Clamp(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? (int)SCENE_OBJECTS : n; }

CObject3D** Table(int added) { return added ? Scene.Added : Scene.World; }
int& Count(int added) { return added ? Scene.nbAdded : Scene.nbWorld; }

void ClampFocus(int count) {
  if (Scene.Focus >= count) Scene.Focus = count > 0 ? count - 1 : 0;
  if (Scene.FocusOld >= count) Scene.FocusOld = count > 0 ? count - 1 : 0;
}

// A world object's tree, temporary nodes and skinned buffers go; the last
// object's follow it into slot n.
void RemoveWorldSides(int n, int last) {
  Scene.ReleaseWorldBones(n);
  Scene.ReleaseBonesBuffers(n);
  if (last == n) return;
  Scene.WorldTrees[n] = Scene.WorldTrees[last];
  Scene.WorldTreesSaved[n] = Scene.WorldTreesSaved[last];
  Scene.WorldTrees[last] = Scene.WorldTreesSaved[last] = nullptr;
  for (int k = 0; k < SCENE_NODES; ++k) {
    Scene.WorldNodes[n][k] = Scene.WorldNodes[last][k];
    Scene.WorldNodes[last][k] = nullptr;
  }
  Scene.WorldNodesCount[n] = Scene.WorldNodesCount[last];
  Scene.WorldNodesCount[last] = 0;
  Scene.BonesBuffer[n] = Scene.BonesBuffer[last];
  Scene.BonesBufferB[n] = Scene.BonesBufferB[last];
  Scene.BonesBuffer[last] = Scene.BonesBufferB[last] = nullptr;
}

// The object goes, the last one takes its slot with its selection flag (and
// a world object's tree and nodes).
void RemoveSlot(int added, int n) {
  CObject3D** table = Table(added);
  int& count = Count(added);
  const int total = Clamp(count);
  if (n < 0 || n >= total) return;
  const int last = total - 1;
  if (!added) RemoveWorldSides(n, last);
  DeleteObject(table[n]);
  table[n] = table[last];
  table[last] = nullptr;
  WorldObjectSelected[n] = n == last ? 0 : WorldObjectSelected[last];
  WorldObjectSelected[last] = 0;
  if (n != last && table[n]) table[n]->Modified = 1;
  count = last;
  ClampFocus(last);
}

}  // namespace

void TableDeletebyNum(int added, int n) {
  TableSlotFunction hook = added ? TableDeleteAddedbyNumHook : TableDeleteWorldbyNumHook;
  if (hook)
    hook(n);
  else
    RemoveSlot(added, n);
}

void TableDeleteSelected(int added) {
  TableFunction hook = added ? TableDeleteAddedSelectedHook : TableDeleteWorldSelectedHook;
  if (hook)
    hook();
  else
    RemoveSlot(added, Scene.Focus);
}

void TableDelete(int added) {
  TableFunction hook = added ? TableDeleteAddedHook : TableDeleteWorldHook;
  if (hook) return hook();
  if (!TOGGLE_SELECTION) return RemoveSlot(added, Scene.Focus);
  // Slot i holds the last object after a removal: it is looked at again.
  for (int i = 0; i < Clamp(Count(added));) {
    if (WorldObjectSelected[i])
      RemoveSlot(added, i);
    else
      ++i;
  }
  TOGGLE_SELECTION = 0;
  for (int i = 0; i < SCENE_OBJECTS; ++i) WorldObjectSelected[i] = 0;
}

int TableDeleteCount(int added) {
  const int count = Clamp(Count(added));
  if (!TOGGLE_SELECTION) return Scene.Focus >= 0 && Scene.Focus < count ? 1 : 0;
  int n = 0;
  for (int i = 0; i < count; ++i) n += WorldObjectSelected[i] != 0;
  return n;
}
