// Hand-made light shadow BSP nodes for tests: leaves and inner planes.
#pragma once

#include "scene/lighting/lightbsp.h"

namespace lbsp_nodes {

inline CBSPLightNode* Leaf(unsigned char type, unsigned char side = 0) {
  CBSPLightNode* n = new CBSPLightNode();
  n->Type = type;
  n->SidePlane = side;
  return n;
}

inline CBSPLightNode* Inner(float a, float b, float c, float d, CBSPLightNode* front, CBSPLightNode* back,
                            unsigned char side = 1) {
  CBSPLightNode* n = new CBSPLightNode();
  n->Type = 255;
  n->SidePlane = side;
  n->a = a, n->b = b, n->c = c, n->d = d;
  n->Child[0] = front;
  n->Child[1] = back;
  return n;
}

}  // namespace lbsp_nodes
