// Lifetime of light shadow BSPs: release of trees, shallow copies sharing the index.
#include "scene/lighting/lightbsp.h"
#include "mesh/object/object3d.h"         // Required for: CVertex (work lists)
#include "mesh/polygons/triangulation.h"  // Required for: CShortFace (work lists)

#include <vector>

CBSPLight::CBSPLight()
    : NodeCount(0),
      Root(nullptr),
      LightObject(-1),
      ResultVertexCount(0),
      TesselateValue(1.0f),
      ShadowFound(0),
      SharedTrees(0) {}

CBSPLight::~CBSPLight() { Free(); }

void CBSPLight::FreeNode(CBSPLightNode* n) {
  // No stack: a node with a front child is turned below it (the child's back
  // side takes the node), one without is deleted and its back tree follows.
  while (n) {
    if (CBSPLightNode* front = n->Child[0]) {
      n->Child[0] = front->Child[1];
      front->Child[1] = n;
      n = front;
    } else {
      CBSPLightNode* back = n->Child[1];
      delete n;
      n = back;
    }
  }
}

void CBSPLight::Free() {
  if (!SharedTrees) {
    bool rootListed = false;
    for (CElement<CBSPLightNode*>* e = Roots.First; e; e = e->next) {
      if (e->data == Root) rootListed = true;
      FreeNode(e->data);
    }
    if (!rootListed) FreeNode(Root);
  }
  Roots.Free();
  LitFaces.clear();
  WorkVertices.clear();
  UnlitFaces.clear();
  Pieces.clear();
  Planes.clear();
  FacesToCut.clear();
  Root = nullptr;
  SharedTrees = 0;
  Extents.clear();
  QueryIndex.reset();
}

void CBSPLight::Duplicate(CBSPLight* source) {
  if (!source || source == this) return;
  Free();
  for (CElement<CBSPLightNode*>* e = source->Roots.First; e; e = e->next) Roots.Add(e->data);
  SharedTrees = 1;
  Extents = source->Extents;
  // The index belongs to the trees: the copy walks the same cells.
  QueryIndex = source->QueryIndex;
}
