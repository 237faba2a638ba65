// The shadow BSP of one light: a set of trees of shadow-volume planes. The scene
// owns one per light and per calculation thread; copies share the trees.
#pragma once

#include "foundation/list.h"
#include "foundation/vector.h"

struct CBSPLightNode {
  unsigned char Type;  // 255 inner node, 0 shadow leaf, 1 lit leaf
  unsigned char SidePlane;
  short Index;
  CBSPLightNode* Child[2];  // front, back
  float a, b, c, d;
};

class CBSPLight {
 public:
  int NodeCount;
  CBSPLightNode* Root;
  CList<CBSPLightNode*> Roots;
  int LightObject;
  float TesselateValue;
  int ShadowFound;
  unsigned char SharedTrees;  // 1 when Roots belong to another CBSPLight

  CBSPLight();
  ~CBSPLight();
  CBSPLight(const CBSPLight&) = delete;
  CBSPLight& operator=(const CBSPLight&) = delete;

  // Frees the trees unless they are shared and empties the lists.
  void Free();
  // Frees this object's own trees and list, then lists the source's trees
  // without copying them; null does nothing.
  void Duplicate(CBSPLight* source);
  static void FreeNode(CBSPLightNode* n);

  // True when every tree sends p to a lit leaf (a point on a plane, or within
  // SMALLF behind it, goes to the front side); true without trees.
  bool Lighted(const CVector& p) const;
};
