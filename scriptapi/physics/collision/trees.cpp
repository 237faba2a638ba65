// Animated world objects: a vertex at a point of its animation (bone tree or
// morph keys), a random point on its posed skeleton, posing the tree, and the
// walk over the tree's nodes.
#include <stdlib.h>  // Required for: rand()

#include <initializer_list>

#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "scene/qel.h"
#include "scriptapi/builtin.h"
#include "scriptapi/physics/collision/collision.h"

namespace {

enum { kTreeKeys = 1024 };

void Put(float* v, const CVector& p) {
  v[0] = p.x;
  v[1] = p.y;
  v[2] = p.z;
}

// World object wo (the table's message for a bad number) and its tree, null
// without one.
bool TreeOf(int wo, const char* name, CObject3D** o, CTree** tree) {
  if (!WorldIndexOk(ActualScene, wo, name)) return false;
  *o = ActualScene->World[wo];
  CTree* t = ActualScene->WorldTrees[wo];
  *tree = t && t->Root ? t : nullptr;
  return true;
}

bool KeysOk(std::initializer_list<int> keys, const char* name) {
  for (int k : keys)
    if (k < 0 || k >= kTreeKeys) {
      ScriptRefuseOverbounds(name, k, kTreeKeys);
      return false;
    }
  return true;
}

CNode* NodeOf(CTree* tree, int id) {
  if (!tree || !tree->Root || id < 0) return nullptr;
  CNode* node = nullptr;
  tree->GetNodeById(tree->Root, &node, id);
  return node && node->Id == id ? node : nullptr;
}

int NodeCount(CTree* tree) {
  int count = 0;
  if (tree && tree->Root) tree->GetNbEntries(tree->Root, &count);
  return count;
}

// The children a node holds: its count within the slots.
int Children(const CNode* node) {
  return node->NbChilds < 0 ? 0 : node->NbChilds > NODE_CHILD_SLOTS ? NODE_CHILD_SLOTS : node->NbChilds;
}

// p by the palette matrix of id, p itself without one.
CVector ByPalette(const CTree* tree, int id, const CVector& p) {
  if (!tree->Matrices || id < 0 || id >= tree->MatrixCount) return p;
  return p * tree->Matrices[id];
}

}  // namespace

int script_get_vertices_world_pos(Variable* args) {
  static const char kName[] = "getAnimWorldVertexCoo";
  CObject3D* o = nullptr;
  CTree* tree = nullptr;
  if (!TreeOf(ArgInt(args, 0), kName, &o, &tree)) return 0;
  const int nv = ArgInt(args, 1), k1 = ArgInt(args, 2), k2 = ArgInt(args, 3);
  const float t = ArgFloat(args, 4);
  const int count = o && o->Vertices && o->nVertices > 0 ? o->nVertices : 0;
  if (nv < 0 || nv >= count) {
    ScriptRefuseOverbounds(kName, nv, count);
    return -1;
  }
  float* res = ArgVector(args, 5, kName);
  if (!res) return -1;
  const CVertex& v = o->Vertices[nv];
  if (tree) {
    if (!KeysOk({k1, k2}, kName)) return -1;
    tree->InterpolateKeys(k1, k2, t);
    tree->MatrixPalette();
    const int bone = BoneIndex(v, 0);
    Put(res, bone == 65535 ? v.Stok : ByPalette(tree, bone, v.Stok));
    return 0;
  }
  const int keys = KeyCount(o);
  if (keys > 0) {
    for (int k : {k1, k2})
      if (k < 0 || k >= keys || !o->Keys[k]) {
        ScriptRefuseOverbounds(kName, k, keys);
        return -1;
      }
    const CVector& a = o->Keys[k1][nv].Stok;
    const CVector& b = o->Keys[k2][nv].Stok;
    Put(res, a + (b - a) * t);
    return 0;
  }
  Put(res, {0, 0, 0});
  return 0;
}

