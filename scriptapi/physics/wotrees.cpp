#include "scriptapi/physics/wotrees.h"

#include <vector>

#include "foundation/random.h"
#include "modelling/bones/bonetree.h"
#include "modelling/bones/inversecinematic.h"
#include "modelling/bones/rotations.h"
#include "scene/qel.h"
#include "scriptapi/builtin.h"

namespace {

// World object wo's tree, null without one; false (the table's message blamed
// on name) for a number outside the live objects.
bool TreeOf(int wo, const char* name, CTree** tree) {
  *tree = nullptr;
  if (!WorldIndexOk(ActualScene, wo, name)) return false;
  CTree* t = ActualScene->WorldTrees[wo];
  *tree = t && t->Root ? t : nullptr;
  return true;
}

// The bone of each id below the entry count (null where no bone carries it).
std::vector<CNode*> Bones(CTree* tree) {
  std::vector<CNode*> table(TREE_MAX_IDS, nullptr);
  table.resize(size_t(tree->Bones(table.data())));
  return table;
}

CNode* NodeOf(CTree* tree, int id) {
  CNode* node = nullptr;
  tree->GetNodeById(tree->Root, &node, id);
  return node && node->Id == id ? node : nullptr;
}

enum Step { kOk, kStop, kNoTree };

// The common checks of the built-ins taking (wo, node): a bad wo (refused) or a
// negative node stop with 0, a missing tree with -1.
Step Target(Variable* args, const char* name, CTree** tree, int* node) {
  *node = ArgInt(args, 1);
  if (!TreeOf(ArgInt(args, 0), name, tree) || *node < 0) return kStop;
  return *tree ? kOk : kNoTree;
}

int Result(Step s) { return s == kNoTree ? -1 : 0; }

// Applies f to every bone whose id lies from node's id to the last; -1 when
// no bone carries node's id.
template <class F>
int EachFrom(Variable* args, const char* name, F f) {
  CTree* tree = nullptr;
  int node = 0;
  const Step s = Target(args, name, &tree, &node);
  if (s != kOk) return Result(s);
  const std::vector<CNode*> bones = Bones(tree);
  if (node >= int(bones.size()) || !bones[size_t(node)]) return -1;
  for (size_t id = size_t(node); id < bones.size(); ++id)
    if (bones[id]) f(bones[id]);
  return 0;
}

// One table value, the cursor moved on by one.
int NextRandom() {
  const int v = FILE_RAND[pos_RAND & (FILE_RAND_SIZE - 1)];
  pos_RAND = (pos_RAND + 1) & (FILE_RAND_SIZE - 1);
  return v;
}

// r mod 2 ang - ang with the remainder of the dividend's sign, in 64 bits so
// that no ang overflows; ang 0 gives 0.
float Angle(int r, int ang) {
  const long long m = 2LL * ang;
  if (m == 0) return 0.0f;
  return float(r % m - ang);
}

// Key numbers outside the tree's keys refused with Overbounds.
bool KeyOk(int k, const char* name) {
  if (k >= 0 && k < NODE_KEYS) return true;
  ScriptRefuseOverbounds(name, k, NODE_KEYS);
  return false;
}

int Key(Variable* args, bool store, const char* name) {
  CTree* tree = nullptr;
  if (!TreeOf(ArgInt(args, 0), name, &tree)) return 0;
  if (!tree) return -1;
  const int k = ArgInt(args, 1);
  if (!KeyOk(k, name)) return -1;
  if (store)
    tree->StoreKey(k);
  else
    tree->ReadKey(k);
  return 0;
}

// The node's Euler angles set from (x, y, z), or read into v when out is set.
int Eulers(Variable* args, const char* name, const float* from, int vector, bool out) {
  CTree* tree = nullptr;
  int node = 0;
  const Step s = Target(args, name, &tree, &node);
  if (s != kOk) return Result(s);
  CNode* bone = NodeOf(tree, node);
  if (!bone) return -1;
  float* v = vector >= 0 ? ArgVector(args, vector, name) : nullptr;
  if (vector >= 0 && !v) return -1;
  if (out) {
    v[0] = bone->Euler.x, v[1] = bone->Euler.y, v[2] = bone->Euler.z;
    return 0;
  }
  if (v) from = v;
  bone->Euler.Init(from[0], from[1], from[2]);
  return 0;
}

}  // namespace

int script_wo_tree_random(Variable* args) {
  const int ang = ArgInt(args, 2);
  return EachFrom(args, "setWOTreeRandom", [ang](CNode* n) {
    const int r1 = NextRandom(), r2 = NextRandom(), r3 = NextRandom();
    n->Euler.Init(Angle(r1, ang), Angle(r2, ang), Angle(r3, ang));
  });
}

int script_wo_tree_zero(Variable* args) {
  return EachFrom(args, "setWOTreeReset", [](CNode* n) {
    n->Euler.Init(0, 0, 0);
    n->Quaternion.Id();
  });
}

int script_wo_tree_zero_eulers(Variable* args) {
  return EachFrom(args, "setWOTreeResetEulersOnly", [](CNode* n) { n->Euler.Init(0, 0, 0); });
}

int script_wo_tree_getpos(Variable* args) {
  static const char kName[] = "setWOTreeGetNodePosition";
  CTree* tree = nullptr;
  int node = 0;
  const Step s = Target(args, kName, &tree, &node);
  if (s != kOk) return Result(s);
  float* pos = ArgVector(args, 2, kName);
  if (!pos) return -1;
  tree->MatrixPalette();
  const CNode* bone = NodeOf(tree, node);
  if (!bone || !tree->Matrices || bone->Id >= tree->MatrixCount) return 0;
  const CVector p = bone->Pivot * tree->Matrices[bone->Id];
  pos[0] = p.x, pos[1] = p.y, pos[2] = p.z;
  return 0;
}

int script_wo_tree_invcine(Variable* args) {
  CTree* tree = nullptr;
  int node = 0;
  const Step s = Target(args, "setWOTreeInverseCinematic", &tree, &node);
  if (s != kOk) return Result(s);
  DoInverseCinematic(tree, node, ArgFloat(args, 2), ArgFloat(args, 3), ArgFloat(args, 4));
  return 0;
}

int script_wo_tree_cnv(Variable* args) {
  CTree* tree = nullptr;
  if (!TreeOf(ArgInt(args, 0), "setWOTreeConvertToEulers", &tree) || !tree) return 0;
  for (CNode* n : Bones(tree)) {
    if (!n) continue;
    CVector e;
    CNVEulers(n->Euler, n->Quaternion, &e);
    n->Euler = e;
    n->Quaternion.Id();
  }
  return 0;
}

int script_wo_tree_node(Variable* args) {
  const float e[3] = {ArgFloat(args, 2), ArgFloat(args, 3), ArgFloat(args, 4)};
  return Eulers(args, "setWOTreeNodeEulers", e, -1, false);
}

int script_wo_tree_node_set(Variable* args) { return Eulers(args, "setWOTreeNodeEulersV", nullptr, 2, false); }
int script_wo_tree_node_get(Variable* args) { return Eulers(args, "getWOTreeNodeEulersV", nullptr, 2, true); }
int script_wo_tree_store(Variable* args) { return Key(args, true, "setWOTreeStoreKey"); }
int script_wo_tree_read(Variable* args) { return Key(args, false, "setWOTreeReadKey"); }
