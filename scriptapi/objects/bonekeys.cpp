#include "scriptapi/objects/bonekeys.h"

#include "modelling/bones/bonetree.h"
#include "modelling/bones/keycopy.h"     // Required for: CopyKeysLen()
#include "modelling/bones/keyroutines.h"
#include "modelling/bones/walk.h"        // Required for: the walk, run and jump entry points
#include "scene/qel.h"
#include "scriptapi/builtin.h"

namespace {

// World object wo's tree; null when refused, with *result the refusal's result
// (0 past the table, -1 without a tree).
CTree* TreeOf(int wo, const char* name, int* result) {
  *result = 0;
  if (!WorldIndexOk(ActualScene, wo, name)) return nullptr;
  CTree* t = ActualScene->WorldTrees[wo];
  if (!t || !t->Root) {
    ScriptRefuse(name, kScriptNotBonesTree);
    *result = -1;
    return nullptr;
  }
  return t;
}

bool KeyOk(int k, const char* name) {
  if (k >= 0 && k < NODE_KEYS) return true;
  ScriptRefuseOverbounds(name, k, NODE_KEYS);
  return false;
}

CNode* Node(CTree* t, int id) {
  if (id < 0 || id >= TREE_MAX_IDS) return nullptr;
  CNode* n = nullptr;
  t->GetNodeById(t->Root, &n, id);
  return n;
}

// A whole-key routine on the tree of argument 0 with the keys of arguments 1 (and 2).
int WholeKey(Variable* args, int keys, bool (*routine)(CTree*, int), bool (*pair)(CTree*, int, int),
             const char* name) {
  int result;
  CTree* t = TreeOf(ArgInt(args, 0), name, &result);
  if (!t) return result;
  const int k = ArgInt(args, 1), from = keys > 1 ? ArgInt(args, 2) : 0;
  if (!KeyOk(k, name) || (keys > 1 && !KeyOk(from, name))) return 0;
  if (pair)
    pair(t, k, from);
  else
    routine(t, k);
  return 0;
}

bool CopyKey(CTree* t, int k, int from) { return CopyKeysLen(t, k, t, from, 1) >= 0; }

// One bone's key slot, from (wo, key, node); null when refused or missing.
CNode* NodeKey(Variable* args, const char* name, int* result, int* key) {
  CTree* t = TreeOf(ArgInt(args, 0), name, result);
  if (!t) return nullptr;
  *key = ArgInt(args, 1);
  if (!KeyOk(*key, name)) return nullptr;
  return Node(t, ArgInt(args, 2));
}

// The Euler (or translation) vector of a bone's key, written from or read into argument 3.
int NodeVector(Variable* args, bool euler, bool write, const char* name) {
  int result = 0, key = 0;
  CNode* n = NodeKey(args, name, &result, &key);
  if (!n) return result;
  float* v = ArgVector(args, 3, name);
  if (!v) return 0;
  CVector& slot = euler ? n->KeyEuler[key] : n->KeyTranslate[key];
  if (write) {
    slot = CVector{v[0], v[1], v[2]};
  } else {
    v[0] = slot.x;
    v[1] = slot.y;
    v[2] = slot.z;
  }
  return 0;
}

typedef int (*Motion)(CTree*, int, int, int, int, int, int, float, float, float);

int Setup(Variable* args, Motion motion, const char* name) {
  int result;
  CTree* t = TreeOf(ArgInt(args, 0), name, &result);
  if (!t) return result;
  const int key = ArgInt(args, 1);
  if (!KeyOk(key, name)) return 0;
  motion(t, key, ArgInt(args, 2), ArgInt(args, 3), ArgInt(args, 4), ArgInt(args, 5), ArgInt(args, 6),
         ArgFloat(args, 7), ArgFloat(args, 8), ArgFloat(args, 9));
  return 0;
}

}  // namespace

