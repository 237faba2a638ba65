// The "Bones and Props" node layouts on the selected world object's
// temporary nodes, and the programmatic animation of its tree: names, the
// walk dialog request, random poses and sine keys.
#include "modelling/scene/bonepanelmotion.h"

#include "foundation/globals.h"  // Required for: command_act
#include "modelling/bones/nodelayouts.h"
#include "modelling/bones/programmed.h"
#include "modelling/scene/boneeditor.h"
#include "modelling/scene/bonepanelcontext.h"
#include "scene/qel.h"
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION

int* BoneWalkMode = nullptr;

namespace {

// The "Bones and Props" value fields of the sine commands and their ranges.
enum { BONE_MOTION_ITEM_ANG = 104, BONE_MOTION_ITEM_FRMS = 107, BONE_MOTION_ITEM_X10 = 109 };

int BonePanelMotionItem(int id, int low, int high) {
  const int v = BoneEditorItem(BONES_AND_PROPS_PANEL, id);
  return v < low ? low : v > high ? high : v;
}

void BonePanelMotionShow(int result) {
  if (const char* text = ProgrammedMessage(result)) BonePanelMessage(text);
}

}  // namespace

bool LayoutCommand(unsigned int code) {
  if (!IsNodeLayoutCommand(code)) return false;
  if (TOGGLE_SELECTION == 1 || BoneEditorInt(BoneEditor.addedMode) == 1) {
    BonePanelNothing();
    return true;
  }
  const int i = BonePanelObject();
  if (i < 0) return true;
  BoneEditorReleaseMouse();
  const int made = NodeLayoutCommand(code, BonePanelWorldObject(i), BonePanelTempNodes(i), Scene.WorldNodesCount[i],
                                     false, false);
  if (made == NODE_LAYOUT_REFUSED) BonePanelNothing();
  if (made > 0) BonePanelRebuild(i);
  return true;
}

bool ProgrammedCommand(unsigned int code) {
  const int value = (int)code;
  int family = 0, axis = 0;
  const bool names = code == 42752;
  const bool walk = WalkModeOfCommand(value) >= 0;
  const bool pose = PoseRandomAmplitude(value) > 0;
  const bool sine = SinusoidFamilyOfCommand(value, &family, &axis);
  if (!names && !walk && !pose && !sine) return false;

  const int i = BonePanelObject();
  CTree* tree = BonePanelTree(i);
  if (names) {
    ConvertBonesTreeNames(tree);
    return true;
  }
  if (walk) {
    int mode = 0;
    const int r = WalkRunJumpRequest(tree, value, &mode);
    if (r == PROGRAMMED_DONE) {
      BoneEditorSet(BoneWalkMode, mode);
      command_act = BONE_WALK_DIALOG_ACTION;
    }
    BonePanelMotionShow(r);
    return true;
  }
  if (pose) {
    const int r = PoseRandom(tree, value, BonePanelPivot());
    if (r == PROGRAMMED_DONE) BonePanelRebuild(i);
    BonePanelMotionShow(r);
    return true;
  }
  const float ang = (float)BonePanelMotionItem(BONE_MOTION_ITEM_ANG, -180, 180);
  const int frms = BonePanelMotionItem(BONE_MOTION_ITEM_FRMS, 0, 128);
  const int x10 = BonePanelMotionItem(BONE_MOTION_ITEM_X10, -100, 100);
  const int r = SinusoidKeys(tree, value, BonePanelPivot(), BonePanelKey(), ang, frms, x10);
  if (r != PROGRAMMED_IGNORED) BoneEditorReleaseMouse();
  if (r == PROGRAMMED_DONE) BonePanelRebuild(i);
  BonePanelMotionShow(r);
  return true;
}
