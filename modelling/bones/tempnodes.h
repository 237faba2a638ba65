// Temporary nodes: the loose bones a world object carries before they become
// a tree, kept in a table of up to 256 slots where each node's Id is its slot.
// Vertices name them through binding slots 0 and 1. The kernels take the
// object with its table and count; every walk over the links marks the nodes
// it reached and stops at a cycle.
#pragma once

#include "modelling/bones/bonetree.h"  // Required for: CNode

class CObject3D;

enum { TEMP_NODES_MAX = 256 };

// Each child's Prev becomes its parent, depth-first from node. A child already
// on the walk's path (a cycle) keeps its Prev and is not walked again; a child
// shared by two parents takes the later one.
void SetPrev(CNode* node);
// Sets Tag 1 on node and every node below it.
void recursPivotsTag(CNode* node);
// Removes node from the table: it leaves every child list, the last node moves
// into its slot (Id and the vertices naming it follow) and the count drops.
// The deleted node's own vertices keep their index: callers re-point them
// first. 1 when deleted; 0 and no change when node is not in the table.
int deleteNode(CObject3D* obj, CNode** nodes, short& count, CNode* node);
// The vertices naming node or a node below it in slot 0 or 1 name index; the
// nodes below node get Id -1 (node keeps its Id).
void RecursReplaceNodingNode(CObject3D* obj, int index, CNode* node);
// The vertices naming `from` in slot 0 or 1 name `to`.
void ReplaceNodingIndex(CObject3D* obj, int from, int to);
// Clears binding slots 2 and 3 (index and weight) of every vertex.
void FormatIndicesAndWeights(CObject3D* obj);
// Pivot, current pose and the 1024 keys of the four channels; not the id,
// name, links, saved pose or oscillation.
void CopyDataNode(CNode* dst, const CNode* src);

// Replaces the chain of single-child nodes between upper and lower (upper
// above lower) by a direct link: the nodes between are deleted, their vertices
// go to upper, and unless upper is node 0 their first 256 key rotations and
// translations are combined into upper's. Refused with a message when more
// than one child list names lower. 1 when the link was made; 0 and no change
// when refused, when the nodes are not on one single-child chain, or when the
// object has faces with corners outside its vertex array.
int OptimizeNode(CObject3D* obj, CNode** nodes, short& count, CNode* upper, CNode* lower);
// Whether the kernels may edit obj's binding: a null object has none to edit;
// an object with a face corner outside its vertex array is refused.
bool TempNodesMeshUsable(const CObject3D* obj);
