// Simplifying and refining the temporary nodes of an object while its mesh
// stays bound: merging coincident bones, eating bone ends, splitting crowded
// forks, dropping an extra root, straightening and subdividing chains. Most
// tools end with the renumbering: the nodes reached from the root, in
// preorder, become the table, and the binding follows.
#pragma once

#include "modelling/bones/bonetree.h"  // Required for: CNode

class CObject3D;

// Appends bone and its subtree to REC_NODES (preorder, each bone once); each
// bone's Flag becomes flag, and 1 below the bone whose Id is `selected`.
void nodingSkinNodeSel(CNode* bone, int selected, int flag);
// The same, setting each bone's Prev to the bone it was reached from (null for
// the first).
void nodingSkinNodeSelP(CNode* bone, int selected, int flag);

// The renumbering: the nodes reached from root become slots 0 onwards with
// their position as Id and Mark cleared; every binding slot naming an old slot
// names its node's new position, or 0 (the root) for a node no longer reached,
// which is deleted; values at or above the old count (65535, 6666) stay.
// Sets Modified when `changed`.
void RenumberNoding(CObject3D* obj, CNode** nodes, short& count, CNode* root, bool changed);

// Merges coincident bones (closer than SMALLF2) in three passes, then drops an extra root above the
// mesh; renumbers.
void ReduceTreeStrictClose(CObject3D* obj, CNode** nodes, short& count);
// Eats one layer of bone ends into their parents (the root's leaves stay),
// stopping at `target` bones; with keepKeys the parent takes the end's keys.
void ReduceTreeEnding(CObject3D* obj, CNode** nodes, short& count, int keepKeys, int target);
// The same below the selected node only.
void ReduceTreeEndingFromSelected(CObject3D* obj, CNode** nodes, short& count, int keepKeys, int target, int selected);
// One pass below the selected node: a leaf whose parent has no other child
// gives its vertices to the parent and leaves the tree.
void ReduceTreeEndingFromSelectedLast(CObject3D* obj, CNode** nodes, short& count, int keepKeys, int target,
                                      int selected);
// Limits every bone to 16 children by grouping the first ones under new bones
// at its pivot; no bone is added past the table's 256 slots.
void ReduceTreeSons(CObject3D* obj, CNode** nodes, short& count);
// Detaches the root's leaf children; a root then left with one child gives way
// to it. Renumbers and sets Modified.
void DeleteFirstNode(CObject3D* obj, CNode** nodes, short& count);
// Child (one of parent's children) is merged into parent: its vertices and
// children go to parent. Renumbers in every case (Modified left alone).
void MergeNode(CObject3D* obj, CNode** nodes, short& count, CNode* parent, CNode* child);
// Removes the straightest short bone of one child (shorter than 0.1, or 0.25,
// of the mesh radius, straighter than 0.8) with OptimizeNode. 1 when removed.
int OPTIMIZEBONES(CObject3D* obj, CNode** nodes, short& count);
int OPTIMIZEBONESMORE(CObject3D* obj, CNode** nodes, short& count);
// Cuts each chain corner into two points a third of the way to its neighbours;
// stops adding at 256 nodes. Returns the nodes added.
int SUBDIVISEBONES(CObject3D* obj, CNode** nodes, short& count);
