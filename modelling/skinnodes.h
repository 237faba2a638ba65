// The bones of a subtree gathered into one list, for the operations that
// change every bone of a skinned object at once.
#pragma once

#include "modelling/bonetree.h"  // Required for: CTree, CNode, TREE_MAX_IDS

enum { REC_NODES_MAX = TREE_MAX_IDS };
extern CNode* REC_NODES[REC_NODES_MAX];
extern int REC_NB_NODES;  // the caller sets it to 0 before the first call

// Appends node and every bone below it to REC_NODES, in depth-first order.
// The list stops growing when full; a bone already listed is not walked again.
void recursSkinNode(CTree* tree, CNode* node);
