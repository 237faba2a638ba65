// Deleting temporary nodes while the mesh stays bound: leaves, the bones below
// a node, one node taken out of the slots, the clean-up of unused leaves, and
// small queries on bone chains.
#pragma once

#include "foundation/vector.h"
#include "modelling/bones/bonetree.h"  // Required for: CNode

class CObject3D;

// 1 when some vertex names id in binding slot 0 or 1.
int IsNode(const CObject3D* obj, int id);
// Deletes node id when it is a leaf, its vertices going to its parent; nodes
// marked with a negative Id and nodes node 0 does not reach go too. 1 when
// refused because the node has children (no change), else 0.
int DeleteNode(CObject3D* obj, CNode** nodes, short& count, int id);
// Deletes the leaves no vertex names, each slot once; sets Modified.
void SanitizerAndCleaning(CObject3D* obj, CNode** nodes, short& count);
// Deletes every node below node id and gives their vertices (slots 0 and 1)
// to it; slots naming no temporary node are left as they are.
void DeleteWOPivotsAfter(CObject3D* obj, CNode** nodes, short& count, int id);
// Takes node k out of the slots, the others keeping their order; child lists
// and all four binding slots follow the new positions, and what named k names
// its parent. The parent's entry that held k names the parent itself until the
// caller fills it. 1 when done; 0 and no change for a node without a parent.
int DeletePivotAndReplace(CObject3D* obj, CNode** nodes, short& count, int k);
// Merges node s, which must have exactly one child and a parent, into that
// parent: DeletePivotAndReplace, then the child takes s's place in the
// parent's children; sets Modified. 1 when done; 0 with the message "Not
// attached to a Node." otherwise.
int MergePrevNext(CObject3D* obj, CNode** nodes, short& count, int s);

// Steps along the only child while there is exactly one (0 for a leaf or a fork).
int CountNextNode(CNode* bone);
// The Pivot y of the bone where that chain ends.
float HauteurNextNode(CNode* bone);
// The running maximum of distances along the pivots below bone (see
// DistanceNextNode); each bone is walked once.
void DistanceNextNodeP(CNode* bone, float* m, CVector from, float a);
// The length of the chain below bone along its pivots; across forks the
// running maximum is carried into the branches that follow.
float DistanceNextNode(CNode* bone);
