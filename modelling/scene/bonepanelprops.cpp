// The "Bones and Props" prop trees, tree merging, tree props, placed garments
// and objects added at a temporary node, on the editor scene.
#include "modelling/scene/bonepanelprops.h"

#include <vector>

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
  PROPCMD_LINEAR = 25856,
  PROPCMD_NODAL = 28417,
  PROPCMD_VERTICAL = 28418,
  PROPCMD_REPLICATE = 33281,
  PROPCMD_REPLICATE_NO_SCALE = 33282,
  PROPCMD_MERGE_TREES = 37888,
  PROPCMD_TREE_PROP = 38913,
  PROPCMD_PLACED_NORMALS = 38914,
  PROPCMD_PLACED = 38915,
  PROPCMD_ADD_WORLD = 19457,
  PROPCMD_ADD_LOCAL = 19458,
  PROPCMD_MULTIPLE_SELECTION_BUTTON = 40179,
  PROPCMD_MERGE_UNDO = 40119,
};

int PropCmdAdded() { return BoneEditorInt(BoneEditor.addedMode); }

int PropCmdWorldCount() {
  return Scene.nbWorld < 0 ? 0 : Scene.nbWorld > SCENE_OBJECTS ? (int)SCENE_OBJECTS : Scene.nbWorld;
}


int PropCmdIndexOf(const CObject3D* o) {
  for (int i = 0; i < PropCmdWorldCount(); ++i)
    if (Scene.World[i] == o) return i;
  return -1;
}

