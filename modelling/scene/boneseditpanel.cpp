// The "Bones Edit" panel's handler: the routing of each click value to its
// command group, the stages in the order they run, their gates, and the tail
// that keeps the mini player in step with the "MiniPlay;MiniStop" item.
#include "modelling/scene/bonepanels.h"

#include "modelling/scene/boneeditor.h"
#include "modelling/scene/bonepanelcontext.h"
#include "modelling/scene/bonepanelfiles.h"
#include "modelling/scene/bonepanelforms.h"
#include "modelling/scene/bonepanelkeys.h"
#include "modelling/scene/bonepanelpivots.h"
#include "modelling/scene/bonepanelreduce.h"
#include "modelling/scene/bonepaneltemps.h"
#include "modelling/scene/bonepanelweights.h"
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION

namespace {

// The "MiniPlay;MiniStop" item's action id.
const int kBonesEditMiniPlayItem = 64;

#define BE_ROW(first, last, stage, group) {first, last, BONES_EDIT_##stage, BONES_EDIT_##group, 0}
#define BE_KEEP(first, last, stage, group) {first, last, BONES_EDIT_##stage, BONES_EDIT_##group, 1}

// In panel order. The "Nodes" buttons are temporary node commands and run
// with the object commands; the translation buttons move the selected
// temporary node, then the selected bone at the tail.
const BonesEditRoute kBonesEditRoutes[] = {
    BE_ROW(257, 259, TEMP_NODE, TEMP_STEP),  // "X+;Y+;Z+"
    BE_ROW(257, 259, BONE, POSING),
    BE_ROW(513, 515, TEMP_NODE, TEMP_STEP),  // "X-;Y-;Z-"
    BE_ROW(513, 515, BONE, POSING),
    BE_ROW(1025, 1027, BONE, POSING),        // "RX+;RY+;RZ+"
    BE_ROW(1281, 1283, BONE, POSING),        // "RX-;RY-;RZ-"
    BE_KEEP(1793, 1794, BONE, POSING),       // "SCALE+;SCALE-"
    BE_ROW(2305, 2306, OBJECT, TEMPS),       // "New Pivot;Replace Pivot"
    BE_ROW(2560, 2560, OBJECT, TEMPS),       // "Delete Pivot"
    BE_ROW(2816, 2816, OBJECT, TEMPS),       // "Create Link"
    BE_ROW(3073, 3075, OBJECT, TEMPS),       // "Delete Link;Reduce Link;Merge Son"
    BE_ROW(3584, 3584, OBJECT, TEMPS),       // "Delete temporary nodes"
    BE_ROW(3840, 3840, OBJECT, TEMPS),       // "Convert to Temporary Nodes"
    BE_ROW(4096, 4096, OBJECT, TEMPS),       // "Convert to Tree"
    BE_ROW(4608, 4608, OBJECT, WEIGHTS),     // "Reset Attribution"
    BE_ROW(4864, 4864, OBJECT, WEIGHTS),     // "Faces/Vertices Attribution"
    BE_ROW(5120, 5120, OBJECT, WEIGHTS),     // "Automatic Attribution"
    BE_ROW(36352, 36352, EARLY, WEIGHTS),    // "To Node From Mapping Coordinates"
    BE_ROW(31744, 31744, OBJECT, WEIGHTS),   // "Paint Weights"
    BE_ROW(37121, 37122, EARLY, WEIGHTS),    // "Smooth Attribution;from Selected"
    BE_ROW(37376, 37376, OBJECT, WEIGHTS),   // "Smooth Attribution From Normal Planes"
    BE_ROW(36609, 36611, EARLY, WEIGHTS),    // "Smooth Attrib Posed;Posed Selected;Posed Half"
    BE_ROW(36865, 36866, EARLY, WEIGHTS),    // "Smooth by Nodes;Smooth Selected"
    BE_ROW(44032, 44032, EARLY, WEIGHTS),    // "Smooth Attribution More"
    BE_ROW(43008, 43008, EARLY, WEIGHTS),    // "Invert Indices Selected"
    BE_ROW(32001, 32003, OBJECT, NAMING),    // "Biped Node Names;Orientation -XZ;Reset"
    BE_ROW(34049, 34050, OBJECT, TEMPS),     // "Define Pivot as Base Pivot;Base Under"
    BE_ROW(14081, 14083, OBJECT, REDUCTION), // "Subdivise;Closer Vertices;Merge Prev/Next"
    BE_ROW(14337, 14338, OBJECT, REDUCTION), // "Reduce Skeleton;Reduce Skeleton More"
    BE_ROW(14592, 14592, OBJECT, WEIGHTS),   // "Indices Sanitizer and Cleaning"
    BE_ROW(14849, 14850, TEMP_NODE, TEMP_STEP),  // "Symetry /X;Symetry /Z"
    BE_ROW(32512, 32512, OBJECT, WEIGHTS),   // "Optimize Weights and Indices"
    BE_ROW(12032, 12032, OBJECT, WEIGHTS),   // "Clean Secondary Weights and Indices"
    BE_ROW(12289, 12290, OBJECT, WEIGHTS),   // "Dump;Poke Indices"
    BE_ROW(29185, 29185, EARLY, GROUND),     // "Virtual Ground"
    BE_ROW(29186, 29187, BONE, GROUND),      // "Set To Virtual Ground;Fit"
    BE_KEEP(32768, 32768, OBJECT, REDUCTION),  // "Apply Correct Tree"
    BE_ROW(23040, 23040, OBJECT, REDUCTION),   // "Dissociate Trees from a Single Node"
    BE_KEEP(25601, 25602, OBJECT, REDUCTION),  // "Reduce for GLES;Reduce One"
    BE_KEEP(35585, 35587, OBJECT, REDUCTION),  // "Reduce Endings;Endings Fix Anim;for GLES"
    BE_KEEP(38657, 38658, OBJECT, REDUCTION),  // "Reduce Endings from Selected;No sort"
    BE_KEEP(35840, 35840, OBJECT, REDUCTION),  // "Reduce too many Sons"
    BE_ROW(6656, 6656, OBJECT, REDUCTION),     // "Don't draw Bones and Joints"
    BE_ROW(28928, 28928, OBJECT, REDUCTION),   // "Camera Position on Bones Bound"
    BE_ROW(7169, 7171, TREE, KEYS),          // "Get;Set;All"
    BE_ROW(7425, 7425, TREE, KEYS),          // "Reset Key"
    BE_ROW(7426, 7426, BONE, KEYS),          // "Reset Node"
    BE_ROW(7427, 7427, TREE, KEYS),          // "Reset All"
    BE_ROW(7681, 7683, BONE, KEYS),          // "Fix Actual Node;Adapt Node;Adapt Ground"
    BE_ROW(39681, 39683, BONE, KEYS),        // "Actual Node /x;/y;/z"
    BE_ROW(39937, 39939, BONE, KEYS),        // "Trans Node /x;/y;/z"
    BE_ROW(40193, 40194, BONE, KEYS),        // "Node Pose Differences;Differences Start-End"
    BE_ROW(32257, 32259, BONE, KEYS),        // "Fix and Adapt Ground;Apply Ground;Recenter"
    BE_ROW(28673, 28675, BONE, KEYS),        // "Adapt translate;Add Translate;Reset Translate"
    BE_ROW(43520, 43520, EARLY, KEYS),       // "Reset Node on all Keys"
    BE_ROW(7937, 7939, BONE, KEYS),          // "Copy Recurs Node;Paste Recurs;Paste All"
    BE_ROW(8192, 8192, PER_FRAME, NO_GROUP), // "Key"
    BE_ROW(10496, 10496, TREE, KEYS),        // "Keyframe Interpolation prev/next"
    BE_ROW(10752, 10752, TREE, KEYS),        // "Insert Keyframe Interpolation prev/next"
    BE_ROW(12544, 12544, BONE, KEYS),        // "Set Node All Keys"
    BE_ROW(20737, 20738, OBJECT, KEYS),      // "Fix the pose;Apply transform"
    BE_ROW(29441, 29443, BONE, POSING),      // "All Frames" "X+;Y+;Z+"
    BE_ROW(29697, 29699, BONE, POSING),      // "All Frames" "X-;Y-;Z-"
    BE_ROW(31233, 31235, BONE, POSING),      // "All Frames Scaling" "X+;Y+;Z+"
    BE_ROW(31489, 31491, BONE, POSING),      // "All Frames Scaling" "X-;Y-;Z-"
    BE_ROW(40705, 40707, BONE, POSING),      // "Torsion Node" "X+;Y+;Z+"
    BE_ROW(40961, 40963, BONE, POSING),      // "Torsion Node" "X-;Y-;Z-"
    BE_ROW(41217, 41219, BONE, POSING),      // "All Frames Torsion" "X+;Y+;Z+"
    BE_ROW(41473, 41475, BONE, POSING),      // "All Frames Torsion" "X-;Y-;Z-"
    BE_ROW(15617, 15619, TREE, KEYS),        // "Crop;Move;Save Miniplay to XML"
    BE_ROW(29953, 29955, TREE, KEYS),        // "Anim x2;Anim x3;Anim x4"
    BE_ROW(40449, 40450, TREE, KEYS),        // "Anim Symetry /x;Anim Symetry /z"
    BE_ROW(30720, 30720, BONE, KEYS),        // "Animate Recurs like Hairs"
    BE_ROW(43776, 43776, EARLY, KEYS),       // "Copy Keys from Miniplay"
    BE_ROW(38145, 38146, TREE, KEYS),        // "Less Amplitude /2;Less Amplitude 3/4"
    BE_ROW(15872, 15872, PER_FRAME, NO_GROUP),  // "Start"
    BE_ROW(16128, 16128, PER_FRAME, NO_GROUP),  // "End"
    BE_ROW(16384, 16384, PER_FRAME, NO_GROUP),  // "MiniPlay;MiniStop": followed at the tail
    BE_ROW(13569, 13571, FILES, FILE),       // "Save .XML;Load .XML;Load Anim .XML"
    BE_ROW(30977, 30979, TREE, FILE),        // "Save Anim .dataanim;Load Anim;Load Anim Fit"
    BE_ROW(41729, 41730, TREE, FILE),        // "Save Miniplay .dataanim;Save MiniPlay .XML"
    BE_ROW(39425, 39427, TREE, FILE),        // "Load Anim Fit 8;Load Fit 16;Load Fit 24"
    BE_ROW(41985, 41987, TREE, FILE),        // "Load Anim XML 8;Load XML 16;Load XML 24"
    BE_ROW(15104, 15104, OBJECT, FILE),      // "Modify Animation"
    BE_ROW(37633, 37634, OBJECT, KEYS),      // "Convert to Eulers;Convert to Quaternions"
    BE_ROW(12801, 12802, TREE, KEYS),        // "Backup;Restore"
    BE_ROW(13056, 13056, TREE, KEYS),        // "Delete Frame"
    BE_ROW(16897, 16898, OBJECT, PIVOTS),    // "Jacobi pivots and Links;Jacobi Hip/Shoulder"
    BE_ROW(17152, 17152, OBJECT, PIVOTS),    // "Jacobi pivots and Links x2"
    BE_ROW(17408, 17408, OBJECT, PIVOTS),    // "Arm and Leg pivots and Links"
    BE_ROW(17664, 17664, OBJECT, TEMPS),     // "Delete Pivot's Sons"
    BE_ROW(28161, 28162, BONE, KEYS),        // "Reset Eulers;Reset Translate"
    BE_ROW(21505, 21507, OBJECT, KEYS),      // "Node Repeat;Node Repeat x2;Node Repeat x3"
    BE_ROW(21761, 21763, OBJECT, KEYS),      // "Full Repeat;Full Repeat x2;Full Repeat x3"
    BE_ROW(20993, 20995, TREE, FILE),        // "Save Tree;Load Tree;Load Anim"
    BE_ROW(8705, 8706, TREE, MORPH),         // "Compile Morphing Ground;Compile Morphing"
    BE_ROW(23809, 23810, OBJECT, NODES),     // "   +   ;   -   "
    BE_ROW(33025, 33026, OBJECT, NODES),     // "Next Single Node;Prev Node"
    BE_ROW(85248, 85248, PER_FRAME, NO_GROUP),  // "Son"
    BE_ROW(24065, 24066, OBJECT, WEIGHTS),   // "Select Faces Weights;Select Vertices Weights"
};

#undef BE_ROW
#undef BE_KEEP

const int kBonesEditRouteCount = (int)(sizeof kBonesEditRoutes / sizeof kBonesEditRoutes[0]);

void BonesEditCall(unsigned char group, unsigned int code) {
  switch (group) {
    case BONES_EDIT_POSING: BonePosingCommand(code); break;
    case BONES_EDIT_NAMING: BoneNamingCommand(code); break;
    case BONES_EDIT_GROUND: VirtualGroundCommand(code); break;
    case BONES_EDIT_MORPH: MorphCompileCommand(code); break;
    case BONES_EDIT_KEYS: BoneKeyCommand(code); break;
    case BONES_EDIT_TEMPS: TempNodeCommand(code); break;
    case BONES_EDIT_TEMP_STEP: TempNodeStepFour(code); break;
    case BONES_EDIT_NODES: NodeStepCommand(code, true); break;
    case BONES_EDIT_REDUCTION: ReductionCommand(code); break;
    case BONES_EDIT_WEIGHTS: WeightCommand(code); break;
    case BONES_EDIT_PIVOTS: LimbPivotCommand(code); break;
    case BONES_EDIT_FILE: BoneFileCommand(code); break;
    default: break;
  }
}

// The commands of `code` at `stage`: the mouse buttons go up first, but for
// the commands that keep them.
void BonesEditStageRun(unsigned int code, unsigned char stage) {
  for (const BonesEditRoute& r : kBonesEditRoutes) {
    if (r.stage != stage || code < r.first || code > r.last || r.group == BONES_EDIT_NO_GROUP) continue;
    if (!r.keepsMouse) BoneEditorReleaseMouse();
    BonesEditCall(r.group, code);
  }
}

// The mini player follows the "MiniPlay;MiniStop" item: 1 starts it from
// time 0, 0 stops it.
void BonesEditMiniPlayFollow() {
  const int item = BoneEditorItem(BONES_EDIT_PANEL, kBonesEditMiniPlayItem);
  const int playing = BoneEditorInt(BoneEditor.miniplay);
  if (item == 1 && playing == 0) {
    BoneEditorSet(BoneEditor.miniplay, 1);
    if (BoneEditor.tMiniplay) *BoneEditor.tMiniplay = 0.0f;
  } else if (item == 0 && playing != 0) {
    BoneEditorSet(BoneEditor.miniplay, 0);
  }
}

}  // namespace

