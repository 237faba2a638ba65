#include "scriptapi/objects/bonechain.h"

#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "modelling/bones/inversecinematic.h"
#include "scene/qel.h"
#include "scriptapi/builtin.h"

CTree* ScriptWorldTree(int wo, const char* name) {
  if (!ScriptWorldObject(wo, name)) return nullptr;
  CTree* t = ActualScene->WorldTrees[wo];
  return t && t->Root ? t : nullptr;
}

bool ScriptBoneKeysOk(int k1, int k2, const char* name) {
  for (int k : {k1, k2}) {
    if (k < 0 || k >= BONE_KEY_FRAMES) {
      ScriptRefuseOverbounds(name, k, BONE_KEY_FRAMES);
      return false;
    }
  }
  return true;
}

int ScriptNodeCount(CTree* tree) {
  int count = 0;
  if (tree && tree->Root) tree->GetNbEntries(tree->Root, &count);
  return count;
}

CNode* ScriptNodeOf(CTree* tree, int id, int count) {
  if (!tree || !tree->Root || id < 0 || id >= count) return nullptr;
  CNode* node = nullptr;
  tree->GetNodeById(tree->Root, &node, id);
  return node;
}

bool ScriptChain(CTree* tree, CNode* node) {
  if (BuildBoneChain(node, tree->Root) <= 0) return false;
  CalcMatricesAndLengths();
  return true;
}

CVector ScriptChainDirection() {
  if (nlist < 2) return CVector{0, 0, 0};
  return CVector{positions[0].x - positions[1].x, positions[0].y - positions[1].y, positions[0].z - positions[1].z};
}

bool ScriptPalette(const CTree* tree, int id, CMatrix* out) {
  if (!tree->Matrices || id < 0 || id >= tree->MatrixCount) return false;
  *out = tree->Matrices[id];
  return true;
}

CVector ScriptPosedVertex(const CObject3D* o, const CTree* tree, int i) {
  const CVertex& v = o->Vertices[i];
  const int bone = BoneIndex(v, 0);
  CMatrix m;
  if (bone == 65535 || !ScriptPalette(tree, bone, &m)) return v.Stok;
  return v.Stok * m;
}

CVector ScriptEulerDegrees(const CMatrix& m) {
  float x, y, z;
  m.Eulers(&x, &y, &z);
  return CVector{x * 57.295776f, y * 57.295776f, z * 57.295776f};
}

CVector ScriptTurn(const CVector& v, const CMatrix& m) {
  return CVector{v.x * m.m[0] + v.y * m.m[4] + v.z * m.m[8], v.x * m.m[1] + v.y * m.m[5] + v.z * m.m[9],
                 v.x * m.m[2] + v.y * m.m[6] + v.z * m.m[10]};
}
