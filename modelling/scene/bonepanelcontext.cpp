// The bone panels' targets and shared endings.
#include "modelling/scene/bonepanelcontext.h"

#include "mesh/object/object3d.h"
#include "modelling/hooks.h"  // Required for: ModellingMessage()
#include "modelling/scene/boneeditor.h"
#include "scene/qel.h"

const char* const BONES_EDIT_PANEL = "Bones Edit";
const char* const BONES_AND_PROPS_PANEL = "Bones and Props";

bool BonePanelWorld(int i) { return i >= 0 && i < Scene.nbWorld && i < SCENE_OBJECTS && Scene.World[i]; }

int BonePanelObject() { return BonePanelWorld(Scene.Focus) ? Scene.Focus : -1; }

int BonePanelPrevious() { return BonePanelWorld(Scene.FocusOld) ? Scene.FocusOld : -1; }

CObject3D* BonePanelWorldObject(int i) { return BonePanelWorld(i) ? Scene.World[i] : nullptr; }

CTree* BonePanelTree(int i) {
  CTree* t = BonePanelWorld(i) ? Scene.WorldTrees[i] : nullptr;
  return t && t->Root ? t : nullptr;
}

CNode** BonePanelTempNodes(int i) { return BonePanelWorld(i) ? Scene.WorldNodes[i] : nullptr; }

int BonePanelTempCount(int i) {
  if (!BonePanelWorld(i)) return 0;
  const int n = Scene.WorldNodesCount[i];
  return n < 0 ? 0 : n > SCENE_NODES ? SCENE_NODES : n;
}

CNode* BonePanelBone(CTree* t, int id) {
  if (!t || !t->Root || id < 0) return nullptr;
  CNode* n = nullptr;
  t->ResetFlags();
  t->GetNodeById(t->Root, &n, id);
  return n;
}

CNode* BonePanelSelectedBone(int i) { return BonePanelBone(BonePanelTree(i), BonePanelPivot()); }

CNode* BonePanelPrevBone(int i) {
  return BonePanelBone(BonePanelTree(i), BoneEditorInt(BoneEditor.prevSelectedPivot, -1));
}

CNode* BonePanelSelectedTempNode(int i) {
  const int s = BonePanelTempNode();
  return s >= 0 && s < BonePanelTempCount(i) ? Scene.WorldNodes[i][s] : nullptr;
}

int BonePanelPivot() { return BoneEditorInt(BoneEditor.selectedPivot, -1); }
void BonePanelSetPivot(int id) { BoneEditorSet(BoneEditor.selectedPivot, id); }
int BonePanelTempNode() { return BoneEditorInt(BoneEditor.selectedTempNode, -1); }
void BonePanelSetTempNode(int slot) { BoneEditorSet(BoneEditor.selectedTempNode, slot); }

int BonePanelKey() {
  const int k = BoneEditorInt(BoneEditor.keyNum);
  return k < 0 ? 0 : k > 1023 ? 1023 : k;
}

void BonePanelRebuild(int i) {
  if (CObject3D* o = BonePanelWorldObject(i)) o->Modified = 1;
}

void BonePanelPoseDone(int i) {
  BoneEditorSet(BoneEditor.actSpace, 1);
  BoneEditorReleaseMouse();
  BonePanelRebuild(i);
}

void BonePanelNothing() { ModellingMessage("There is nothing to do with your selection."); }

void BonePanelMessage(const char* text) { ModellingMessage(text); }
