// Bone offsets and grounds: the selected bone's pose carried through the keys
// from key K to 1023 as a fixed value, as an offset relative to key K, or as a
// correction of the ground contact. "selected" is the Id of the selected bone;
// each kernel does nothing without its tree or a bone of that Id, and with a
// key K outside 0..1023. Kernels return 1 when they changed the tree, else 0.
// None records an undo step.
#pragma once

class CObject3D;
class CTree;

// Axis of the one-component forms.
enum { OFFSETS_AXIS_X = 0, OFFSETS_AXIS_Y = 1, OFFSETS_AXIS_Z = 2 };

// What RecenterTree gives the handler (no message in any case).
enum OffsetsResult {
  OFFSETS_NONE = 0,     // nothing to do
  OFFSETS_DONE = 1,     // done; the object is marked for rebuilding
  OFFSETS_REFUSED = 2,  // object naming vertices outside its array: no change
};

// "Fix Actual Node" (7681): keys K..1023 of the bone take its Euler,
// Quaternion and Translate.
int FixActualNode(CTree* tree, int selected, int K);
// "Actual Node /x", "/y", "/z" (39681, 39682, 39683): keys K..1023 take the
// bone's Euler and Quaternion and one component of its Translate.
int ActualNodeAxis(CTree* tree, int selected, int K, int axis);
// "Trans Node /x", "/y", "/z" (39937, 39938, 39939): one component of the
// bone's Translate into keys K..1023; rotations stay.
int TransNodeAxis(CTree* tree, int selected, int K, int axis);
// "Adapt Node" (7682): the change of rotation from key K to the pose, as a
// quaternion offset applied to keys K..1023 (Euler keys become 0); key K is
// read back.
int AdaptNode(CTree* tree, int selected, int K);
// "Node Pose Differences" (40193): the change of rotation from key K to the
// pose, as a matrix offset applied to keys K..1023, written as quaternions
// with zero Euler keys; with the left Shift held the change of translation is
// added as well. The pose stays.
int NodePoseDifferences(CTree* tree, int selected, int K, bool shift);
// "Differences Start-End" (40194): the same from key S over keys S..E-1;
// nothing unless S is below E.
int DifferencesStartEnd(CTree* tree, int selected, int S, int E, bool shift);
// "Adapt Ground" (7683): keys K..1023 lose the bone's Translate; key K is read.
int AdaptGround(CTree* tree, int selected, int K);
// "Fix and Adapt Ground" (32257): as "Adapt Ground", then the larger of each
// key's x and z translation (z on a tie) becomes 0.
int FixAndAdaptGround(CTree* tree, int selected, int K);
// "Apply Ground" (32258): on keys K..1023 the bone's y translation keeps the
// highest posed pivot at the highest rest pivot; key K is read.
int ApplyGround(CTree* tree, int selected, int K);
// "Recenter" (32259): every pivot and every vertex of obj move so that the
// bone's joint is the origin; key K is read.
int RecenterTree(CObject3D* obj, CTree* tree, int selected, int K);
// "Adapt translate" (28673): the bone's Translate is taken off keys K..1023
// and becomes 0.
int AdaptTranslate(CTree* tree, int selected, int K);
// "Add Translate" (28674): keys K+1..1023 gain the bone's Translate.
int AddTranslate(CTree* tree, int selected, int K);
// "Reset Translate" (28675): the bone's Translate becomes 0; with the left
// Control held, keys K+1..1023 too.
int ResetTranslate(CTree* tree, int selected, int K, bool control);
