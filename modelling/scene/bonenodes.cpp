// The temporary nodes of the scene's world objects.
#include "modelling/scene/bonenodes.h"

#include <math.h>

#include "mesh/object/object3d.h"
#include "modelling/bones/nodedelete.h"
#include "modelling/bones/nodereduce.h"
#include "modelling/bones/tempnodes.h"
#include "modelling/hooks.h"  // Required for: ModellingMessage()
#include "modelling/scene/boneeditor.h"
#include "render/api.h"
#include "scene/qel.h"

namespace {

// World object i with its table; false when i names none or its count is
// outside the table.
struct BoneNodesWorld {
  CObject3D* obj;
  CNode** nodes;
  short* count;
};

bool BoneNodesPick(int i, BoneNodesWorld& w) {
  if (i < 0 || i >= Scene.nbWorld || i >= SCENE_OBJECTS || !Scene.World[i]) return false;
  w.obj = Scene.World[i];
  w.nodes = Scene.WorldNodes[i];
  w.count = &Scene.WorldNodesCount[i];
  return *w.count >= 0 && *w.count <= TEMP_NODES_MAX;
}

// Whether the child count lies within the child slots (Add and Del read them all).
bool BoneNodesLinksSound(const CNode* n) { return n->NbChilds >= 0 && n->NbChilds <= NODE_CHILD_SLOTS; }

// The view-space position of a world point and its screen position.
bool BoneNodesProject(C3DAPIBASE* api, const CVector& view, CVector& screen) {
  if (!(view.z > 0)) return false;
  CVector4 v;
  v.Init(view);
  v = v * api->proj;
  if (v.w != 0) {
    const float k = 1.0f / v.w;
    v.x *= k, v.y *= k, v.z *= k, v.w = 1;
  }
  v = v * api->screen;
  screen = CVector{v.x, v.y, v.z};
  return true;
}

}  // namespace

int SelectionTempNode() {
  const int* buttons = BoneEditor.mouseButtons;
  if (!buttons || !buttons[0]) return 0;
  const int c = BoneEditorInt(BoneEditor.selectionNodeTemp, -1);
  if (c < 0) return 0;
  const int s = BoneEditorInt(BoneEditor.selectedTempNode, -1);
  BoneNodesWorld w;
  const bool world = BoneNodesPick(Scene.Focus, w);
  const int count = world ? *w.count : 0;
  CNode* n = world && c < count ? w.nodes[c] : nullptr;
  CNode* m = world && s >= 0 && s < count ? w.nodes[s] : nullptr;
  if (BoneEditorInt(BoneEditor.createLink)) {
    BoneEditorSet(BoneEditor.createLink, 0);
    if (c != s && n && m && BoneNodesLinksSound(m) && !m->Add(n)) ModellingMessage("You can not link this bone twice.");
  }
  bool select = true;
  if (BoneEditorInt(BoneEditor.deleteLink) && BoneEditorInt(BoneEditor.optimize) == 0) {
    BoneEditorSet(BoneEditor.deleteLink, 0);
    if (c != s && n && m && BoneNodesLinksSound(m)) m->Del(n);
  }
  if (BoneEditorInt(BoneEditor.deleteLink) && BoneEditorInt(BoneEditor.optimize) == 1) {
    BoneEditorSet(BoneEditor.deleteLink, 0);
    BoneEditorSet(BoneEditor.optimize, 0);
    if (c != s && n && m) OptimizeNode(w.obj, w.nodes, *w.count, m, n);
  }
  if (BoneEditorInt(BoneEditor.deleteLink) && BoneEditorInt(BoneEditor.optimize) == 2) {
    BoneEditorSet(BoneEditor.deleteLink, 0);
    BoneEditorSet(BoneEditor.optimize, 0);
    if (c != s && n && m) MergeNode(w.obj, w.nodes, *w.count, m, n);
  }
  if (BoneEditorInt(BoneEditor.paintWeights) || BoneEditorInt(BoneEditor.doNotAffectTempNode)) select = false;
  if (select) BoneEditorSet(BoneEditor.selectedTempNode, c);
  return 1;
}

int TestSelectionTempNode() {
  if (BoneEditorKey(329) || BoneEditorKey(332) || BoneEditorKey(335) || BoneEditorKey(32)) return -1;
  if (BoneEditorInt(BoneEditor.addedMode)) return -1;
  BoneNodesWorld w;
  if (!BoneNodesPick(Scene.Focus, w) || Scene.WorldTrees[Scene.Focus]) return -1;
  C3DAPIBASE* api = Scene.Renderer;
  if (!api) return -1;
  CMatrix rot;
  rot.Id();
  rot.RotationDegre(w.obj->Rot);
  const int mx = BoneEditorInt(BoneEditor.mouseX), my = BoneEditorInt(BoneEditor.mouseY);
  float best = 10000.0f;
  int found = -1;
  for (int j = 0; j < *w.count; ++j) {
    if (!w.nodes[j]) continue;
    const CVector p = w.nodes[j]->Pivot * rot + w.obj->Coo;
    if (!Scene.TestCubeVect(p, 0.05f * w.obj->Radius, mx, my)) continue;
    const float depth = (p * api->view).z;
    if (depth < best) best = depth, found = j;
  }
  return found;
}

