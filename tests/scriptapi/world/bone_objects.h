// Objects the animation tests pose: a two-bone tree keyed at 3 and 5, and an
// added object of two vertices with two morph keys.
#pragma once

#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"

namespace world {

// A root and bone 1, whose key 3 turns it 40 degrees about z and key 5 80.
inline CTree* ArmTree() {
  CTree* t = new CTree;
  CNode* root = new CNode(nullptr, 0);
  CNode* arm = new CNode(root, 1);
  root->Add(arm);
  for (CNode* n : {root, arm}) n->Scale.Init(1, 1, 1);
  arm->KeyEuler[3] = CVector{0, 0, 40};
  arm->KeyEuler[5] = CVector{0, 0, 80};
  t->Root = root;
  t->NbEntriesCache = -1;
  return t;
}

// Two vertices with two morph keys: (0, 0, 0) with normal (0, 1, 0), then
// (0, 2, 0) with (1, 0, 0) for vertex 0; vertex 1 one higher. Their world
// normals are (0, 0, 1) and (1, 0, 0).
inline CObject3D* MorphObject() {
  CObject3D* o = new CObject3D;
  o->nVertices = 2;
  o->Vertices = new CVertex[2]();
  o->Vertices[0].NormCalc = CVector{0, 0, 1};
  o->Vertices[1].NormCalc = CVector{1, 0, 0};
  o->nKeys = 2;
  for (int k = 0; k < 2; ++k) {
    o->Keys[k] = new CShortVertex[2]();
    for (int i = 0; i < 2; ++i) {
      o->Keys[k][i].Stok = CVector{0, 2.0f * k + i, 0};
      o->Keys[k][i].Norm = k ? CVector{1, 0, 0} : CVector{0, 1, 0};
    }
  }
  o->Impostor = -1;
  return o;
}

}  // namespace world
