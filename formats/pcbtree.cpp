// Bone trees of PCB skins: the parent links of the bones' meshes give the
// hierarchy; the top levels up to a node budget keep their own nodes.
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "formats/basic3d.h"
#include "formats/pcb.h"
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"

namespace {

// Levels are cut at the first one that brings the running total to this.
constexpr int kLevelBudget = 21;

}  // namespace

CTree* BuildTree(databones* skin, BASIC3D* model, CObject3D* obj) {
  if (!skin || !model) return nullptr;
  const int count = skin->Count < 0 ? 0 : skin->Count;
  skin->Ids.resize(count, 0);
  skin->Mats.resize(count);
  skin->Merged.assign(count, 0);
  skin->NodeBones.clear();

  // The mesh of each bone; a bone naming no mesh takes no part.
  std::unordered_map<int, BASIC3D_Mesh*> meshOf;
  for (CMapElement<int, BASIC3D_Mesh>* e = model->meshes.First; e; e = e->next)
    meshOf.emplace(e->key, &e->value);
  std::unordered_set<int> boneIds;
  std::vector<BASIC3D_Mesh*> mesh(count, nullptr);
  for (int k = 0; k < count; ++k) {
    auto it = meshOf.find(skin->Ids[k]);
    if (it != meshOf.end()) mesh[k] = it->second;
    boneIds.insert(skin->Ids[k]);
  }
  int root = -1;
  for (int k = 0; k < count; ++k)
    if (mesh[k] && !boneIds.count(mesh[k]->parent)) root = k;
  if (root < 0) return nullptr;

  // Children of each parent id, in bone order.
  std::unordered_map<int, std::vector<int>> children;
  for (int k = 0; k < count; ++k)
    if (mesh[k] && k != root) children[mesh[k]->parent].push_back(k);

  // Levels, breadth first; every bone id joins once, so repeated ids and parent
  // cycles end the walk.
  std::unordered_set<int> placed{skin->Ids[root]};
  std::vector<std::vector<int>> stage(1, std::vector<int>{root});
  while ((int)stage.size() < PCB_TREE_LEVELS) {
    std::vector<int> next;
    for (int b : stage.back()) {
      auto it = children.find(skin->Ids[b]);
      if (it == children.end()) continue;
      for (int c : it->second)
        if (placed.insert(skin->Ids[c]).second) next.push_back(c);
    }
    if (next.empty()) break;
    stage.push_back(std::move(next));
  }
  size_t levels = stage.size();
  for (size_t l = 1, total = 1; l < stage.size(); ++l) {
    total += stage[l].size();
    if (total >= (size_t)kLevelBudget) {
      levels = l + 1;
      break;
    }
  }
  // Kept bones: the remaining levels within the node and level tables.
  std::unordered_set<int> kept;
  for (size_t l = 0; l < levels; ++l) {
    int inLevel = 0;
    for (int b : stage[l]) {
      if ((int)kept.size() >= PCB_TREE_NODES || inLevel >= PCB_TREE_LEVEL_BONES) break;
      kept.insert(skin->Ids[b]);
      ++inLevel;
    }
  }

  // Every other bone merges into its nearest kept ancestor; one that reaches
  // none (a cycle, a missing mesh) gets the root.
  std::vector<int> ids(skin->Ids);
  for (int k = 0; k < count; ++k) {
    if (kept.count(ids[k])) continue;
    skin->Merged[k] = 1;
    int id = ids[k];
    bool found = false;
    for (int step = 0; step <= count; ++step) {
      auto it = meshOf.find(id);
      if (it == meshOf.end()) break;
      id = it->second->parent;
      if (kept.count(id)) {
        found = true;
        break;
      }
    }
    ids[k] = found ? id : skin->Ids[root];
  }

  CTree* tree = new CTree;
  tree->Root = nullptr;
  tree->ResetFlags();
  auto pivotOf = [&](CNode* n, int k) {
    const float* m = skin->Mats[k].m;
    n->SetPivot(m[12], -m[14], m[13]);
  };
  CNode* rootNode = new CNode(nullptr, 0);
  rootNode->Prev = nullptr;
  pivotOf(rootNode, root);
  tree->Root = rootNode;
  skin->NodeBones.push_back(skin->Ids[root]);

  // Nodes: all children of a parent take the next positions, then each child's
  // own children, depth first.
  std::unordered_set<int> linked{skin->Ids[root]};
  std::vector<std::pair<CNode*, int>> todo{{rootNode, skin->Ids[root]}};
  while (!todo.empty()) {
    const std::pair<CNode*, int> at = todo.back();
    todo.pop_back();
    auto it = children.find(at.second);
    if (it == children.end()) continue;
    std::vector<std::pair<CNode*, int>> made;
    for (int c : it->second) {
      if (skin->Merged[c] || !linked.insert(skin->Ids[c]).second) continue;
      CNode* n = new CNode(nullptr, (int)skin->NodeBones.size());
      if (!at.first->Add(n)) {
        delete n;
        continue;
      }
      n->Prev = at.first;
      pivotOf(n, c);
      skin->NodeBones.push_back(skin->Ids[c]);
      made.emplace_back(n, skin->Ids[c]);
    }
    for (auto r = made.rbegin(); r != made.rend(); ++r) todo.push_back(*r);
  }

  std::unordered_map<int, int> nodeOf;
  for (int p = 0; p < (int)skin->NodeBones.size(); ++p) nodeOf[skin->NodeBones[p]] = p;
  if (obj) {
    for (int i = 0; i < obj->nVertices; ++i) {
      unsigned short slots[4];
      GetBoneIndices(obj->Vertices[i], slots);
      int p = 0;
      if (slots[0] < count) {
        auto it = nodeOf.find(ids[slots[0]]);
        if (it != nodeOf.end()) p = it->second;
      }
      slots[0] = (unsigned short)p;
      SetBoneIndices(obj->Vertices[i], slots);
    }
  }
  tree->GrowMatrices((int)kept.size() + 1);
  return tree;
}
