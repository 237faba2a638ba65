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
  // Explicit stack: front tree, back tree, then the node itself.
  if (!n) return;
  struct Item {
    CBSPLightNode* node;
    bool expanded;
  };
  std::vector<Item> stack;
  stack.push_back({n, false});
  while (!stack.empty()) {
    Item& top = stack.back();
    CBSPLightNode* node = top.node;
    if (top.expanded) {
      stack.pop_back();
      delete node;
      continue;
    }
    top.expanded = true;
    if (node->Child[1]) stack.push_back({node->Child[1], false});
    if (node->Child[0]) stack.push_back({node->Child[0], false});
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
