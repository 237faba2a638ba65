// Programmatic animation of a bone tree: bone names converted to a fixed
// vocabulary, the walk, run and jump request, random poses, and sine waves
// written into the keys of a chain of bones.
#pragma once

class CTree;

// What a command did; the handler turns the codes with a message into it.
enum {
  PROGRAMMED_IGNORED = 0,       // nothing at all (Bouton stays)
  PROGRAMMED_DONE = 1,          // acted, or nothing to do silently
  PROGRAMMED_NO_TREE_ANIM = 2,  // "You must select a *Tree* to render the animation pose."
  PROGRAMMED_NO_TREE_POSE = 3,  // "You must select a *Tree* to render the pose."
  PROGRAMMED_NO_BASE = 4,       // "You must select a base pivot."
};

// The message of a result code, null for the silent ones.
const char* ProgrammedMessage(int result);

// Side of a lower-cased bone name: 0; 1 with "left", 2 with "right", 1 with
// "l_", 2 with "r_", each later match overriding.
int BoneNameSide(const char* lowered);

// The converted name of a lower-cased bone name with its child count, or null
// when no rule applies (the name keeps its lower-cased form).
const char* ConvertedBoneName(const char* lowered, int nbChilds);

// "Convert Bones Tree Names" (42752): every bone by id is lower-cased (A to Z
// only), then renamed by its side, child count and name. Returns the number of
// bones renamed by a rule; 0 without a tree.
int ConvertBonesTreeNames(CTree* tree);

// The motion mode of a walk button, -1 for another value:
// "Biped Poses of Walk" (19969) 0, "Biped run" (19970) 3, "Biped jump" (19971) 4,
// "Quadriped Walk" (20225) 1, "Quadriped run" (20226) 2.
int WalkModeOfCommand(int value);

// The walk buttons (19969, 19970, 19971, 20225, 20226): without a tree
// PROGRAMMED_NO_TREE_ANIM; otherwise *mode (may be null) receives the motion
// mode the handler stores in `quadriped` before asking for the walk dialog
// (action 49), and PROGRAMMED_DONE. PROGRAMMED_IGNORED for another value.
int WalkRunJumpRequest(CTree* tree, int value, int* mode);

// What the walk dialog runs for the mode of a request: the cycle of that mode
// from key over n poses (the result of DoFrameWalkRunJump; 0 without a tree).
int WalkRunJumpApply(CTree* tree, int mode, int key, int n, int elbowL, int elbowR, float steplen, float bassin,
                     float gap, int kneeL, int kneeR);

// Amplitude of a random pose button: "Pose Random 25" (35329) 25,
// "Random 35" (35330) 35, "Random 50" (35331) 50; 0 for another value.
int PoseRandomAmplitude(int value);

// "Pose Random 25;Random 35;Random 50" (35329, 35330, 35331): every bone from
// the selected id up to the last id gets the current Euler angles
// (rand % 2A - A) drawn x, y, z; no key is written. Without a tree
// PROGRAMMED_NO_TREE_POSE; IGNORED for a selection below 0, no bone of that id
// or another value.
int PoseRandom(CTree* tree, int value, int selectedPivot);

// Family and axis of a sine button: family 0 Sinusoid (26113..26115), 1 Wing
// (26369..26371), 2 Delay (26881..26883), 3 Second (27137..27139), 4 Translate
// (27649..27651); axis 0 x, 1 y, 2 z. False for another value.
bool SinusoidFamilyOfCommand(int value, int* family, int* axis);

// The sine buttons above: one axis of the keys of the chain from the selected
// bone through first children (at most 1024 bones), from key K on, with the
// panel's Ang (degrees), Frms (period in keys) and x10 (tenths of a unit);
// slots outside 0..1023 are dropped. A one-bone Wing divides by 1.
// IGNORED for a selection below 0 or another value; PROGRAMMED_NO_BASE when no
// bone has the selected id (or there is no tree); PROGRAMMED_DONE otherwise.
// Every result but IGNORED clears Bouton in the handler.
int SinusoidKeys(CTree* tree, int value, int selectedPivot, int key, float ang, int frms, int x10);
