// The live texts of "Bones Edit" and "Bones and Props", the sliders they feed
// back into the bone-editing state, the limb joints of the walk cycle, and the
// key reminders of "Keyboard shortcuts".
#include "editor/menus/mapperpanels.h"  // Required for: ReadMetaballSliders()
#include "editor/menus/menus.h"
#include "editor/menus/paneltexts.h"

#include <stdio.h>   // Required for: snprintf()
#include <string.h>  // Required for: strcmp(), strlen()

#include "editor/state/extra_undo.h"    // Required for: NB_SELECTED_VERTICES
#include "editor/state/extra_vframe.h"  // Required for: START_KEY_MINIPLAY, END_KEY_MINIPLAY
#include "editor/state/extra_vprims.h"  // Required for: SELECTED_TEMP_NODE
#include "editor/state/modes.h"         // Required for: KEYFRAMER_KEYNUM, SELECTED_PIVOT, *_MANIA
#include "editor/text/shaderhost.h"     // Required for: edscript
#include "editor/toolkit/panel.h"
#include "foundation/globals.h"  // Required for: ANIM
#include "foundation/matrix.h"   // Required for: ConvertMatrixToEulersVector()
#include "modelling/bones/bonetree.h"
#include "scene/qel.h"        // Required for: Scene
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION

int TAG_ACTIVE_CREATELINK = 0, TAG_ACTIVE_DELETELINK = 0, TAG_ACTIVE_OPTIMIZE = 0;
// Tree_elbow_L, Tree_elbow_R, Tree_knee_L and Tree_knee_R live with the walk dialog.
int aTree_elbow_L[TREE_JOINT_OBJECTS], aTree_elbow_R[TREE_JOINT_OBJECTS];
int aTree_knee_L[TREE_JOINT_OBJECTS], aTree_knee_R[TREE_JOINT_OBJECTS];

namespace {

#include "editor/menus/data/helptexts.inc"

// The current world object's index, -1 without one (or in added mode).
int CurrentWorld() {
  if (TOGGLE_ADDED) return -1;
  const int n = Scene.nbWorld < SCENE_OBJECTS ? Scene.nbWorld : SCENE_OBJECTS;
  if (Scene.Focus < 0 || Scene.Focus >= n || !Scene.World[Scene.Focus]) return -1;
  return Scene.Focus;
}

CTree* TreeOf(int wo) {
  CTree* t = wo >= 0 ? Scene.WorldTrees[wo] : nullptr;
  return t && t->Root ? t : nullptr;
}

int TempCount(int wo) {
  if (wo < 0) return 0;
  const int n = Scene.WorldNodesCount[wo];
  return n < 0 ? 0 : n > SCENE_NODES ? SCENE_NODES : n;
}

CNode* NodeById(CTree* t, int id) {
  if (!t || id < 0) return nullptr;
  CNode* n = nullptr;
  t->ResetFlags();
  t->GetNodeById(t->Root, &n, id);
  return n;
}

int Sons(const CNode* n) {
  if (!n) return 0;
  return n->NbChilds < 0 ? 0 : n->NbChilds > NODE_CHILD_SLOTS ? NODE_CHILD_SLOTS : n->NbChilds;
}

// "Childs: %d List:" and the sons' ids; a list that does not fit stops after
// its last whole id with " ...".
void SonList(char* out, int size, const CNode* n) {
  const int count = Sons(n);
  int len = snprintf(out, size, "Childs: %d List:", count);
  const int room = size - 5;  // " ..." and its end
  for (int k = 0; k < count; k++) {
    char id[16];
    const int w = snprintf(id, sizeof id, " %d", n->Childs[k] ? n->Childs[k]->Id : -1);
    if (len + w >= (k + 1 < count ? room : size)) {
      snprintf(out + len, size - len, " ...");
      return;
    }
    memcpy(out + len, id, w + 1);
    len += w;
  }
}

WItem* Item(const char* panel, int id) { return GetPanelItem(GetPanelByName(panel), id); }

void KeySliders() {
  WItem* edit = Item("Bones Edit", 32);
  WItem* props = Item("Bones and Props", 32);
  for (WItem* it : {edit, props})
    if (it && it->changed) {
      KEYFRAMER_KEYNUM = it->value;
      it->changed = false;
    }
  for (WItem* it : {edit, props})
    if (it) it->value = KEYFRAMER_KEYNUM;
}

int SonIndex(int value, int count) { return value < 0 ? 0 : value >= count ? count - 1 : value; }

void SonSlider(int wo) {
  WItem* son = Item("Bones Edit", 333);
  if (!son || wo < 0) return;
  if (CTree* t = TreeOf(wo)) {
    CNode* n = NodeById(t, SELECTED_PIVOT);
    const int count = Sons(n);
    son->second = count > 0 ? count - 1 : 0;
    if (n && son->changed) {
      son->changed = false;
      if (count > 0 && n->Childs[SonIndex(son->value, count)])
        SELECTED_PIVOT = n->Childs[SonIndex(son->value, count)]->Id;
      son->value = 0;
    }
    return;
  }
  const int temps = TempCount(wo);
  if (temps <= 0) return;
  if (SELECTED_TEMP_NODE < 0 || SELECTED_TEMP_NODE >= temps || !Scene.WorldNodes[wo][SELECTED_TEMP_NODE]) {
    son->second = 0;
    return;
  }
  CNode* n = Scene.WorldNodes[wo][SELECTED_TEMP_NODE];
  const int count = Sons(n);
  son->second = count > 0 ? count - 1 : 0;
  if (!son->changed) return;
  son->changed = false;
  if (count > 0) {
    const CNode* s = n->Childs[SonIndex(son->value, count)];
    for (int i = 0; s && i < temps; i++)
      if (Scene.WorldNodes[wo][i] == s) SELECTED_TEMP_NODE = i;
  }
  son->value = 0;
}

void TempNodeTexts(int wo) {
  const int count = TempCount(wo);
  if (count <= 0) {
    snprintf(PANEL4_info2, PANEL_TEXT_SIZE, ". . .");
    return;
  }
  if (SELECTED_TEMP_NODE >= count) SELECTED_TEMP_NODE = 0;
  if (SELECTED_TEMP_NODE < 0) {
    snprintf(PANEL4_info2, PANEL_TEXT_SIZE, "Select: %d / Nodes: %d", SELECTED_TEMP_NODE, count);
    return;
  }
  const CNode* n = Scene.WorldNodes[wo][SELECTED_TEMP_NODE];
  if (!n) {
    snprintf(PANEL4_info2, PANEL_TEXT_SIZE, "Select: %d / Nodes: %d", SELECTED_TEMP_NODE, count);
    return;
  }
  snprintf(PANEL4_info2, PANEL_TEXT_SIZE, "Select: %d [id:%d]/ Nodes: %d", SELECTED_TEMP_NODE, n->Id, count);
  SonList(PANEL4_info4, PANEL_TEXT_SIZE, n);
  snprintf(PANEL4_info10, PANEL_TEXT_SIZE, "[%.*s]", (int)sizeof n->Name, n->Name);
  snprintf(PANEL4_info11, PANEL_TEXT_SIZE, "(%4.4f,%4.4f,%4.4f)", n->Pivot.x, n->Pivot.y, n->Pivot.z);
}

}  // namespace