int script_reset_key_tree(Variable* args) { return WholeKey(args, 1, ResetKey, nullptr, "resetKeyBonesTree"); }
int script_copy_key_tree(Variable* args) { return WholeKey(args, 2, nullptr, CopyKey, "copyKeyBonesTree"); }
int script_add_key_tree(Variable* args) { return WholeKey(args, 2, nullptr, AddKey, "addKeyBonesTree"); }
int script_quats_key_tree(Variable* args) { return WholeKey(args, 1, QuatsKey, nullptr, "quatsKeyBonesTree"); }
int script_eulers_key_tree(Variable* args) { return WholeKey(args, 1, EulersKey, nullptr, "eulersKeyBonesTree"); }

int script_copy_keylist_tree(Variable* args) {
  static const char kName[] = "copyKeysBonesTree";
  int result;
  CTree* dest = TreeOf(ArgInt(args, 0), kName, &result);
  if (!dest) return result;
  CTree* src = TreeOf(ArgInt(args, 2), kName, &result);
  if (!src) return result;
  const int start = ArgInt(args, 1), from = ArgInt(args, 3);
  if (!KeyOk(start, kName) || !KeyOk(from, kName)) return 0;
  CopyKeysLen(dest, start, src, from, ArgInt(args, 4));
  return 0;
}

int script_get_nb_node_tree(Variable* args) {
  int result;
  CTree* t = TreeOf(ArgInt(args, 0), "getNbNodesBonesTree", &result);
  return t ? t->NbEntries() : result;
}

int script_get_childs_node_tree(Variable* args) {
  static const char kName[] = "getChildsNodeBonesTree";
  int result;
  CTree* t = TreeOf(ArgInt(args, 0), kName, &result);
  if (!t) return result;
  CNode* n = Node(t, ArgInt(args, 1));
  Variable* tab = ScriptVariableByName(ScriptCallingFunction(), ArgText(args, 2), VAR_INT_ARRAY);
  if (!n || !tab || !tab->idata) return -1;
  int count = n->NbChilds < 0 ? 0 : n->NbChilds > NODE_CHILD_SLOTS ? NODE_CHILD_SLOTS : n->NbChilds;
  const int room = ScriptVariableElements(tab);
  if (count > room) {
    ScriptRefuseOverbounds(kName, count, room);
    return -1;
  }
  for (int k = 0; k < count; ++k) tab->idata[k] = n->Childs[k] ? n->Childs[k]->Id : -1;
  return count;
}

int script_get_depth_node_tree(Variable* args) {
  int result;
  CTree* t = TreeOf(ArgInt(args, 0), "getDepthNodeBonesTree", &result);
  if (!t) return result;
  const CNode* n = Node(t, ArgInt(args, 1));
  if (!n) return -1;
  int depth = 0;
  while (n != t->Root && n->Prev && depth < TREE_MAX_IDS) {
    n = n->Prev;
    ++depth;
  }
  return depth;
}

int script_reset_n_key_tree(Variable* args) {
  int result = 0, key = 0;
  CNode* n = NodeKey(args, "resetNodeKeyBonesTree", &result, &key);
  if (!n) return result;
  n->KeyEuler[key] = CVector{0, 0, 0};
  n->KeyTranslate[key] = CVector{0, 0, 0};
  n->KeyQuaternion[key].Id();
  return 0;
}

int script_set_n_key_tree(Variable* args) {
  return NodeVector(args, true, true, "setEulersKeyBonesTree");
}
int script_get_n_key_tree(Variable* args) {
  return NodeVector(args, true, false, "getEulersKeyBonesTree");
}
int script_set_n_pos_key_tree(Variable* args) {
  return NodeVector(args, false, true, "setPivotsKeyBonesTree");
}
int script_get_n_pos_key_tree(Variable* args) {
  return NodeVector(args, false, false, "getPivotsKeyBonesTree");
}

int script_set_anim_biped_walk(Variable* args) { return Setup(args, setupWalkBiped, "setupWalkBiped"); }
int script_set_anim_quadriped_walk(Variable* args) { return Setup(args, setupWalkQuadriped, "setupWalkQuadriped"); }
int script_set_anim_quadriped_run(Variable* args) { return Setup(args, setupRunQuadriped, "setupRunQuadriped"); }
int script_set_anim_biped_run(Variable* args) { return Setup(args, setupRunBiped, "setupRunBiped"); }
int script_set_anim_biped_jump(Variable* args) { return Setup(args, setupJumpBiped, "setupJumpBiped"); }
