// The handlers of the "Bones Edit" (command_wotree) and "Bones and Props"
// (command_wotree_misc) panels; code is the clicked item's action id x 256 plus
// its button (1 to 3 for the buttons of a row, 0 for a single one).
#pragma once

void command_wotree(unsigned int code);
void command_wotree_misc(unsigned int code);

// The "Bones Edit" handler's routing: the stages it runs in order, the command
// groups it calls, and its table of rows (values first..last go to one group
// at one stage; the translation buttons have two rows, the temporary node's
// step and the bone's).
enum BonesEditStage {
  BONES_EDIT_PER_FRAME,  // no command: the panel's per-frame update reads the item
  BONES_EDIT_EARLY,      // before the selection gate
  BONES_EDIT_OBJECT,     // object commands, outside added-object mode
  BONES_EDIT_TEMP_NODE,  // with a selected temporary node, outside added-object mode
  BONES_EDIT_FILES,      // the tail, on any selected object
  BONES_EDIT_TREE,       // the tail, on an object with a tree
  BONES_EDIT_BONE,       // the tail, with a tree and a selected bone
};
enum BonesEditGroup {
  BONES_EDIT_NO_GROUP,
  BONES_EDIT_POSING,     // BonePosingCommand
  BONES_EDIT_NAMING,     // BoneNamingCommand
  BONES_EDIT_GROUND,     // VirtualGroundCommand
  BONES_EDIT_MORPH,      // MorphCompileCommand
  BONES_EDIT_KEYS,       // BoneKeyCommand
  BONES_EDIT_TEMPS,      // TempNodeCommand
  BONES_EDIT_TEMP_STEP,  // TempNodeStepFour
  BONES_EDIT_NODES,      // NodeStepCommand(code, true)
  BONES_EDIT_REDUCTION,  // ReductionCommand
  BONES_EDIT_WEIGHTS,    // WeightCommand
  BONES_EDIT_PIVOTS,     // LimbPivotCommand
  BONES_EDIT_FILE,       // BoneFileCommand
};
struct BonesEditRoute {
  unsigned int first, last;
  unsigned char stage, group;
  unsigned char keepsMouse;  // 1: the mouse buttons stay down for the command
};
// The table and its row count.
const BonesEditRoute* BonesEditRoutes(int* count);

// Where a value is handled: before the selection gate, after it, or in the
// tail (the bank buttons with a tree, the sine buttons with a selected bone).
enum BonesPropsStage { PROPS_STAGE_FIRST = 1, PROPS_STAGE_SECOND, PROPS_STAGE_BANKS, PROPS_STAGE_SINES };
// Who runs it: a command group, or the handler itself.
enum BonesPropsGroup {
  PROPS_GROUP_HERE = 0,
  PROPS_GROUP_LAYOUT,
  PROPS_GROUP_PROGRAMMED,
  PROPS_GROUP_PROPTREE,
  PROPS_GROUP_CLOTH,
  PROPS_GROUP_STICK,
  PROPS_GROUP_GETBANK,
  PROPS_GROUP_NODESTEP,
};
// The mouse release the handler does: none (or the group's own), before the
// command, after it.
enum BonesPropsMouse { PROPS_MOUSE_KEEP = 0, PROPS_MOUSE_BEFORE, PROPS_MOUSE_AFTER };

struct BonesPropsRoute {
  unsigned int value;
  unsigned char stage, group, mouse;
};
// The number of rows, the value of row k (0 outside), and the stage, group and
// mouse release of a value (false for a value the panel does not have).
int BonesPropsRouteCount();
unsigned int BonesPropsRouteValue(int k);
bool BonesPropsRouteFind(unsigned int code, int* stage, int* group, int* mouse);
