// The bones of a subtree gathered into REC_NODES.
#include "modelling/skinnodes.h"

CNode* REC_NODES[REC_NODES_MAX];
int REC_NB_NODES = 0;

static bool Listed(const CNode* node) {
  for (int i = 0; i < REC_NB_NODES; ++i)
    if (REC_NODES[i] == node) return true;
  return false;
}

void recursSkinNode(CTree* tree, CNode* node) {
  if (!node || REC_NB_NODES < 0 || REC_NB_NODES >= REC_NODES_MAX || Listed(node)) return;
  REC_NODES[REC_NB_NODES++] = node;
  const int n = node->NbChilds < 0 ? 0 : node->NbChilds > NODE_CHILD_SLOTS ? NODE_CHILD_SLOTS : node->NbChilds;
  for (int k = 0; k < n; ++k) recursSkinNode(tree, node->Childs[k]);
}
