// Bone-node editing.
#include "editor/selection/bonenodes.h"

#include "editor/state/extra_startup.h"  // Required for: TempNodesCount
#include "editor/text/editinput.h"       // Required for: TabKeys
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED

namespace {

const int kLeftShift = 329;

}  // namespace

// Temporary nodes are only counted so far: none has a position to change.
void MoveNoding(float, float, float) {}
void RotateNoding(float, float, float) {}
void ScaleNoding(float, float, float) {}

bool NodingSelected() {
  const int n = Scene.Focus;
  return TabKeys[kLeftShift] == 1 && !TOGGLE_ADDED && n >= 0 && n < Scene.nbWorld && n < SCENE_OBJECTS &&
         n < TEMP_NODE_OBJECTS && Scene.World[n] && TempNodesCount[n] > 0;
}