const BonesEditRoute* BonesEditRoutes(int* count) {
  if (count) *count = kBonesEditRouteCount;
  return kBonesEditRoutes;
}

void command_wotree(unsigned int code) {
  BonesEditStageRun(code, BONES_EDIT_EARLY);

  if (TOGGLE_SELECTION || BonePanelObject() < 0) return;
  if (!BoneEditorInt(BoneEditor.addedMode)) {
    BonesEditStageRun(code, BONES_EDIT_OBJECT);
    if (BonePanelTempNode() >= 0) BonesEditStageRun(code, BONES_EDIT_TEMP_NODE);
  }

  // The tail, on the object selected now (a command may have replaced it).
  if (BonePanelObject() < 0) return;
  if (!BonePanelTree(BonePanelObject())) {
    BoneEditorSetItem(BONES_EDIT_PANEL, kBonesEditMiniPlayItem, 0);
    BoneEditorSet(BoneEditor.miniplay, 0);
  }
  BonesEditStageRun(code, BONES_EDIT_FILES);
  const int i = BonePanelObject();
  if (i < 0 || !BonePanelTree(i)) return;
  BonesEditMiniPlayFollow();
  BonesEditStageRun(code, BONES_EDIT_TREE);
  if (BonePanelPivot() < 0) return;
  BonesEditStageRun(code, BONES_EDIT_BONE);
}
