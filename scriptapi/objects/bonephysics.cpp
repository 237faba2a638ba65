#include "scriptapi/objects/bonephysics.h"

#include "modelling/bones/bonetree.h"
#include "modelling/bones/physictree.h"
#include "scene/qel.h"
#include "scriptapi/builtin.h"

namespace {

// One step with the given settings; the tree, the keys and the tree's shape checked.
int Step(Variable* args, int base, float momentum, float velocity, const CVector& gravity, bool full,
         const char* name) {
  const int wo = ArgInt(args, 0);
  if (!WorldIndexOk(ActualScene, wo, name)) return 0;
  CTree* tree = ActualScene->WorldTrees[wo];
  if (!tree || !tree->Root) {
    ScriptRefuse(name, kScriptNotBonesTree);
    return -1;
  }
  const int key = ArgInt(args, 1), vit = ArgInt(args, 2);
  for (int k : {key, vit})
    if (k < 0 || k >= NODE_KEYS) {
      ScriptRefuseOverbounds(name, k, NODE_KEYS);
      return -1;
    }
  const float* move = ArgVector(args, 3, name);
  const float* g = full ? ArgVector(args, 8, name) : nullptr;
  if (!move || (full && !g)) return 0;
  const CVector gravityGiven = g ? CVector{g[0], g[1], g[2]} : gravity;
  const int r = CalculatePhysicBonesTree(tree, key, vit, CVector{move[0], move[1], move[2]}, ArgFloat(args, 4),
                                         full ? ArgInt(args, 5) : base, full ? ArgFloat(args, 6) : momentum,
                                         full ? ArgFloat(args, 7) : velocity, gravityGiven);
  if (r == PHYSIC_TREE_TOO_LARGE) {
    ScriptRefuseOverbounds(name, tree->NbEntries(), PHYSIC_TREE_NODES);
    return -1;
  }
  if (r == PHYSIC_TREE_GAP) {
    ScriptRefuse(name, kScriptNotBonesTree);
    return -1;
  }
  return 0;
}

const CVector kGravity = {0, 0.1f, 0};

}  // namespace

int script_anim_physic_tree(Variable* args) { return Step(args, 1, 1.0f, 1.0f, kGravity, false, "calcPhysicBonesTree"); }

int script_anim_physic_tree2(Variable* args) {
  return Step(args, 0, 1.0f, 1.0f, kGravity, false, "calcPhysicBaseBonesTree");
}

int script_anim_physic_treeX(Variable* args) {
  return Step(args, 0, 0, 0, kGravity, true, "calcPhysicFullBonesTree");
}

int script_tree_root(Variable* args) {
  CalculatePhysicBonesTreeRoot = ArgInt(args, 0) != 1;
  return 0;
}
