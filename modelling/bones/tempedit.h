// Editing temporary nodes by hand: new and moved pivots from the mesh
// selection, deleting a node with its binding renumbered, the conversions
// between a row of temporary nodes and a bone tree, the base node, mirrored
// nodes, the translation steps and the "Nodes" steps over nodes and trees.
// The row is (nodes, count) with count at most TEMP_NODES_MAX; links may be
// anything (cycles, self links, nodes outside the row): the kernels follow
// only the children they need and never walk a cycle.
#pragma once

#include "foundation/vector.h"
#include "modelling/bones/bonetree.h"  // Required for: CNode, CTree

class CObject3D;

enum TempEditResult {
  TEMP_EDIT_DONE = 1,
  TEMP_EDIT_NOTHING = 0,        // nothing to act on: no change, no message
  TEMP_EDIT_FULL = -1,          // the row or the bones do not fit: no change
  TEMP_EDIT_NO_SELECTION = -2,  // no tagged face or vertex
  TEMP_EDIT_NO_NODE = -3,       // no selected node
};

// The mean position of the selection: in face mode the centroids of the
// tagged faces (tag2 non-zero, corners inside the vertex array), otherwise in
// vertex mode the tagged vertices. The number of faces or vertices taken.
int TempEditSelectionCentre(const CObject3D* obj, int faceMode, int vertexMode, CVector* centre);

// A new unlinked node at the selection's centre in slot count (its Id), the
// count grows by one. NO_SELECTION, FULL (256 nodes) or DONE.
int TempEditNewPivot(const CObject3D* obj, CNode** nodes, short& count, int faceMode, int vertexMode);
// The pivot of node `selected` moves to the selection's centre. NO_NODE,
// NO_SELECTION or DONE.
int TempEditReplacePivot(const CObject3D* obj, CNode** nodes, short count, int selected, int faceMode,
                         int vertexMode);

// Deletes node `selected`. The root with one child gives way to it (its
// vertices follow); a root with another number of children goes through
// DeleteFirstNode. Another node leaves its parent (the last node listing it),
// which takes its children and its vertices; without a parent its vertices go
// to node 0. The remaining nodes are renumbered by slot and binding slots 0
// and 1 follow. NOTHING for an empty row or a slot outside it, else DONE.
int TempEditDeletePivot(CObject3D* obj, CNode** nodes, short& count, int selected);

// Deletes every node of the row (each once) and empties it; the binding stays.
void TempEditDeleteNodes(CNode** nodes, short& count);

// The bones of tree become the row: node i for each id below the entry count,
// copying the bone of that id (pivot, name, pose, keys) and linking its
// children; the tree is freed and deleted (tree becomes null). *selectedSlot
// becomes the id selectedPivot when a bone has it. Nodes the row held before
// are deleted. FULL and no change above 256 entries, NOTHING without bones.
int TempEditTreeToNodes(CTree*& tree, CNode** nodes, short& count, int selectedPivot, int* selectedSlot);

// A new tree of the row's nodes: bone i copies node i and takes the children
// whose own first child is not node i (self links dropped), Prev set from the
// links, Root bone 0, one identity matrix a bone in Matrices and Reference,
// Position the object's Coo. The row is emptied. Null for an empty row.
CTree* TempEditNodesToTree(const CObject3D* obj, CNode** nodes, short& count);

// Node s takes slot and Id 0 and the former node 0 slot and Id s; every
// binding slot naming 0 names s and the reverse. NOTHING or DONE.
int TempEditBasePivot(CObject3D* obj, CNode** nodes, short count, int s);
// Node s moves, in world space under the object's placement, straight under
// the object's position at the height of the highest other node (-100000
// when there is none). NOTHING or DONE.
int TempEditBaseUnder(const CObject3D* obj, CNode** nodes, short count, int s);
// A new unlinked node at node s's pivot with x (axis 0) or z (axis 2) negated,
// appended to the row. NOTHING, FULL or DONE.
int TempEditSymmetry(CNode** nodes, short& count, int s, int axis);

// The step of a translation button: 1.0 with Option, 0.25 with the space bar,
// else 0.0125; the sign and axis of values 257 to 259 (+) and 513 to 515 (-).
// False for other values.
bool TempEditTranslation(unsigned int code, bool option, bool space, CVector* step);

// The "+" and "-" steps of the selection over a row of n nodes and a tree of
// n entries.
int TempEditNextSlot(int selected, int n);
int TempEditPrevSlot(int selected, int n);
int TempEditNextBone(int pivot, int n);
int TempEditPrevBone(int pivot, int n);
// The child of node with the most children (the first on a tie), or null
// when it has none.
CNode* TempEditSingleNext(CNode* node);
// The slot of the last node of the row listing node s as a child, or -1.
int TempEditParentSlot(CNode* const* nodes, int count, int s);
