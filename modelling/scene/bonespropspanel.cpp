// The "Bones and Props" panel handler: the command values in three stages
// (before the selection gate, after it, and the tail for a selected object),
// the mouse release of the commands that act on objects, and the small
// commands of the panel itself.
#include <stddef.h>  // Required for: size_t

#include "mesh/object/object3d.h"
#include "modelling/bones/keycopy.h"
#include "modelling/bones/smoothweights.h"
#include "modelling/hooks.h"  // Required for: ModellingProgressInit(), ModellingProgressEnd()
#include "modelling/scene/boneeditor.h"
#include "modelling/scene/bonepanelcloth.h"
#include "modelling/scene/bonepanelcontext.h"
#include "modelling/scene/bonepanelmotion.h"
#include "modelling/scene/bonepanelprops.h"
#include "modelling/scene/bonepanels.h"
#include "modelling/scene/bonepaneltemps.h"
#include "modelling/scene/bonereduce.h"
#include "modelling/scene/boneweights.h"
#include "modelling/scene/nodal.h"
#include "scene/editorhooks.h"  // Required for: SendMessage()
#include "scene/qel.h"
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION

namespace {


// The panel's values in panel order.
const BonesPropsRoute kBonesPropsRoutes[] = {
    {6401, PROPS_STAGE_SECOND, PROPS_GROUP_HERE, PROPS_MOUSE_AFTER},  // "Create Biped"
    {6402, PROPS_STAGE_SECOND, PROPS_GROUP_HERE, PROPS_MOUSE_AFTER},  // "Create Quadriped"
    {42240, PROPS_STAGE_SECOND, PROPS_GROUP_HERE, PROPS_MOUSE_BEFORE},  // "Automatic Weights Affectation"
    {25856, PROPS_STAGE_FIRST, PROPS_GROUP_PROPTREE, PROPS_MOUSE_KEEP},  // "Create Linear Tree"
    {28417, PROPS_STAGE_FIRST, PROPS_GROUP_PROPTREE, PROPS_MOUSE_KEEP},  // "Create Nodal Tree"
    {28418, PROPS_STAGE_FIRST, PROPS_GROUP_PROPTREE, PROPS_MOUSE_KEEP},  // "Vertical Base"
    {30209, PROPS_STAGE_FIRST, PROPS_GROUP_LAYOUT, PROPS_MOUSE_KEEP},  // "Create Nodal Quad"
    {30210, PROPS_STAGE_FIRST, PROPS_GROUP_LAYOUT, PROPS_MOUSE_KEEP},  // "Tree Grid"
    {30211, PROPS_STAGE_FIRST, PROPS_GROUP_LAYOUT, PROPS_MOUSE_KEEP},  // "Grid 2x"
    {30465, PROPS_STAGE_FIRST, PROPS_GROUP_LAYOUT, PROPS_MOUSE_KEEP},  // "Create Nodal Crux"
    {30466, PROPS_STAGE_FIRST, PROPS_GROUP_LAYOUT, PROPS_MOUSE_KEEP},  // "Tree Plus"
    {30467, PROPS_STAGE_FIRST, PROPS_GROUP_LAYOUT, PROPS_MOUSE_KEEP},  // "Curtains"
    {33537, PROPS_STAGE_FIRST, PROPS_GROUP_LAYOUT, PROPS_MOUSE_KEEP},  // "Create Vertical Tree"
    {33538, PROPS_STAGE_FIRST, PROPS_GROUP_LAYOUT, PROPS_MOUSE_KEEP},
    {33539, PROPS_STAGE_FIRST, PROPS_GROUP_LAYOUT, PROPS_MOUSE_KEEP},
    {38401, PROPS_STAGE_FIRST, PROPS_GROUP_LAYOUT, PROPS_MOUSE_KEEP},  // "Create Down Tree"
    {38402, PROPS_STAGE_FIRST, PROPS_GROUP_LAYOUT, PROPS_MOUSE_KEEP},
    {38403, PROPS_STAGE_FIRST, PROPS_GROUP_LAYOUT, PROPS_MOUSE_KEEP},
    {33793, PROPS_STAGE_FIRST, PROPS_GROUP_LAYOUT, PROPS_MOUSE_KEEP},  // "Create Linic Tree"
    {33794, PROPS_STAGE_FIRST, PROPS_GROUP_LAYOUT, PROPS_MOUSE_KEEP},
    {33795, PROPS_STAGE_FIRST, PROPS_GROUP_LAYOUT, PROPS_MOUSE_KEEP},
    {33281, PROPS_STAGE_FIRST, PROPS_GROUP_PROPTREE, PROPS_MOUSE_KEEP},  // "Create Replicate Tree"
    {33282, PROPS_STAGE_FIRST, PROPS_GROUP_PROPTREE, PROPS_MOUSE_KEEP},  // "No Scale"
    {34305, PROPS_STAGE_SECOND, PROPS_GROUP_HERE, PROPS_MOUSE_BEFORE},  // "Nodal Trunk x1"
    {34306, PROPS_STAGE_SECOND, PROPS_GROUP_HERE, PROPS_MOUSE_BEFORE},  // "Nodal Trunk x2"
    {34817, PROPS_STAGE_SECOND, PROPS_GROUP_HERE, PROPS_MOUSE_BEFORE},  // "Nodal Trunk x3"
    {34818, PROPS_STAGE_SECOND, PROPS_GROUP_HERE, PROPS_MOUSE_BEFORE},  // "Nodal Trunk x4"
    {36096, PROPS_STAGE_SECOND, PROPS_GROUP_HERE, PROPS_MOUSE_BEFORE},  // "Nodal Full Dragon Body Sneakie"
    {34561, PROPS_STAGE_SECOND, PROPS_GROUP_HERE, PROPS_MOUSE_BEFORE},  // "Nodal Spike Ball"
    {34562, PROPS_STAGE_SECOND, PROPS_GROUP_HERE, PROPS_MOUSE_BEFORE},  // "Spike x2"
    {35072, PROPS_STAGE_SECOND, PROPS_GROUP_HERE, PROPS_MOUSE_BEFORE},  // "Affectation spouze"
    {37888, PROPS_STAGE_FIRST, PROPS_GROUP_PROPTREE, PROPS_MOUSE_KEEP},  // "Merge two bones tree"
    {38913, PROPS_STAGE_FIRST, PROPS_GROUP_PROPTREE, PROPS_MOUSE_KEEP},  // "Create Tree Prop"
    {38914, PROPS_STAGE_FIRST, PROPS_GROUP_PROPTREE, PROPS_MOUSE_KEEP},  // "Placed with Normals"
    {38915, PROPS_STAGE_FIRST, PROPS_GROUP_PROPTREE, PROPS_MOUSE_KEEP},  // "Placed"
    {42497, PROPS_STAGE_FIRST, PROPS_GROUP_HERE, PROPS_MOUSE_KEEP},  // "Set Same Groups"
    {42498, PROPS_STAGE_FIRST, PROPS_GROUP_HERE, PROPS_MOUSE_KEEP},  // "with Doublons"
    {42499, PROPS_STAGE_FIRST, PROPS_GROUP_HERE, PROPS_MOUSE_KEEP},  // "Full"
    {43264, PROPS_STAGE_FIRST, PROPS_GROUP_HERE, PROPS_MOUSE_KEEP},  // "Set Indices on more Indexed"
    {39169, PROPS_STAGE_FIRST, PROPS_GROUP_HERE, PROPS_MOUSE_KEEP},  // "Duplicate Animations"
    {39170, PROPS_STAGE_FIRST, PROPS_GROUP_HERE, PROPS_MOUSE_KEEP},  // "Duplicate from Key"
    {42752, PROPS_STAGE_FIRST, PROPS_GROUP_PROGRAMMED, PROPS_MOUSE_KEEP},  // "Convert Bones Tree Names"
    {19969, PROPS_STAGE_SECOND, PROPS_GROUP_PROGRAMMED, PROPS_MOUSE_KEEP},  // "Biped Poses of Walk"
    {19970, PROPS_STAGE_SECOND, PROPS_GROUP_PROGRAMMED, PROPS_MOUSE_KEEP},  // "Biped run"
    {19971, PROPS_STAGE_SECOND, PROPS_GROUP_PROGRAMMED, PROPS_MOUSE_KEEP},  // "Biped jump"
    {20225, PROPS_STAGE_SECOND, PROPS_GROUP_PROGRAMMED, PROPS_MOUSE_KEEP},  // "Quadriped Walk"
    {20226, PROPS_STAGE_SECOND, PROPS_GROUP_PROGRAMMED, PROPS_MOUSE_KEEP},  // "Quadriped run"
    {35329, PROPS_STAGE_SECOND, PROPS_GROUP_PROGRAMMED, PROPS_MOUSE_KEEP},  // "Pose Random 25"
    {35330, PROPS_STAGE_SECOND, PROPS_GROUP_PROGRAMMED, PROPS_MOUSE_KEEP},  // "Random 35"
    {35331, PROPS_STAGE_SECOND, PROPS_GROUP_PROGRAMMED, PROPS_MOUSE_KEEP},  // "Random 50"
    {26113, PROPS_STAGE_SINES, PROPS_GROUP_PROGRAMMED, PROPS_MOUSE_BEFORE},  // "Sinusoid /x"
    {26114, PROPS_STAGE_SINES, PROPS_GROUP_PROGRAMMED, PROPS_MOUSE_BEFORE},
    {26115, PROPS_STAGE_SINES, PROPS_GROUP_PROGRAMMED, PROPS_MOUSE_BEFORE},
    {26369, PROPS_STAGE_SINES, PROPS_GROUP_PROGRAMMED, PROPS_MOUSE_BEFORE},  // "Sinusoid Wing /x"
    {26370, PROPS_STAGE_SINES, PROPS_GROUP_PROGRAMMED, PROPS_MOUSE_BEFORE},
    {26371, PROPS_STAGE_SINES, PROPS_GROUP_PROGRAMMED, PROPS_MOUSE_BEFORE},
    {26881, PROPS_STAGE_SINES, PROPS_GROUP_PROGRAMMED, PROPS_MOUSE_BEFORE},  // "Sinusoid Delay /x"
    {26882, PROPS_STAGE_SINES, PROPS_GROUP_PROGRAMMED, PROPS_MOUSE_BEFORE},
    {26883, PROPS_STAGE_SINES, PROPS_GROUP_PROGRAMMED, PROPS_MOUSE_BEFORE},
    {27137, PROPS_STAGE_SINES, PROPS_GROUP_PROGRAMMED, PROPS_MOUSE_BEFORE},  // "Sinusoid Second /x"
    {27138, PROPS_STAGE_SINES, PROPS_GROUP_PROGRAMMED, PROPS_MOUSE_BEFORE},
    {27139, PROPS_STAGE_SINES, PROPS_GROUP_PROGRAMMED, PROPS_MOUSE_BEFORE},
    {27649, PROPS_STAGE_SINES, PROPS_GROUP_PROGRAMMED, PROPS_MOUSE_BEFORE},  // "Sin Translate /x"
    {27650, PROPS_STAGE_SINES, PROPS_GROUP_PROGRAMMED, PROPS_MOUSE_BEFORE},
    {27651, PROPS_STAGE_SINES, PROPS_GROUP_PROGRAMMED, PROPS_MOUSE_BEFORE},
    {22273, PROPS_STAGE_BANKS, PROPS_GROUP_GETBANK, PROPS_MOUSE_BEFORE},  // "Get Bank 1"
    {22274, PROPS_STAGE_BANKS, PROPS_GROUP_GETBANK, PROPS_MOUSE_BEFORE},  // "Get Bank 2"
    {22529, PROPS_STAGE_BANKS, PROPS_GROUP_GETBANK, PROPS_MOUSE_BEFORE},  // "Get Bank 3"
    {22530, PROPS_STAGE_BANKS, PROPS_GROUP_GETBANK, PROPS_MOUSE_BEFORE},  // "Get Bank 4"
    {19457, PROPS_STAGE_SECOND, PROPS_GROUP_PROPTREE, PROPS_MOUSE_BEFORE},  // "Add World at Pivot"
    {19458, PROPS_STAGE_SECOND, PROPS_GROUP_PROPTREE, PROPS_MOUSE_BEFORE},  // "Add Local at Pivot"
    {18176, PROPS_STAGE_SECOND, PROPS_GROUP_CLOTH, PROPS_MOUSE_BEFORE},  // "Create Animation Clothe"
    {18432, PROPS_STAGE_SECOND, PROPS_GROUP_CLOTH, PROPS_MOUSE_BEFORE},  // "Create Double Animation Clothe"
    {18688, PROPS_STAGE_SECOND, PROPS_GROUP_CLOTH, PROPS_MOUSE_BEFORE},  // "Create Animation Sinus Clothe"
    {18944, PROPS_STAGE_SECOND, PROPS_GROUP_CLOTH, PROPS_MOUSE_BEFORE},  // "Create Double Animation Sinus Clothe"
    {8960, PROPS_STAGE_SECOND, PROPS_GROUP_STICK, PROPS_MOUSE_BEFORE},  // "Replace Skin by Generated Stick Puppet"
    {9217, PROPS_STAGE_SECOND, PROPS_GROUP_STICK, PROPS_MOUSE_BEFORE},  // stick puppet "With Bank 1"
    {9218, PROPS_STAGE_SECOND, PROPS_GROUP_STICK, PROPS_MOUSE_BEFORE},
    {9473, PROPS_STAGE_SECOND, PROPS_GROUP_STICK, PROPS_MOUSE_BEFORE},
    {9474, PROPS_STAGE_SECOND, PROPS_GROUP_STICK, PROPS_MOUSE_BEFORE},  // "With Bank 4": bank slot 3
    {11009, PROPS_STAGE_SECOND, PROPS_GROUP_STICK, PROPS_MOUSE_BEFORE},  // replace object "With Bank 1"
    {11010, PROPS_STAGE_SECOND, PROPS_GROUP_STICK, PROPS_MOUSE_BEFORE},
    {11265, PROPS_STAGE_SECOND, PROPS_GROUP_STICK, PROPS_MOUSE_BEFORE},
    {11266, PROPS_STAGE_SECOND, PROPS_GROUP_STICK, PROPS_MOUSE_BEFORE},  // "With Bank 4": bank slot 3
    {23809, PROPS_STAGE_SECOND, PROPS_GROUP_NODESTEP, PROPS_MOUSE_BEFORE},  // "   +   "
    {23810, PROPS_STAGE_SECOND, PROPS_GROUP_NODESTEP, PROPS_MOUSE_BEFORE},  // "   -   "
    {33025, PROPS_STAGE_SECOND, PROPS_GROUP_NODESTEP, PROPS_MOUSE_BEFORE},  // "Next Single Node"
    {33026, PROPS_STAGE_SECOND, PROPS_GROUP_NODESTEP, PROPS_MOUSE_BEFORE},  // "Prev Node"
};

const size_t kBonesPropsRouteCount = sizeof kBonesPropsRoutes / sizeof kBonesPropsRoutes[0];

bool BonesPropsMultipleOrAdded() { return TOGGLE_SELECTION != 0 || BoneEditorInt(BoneEditor.addedMode) != 0; }

// "Nodal Trunk x1".."x4", "Nodal Full Dragon Body Sneakie", "Nodal Spike Ball", "Spike x2".
void BonesPropsNodal(int i, int depth, bool spike) {
  if (!Scene.FacesMode) {
    BonePanelMessage(spike ? "You must select nodal ball center base faces." : "You must select the nodal base faces.");
    return;
  }
  ModellingProgressInit("");
  if (spike)
    NodalForSpike(i, &Scene, depth);
  else
    NodalFromSelectedFaces(i, &Scene, depth);
  ModellingProgressEnd();
  BonePanelRebuild(i);
}

// "Affectation spouze": the previous object joins the selected one's noding.
void BonesPropsSpouze(int i) {
  if (BonePanelTempCount(i) <= 0) return;
  const int p = BonePanelPrevious();
  if (p < 0 || p == i) {
    BonePanelMessage("Select the bones object and previous to set to.");
    return;
  }
  ModellingProgressInit("");
  AddObjectToBones(i, BonePanelWorldObject(p)->Duplicate2());
  ModellingProgressEnd();
  BonePanelRebuild(i);
}

// "Automatic Weights Affectation": growth binding from the selected faces, smoothed.
void BonesPropsAutoWeights(int i) {
  if (BonePanelTempCount(i) <= 0) {
    BonePanelMessage("This function only apply to noding.");
    return;
  }
  if (!Scene.FacesMode) {
    BonePanelMessage("You must select some faces for root base.");
    return;
  }
  CalculateWeightsTree(i);
  SmoothWeights(BonePanelWorldObject(i));
  BonePanelRebuild(i);
}

// "Duplicate Animations" (whole, fromKey false) and "Duplicate from Key": the
// previous object's keys onto the selected object's tree.
void BonesPropsDuplicate(bool fromKey) {
  if (BonesPropsMultipleOrAdded()) {
    BonePanelMessage("This applies to bones trees.");
    return;
  }
  const int i = BonePanelObject(), p = BonePanelPrevious();
  if (i < 0 || p < 0 || i == p) return;
  CTree* to = BonePanelTree(i);
  CTree* from = BonePanelTree(p);
  if (!to || !from) {
    BonePanelMessage("This applies to two bones trees.");
    return;
  }
  const int k = fromKey ? BonePanelKey() : 0;
  CopyKeysLen(to, k, from, k, 1024 - k);
}

// The commands of this file by value; false for a value that is not one.
bool BonesPropsHere(unsigned int code) {
  const int i = BonePanelObject();
  switch (code) {
    case 6401:
    case 6402:
      SendMessage(0, 666, code == 6401 ? 40148 : 550, 0);
      return true;
    case 42240: if (i >= 0) BonesPropsAutoWeights(i); return true;
    case 34305: if (i >= 0) BonesPropsNodal(i, 1, false); return true;
    case 34306: if (i >= 0) BonesPropsNodal(i, 2, false); return true;
    case 34817: if (i >= 0) BonesPropsNodal(i, 3, false); return true;
    case 34818: if (i >= 0) BonesPropsNodal(i, 4, false); return true;
    case 36096: if (i >= 0) BonesPropsNodal(i, 32, false); return true;
    case 34561: if (i >= 0) BonesPropsNodal(i, 1, true); return true;
    case 34562: if (i >= 0) BonesPropsNodal(i, 2, true); return true;
    case 35072: if (i >= 0) BonesPropsSpouze(i); return true;
    case 42497:
    case 42498:
    case 42499:
      if (i >= 0) RecalculateIndexAndWeightsGroups(i, (int)(code - 42497));
      return true;
    case 43264: if (i >= 0) RecalculateIndexAndWeightsMore(i); return true;
    case 39169: BonesPropsDuplicate(false); return true;
    case 39170: BonesPropsDuplicate(true); return true;
    default: return false;
  }
}

void BonesPropsRun(const BonesPropsRoute& r) {
  if (r.mouse == PROPS_MOUSE_BEFORE) BoneEditorReleaseMouse();
  switch (r.group) {
    case PROPS_GROUP_LAYOUT: LayoutCommand(r.value); break;
    case PROPS_GROUP_PROGRAMMED: ProgrammedCommand(r.value); break;
    case PROPS_GROUP_PROPTREE: PropTreeCommand(r.value); break;
    case PROPS_GROUP_CLOTH: ClothCommand(r.value); break;
    case PROPS_GROUP_STICK: StickCommand(r.value); break;
    case PROPS_GROUP_GETBANK: GetBankCommand(r.value); break;
    case PROPS_GROUP_NODESTEP: NodeStepCommand(r.value, false); break;
    default: BonesPropsHere(r.value); break;
  }
  if (r.mouse == PROPS_MOUSE_AFTER) BoneEditorReleaseMouse();
}

const BonesPropsRoute* BonesPropsRouteOf(unsigned int code) {
  for (size_t k = 0; k < kBonesPropsRouteCount; ++k)
    if (kBonesPropsRoutes[k].value == code) return &kBonesPropsRoutes[k];
  return nullptr;
}

}  // namespace

