// The world-object forms of the strict tree reduction and of the index
// regrouping.
#include "modelling/scene/bonereduce.h"

#include <unordered_set>  // Required for: the nodes of the subtree
#include <vector>

#include "mesh/object/object3d.h"
#include "modelling/bones/facegroups.h"
#include "modelling/bones/reducestrict.h"
#include "modelling/bones/skinnodes.h"
#include "scene/qel.h"

namespace {

CObject3D* BoneReduceObject(int index) {
  if (index < 0 || index >= Scene.nbWorld || index >= SCENE_OBJECTS) return nullptr;
  return Scene.World[index];
}

// The bones under root, each once.
std::unordered_set<const CNode*> BoneReduceSubtree(CNode* root) {
  std::unordered_set<const CNode*> seen{root};
  std::vector<CNode*> work{root};
  while (!work.empty()) {
    CNode* n = work.back();
    work.pop_back();
    const int count = n->NbChilds < 0 ? 0 : (n->NbChilds < NODE_CHILD_SLOTS ? n->NbChilds : NODE_CHILD_SLOTS);
    for (int k = 0; k < count; ++k)
      if (n->Childs[k] && seen.insert(n->Childs[k]).second) work.push_back(n->Childs[k]);
  }
  return seen;
}

}  // namespace

int ReduceTreeStrict(int index, int target) {
  CObject3D* obj = BoneReduceObject(index);
  if (!obj) return -1;
  CNode** nodes = Scene.WorldNodes[index];
  CNode* root = nodes[0];
  if (!root) return -1;
  const std::unordered_set<const CNode*> before = BoneReduceSubtree(root);
  if ((int)before.size() > SCENE_NODES) return -1;
  const int count = ReduceTreeStrict(obj, root, target);
  if (count < 0) return -1;
  // Nodes of the table the reduction did not reach would be lost with the slots.
  std::unordered_set<const CNode*> released;
  for (int k = 0; k < SCENE_NODES; ++k) {
    CNode* n = nodes[k];
    if (n && !before.count(n) && released.insert(n).second) delete n;
    nodes[k] = nullptr;
  }
  for (int k = 0; k < count && k < SCENE_NODES; ++k) nodes[k] = REC_NODES[k];
  Scene.WorldNodesCount[index] = (short)count;
  obj->Modified = 1;
  return count;
}

int RecalculateIndexAndWeightsGroups(int index, int mode) {
  CObject3D* obj = BoneReduceObject(index);
  return obj ? RecalculateIndexAndWeightsGroups(obj, mode) : -1;
}

int RecalculateIndexAndWeightsMore(int index) {
  CObject3D* obj = BoneReduceObject(index);
  return obj ? RecalculateIndexAndWeightsMore(obj, Scene.VertexTagsMode ? 0 : 1) : -1;
}
