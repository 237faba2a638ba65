// Posing the selected bone of a tree: moves (by inverse kinematics or
// directly), turns, lengthening, scaling and twisting, in the current pose or
// over every key from the current one to 1023. The kernels take the keys held
// as arguments and return 1 when the pose or the keys changed (the caller then
// marks the space bar as used, clears the mouse buttons and rebuilds the
// object), 0 when nothing happened. No kernel shows a message.
#pragma once

class CTree;

// Keys held at the click.
struct BonePosingKeys {
  bool space = false;
  bool leftShift = false;
  bool rightShift = false;
  bool leftControl = false;
  bool leftOption = false;
};

// axis: 0 x, 1 y, 2 z; sign: +1 for the "+" rows, -1 for the "-" rows.
// selected / previous: the selected and previously selected bone ids
// (negative: none). radius: the selected object's radius at the click.
// key: the current key; the key forms change nothing for a key outside 0..1023.

// "X+" "Y+" "Z+" (257..259), "X-" "Y-" "Z-" (513..515).
int BonePosingTranslate(CTree* tree, int selected, int previous, float radius, int axis, int sign,
                        const BonePosingKeys& keys);
// "RX+" "RY+" "RZ+" (1025..1027), "RX-" "RY-" "RZ-" (1281..1283).
int BonePosingRotate(CTree* tree, int selected, int previous, int axis, int sign,
                     const BonePosingKeys& keys);
// "SCALE+" (1793), "SCALE-" (1794): grow +1, shrink -1. The caller leaves the
// space bar and the mouse buttons alone and does not rebuild.
int BonePosingLength(CTree* tree, int selected, int grow);
// "All Frames" "X+" "Y+" "Z+" (29441..29443), "X-" "Y-" "Z-" (29697..29699):
// the root only.
int BonePosingAllFramesTranslate(CTree* tree, int selected, float radius, int key, int axis,
                                 int sign, const BonePosingKeys& keys);
// "All Frames Scaling" "X+" "Y+" "Z+" (31233..31235), "X-" "Y-" "Z-" (31489..31491).
int BonePosingAllFramesScale(CTree* tree, int selected, int key, int axis, int sign,
                             const BonePosingKeys& keys);
// "Torsion Node" "X+" "Y+" "Z+" (40705..40707), "X-" "Y-" "Z-" (40961..40963).
int BonePosingTorsion(CTree* tree, int selected, int axis, int sign);
// "All Frames Torsion" "X+" "Y+" "Z+" (41217..41219), "X-" "Y-" "Z-" (41473..41475).
int BonePosingAllFramesTorsion(CTree* tree, int selected, int key, int axis, int sign);
