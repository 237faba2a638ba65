// Mirrors and scalings of a mesh with its bone tree.
#include "modelling/bones/treemirror.h"

#include "mesh/object/object3d.h"
#include "modelling/bones/skinnodes.h"  // Required for: recursSkinNode(), REC_NODES

namespace {

CVector MirrorTimes(const CVector& p, const CVector& s) { return CVector{p.x * s.x, p.y * s.y, p.z * s.z}; }

// Euler angles of Euler·quaternion with the mirror's sign pattern on axis m.
CVector MirrorRotation(const CVector& euler, const CQuaternion& q, int m) {
  CMatrix M;
  M.Id();
  M.RotationDegre(euler);
  M.Mq(q);
  float a, b, c;
  M.EulersDegrees(&a, &b, &c);
  if (m == 1) return CVector{a, -b, -c};
  if (m == 2) return CVector{-a, b, -c};
  return CVector{-a, -b, c};
}

}  // namespace

void ApplyScalingTree(CObject3D* obj, CTree* tree, const CVector& s, bool bones) {
  if (!obj) return;
  if (tree && bones) {
    REC_NB_NODES = 0;
    recursSkinNode(tree, tree->Root);
    for (int i = 0; i < REC_NB_NODES; ++i) {
      CNode* b = REC_NODES[i];
      b->Pivot = MirrorTimes(b->Pivot, s);
      b->Translate = MirrorTimes(b->Translate, s);
      for (int k = 0; k < NODE_KEYS; ++k) b->KeyTranslate[k] = MirrorTimes(b->KeyTranslate[k], s);
    }
  }
  for (int i = 0; i < obj->nVertices; ++i) obj->Vertices[i].Stok = MirrorTimes(obj->Vertices[i].Stok, s);
  if (((s.x < 0) + (s.y < 0) + (s.z < 0)) % 2 == 1) obj->InverseOrientation();
  obj->CalculateNormals(-1);
  obj->Modified = 1;
}

bool ApplyScalingTreeMulM(CObject3D* obj, CTree* tree, CVector s, bool shift) {
  if (!obj || !AllFaceCornersValid(*obj)) return false;
  if ((s.x < 0) + (s.y < 0) + (s.z < 0) != 1) return false;
  int m = 0;
  if (s.x < 0) m = 1;
  if (s.y < 0) m = 2;
  if (s.z < 0) m = 3;
  if (tree && !shift) {
    REC_NB_NODES = 0;
    recursSkinNode(tree, tree->Root);
    for (int i = 0; i < REC_NB_NODES; ++i) {
      CNode* b = REC_NODES[i];
      b->Pivot = MirrorTimes(b->Pivot, s);
      b->Translate = MirrorTimes(b->Translate, s);
      for (int k = 0; k < NODE_KEYS; ++k) {
        b->KeyTranslate[k] = MirrorTimes(b->KeyTranslate[k], s);
        b->KeyEuler[k] = MirrorRotation(b->KeyEuler[k], b->KeyQuaternion[k], m);
        b->KeyQuaternion[k].Id();
      }
      b->Euler = MirrorRotation(b->Euler, b->Quaternion, m);
      b->Quaternion.Id();
    }
  }
  for (int i = 0; i < obj->nVertices; ++i) obj->Vertices[i].Stok = MirrorTimes(obj->Vertices[i].Stok, s);
  obj->InverseOrientation();
  obj->CalculateNormals(-1);
  obj->Modified = 1;
  return true;
}
