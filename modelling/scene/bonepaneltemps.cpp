// The "Bones Edit" temporary node commands and the "Nodes" buttons of both
// bone panels, on the selected world object.
#include "modelling/scene/bonepaneltemps.h"

#include "mesh/object/object3d.h"
#include "modelling/bones/tempedit.h"
#include "modelling/bones/tempnodes.h"  // Required for: TEMP_NODES_MAX
#include "modelling/scene/boneeditor.h"
#include "modelling/scene/bonenodes.h"  // Required for: DeleteWOPivotsAfter()
#include "modelling/scene/bonepanelcontext.h"
#include "scene/qel.h"

namespace {

// The selected world object with its row; false without one or with a count
// outside the row.
struct TempsTarget {
  int i;
  CObject3D* obj;
  CNode** nodes;
  short* count;
};

bool TempsPick(TempsTarget& t) {
  t.i = BonePanelObject();
  if (t.i < 0) return false;
  t.obj = BonePanelWorldObject(t.i);
  t.nodes = Scene.WorldNodes[t.i];
  t.count = &Scene.WorldNodesCount[t.i];
  return *t.count >= 0 && *t.count <= TEMP_NODES_MAX;
}

// Whether slot s is a node of the row.
bool TempsSelected(const TempsTarget& t, int s) { return s >= 0 && s < *t.count && t.nodes[s]; }

void TempsArm(const TempsTarget& t, unsigned int code) {
  if (*t.count <= 0 || !TempsSelected(t, BonePanelTempNode())) return;
  if (*t.count >= TEMP_NODES_MAX) {
    BonePanelNothing();
    return;
  }
  switch (code) {
    case 2816: BoneEditorSet(BoneEditor.createLink, 1); break;
    case 3073: BoneEditorSet(BoneEditor.deleteLink, 1), BoneEditorSet(BoneEditor.optimize, 0); break;
    case 3074: BoneEditorSet(BoneEditor.optimize, 1), BoneEditorSet(BoneEditor.deleteLink, 1); break;
    default: BoneEditorSet(BoneEditor.deleteLink, 1), BoneEditorSet(BoneEditor.optimize, 2); break;
  }
}

// The row becomes the object's tree, with its collision cubes; the skinned
// drawing buffers are released.
void TempsToTree(const TempsTarget& t) {
  BonePanelSetTempNode(-1);
  if (CTree*& old = Scene.WorldTrees[t.i]) {  // an empty tree gives way
    DeleteTree(old);
    old = nullptr;
  }
  CTree* tree = TempEditNodesToTree(t.obj, t.nodes, *t.count);
  if (!tree) return;
  Scene.WorldTrees[t.i] = tree;
  CMatrix M;
  M.Id();
  M.RotationDegre(tree->Rotation);
  M.Translation(tree->Position);
  Scene.CalcApproxCubes(tree, M, t.obj, 1.0f);
  Scene.ReleaseBonesBuffers(t.i);
  tree->Applied = 1;
  BonePanelRebuild(t.i);
}

}  // namespace