int script_get_vertices_world_pos_homogene(Variable* args) {
  static const char kName[] = "getAnimWorldVertexRandomHomogeneCoo";
  CObject3D* o = nullptr;
  CTree* tree = nullptr;
  if (!TreeOf(ArgInt(args, 0), kName, &o, &tree)) return 0;
  float* res = ArgVector(args, 4, kName);
  if (!res) return 0;
  if (!tree) {
    Put(res, {0, 0, 0});
    return 0;
  }
  const int k1 = ArgInt(args, 1), k2 = ArgInt(args, 2);
  if (!KeysOk({k1, k2}, kName)) return 0;
  tree->InterpolateKeys(k1, k2, ArgFloat(args, 3));
  tree->MatrixPalette();
  const int count = NodeCount(tree);
  CNode* node = count > 0 ? NodeOf(tree, rand() % count) : nullptr;
  if (!node) {
    Put(res, {0, 0, 0});
    return 0;
  }
  const CVector p = ByPalette(tree, node->Id, node->Pivot);
  if (Children(node) > 0) {
    const CNode* child = node->Childs[rand() % Children(node)];
    const float f = float(rand() % 1000) * 0.001f;
    const CVector q = child ? ByPalette(tree, node->Id, child->Pivot) : p;
    Put(res, p + (q - p) * f);
  } else {
    Put(res, p);
  }
  return 0;
}

int script_WOtree1(Variable* args) {
  static const char kName[] = "setWOTreeInterpolate";
  CObject3D* o = nullptr;
  CTree* tree = nullptr;
  if (!TreeOf(ArgInt(args, 0), kName, &o, &tree) || !tree) return 0;
  if (!KeysOk({ArgInt(args, 1), ArgInt(args, 2)}, kName)) return 0;
  tree->InterpolateKeys(ArgInt(args, 1), ArgInt(args, 2), ArgFloat(args, 3));
  tree->MatrixPalette();
  return 0;
}

int script_WOtree1b(Variable* args) {
  static const char kName[] = "setWOTreeTwoInterpolate";
  CObject3D* o = nullptr;
  CTree* tree = nullptr;
  if (!TreeOf(ArgInt(args, 0), kName, &o, &tree) || !tree) return 0;
  if (!KeysOk({ArgInt(args, 1), ArgInt(args, 2), ArgInt(args, 4), ArgInt(args, 5)}, kName)) return 0;
  tree->InterpolateKeysTwoAnim(ArgInt(args, 1), ArgInt(args, 2), ArgFloat(args, 3), ArgInt(args, 4),
                               ArgInt(args, 5), ArgFloat(args, 6), ArgFloat(args, 7));
  tree->MatrixPalette();
  return 0;
}

int script_WOtree2(Variable* args) {
  CObject3D* o = nullptr;
  CTree* tree = nullptr;
  if (!TreeOf(ArgInt(args, 0), "getWOTreeNBNode", &o, &tree)) return 0;
  return NodeCount(tree);
}

int script_WOtree3(Variable* args) {
  static const char kName[] = "getWOTreeNodePivot";
  CObject3D* o = nullptr;
  CTree* tree = nullptr;
  if (!TreeOf(ArgInt(args, 0), kName, &o, &tree) || !tree) return 0;
  float* p = ArgVector(args, 2, kName);
  if (!p) return 0;
  const CNode* node = NodeOf(tree, ArgInt(args, 1));
  Put(p, node ? ByPalette(tree, node->Id, node->Pivot) : CVector{0, 0, 0});
  return node ? 1 : 0;
}

int script_WOtree4(Variable* args) {
  CObject3D* o = nullptr;
  CTree* tree = nullptr;
  if (!TreeOf(ArgInt(args, 0), "getWOTreeNodeNBNext", &o, &tree)) return 0;
  const CNode* node = NodeOf(tree, ArgInt(args, 1));
  return node ? Children(node) : 0;
}

int script_WOtree5(Variable* args) {
  CObject3D* o = nullptr;
  CTree* tree = nullptr;
  if (!TreeOf(ArgInt(args, 0), "getWOTreeNodeIDNext", &o, &tree)) return 0;
  const CNode* node = NodeOf(tree, ArgInt(args, 1));
  const int next = ArgInt(args, 2);
  if (!node || next < 0 || next >= Children(node) || !node->Childs[next]) return -1;
  return node->Childs[next]->Id;
}
