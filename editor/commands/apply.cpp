// The apply and orientation commands: placements folded into the vertices,
// pivots moved to the ground, the top or the origin, common pivots of a
// group, orientations recomputed and fits of one object onto another.
#include "editor/commands/commands.h"
#include "editor/commands/scenetables.h"
#include "editor/state/editlog.h"   // Required for: ADDSCRIPT()
#include "editor/text/editinput.h"  // Required for: TabKeys
#include "foundation/globals.h"     // Required for: KEYFRAMER_KEYNUM
#include "foundation/matrix.h"
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"    // Required for: CNode
#include "modelling/bones/transforms.h"  // Required for: ApplyTransformTree(), ApplyTranslationTree()
#include "modelling/cut/planecuts.h"     // Required for: ApplyToGround(), ApplyToTop()
#include "modelling/deform/fitting.h"    // Required for: UnsetFromOrientedBox(), FitFromSelectedVertices()
#include "modelling/deform/planefit.h"   // Required for: OrientationPlane()
#include "modelling/groups/orient.h"     // Required for: OrientationVertical()
#include "modelling/objecttags.h"        // Required for: resetobjecttags()
#include "modelling/pointcloud/objectfits.h"  // Required for: ICP_FIT(), ICP_FIT_SEL(), ICP_FIT2(), ICP_FIT2_SEL()
#include "modelling/scene/grouporigin.h"
#include "modelling/scene/pointfits.h"  // Required for: ICP_FIT2_COLOR(), ICP_FIT2_FRUSTUM()
#include "platform/duzod/bridge.h"  // Required for: SetWaitMouseCursorC()
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