// The vertex buffer of every world object released and its entry cleared.
void PropCmdReleaseWorldBuffers() {
  for (int i = 0; i < PropCmdWorldCount(); ++i) {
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
void PropCmdGroupTree(unsigned int code) {
  if (!TOGGLE_SELECTION || PropCmdAdded() == 1) {
    BonePanelMessage(code == PROPCMD_LINEAR ? "This applies to a group of to be linked props as a tree."
                                          : "This applies to a group of to be linked props as a recursive nodal or "
                                            "vertical.");
    return;
  }
  BoneEditorReleaseMouse();
  std::vector<CObject3D*> props;
  int selected = -1;
  for (int i = 0; i < PropCmdWorldCount(); ++i) {
    if (!WorldObjectSelected[i] || !Scene.World[i]) continue;
    if (i == Scene.Focus) selected = (int)props.size();
    props.push_back(Scene.World[i]);
  }
  const int n = (int)props.size();
  if (n == 0) return;
  if (n > PROP_TREE_MAX_PROPS) return BonePanelNothing();
  CNode* nodes[TEMP_NODES_MAX] = {};
  short count = 0;
  CObject3D* merged = nullptr;
  const int r = code == PROPCMD_LINEAR
                    ? LinearPropTree(props.data(), n, Scene.CurrentType, &merged, nodes, count)
                    : NodalPropTree(props.data(), n, selected, code == PROPCMD_VERTICAL, Scene.CurrentType, &merged, nodes, count);
  if (r == PROP_TREE_REFUSED) return BonePanelNothing();
  if (r != PROP_TREE_DONE || !merged) return;

  PropCmdReleaseWorldBuffers();
  // An index whose new occupant is also chosen is examined again.
  for (int i = 0; i < PropCmdWorldCount();) {
    if (WorldObjectSelected[i] && Scene.World[i])
      TableDeletebyNum(0, i);
    else
      ++i;
  }
  const int at = PropCmdWorldCount();  // below SCENE_OBJECTS: at least one prop went
  Scene.World[at] = merged;
  Scene.WorldTrees[at] = Scene.WorldTreesSaved[at] = nullptr;
  for (int k = 0; k < SCENE_NODES; ++k) Scene.WorldNodes[at][k] = k < count ? nodes[k] : nullptr;
  Scene.WorldNodesCount[at] = count;
  Scene.Focus = at;
  Scene.nbWorld = at + 1;
  if (at + 1 < SCENE_OBJECTS) Scene.World[at + 1] = nullptr;
  for (int i = 0; i < SCENE_OBJECTS; ++i) WorldObjectSelected[i] = 0;
  TOGGLE_SELECTION = 0;
  SendMessage(1, 12, PROPCMD_MULTIPLE_SELECTION_BUTTON, 1);
}

// "Create Replicate Tree" and "No Scale".
void PropCmdReplicate(unsigned int code) {
  CObject3D* pattern = BoneEditor.replicate ? *BoneEditor.replicate : nullptr;
  if (TOGGLE_SELECTION == 1 || PropCmdAdded() == 1 || !pattern) return BonePanelNothing();
  const int s = BonePanelObject();
  if (s < 0) return;
  BoneEditorReleaseMouse();
  const int r = ReplicatePropTree(Scene.World[s], Scene.WorldNodes[s], Scene.WorldNodesCount[s], pattern,
                                  code == PROPCMD_REPLICATE);
  if (r == PROP_TREE_REFUSED) return BonePanelNothing();
  if (r == PROP_TREE_NONE) return;
  Scene.ReleaseBonesBuffers(s);
  BonePanelRebuild(s);
  if (r == PROP_TREE_WARNING) BonePanelMessage("Such a deformable must be real linked in physic.");
}

// The selected and previous world objects when they differ, else false.
bool PropCmdPair(int& s, int& p) {
  s = BonePanelObject();
  p = BonePanelPrevious();
  return s >= 0 && p >= 0 && s != p;
}

void PropCmdMergeTrees() {
  int s, p;
  if (TOGGLE_SELECTION == 1 || PropCmdAdded() == 1 || !PropCmdPair(s, p) || !BonePanelTree(s) || !BonePanelTree(p))
    return BonePanelMessage("This applies to two bones tree.");
  const int pivot = BonePanelPivot();
  if (pivot < 0) return BonePanelMessage("You must select a pivot to apply.");
  CObject3D* sel = Scene.World[s];
  const int r = MergeBoneTrees(sel, Scene.WorldTrees[s], Scene.World[p], Scene.WorldTrees[p], pivot);
  if (r == TREE_MERGE_REFUSED) return BonePanelNothing();
  if (r != TREE_MERGE_DONE) return;
  TableDeletebyNum(0, p);
  const int at = PropCmdIndexOf(sel);
  if (at >= 0) Scene.Focus = at;
  Scene.FocusOld = Scene.Focus;
  Scene.ReleaseBonesBuffers(Scene.Focus);
  BonePanelRebuild(Scene.Focus);
}

void PropCmdTreeProp() {
  int s, p;
  if (TOGGLE_SELECTION == 1 || PropCmdAdded() == 1) return BonePanelMessage("This applies to bones tree.");
  if (!PropCmdPair(s, p)) return BonePanelMessage("This affect a world object with a bones tree.");
  if (!BonePanelTree(p)) return BonePanelMessage("This applies to bones tree with world object.");
  if (BoneEditorInt(BoneEditor.prevSelectedPivot, -1) < 0)
    return BonePanelMessage("No node in selection with bones tree.");
  CNode* bone = BonePanelPrevBone(p);
  if (!bone) return;
  if (CreateTreeProp(Scene.World[s], &Scene.WorldTrees[s], Scene.World[p], bone) != TREE_MERGE_DONE) return;
  Scene.ReleaseBonesBuffers(s);
  BonePanelRebuild(s);
}

void PropCmdPlaced(unsigned int code) {
  int s, p;
  if (TOGGLE_SELECTION == 1 || PropCmdAdded() == 1) return BonePanelMessage("This applies to bones tree.");
  if (!PropCmdPair(s, p)) return;
  if (!BonePanelTree(p) || BonePanelTree(s))
    return BonePanelMessage("This applies to bones tree with basic world object.");
  if (PlaceGarment(Scene.World[s], &Scene.WorldTrees[s], Scene.World[p], Scene.WorldTrees[p],
                   code == PROPCMD_PLACED_NORMALS, BoneEditorKey(BONE_KEY_LSHIFT)) != TREE_MERGE_DONE)
    return;
  Scene.ReleaseBonesBuffers(s);
  BonePanelRebuild(s);
}

void PropCmdAddAtPivot(unsigned int code) {
  BoneEditorReleaseMouse();
  const int s = BonePanelObject();
  if (s < 0) return;
  const int id = BonePanelTempNode();
  CNode* node = BonePanelSelectedTempNode(s);
  if (BonePanelTempCount(s) == 0 || id < 0 || !node) return BonePanelMessage("You must select a pivot.");
  if (Scene.FocusOld == Scene.Focus) return BonePanelMessage("You must select two objects.");
  const int p = BonePanelPrevious();
  if (p < 0) return;
  UndoRecord(PROPCMD_MERGE_UNDO, 0);
  CObject3D* r = AddObjectAtPivot(Scene.World[s], Scene.World[p], node, id, code == PROPCMD_ADD_LOCAL);
  if (!r) return;
  DeleteObject(Scene.World[s]);
  Scene.World[s] = r;
  Scene.ReleaseBonesBuffers(s);
  BonePanelRebuild(s);
}

}  // namespace

bool PropTreeCommand(unsigned int code) {
  switch (code) {
    case PROPCMD_LINEAR:
    case PROPCMD_NODAL:
    case PROPCMD_VERTICAL:
      PropCmdGroupTree(code);
      return true;
    case PROPCMD_REPLICATE:
    case PROPCMD_REPLICATE_NO_SCALE:
      PropCmdReplicate(code);
      return true;
    case PROPCMD_MERGE_TREES:
      PropCmdMergeTrees();
      return true;
    case PROPCMD_TREE_PROP:
      PropCmdTreeProp();
      return true;
    case PROPCMD_PLACED_NORMALS:
    case PROPCMD_PLACED:
      PropCmdPlaced(code);
      return true;
    case PROPCMD_ADD_WORLD:
    case PROPCMD_ADD_LOCAL:
      PropCmdAddAtPivot(code);
      return true;
    default:
      return false;
  }
}
