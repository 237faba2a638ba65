// Bone-node editing: the node list of the current world object changed in
// place. Nothing is logged and no rebuild is asked: the skinned object follows
// when its nodes are next applied.
#include "editor/selection/bonenodes.h"

#include "editor/text/editinput.h"  // Required for: TabKeys
#include "foundation/matrix.h"
#include "foundation/vector.h"  // Required for: GrowBox()
#include "modelling/bones/bonetree.h"     // Required for: CNode, NODE_KEYS
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED

namespace {

const int kLeftShift = 329;
const float kBoxStart = 10000000.0f;

// The current world object's index, or -1.
int CurrentWorld() {
  const int n = Scene.Focus;
  const int count = Scene.nbWorld < SCENE_OBJECTS ? Scene.nbWorld : SCENE_OBJECTS;
  return n >= 0 && n < count && Scene.World[n] ? n : -1;
}

int NodeCount(int n) {
  const int c = Scene.WorldNodesCount[n];
  return c < 0 ? 0 : c > SCENE_NODES ? (int)SCENE_NODES : c;
}

template <class F>
void EachNode(F each) {
  const int n = CurrentWorld();
  if (n < 0) return;
  for (int k = 0; k < NodeCount(n); ++k)
    if (CNode* node = Scene.WorldNodes[n][k]) each(node);
}

}  // namespace

bool NodingSelected() {
  if (TOGGLE_ADDED != 0 || TabKeys[kLeftShift] != 1) return false;
  const int n = CurrentWorld();
  return n >= 0 && Scene.WorldNodesCount[n] > 0;
}

void MoveNoding(float x, float y, float z) {
  CMatrix M;
  M.Id();
  M.Translation(x, y, z);
  EachNode([&](CNode* node) { node->Pivot = node->Pivot * M; });
}

void RotateNoding(float x, float y, float z) {
  CVector axis = {x, y, z};
  const float angle = axis.Norme();
  if (!(angle > 0)) return;
  axis.Normalise();
  CMatrix M;
  M.Id();
  M.RotationAngleVecteurDegre(axis, -angle);
  EachNode([&](CNode* node) { node->Pivot = node->Pivot * M; });
}

void ScaleNoding(float x, float y, float z) {
  CVector mn = {kBoxStart, kBoxStart, kBoxStart}, mx = {-kBoxStart, -kBoxStart, -kBoxStart};
  EachNode([&](CNode* node) { GrowBox(&mn, &mx, node->Pivot); });
  auto factor = [](float d, float lo, float hi) {
    const float e = hi - lo;
    return e > 0 ? (d + e) / e : 1.0f;
  };
  CMatrix M;
  M.Id();
  M.Scaling(factor(x, mn.x, mx.x), factor(y, mn.y, mx.y), factor(z, mn.z, mx.z));
  EachNode([&](CNode* node) {
    node->Pivot = node->Pivot * M;
    for (int k = 0; k < NODE_KEYS; ++k) node->KeyTranslate[k] = node->KeyTranslate[k] * M;
  });
}