namespace {

const int kLeftShift = 329;
const char kLimitation[] = "You can not apply this without overpassing face and vertex limitation.";

bool Added() { return TOGGLE_ADDED != 0; }
bool Selected(int i) { return WorldObjectSelected[i] && ActiveAt(i); }
CTree* TreeOf(int i) { return !Added() && ActiveAt(i) ? Scene.WorldTrees[i] : nullptr; }
bool Keyed(const CObject3D* o) { return o->nKeys > 0; }

// The placement folded into the vertices; the pivot moves to their mean.
void FullBake(CObject3D* o) {
  o->Set();
  o->Coo = o->Center();
  o->Centered();
  o->Rot.Init(0, 0, 0);
  o->Modified = 1;
}

// The rotation folded into the vertices; the pivot stays.
void RotationBake(CObject3D* o) {
  const CVector p = o->Coo;
  o->Coo.Init(0, 0, 0);
  o->Set();
  o->Coo = p;
  o->Rot.Init(0, 0, 0);
  o->Modified = 1;
}

// ---- Apply ----

// A world object's bone nodes follow its vertices into the new frame.
void BakeWithNodes(int i, CObject3D* o) {
  CMatrix M;
  M.Id();
  M.RotationDegre(o->Rot);
  M.Translation(o->Coo);
  const int n = Scene.WorldNodesCount[i] < SCENE_NODES ? Scene.WorldNodesCount[i] : SCENE_NODES;
  for (int k = 0; k < n; ++k)
    if (CNode* node = Scene.WorldNodes[i][k]) node->Pivot = node->Pivot * M;
  FullBake(o);
  for (int k = 0; k < n; ++k)
    if (CNode* node = Scene.WorldNodes[i][k]) node->Pivot = node->Pivot - o->Coo;
}

int Apply(int) {
  CommandLine("APPLY");
  SetWaitMouseCursorC();
  if (TOGGLE_SELECTION) {
    CommandTooltip("APPLY");
    for (int i = 0; i < ActiveSize(); ++i) {
      if (!Selected(i)) continue;
      CObject3D* o = ActiveAt(i);
      if (Keyed(o))
        RotationBake(o);
      else
        FullBake(o);
      resetobjecttags(o);
    }
    return COMMON_END;
  }
  const int i = Scene.Focus;
  CObject3D* o = ActiveAt(i);
  if (!o) return COMMON_END;
  CommandTooltip("APPLY");
  if (Keyed(o)) {
    RotationBake(o);
  } else if (CTree* tree = TreeOf(i)) {
    ApplyTransformTree(o, tree, KEYFRAMER_KEYNUM);
  } else if (!Added() && Scene.WorldNodesCount[i] > 0) {
    BakeWithNodes(i, o);
    return COMMON_END;
  } else {
    FullBake(o);
  }
  resetobjecttags(o);
  return COMMON_END;
}

int ApplyRotation(int) {
  ADDSCRIPT("APPLY ROTATION");
  SetWaitMouseCursorC();
  if (TOGGLE_SELECTION) {
    CommandTooltip("APPLY ROTATION");
    for (int i = 0; i < ActiveSize(); ++i)
      if (Selected(i)) {
        RotationBake(ActiveAt(i));
        resetobjecttags(ActiveAt(i));
      }
    return COMMON_END;
  }
  const int i = Scene.Focus;
  CObject3D* o = ActiveAt(i);
  if (!o) return COMMON_END;
  CommandTooltip("APPLY ROTATION");
  CTree* tree = TreeOf(i);
  if (!Keyed(o) && tree)
    ApplyTransformTree(o, tree, KEYFRAMER_KEYNUM);
  else
    RotationBake(o);
  resetobjecttags(o);
  return COMMON_END;
}

// ---- Ground, top, origin ----

int GroundOrTop(int id) {
  const bool ground = id == 15585;
  void (*op)(CObject3D*) = ground ? ApplyToGround : ApplyToTop;
  const char* tooltip = ground ? "APPLY TO GROUND" : "APPLY TO TOP";
  ADDSCRIPT(ground ? "GROUND" : "TOP");
  SetWaitMouseCursorC();
  if (TOGGLE_SELECTION) {
    CommandTooltip(tooltip);
    for (int i = 0; i < ActiveSize(); ++i)
      if (Selected(i)) {
        op(ActiveAt(i));
        resetobjecttags(ActiveAt(i));
      }
    return COMMON_END;
  }
  const int i = Scene.Focus;
  CObject3D* o = ActiveAt(i);
  if (!o) return COMMON_END;
  CommandTooltip(tooltip);
  const CVector before = o->Coo;
  op(o);
  // The skeleton stays where it was.
  if (CTree* tree = TreeOf(i)) ApplyTranslationTree(o, tree, before - o->Coo);
  resetobjecttags(o);
  return COMMON_END;
}

void ToOrigin(CObject3D* o) {
  o->Set();
  o->Coo.Init(0, 0, 0);
  o->Rot.Init(0, 0, 0);
  o->Modified = 1;
}

int Origin(int) {
  SetWaitMouseCursorC();
  if (TOGGLE_SELECTION) {
    CommandTooltip("APPLY TO ORIGIN");
    for (int i = 0; i < ActiveSize(); ++i)
      if (Selected(i) && !TreeOf(i)) ToOrigin(ActiveAt(i));
    return COMMON_END;
  }
  const int i = Scene.Focus;
  if (!ActiveAt(i)) return COMMON_END;
  CommandTooltip("APPLY TO ORIGIN");
  if (!TreeOf(i)) ToOrigin(ActiveAt(i));
  return COMMON_END;
}

// ---- Group pivots ----

int GroupPivot(int id) {
  if (!TOGGLE_SELECTION) return NothingToDo();
  switch (id) {
    case 16003:
      CommandTooltip("CENTER SIMILI");
      CenterGroupObjects(&Scene, TabKeys[kLeftShift] == 1);
      break;
    case 16004:
      CommandTooltip("BOUND CENTER SIMILI");
      BoundCenterGroupObjects(&Scene);
      break;
    case 16005:
      CommandTooltip("GROUND SIMILI");
      GroundGroupObjects(&Scene);
      break;
    default:
      CommandTooltip("UPPER SIMILI");
      UpperGroupObjects(&Scene);
      break;
  }
  return COMMON_END;
}

// ---- Orientation and fits ----

int Orientation(int id) {
  SetWaitMouseCursorC();
  if (TOGGLE_SELECTION) return NothingToDo();
  CommandTooltip(id == 16363 ? "INSIDE VERTICAL ORIENTATION" : "APPLY INVERSE ORIENTATION");
  CObject3D* o = ActiveAt(Scene.Focus);
  if (!o) return COMMON_END;
  if (id == 15842) {
    UnsetFromOrientedBox(o);
  } else if (id == 16241) {
    OrientationPlane(o);
    ADDSCRIPT("ORIENTATION PLANE");
  } else {
    OrientationVertical(o);
    ADDSCRIPT("ORIENTATION VERTICAL");
  }
  return COMMON_END;
}

// A, the current object, fitted onto B, the previous one, by iterative closest
// points (the face selection only in face mode for the first two). A fit that
// cannot be made leaves A as it was.
int Fit(int id) {
  SetWaitMouseCursorC();
  if (TOGGLE_SELECTION) return NothingToDo();
  CObject3D* a = ActiveAt(Scene.Focus);
  CObject3D* b = ActiveAt(Scene.FocusOld);
  if (!a || !b || a == b) return InformationMessage(kLimitation);
  const bool faces = Scene.FacesMode != 0;
  bool ok;
  const char* tooltip;
  switch (id) {
    case 16243:
      ok = faces ? ICP_FIT_SEL(a, b) : ICP_FIT(a, b);
      tooltip = "APPLY ICP ORIENTATION";
      break;
    case 16292:
      ok = faces ? ICP_FIT2_SEL(a, b, 0, 0, 0) : ICP_FIT2(a, b, 0, 0, 0);
      tooltip = "APPLY ICP TRANSLATION";
      break;
    case 16295:
      ok = ICP_FIT2_COLOR(a, b, 0, 0, 0);
      tooltip = "APPLY ICP TRANSLATION COLOR";
      break;
    default:
      ok = ICP_FIT2_FRUSTUM(a, b, true, false);
      tooltip = "APPLY ICP TRANSLATION FRUSTUM";
      break;
  }
  if (!ok) return NothingToDo();
  return CommandTooltip(tooltip);
}

int FitSelected(int) {
  SetWaitMouseCursorC();
  if (TOGGLE_SELECTION || !Scene.VertexTagsMode) return NothingToDo();
  CObject3D* a = ActiveAt(Scene.Focus);
  CObject3D* b = ActiveAt(Scene.FocusOld);
  if (!a || !b || a == b) return COMMON_END;
  // The fit reads the vertex selection from the second tag.
  SelectionToOperation(a);
  SelectionToOperation(b);
  FitFromSelectedVertices(a, b);
  SelectionFromOperation(a);
  SelectionFromOperation(b);
  ADDSCRIPT("FIT SELECTED");
  return CommandTooltip("FIT SELECTED");
}

}  // namespace

void RegisterApplyCommands() {
  AddCommand(40150, Apply);
  AddCommand(16024, ApplyRotation);
  AddCommand(15585, GroundOrTop);
  AddCommand(15586, GroundOrTop);
  AddCommand(16484, Origin);
  AddCommands(16003, 16006, GroupPivot);
  AddCommand(15842, Orientation);
  AddCommand(16241, Orientation);
  AddCommand(16363, Orientation);
  for (int id : {16243, 16292, 16295, 16296}) AddCommand(id, Fit);
  AddCommand(16342, FitSelected);
}