void ManagePanel4() {
  ReadMetaballSliders();
  KeySliders();
  const int wo = CurrentWorld();
  SonSlider(wo);
  if (WItem* it = Item("Bones Edit", 62)) START_KEY_MINIPLAY = it->value;
  if (WItem* it = Item("Bones Edit", 63)) END_KEY_MINIPLAY = it->value;

  const char* act = "Act: <none>";
  if (TAG_ACTIVE_CREATELINK) act = "Act: Create Link";
  if (TAG_ACTIVE_DELETELINK && TAG_ACTIVE_OPTIMIZE == 0) act = "Act: Delete Link";
  if (TAG_ACTIVE_DELETELINK && TAG_ACTIVE_OPTIMIZE == 1) act = "Act: Optimize Link";
  snprintf(PANEL4_info, PANEL_TEXT_SIZE, "%s", act);

  PANEL1_nodetree[0] = 0;
  for (char* s : {PANEL4_info4, PANEL4_info10, PANEL4_info11}) snprintf(s, PANEL_TEXT_SIZE, ". . .");
  TempNodeTexts(wo);

  snprintf(PANEL4_info3, PANEL_TEXT_SIZE, "Mode : <none>");
  if (TempCount(wo) > 0) snprintf(PANEL4_info3, PANEL_TEXT_SIZE, "Mode : Temporary Nodes");
  CTree* tree = TreeOf(wo);
  CNode* pivot = nullptr;
  CVector angles{0, 0, 0};
  if (tree) {
    const int n = tree->NbEntries();
    pivot = NodeById(tree, SELECTED_PIVOT);
    if (pivot) {
      snprintf(PANEL4_info2, PANEL_TEXT_SIZE, "Nodes: %d Selected: %d \"%.*s\"", n, pivot->Id,
               (int)sizeof pivot->Name, pivot->Name);
      SonList(PANEL4_info4, PANEL_TEXT_SIZE, pivot);
    } else {
      snprintf(PANEL4_info2, PANEL_TEXT_SIZE, "Nodes: %d Selected: %d", n, SELECTED_PIVOT);
    }
    snprintf(PANEL4_info3, PANEL_TEXT_SIZE, "Mode : Tree Nodes");
    if (SELECTED_PIVOT >= 0) {
      if (pivot) angles = pivot->Euler;
      snprintf(PANEL1_nodetree, PANEL_TEXT_SIZE, "Tree key: %d, node: %d of %d", KEYFRAMER_KEYNUM, SELECTED_PIVOT, n);
    }
  }
  snprintf(PANEL4_info5, PANEL_TEXT_SIZE, "Key number: %d", KEYFRAMER_KEYNUM);

  PANEL4_info5X[0] = 0;
  if (tree && SELECTED_PIVOT >= 0) {
    if (pivot)
      snprintf(PANEL4_info5X, PANEL_TEXT_SIZE, "%3.3f %3.3f %3.3f", pivot->Translate.x, pivot->Translate.y,
               pivot->Translate.z);
    else
      SELECTED_PIVOT = -1;
  }
  snprintf(PANEL4_info6, PANEL_TEXT_SIZE, "RX:%3.3f RY:%3.3f RZ:%3.3f", angles.x, angles.y, angles.z);

  if (tree && pivot) {
    tree->MatrixPalette();
    CVector e{0, 0, 0};
    if (tree->Matrices && pivot->Id >= 0 && pivot->Id < tree->MatrixCount)
      ConvertMatrixToEulersVector(tree->Matrices[pivot->Id], &e);
    snprintf(PANEL4_info7, PANEL_TEXT_SIZE, "PIVOT X:%3.3f Y:%3.3f Z:%3.3f", pivot->Pivot.x, pivot->Pivot.y,
             pivot->Pivot.z);
    snprintf(PANEL4_info8, PANEL_TEXT_SIZE, "EULERS X:%3.3f Y:%3.3f Z:%3.3f", e.x, e.y, e.z);
    snprintf(PANEL4_info9, PANEL_TEXT_SIZE, "TRANS X:%3.3f Y:%3.3f Z:%3.3f", pivot->Translate.x,
             pivot->Translate.y, pivot->Translate.z);
  } else {
    for (char* s : {PANEL4_info7, PANEL4_info8, PANEL4_info9}) snprintf(s, PANEL_TEXT_SIZE, "...");
  }
}

