// Lifetime of light shadow BSPs: release of trees, shallow copies.
#include "scene/lighting/lightbsp.h"

CBSPLight::CBSPLight()
    : NodeCount(0), Root(nullptr), LightObject(-1), TesselateValue(1.0f), ShadowFound(0), SharedTrees(0) {}

CBSPLight::~CBSPLight() { Free(); }

void CBSPLight::FreeNode(CBSPLightNode* n) {
  // Iterative over the front chain so that long plane chains use no deep stack.
  while (n) {
    FreeNode(n->Child[1]);
    CBSPLightNode* front = n->Child[0];
    delete n;
    n = front;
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
  Root = nullptr;
  SharedTrees = 0;
}

void CBSPLight::Duplicate(CBSPLight* source) {
  if (!source || source == this) return;
  Free();
  for (CElement<CBSPLightNode*>* e = source->Roots.First; e; e = e->next) Roots.Add(e->data);
  SharedTrees = 1;
}

bool CBSPLight::Lighted(const CVector& p) const {
  for (const CElement<CBSPLightNode*>* e = Roots.First; e; e = e->next) {
    const CBSPLightNode* n = e->data;
    if (!n) continue;
    while (n->Type == 255) {
      const CBSPLightNode* next = n->Child[n->a * p.x + n->b * p.y + n->c * p.z + n->d >= -SMALLF ? 0 : 1];
      if (!next) break;
      n = next;
    }
    if (n->Type != 1) return false;
  }
  return true;
}
