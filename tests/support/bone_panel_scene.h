// A test editor for the bone panels: every field of BoneEditor points at a
// member (keys, mouse, selections, mini player, banks, panel item values kept
// in a map), the scene is emptied, and world objects with trees or temporary
// nodes are appended. Messages land in ModellingMessageText.
#pragma once

#include <string.h>

#include <map>
#include <string>
#include <utility>

#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "modelling/hooks.h"
#include "modelling/scene/boneeditor.h"
#include "scene/qel.h"
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected
#include "scene_tables.h"

// A chain of n bones along y: bone k at (0, k, 0), the child of bone k - 1.
inline CTree* BonePanelChain(int n) {
  CTree* t = new CTree();
  CNode* prev = nullptr;
  for (int k = 0; k < n; ++k) {
    CNode* b = new CNode(prev, k);
    b->SetPivot(0, (float)k, 0);
    if (prev)
      prev->Add(b);
    else
      t->Root = b;
    prev = b;
  }
  t->GrowMatrices(n);
  return t;
}

struct BonePanelEditor {
  int selectedTempNode = -1, nodeUnderMouse = -1, createLink = 0, deleteLink = 0, optimize = 0;
  int paintWeights = 0, doNotAffect = 0, key = 0, added = 0;
  int keys[512] = {};
  int buttons[2] = {1, 1};
  int mouseX = 0, mouseY = 0;
  int pivot = -1, prevPivot = -1, actSpace = 0;
  int miniplay = 0, start = 0, end = 0;
  float tMiniplay = 0;
  CObject3D* banks[4] = {};
  int bankNumber = 0, loadTreeOnlyAnim = 0, startXml = 0, endXml = 0;
  std::map<std::pair<std::string, int>, int> items;  // (panel, action id) -> value
  int undoId = -1;                                   // the last undo record's id

  static BonePanelEditor*& Current() {
    static BonePanelEditor* e = nullptr;
    return e;
  }

  // Points BoneEditor at this editor and empties the scene; the file services
  // stay null unless a test installs them.
  void Install() {
    Current() = this;
    EmptyScene();
    ModellingMessageText[0] = 0;
    TOGGLE_SELECTION = 0;
    memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
    Scene.FacesMode = Scene.VertexTagsMode = 0;
    BoneEditor = {};
    BoneEditor.selectedTempNode = &selectedTempNode;
    BoneEditor.selectionNodeTemp = &nodeUnderMouse;
    BoneEditor.createLink = &createLink;
    BoneEditor.deleteLink = &deleteLink;
    BoneEditor.optimize = &optimize;
    BoneEditor.paintWeights = &paintWeights;
    BoneEditor.doNotAffectTempNode = &doNotAffect;
    BoneEditor.keyNum = &key;
    BoneEditor.tabKeys = keys;
    BoneEditor.tabKeysCount = 512;
    BoneEditor.mouseButtons = buttons;
    BoneEditor.mouseX = &mouseX;
    BoneEditor.mouseY = &mouseY;
    BoneEditor.addedMode = &added;
    BoneEditor.selectedPivot = &pivot;
    BoneEditor.prevSelectedPivot = &prevPivot;
    BoneEditor.actSpace = &actSpace;
    BoneEditor.miniplay = &miniplay;
    BoneEditor.startKeyMiniplay = &start;
    BoneEditor.endKeyMiniplay = &end;
    BoneEditor.tMiniplay = &tMiniplay;
    BoneEditor.bankObject = banks;
    BoneEditor.bankSlots = 4;
    BoneEditor.bankObjNumber = &bankNumber;
    BoneEditor.itemValue = [](const char* panel, int id) {
      auto& m = Current()->items;
      auto it = m.find({panel, id});
      return it == m.end() ? 0 : it->second;
    };
    BoneEditor.setItemValue = [](const char* panel, int id, int value) { Current()->items[{panel, id}] = value; };
    BoneEditor.backupUndo = [](int id, int) { Current()->undoId = id; };
    BoneEditor.loadTreeOnlyAnim = &loadTreeOnlyAnim;
    BoneEditor.startXmlAnim = &startXml;
    BoneEditor.endXmlAnim = &endXml;
  }

  // Releases the scene (trees, nodes and objects) and the banks, and clears BoneEditor.
  void Remove() {
    for (CObject3D*& b : banks) {
      if (b) b->Free();
      delete b;
      b = nullptr;
    }
    BoneEditor = {};
    TOGGLE_SELECTION = 0;
    memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
    EmptyScene();
    Current() = nullptr;
  }

  // Appends world object o (the scene owns it) with tree t (may be null);
  // its index. The first appended becomes the selected object.
  int AddObject(CObject3D* o, CTree* t = nullptr) {
    const int i = AddWorld(o);
    Scene.WorldTrees[i] = t;
    if (i == 0) Scene.Focus = 0;
    return i;
  }
  // Appends temporary node n (slot = its Id) to world object i.
  void AddTempNode(int i, CNode* n) { Scene.WorldNodes[i][Scene.WorldNodesCount[i]++] = n; }

  void Hold(int key) { keys[key] = 1; }
  std::string Message() const { return ModellingMessageText; }
};