void StoreTreeNamesAndNums() {
  const int wo = Scene.Focus;
  if (wo < 0 || wo >= TREE_JOINT_OBJECTS || wo >= SCENE_OBJECTS || !TreeOf(wo)) return;
  aTree_elbow_L[wo] = Tree_elbow_L;
  aTree_elbow_R[wo] = Tree_elbow_R;
  aTree_knee_L[wo] = Tree_knee_L;
  aTree_knee_R[wo] = Tree_knee_R;
}

void UpdateTreeNamesAndNums() {
  const int wo = Scene.Focus;
  if (wo < 0 || wo >= TREE_JOINT_OBJECTS || wo >= SCENE_OBJECTS) return;
  CTree* t = TreeOf(wo);
  if (!t) {
    Tree_elbow_L = Tree_elbow_R = Tree_knee_L = Tree_knee_R = 0;
    aTree_elbow_L[wo] = aTree_elbow_R[wo] = aTree_knee_L[wo] = aTree_knee_R[wo] = 0;
    return;
  }
  Tree_elbow_L = aTree_elbow_L[wo];
  Tree_elbow_R = aTree_elbow_R[wo];
  Tree_knee_L = aTree_knee_L[wo];
  Tree_knee_R = aTree_knee_R[wo];
  const struct {
    const char* name;
    int* joint;
  } joints[] = {{"L_elbow", &Tree_elbow_L}, {"R_elbow", &Tree_elbow_R}, {"L_knee", &Tree_knee_L}, {"R_knee", &Tree_knee_R}};
  const int n = t->NbEntries();
  for (int id = 0; id < n; id++) {
    const CNode* node = NodeById(t, id);
    if (!node) continue;
    for (const auto& j : joints)
      if (!strncmp(node->Name, j.name, sizeof node->Name)) *j.joint = id;
  }
}

const char* HelpTextLine(int text, int line) {
  if (text < 0 || text >= HELP_TEXTS || line < 0 || line >= PANEL3_LINES) return "";
  const char* s = HELP_TEXT[text][line];
  return s ? s : "";
}

int HelpTextForMode() {
  const int wo = CurrentWorld();
  if (ANIM == 1) return 13;
  if (TOGGLE_POZADDED) return 12;
  if (BRUSH_MANIA) return 9;
  if (SCULPT_MANIA) return 10;
  if (TOGGLE_SELECTION) return 8;
  if (edscript) return 7;
  if (SPRAY_MANIA) return 5;
  if (MAPPEREDIT_MANIA) return 4;
  if (Scene.FacesMode) return 6;
  if (Scene.FaceCreationMode) return 3;
  if (NB_SELECTED_VERTICES > 0) return 2;
  if (wo >= 0 && (TreeOf(wo) || TempCount(wo) > 0)) return 11;
  return 0;
}

void ManagePanel3() {
  const int text = HelpTextForMode();
  for (int line = 0; line < PANEL3_LINES; line++)
    snprintf(PANEL3_infos[line], PANEL_TEXT_SIZE, "%s", HelpTextLine(text, line));
}