int closeNode(CVector point, float radius) {
  C3DAPIBASE* api = Scene.Renderer;
  if (!api) return 0;
  const CVector view = point * api->world * api->view;
  CVector s;
  if (!BoneNodesProject(api, view, s)) return 0;
  const float dx = static_cast<float>(BoneEditorInt(BoneEditor.mouseX)) - s.x;
  const float dy = static_cast<float>(BoneEditorInt(BoneEditor.mouseY)) - s.y;
  return sqrtf(dx * dx + dy * dy) < radius * api->focal / view.z ? 1 : 0;
}

int OptimizeNode(int i, CNode* upper, CNode* lower) {
  BoneNodesWorld w;
  return BoneNodesPick(i, w) ? OptimizeNode(w.obj, w.nodes, *w.count, upper, lower) : 0;
}

int deleteNode(int i, CNode* node) {
  BoneNodesWorld w;
  return BoneNodesPick(i, w) ? deleteNode(w.obj, w.nodes, *w.count, node) : 0;
}

int IsNode(int i, int id) {
  BoneNodesWorld w;
  return BoneNodesPick(i, w) ? IsNode(static_cast<const CObject3D*>(w.obj), id) : 0;
}

int DeleteNode(int i, int id) {
  BoneNodesWorld w;
  return BoneNodesPick(i, w) ? DeleteNode(w.obj, w.nodes, *w.count, id) : 0;
}

void SanitizerAndCleaning(int i) {
  BoneNodesWorld w;
  if (BoneNodesPick(i, w)) SanitizerAndCleaning(w.obj, w.nodes, *w.count);
}

void DeleteWOPivotsAfter(int i, int id) {
  BoneNodesWorld w;
  if (BoneNodesPick(i, w)) DeleteWOPivotsAfter(w.obj, w.nodes, *w.count, id);
}

int DeletePivotAndReplace(int i, int k) {
  BoneNodesWorld w;
  return BoneNodesPick(i, w) ? DeletePivotAndReplace(w.obj, w.nodes, *w.count, k) : 0;
}

int MergePrevNext(int i, int s) {
  BoneNodesWorld w;
  return BoneNodesPick(i, w) ? MergePrevNext(w.obj, w.nodes, *w.count, s) : 0;
}

void ReduceTreeStrictClose(int i) {
  BoneNodesWorld w;
  if (BoneNodesPick(i, w)) ReduceTreeStrictClose(w.obj, w.nodes, *w.count);
}

void ReduceTreeEnding(int i, int keepKeys, int target) {
  BoneNodesWorld w;
  if (BoneNodesPick(i, w)) ReduceTreeEnding(w.obj, w.nodes, *w.count, keepKeys, target);
}

void ReduceTreeEndingFromSelected(int i, int keepKeys, int target, int selected) {
  BoneNodesWorld w;
  if (BoneNodesPick(i, w)) ReduceTreeEndingFromSelected(w.obj, w.nodes, *w.count, keepKeys, target, selected);
}

void ReduceTreeEndingFromSelectedLast(int i, int keepKeys, int target, int selected) {
  BoneNodesWorld w;
  if (BoneNodesPick(i, w)) ReduceTreeEndingFromSelectedLast(w.obj, w.nodes, *w.count, keepKeys, target, selected);
}

void ReduceTreeSons(int i) {
  BoneNodesWorld w;
  if (BoneNodesPick(i, w)) ReduceTreeSons(w.obj, w.nodes, *w.count);
}

void DeleteFirstNode(int i) {
  BoneNodesWorld w;
  if (BoneNodesPick(i, w)) DeleteFirstNode(w.obj, w.nodes, *w.count);
}

void MergeNode(int i, CNode* parent, CNode* child) {
  BoneNodesWorld w;
  if (BoneNodesPick(i, w)) MergeNode(w.obj, w.nodes, *w.count, parent, child);
}

int OPTIMIZEBONES(int i) {
  BoneNodesWorld w;
  if (!BoneNodesPick(i, w) || !OPTIMIZEBONES(w.obj, w.nodes, *w.count)) return 0;
  BoneEditorSet(BoneEditor.selectedTempNode, 0);
  return 1;
}

int OPTIMIZEBONESMORE(int i) {
  BoneNodesWorld w;
  if (!BoneNodesPick(i, w) || !OPTIMIZEBONESMORE(w.obj, w.nodes, *w.count)) return 0;
  BoneEditorSet(BoneEditor.selectedTempNode, 0);
  return 1;
}

int SUBDIVISEBONES(int i) {
  BoneNodesWorld w;
  return BoneNodesPick(i, w) ? SUBDIVISEBONES(w.obj, w.nodes, *w.count) : 0;
}
