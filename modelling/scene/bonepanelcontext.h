// What the bone panels' commands act on: the selected world object (the
// scene's Focus), its bone tree, its temporary nodes, the selected bone and
// temporary node, and the shared endings of a command.
#pragma once

#include "modelling/bones/bonetree.h"  // Required for: CTree, CNode

class CObject3D;

// The two panels' titles, for their item values.
extern const char* const BONES_EDIT_PANEL;       // "Bones Edit"
extern const char* const BONES_AND_PROPS_PANEL;  // "Bones and Props"

// Whether i names a world object of the scene.
bool BonePanelWorld(int i);
// The selected world object's index (the scene's Focus), or -1 when it names
// no world object.
int BonePanelObject();
// The previously selected world object's index (FocusOld), or -1.
int BonePanelPrevious();
// World object i (null outside the table), its tree (null without one or with
// a tree without a root), its temporary node row and count (0 to 256).
CObject3D* BonePanelWorldObject(int i);
CTree* BonePanelTree(int i);
CNode** BonePanelTempNodes(int i);
int BonePanelTempCount(int i);
// The bone of tree t whose Id is id, or null.
CNode* BonePanelBone(CTree* t, int id);
// The selected bone (Id SELECTED_PIVOT) and the previously selected one of
// world object i's tree, or null.
CNode* BonePanelSelectedBone(int i);
CNode* BonePanelPrevBone(int i);
// The selected temporary node of world object i, or null.
CNode* BonePanelSelectedTempNode(int i);
// Selections and the current key through the editor record.
int BonePanelPivot();
void BonePanelSetPivot(int id);
int BonePanelTempNode();
void BonePanelSetTempNode(int slot);
int BonePanelKey();  // KEYFRAMER_KEYNUM, clamped to 0..1023
// Object i's vertex buffer is rebuilt (its Modified byte set).
void BonePanelRebuild(int i);
// The end of a pose edit: ACT_SPACE 1, both mouse buttons up, object i rebuilt.
void BonePanelPoseDone(int i);
// "There is nothing to do with your selection." and other refusals.
void BonePanelNothing();
void BonePanelMessage(const char* text);