bool TempNodeCommand(unsigned int code) {
  switch (code) {
    case 2305: case 2306: case 2560: case 2816: case 3073: case 3074: case 3075:
    case 3584: case 3840: case 4096: case 17664: case 34049: case 34050:
      break;
    default:
      return false;
  }
  TempsTarget t;
  if (!TempsPick(t)) return true;
  const bool tree = BonePanelTree(t.i) != nullptr;
  const int sel = BonePanelTempNode();
  switch (code) {
    case 2305: {
      if (tree) break;
      const int r = TempEditNewPivot(t.obj, t.nodes, *t.count, Scene.FacesMode, Scene.VertexTagsMode);
      if (r == TEMP_EDIT_NO_SELECTION)
        BonePanelMessage("You must select faces or vertices to local position for new Pivot.");
      else if (r == TEMP_EDIT_FULL)
        BonePanelNothing();
      break;
    }
    case 2306: {
      if (tree) break;
      const int r = TempEditReplacePivot(t.obj, t.nodes, *t.count, sel, Scene.FacesMode, Scene.VertexTagsMode);
      if (r == TEMP_EDIT_NO_NODE)
        BonePanelMessage("You must select a Pivot to replace it.");
      else if (r == TEMP_EDIT_NO_SELECTION)
        BonePanelMessage("You must select faces or vertices to new local position for Pivot.");
      break;
    }
    case 2560:
      if (TempEditDeletePivot(t.obj, t.nodes, *t.count, sel) != TEMP_EDIT_DONE) break;
      BonePanelSetTempNode(-1);
      BonePanelSetPivot(-1);
      BonePanelRebuild(t.i);
      break;
    case 2816: case 3073: case 3074: case 3075:
      TempsArm(t, code);
      break;
    case 3584:
      if (*t.count <= 0) break;
      BonePanelSetTempNode(-1);
      TempEditDeleteNodes(t.nodes, *t.count);
      break;
    case 3840: {
      if (!tree) break;
      int slot = -1;
      const int r = TempEditTreeToNodes(Scene.WorldTrees[t.i], t.nodes, *t.count, BonePanelPivot(), &slot);
      if (r == TEMP_EDIT_FULL) BonePanelNothing();
      if (r != TEMP_EDIT_DONE) break;
      if (slot >= 0) BonePanelSetTempNode(slot);
      BonePanelRebuild(t.i);
      break;
    }
    case 4096:
      if (!tree && *t.count > 0) TempsToTree(t);
      break;
    case 17664:
      if (*t.count <= 0 || !TempsSelected(t, sel)) break;
      DeleteWOPivotsAfter(t.i, sel);
      BonePanelRebuild(t.i);
      break;
    case 34049:
      if (TempEditBasePivot(t.obj, t.nodes, *t.count, sel) != TEMP_EDIT_DONE) break;
      BonePanelSetTempNode(0);
      BonePanelRebuild(t.i);
      break;
    case 34050:
      TempEditBaseUnder(t.obj, t.nodes, *t.count, sel);
      break;
  }
  return true;
}

bool TempNodeStepFour(unsigned int code) {
  const bool symmetry = code == 14849 || code == 14850;
  CVector step;
  if (!symmetry && !TempEditTranslation(code, false, false, &step)) return false;
  TempsTarget t;
  if (!TempsPick(t)) return true;
  const int sel = BonePanelTempNode();
  if (!TempsSelected(t, sel)) return true;
  if (symmetry) {
    if (BonePanelTree(t.i)) return true;
    if (TempEditSymmetry(t.nodes, *t.count, sel, code == 14849 ? 0 : 2) == TEMP_EDIT_FULL) BonePanelNothing();
    return true;
  }
  TempEditTranslation(code, BoneEditorKey(BONE_KEY_LOPTION), BoneEditorKey(BONE_KEY_SPACE), &step);
  t.nodes[sel]->Pivot += step;
  BonePanelPoseDone(t.i);
  return true;
}

bool NodeStepCommand(unsigned int code, bool bonesEdit) {
  if (code != 23809 && code != 23810 && code != 33025 && code != 33026) return false;
  TempsTarget t;
  if (!TempsPick(t)) return true;
  const int n = *t.count;
  if (n > 0) {
    const int sel = BonePanelTempNode();
    CNode* node = TempsSelected(t, sel) ? t.nodes[sel] : nullptr;
    if (code == 23809) {
      BonePanelSetTempNode(TempEditNextSlot(sel, n));
    } else if (code == 23810) {
      BonePanelSetTempNode(TempEditPrevSlot(sel, n));
    } else if (!node) {
      if (bonesEdit) BonePanelMessage("No selected node.");
    } else if (code == 33025) {
      if (CNode* c = TempEditSingleNext(node)) BonePanelSetTempNode(c->Id);
      else BonePanelMessage("No single next.");
    } else {
      const int p = TempEditParentSlot(t.nodes, n, sel);
      if (p >= 0) BonePanelSetTempNode(p);
      else BonePanelMessage("Root node.");
    }
  }
  if (CTree* tree = BonePanelTree(t.i)) {
    const int entries = tree->NbEntries();
    CNode* bone = BonePanelSelectedBone(t.i);
    if (code == 23809) {
      BonePanelSetPivot(TempEditNextBone(BonePanelPivot(), entries));
    } else if (code == 23810) {
      BonePanelSetPivot(TempEditPrevBone(BonePanelPivot(), entries));
    } else if (!bone) {
      if (bonesEdit) BonePanelMessage("No selected node.");
    } else if (code == 33025) {
      if (CNode* c = TempEditSingleNext(bone)) BonePanelSetPivot(c->Id);
      else BonePanelMessage("No single next.");
    } else {
      if (bone->Prev) BonePanelSetPivot(bone->Prev->Id);
      else BonePanelMessage("Root node.");
    }
  }
  return true;
}
