// The temporary nodes of the scene's world objects: the click handler of the
// temporary-node mode, node picking under the mouse, and the world-object
// forms of the node deletion, reduction and straightening tools (each picks
// world object i with its temporary-node table and does nothing for an index
// that names no world object).
#pragma once

#include "foundation/vector.h"
#include "modelling/bones/bonetree.h"  // Required for: CNode

// The left-button click on a temporary node of the selected world object:
// performs the armed link action (link, unlink, straighten, merge) between the
// selected node and the node under the mouse, then selects the latter unless
// weights are painted or the view is being turned. 1 when the left button is
// down over a temporary node, else 0.
int SelectionTempNode();
// The selected world object's temporary node under the mouse (the nearest to
// the camera of those hit), or -1; -1 also while Shift, Control, Alt or Space
// is held, in added-object mode, or when the object has a tree.
int TestSelectionTempNode();
// 1 when point lies in front of the camera and the mouse is within radius,
// scaled by the view's focal length over the point's depth, of its projection.
int closeNode(CVector point, float radius);

int OptimizeNode(int i, CNode* upper, CNode* lower);
int deleteNode(int i, CNode* node);
int IsNode(int i, int id);
int DeleteNode(int i, int id);
void SanitizerAndCleaning(int i);
void DeleteWOPivotsAfter(int i, int id);
int DeletePivotAndReplace(int i, int k);
int MergePrevNext(int i, int s);
void ReduceTreeStrictClose(int i);
void ReduceTreeEnding(int i, int keepKeys, int target);
void ReduceTreeEndingFromSelected(int i, int keepKeys, int target, int selected);
void ReduceTreeEndingFromSelectedLast(int i, int keepKeys, int target, int selected);
void ReduceTreeSons(int i);
void DeleteFirstNode(int i);
void MergeNode(int i, CNode* parent, CNode* child);
// A removed bone also resets the selected temporary node to 0.
int OPTIMIZEBONES(int i);
int OPTIMIZEBONESMORE(int i);
int SUBDIVISEBONES(int i);
