// The "Bones and Props" prop trees, tree merging, tree props, placed garments
// and objects added at a temporary node, on the editor scene.
#include "modelling/scene/bonepanelprops.h"

#include "mesh/object/object3d.h"            // Required for: CObject3D, DeleteObject()
#include "modelling/bones/proptrees.h"       // Required for: LinearPropTree() ...
#include "modelling/bones/tempnodes.h"       // Required for: TEMP_NODES_MAX
#include "modelling/bones/treemerge.h"       // Required for: MergeBoneTrees() ...
#include "modelling/scene/boneeditor.h"      // Required for: BoneEditor
#include "modelling/scene/bonepanelcontext.h"
#include "modelling/scene/tableedits.h"      // Required for: TableDeletebyNum()
#include "render/vertexbuffer.h"             // Required for: CVertexBuffer
#include "scene/editorhooks.h"               // Required for: SendMessage(), UndoRecord()
#include "scene/qel.h"                       // Required for: Scene, QELFREENODEARRAY()
#include "scene/selection.h"                 // Required for: TOGGLE_SELECTION, WorldObjectSelected

namespace {

enum {
  PROPS_LINEAR = 25856,
  PROPS_NODAL = 28417,
  PROPS_VERTICAL = 28418,
  PROPS_REPLICATE = 33281,
  PROPS_REPLICATE_NO_SCALE = 33282,
  PROPS_MERGE_TREES = 37888,
  PROPS_TREE_PROP = 38913,
  PROPS_PLACED_NORMALS = 38914,
  PROPS_PLACED = 38915,
  PROPS_ADD_WORLD = 19457,
  PROPS_ADD_LOCAL = 19458,
  PROPS_MULTIPLE_SELECTION_BUTTON = 40179,
  PROPS_MERGE_UNDO = 40119,
};

int PropsAdded() { return BoneEditorInt(BoneEditor.addedMode); }

int PropsWorldCount() {
  return Scene.nbWorld < 0 ? 0 : Scene.nbWorld > SCENE_OBJECTS ? (int)SCENE_OBJECTS : Scene.nbWorld;
}

void PropsReleaseTree(CTree*& t) {
  if (!t) return;
  t->Free();
  t->FreeMatrices();
  delete t;
  t = nullptr;
}

// World object n removed (DeleteWorldbyNum). Without the editor's removal the
// plain one moves only the object: the tree and temporary nodes are released
// and the last object's follow it here.
void PropsRemoveWorld(int n) {
  const int total = PropsWorldCount();
  if (n < 0 || n >= total) return;
  if (!TableDeleteWorldbyNumHook) {
    const int last = total - 1;
    if (Scene.WorldTreesSaved[n]) {
      PropsReleaseTree(Scene.WorldTreesSaved[n]);
      Scene.WorldTrees[n] = nullptr;
    } else {
      PropsReleaseTree(Scene.WorldTrees[n]);
    }
    QELFREENODEARRAY(Scene.WorldNodes[n], Scene.WorldNodesCount[n]);
    Scene.WorldNodesCount[n] = 0;
    if (last != n) {
      Scene.WorldTrees[n] = Scene.WorldTrees[last];
      Scene.WorldTreesSaved[n] = Scene.WorldTreesSaved[last];
      Scene.WorldTrees[last] = Scene.WorldTreesSaved[last] = nullptr;
      for (int k = 0; k < SCENE_NODES; ++k) {
        Scene.WorldNodes[n][k] = Scene.WorldNodes[last][k];
        Scene.WorldNodes[last][k] = nullptr;
      }
      Scene.WorldNodesCount[n] = Scene.WorldNodesCount[last];
      Scene.WorldNodesCount[last] = 0;
    }
  }
  TableDeletebyNum(0, n);
}

int PropsIndexOf(const CObject3D* o) {
  for (int i = 0; i < PropsWorldCount(); ++i)
    if (Scene.World[i] == o) return i;
  return -1;
}

// The vertex buffer of every world object released and its entry cleared.
void PropsReleaseWorldBuffers() {
  for (int i = 0; i < PropsWorldCount(); ++i) {
    CVertexBuffer*& vb = Scene.WorldVB[i];
    if (!vb) continue;
    if (Scene.WorldEdgesVB[i] == vb) Scene.WorldEdgesVB[i] = nullptr;
    vb->Release();
    delete vb;
    vb = nullptr;
  }
}

// "Create Linear Tree", "Create Nodal Tree" and "Vertical Base": the chosen
// props become one new selected object with a node per prop.
void PropsGroupTree(unsigned int code) {
  if (!TOGGLE_SELECTION || PropsAdded() == 1) {
    BonePanelMessage(code == PROPS_LINEAR ? "This applies to a group of to be linked props as a tree."
                                          : "This applies to a group of to be linked props as a recursive nodal or "
                                            "vertical.");
    return;
  }
  BoneEditorReleaseMouse();
  static CObject3D* props[SCENE_OBJECTS];
  int n = 0, selected = -1;
  for (int i = 0; i < PropsWorldCount(); ++i) {
    if (!WorldObjectSelected[i] || !Scene.World[i]) continue;
    if (i == Scene.Focus) selected = n;
    props[n++] = Scene.World[i];
  }
  if (n == 0) return;
  if (n > PROP_TREE_MAX_PROPS) return BonePanelNothing();
  CNode* nodes[TEMP_NODES_MAX] = {};
  short count = 0;
  CObject3D* merged = nullptr;
  const int r = code == PROPS_LINEAR
                    ? LinearPropTree(props, n, Scene.CurrentType, &merged, nodes, count)
                    : NodalPropTree(props, n, selected, code == PROPS_VERTICAL, Scene.CurrentType, &merged, nodes, count);
  if (r == PROP_TREE_REFUSED) return BonePanelNothing();
  if (r != PROP_TREE_DONE || !merged) return;

  PropsReleaseWorldBuffers();
  // An index whose new occupant is also chosen is examined again.
  for (int i = 0; i < PropsWorldCount();) {
    if (WorldObjectSelected[i] && Scene.World[i])
      PropsRemoveWorld(i);
    else
      ++i;
  }
  const int at = PropsWorldCount();  // below SCENE_OBJECTS: at least one prop went
  Scene.World[at] = merged;
  Scene.WorldTrees[at] = Scene.WorldTreesSaved[at] = nullptr;
  for (int k = 0; k < SCENE_NODES; ++k) Scene.WorldNodes[at][k] = k < count ? nodes[k] : nullptr;
  Scene.WorldNodesCount[at] = count;
  Scene.Focus = at;
  Scene.nbWorld = at + 1;
  if (at + 1 < SCENE_OBJECTS) Scene.World[at + 1] = nullptr;
  for (int i = 0; i < SCENE_OBJECTS; ++i) WorldObjectSelected[i] = 0;
  TOGGLE_SELECTION = 0;
  SendMessage(1, 12, PROPS_MULTIPLE_SELECTION_BUTTON, 1);
}

// "Create Replicate Tree" and "No Scale".
void PropsReplicate(unsigned int code) {
  CObject3D* pattern = BoneEditor.replicate ? *BoneEditor.replicate : nullptr;
  if (TOGGLE_SELECTION == 1 || PropsAdded() == 1 || !pattern) return BonePanelNothing();
  const int s = BonePanelObject();
  if (s < 0) return;
  BoneEditorReleaseMouse();
  const int r = ReplicatePropTree(Scene.World[s], Scene.WorldNodes[s], Scene.WorldNodesCount[s], pattern,
                                  code == PROPS_REPLICATE);
  if (r == PROP_TREE_REFUSED) return BonePanelNothing();
  if (r == PROP_TREE_NONE) return;
  Scene.ReleaseBonesBuffers(s);
  BonePanelRebuild(s);
  if (r == PROP_TREE_WARNING) BonePanelMessage("Such a deformable must be real linked in physic.");
}

// The selected and previous world objects when they differ, else false.
bool PropsPair(int& s, int& p) {
  s = BonePanelObject();
  p = BonePanelPrevious();
  return s >= 0 && p >= 0 && s != p;
}

void PropsMergeTrees() {
  int s, p;
  if (TOGGLE_SELECTION == 1 || PropsAdded() == 1 || !PropsPair(s, p) || !BonePanelTree(s) || !BonePanelTree(p))
    return BonePanelMessage("This applies to two bones tree.");
  const int pivot = BonePanelPivot();
  if (pivot < 0) return BonePanelMessage("You must select a pivot to apply.");
  CObject3D* sel = Scene.World[s];
  const int r = MergeBoneTrees(sel, Scene.WorldTrees[s], Scene.World[p], Scene.WorldTrees[p], pivot);
  if (r == TREE_MERGE_REFUSED) return BonePanelNothing();
  if (r != TREE_MERGE_DONE) return;
  PropsRemoveWorld(p);
  const int at = PropsIndexOf(sel);
  if (at >= 0) Scene.Focus = at;
  Scene.FocusOld = Scene.Focus;
  Scene.ReleaseBonesBuffers(Scene.Focus);
  BonePanelRebuild(Scene.Focus);
}

void PropsTreeProp() {
  int s, p;
  if (TOGGLE_SELECTION == 1 || PropsAdded() == 1) return BonePanelMessage("This applies to bones tree.");
  if (!PropsPair(s, p)) return BonePanelMessage("This affect a world object with a bones tree.");
  if (!BonePanelTree(p)) return BonePanelMessage("This applies to bones tree with world object.");
  if (BoneEditorInt(BoneEditor.prevSelectedPivot, -1) < 0)
    return BonePanelMessage("No node in selection with bones tree.");
  CNode* bone = BonePanelPrevBone(p);
  if (!bone) return;
  if (CreateTreeProp(Scene.World[s], &Scene.WorldTrees[s], Scene.World[p], bone) != TREE_MERGE_DONE) return;
  Scene.ReleaseBonesBuffers(s);
  BonePanelRebuild(s);
}

void PropsPlaced(unsigned int code) {
  int s, p;
  if (TOGGLE_SELECTION == 1 || PropsAdded() == 1) return BonePanelMessage("This applies to bones tree.");
  if (!PropsPair(s, p)) return;
  if (!BonePanelTree(p) || BonePanelTree(s))
    return BonePanelMessage("This applies to bones tree with basic world object.");
  if (PlaceGarment(Scene.World[s], &Scene.WorldTrees[s], Scene.World[p], Scene.WorldTrees[p],
                   code == PROPS_PLACED_NORMALS, BoneEditorKey(BONE_KEY_LSHIFT)) != TREE_MERGE_DONE)
    return;
  Scene.ReleaseBonesBuffers(s);
  BonePanelRebuild(s);
}

void PropsAddAtPivot(unsigned int code) {
  BoneEditorReleaseMouse();
  const int s = BonePanelObject();
  if (s < 0) return;
  const int id = BonePanelTempNode();
  CNode* node = BonePanelSelectedTempNode(s);
  if (BonePanelTempCount(s) == 0 || id < 0 || !node) return BonePanelMessage("You must select a pivot.");
  if (Scene.FocusOld == Scene.Focus) return BonePanelMessage("You must select two objects.");
  const int p = BonePanelPrevious();
  if (p < 0) return;
  UndoRecord(PROPS_MERGE_UNDO, 0);
  CObject3D* r = AddObjectAtPivot(Scene.World[s], Scene.World[p], node, id, code == PROPS_ADD_LOCAL);
  if (!r) return;
  DeleteObject(Scene.World[s]);
  Scene.World[s] = r;
  Scene.ReleaseBonesBuffers(s);
  BonePanelRebuild(s);
}

}  // namespace

bool PropTreeCommand(unsigned int code) {
  switch (code) {
    case PROPS_LINEAR:
    case PROPS_NODAL:
    case PROPS_VERTICAL:
      PropsGroupTree(code);
      return true;
    case PROPS_REPLICATE:
    case PROPS_REPLICATE_NO_SCALE:
      PropsReplicate(code);
      return true;
    case PROPS_MERGE_TREES:
      PropsMergeTrees();
      return true;
    case PROPS_TREE_PROP:
      PropsTreeProp();
      return true;
    case PROPS_PLACED_NORMALS:
    case PROPS_PLACED:
      PropsPlaced(code);
      return true;
    case PROPS_ADD_WORLD:
    case PROPS_ADD_LOCAL:
      PropsAddAtPivot(code);
      return true;
    default:
      return false;
  }
}
