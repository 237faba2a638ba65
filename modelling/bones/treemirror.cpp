// Mirrors and scalings of a mesh with its bone tree.
#include "modelling/bones/treemirror.h"

#include "mesh/object/object3d.h"
#include "modelling/bones/skinnodes.h"  // Required for: recursSkinNode(), REC_NODES

namespace {

CVector Times(const CVector& p, const CVector& s) { return CVector{p.x * s.x, p.y * s.y, p.z * s.z}; }

}  // namespace

void ApplyScalingTree(CObject3D* obj, CTree* tree, const CVector& s, bool bones) {
  if (!obj) return;
  if (tree && bones) {
    REC_NB_NODES = 0;
    recursSkinNode(tree, tree->Root);
    for (int i = 0; i < REC_NB_NODES; ++i) {
      CNode* b = REC_NODES[i];
      b->Pivot = Times(b->Pivot, s);
      b->Translate = Times(b->Translate, s);
      for (int k = 0; k < NODE_KEYS; ++k) b->KeyTranslate[k] = Times(b->KeyTranslate[k], s);
    }
  }
  for (int i = 0; i < obj->nVertices; ++i) obj->Vertices[i].Stok = Times(obj->Vertices[i].Stok, s);
  if (((s.x < 0) + (s.y < 0) + (s.z < 0)) % 2 == 1) obj->InverseOrientation();
  obj->CalculateNormals(-1);
  obj->Modified = 1;
}

bool ApplyScalingTreeMulM(CObject3D*, CTree*, CVector) { return false; }