int BonesPropsRouteCount() { return (int)kBonesPropsRouteCount; }
unsigned int BonesPropsRouteValue(int k) {
  return k >= 0 && (size_t)k < kBonesPropsRouteCount ? kBonesPropsRoutes[k].value : 0;
}
bool BonesPropsRouteFind(unsigned int code, int* stage, int* group, int* mouse) {
  const BonesPropsRoute* r = BonesPropsRouteOf(code);
  if (!r) return false;
  *stage = r->stage;
  *group = r->group;
  *mouse = r->mouse;
  return true;
}

void command_wotree_misc(unsigned int code) {
  const BonesPropsRoute* r = BonesPropsRouteOf(code);
  if (r && r->stage == PROPS_STAGE_FIRST) BonesPropsRun(*r);

  if (TOGGLE_SELECTION != 0 || BonePanelObject() < 0) return;
  if (r && r->stage == PROPS_STAGE_SECOND && BoneEditorInt(BoneEditor.addedMode) == 0) BonesPropsRun(*r);

  // The tail: the mini player stops on an object without a tree.
  const int i = BonePanelObject();
  if (!BonePanelTree(i)) {
    BoneEditorSetItem(BONES_EDIT_PANEL, 64, 0);
    BoneEditorSet(BoneEditor.miniplay, 0);
    return;
  }
  if (r && r->stage == PROPS_STAGE_BANKS) BonesPropsRun(*r);
  if (r && r->stage == PROPS_STAGE_SINES && BonePanelPivot() >= 0) BonesPropsRun(*r);
}
