// The shared node lists of the bone tools and the binding operations on them:
// REC_NODES, the working list every tool rebuilds before use, and NODENEXTS,
// a subtree with its depth.
#pragma once

#include "modelling/bones/bonetree.h"  // Required for: CTree, CNode

class CObject3D;

enum { REC_NODES_MAX = 1024 };
extern CNode* REC_NODES[REC_NODES_MAX];
extern int REC_NB_NODES;  // the caller sets it to 0 before the first call
extern CNode* NODENEXTS[REC_NODES_MAX];
extern int N_NODENEXTS;      // the caller sets both to 0 before the first call
extern int NODENEXTS_DEPTH;
// The node table of the generated trees: nRNT_Nodes nodes, bone numbers below
// it are valid.
enum { RNT_NODES_MAX = 1024 };
extern CNode* RNT_Nodes[RNT_NODES_MAX];
extern int nRNT_Nodes;

// Appends the tree's bones from node on, depth-first preorder, each id once
// (clears the tree's Visited flags when node is its Root; children equal to
// Root are skipped). Appends stop when the list is full.
void recursSkinNode(CTree* tree, CNode* node);
// Appends node and its children's subtrees in Childs order (preorder). A bone
// already reached in this call is not walked again, so a cycle of links ends.
void nodingSkinNode(CNode* node);
// Appends node and its subtree to NODENEXTS; NODENEXTS_DEPTH rises to the depth
// of the deepest bone (node at depth). Same walk as nodingSkinNode.
void NEXTS(int depth, CNode* node);

// Every slot of every vertex naming `from` (as 16 bits) names `to`.
void ReplaceIndexC(CObject3D* obj, int from, int to);
// The largest side of the box of the Stok positions of the vertices naming id
// in any slot; -20,000,000 when none does.
float SizeIndex(CObject3D* obj, int id);
// The parent of REC_NODES[k]: the last listed bone whose Childs hold it; null
// for none or k outside the list.
CNode* PREV_RECNODES(int k);
