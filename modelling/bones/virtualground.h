// Virtual ground: a private copy of picked faces that a bone's skin is placed
// on, by bending the limb with inverse kinematics or by moving the skeleton.
// The kernels return what they did; the handler shows nothing, rebuilds the
// object after a placing command and stores the copy.
#pragma once

#include "foundation/vector.h"

class CObject3D;
class CTree;

// The copy of the picked faces (null until the first pick), the ground height
// last found, and the point last lowered or raised. Zero at start, never saved.
extern CObject3D* virtualground;
extern float y_virtual_ground;
extern CVector node_virtual_ground;

enum {
  VIRTUAL_GROUND_NONE = 0,  // nothing done
  VIRTUAL_GROUND_DONE = 1,  // done; a placing command asks for a rebuild
};

// Set To Virtual Ground never runs more inverse-kinematics steps than this.
enum { VIRTUAL_GROUND_MAX_STEPS = 10000 };

// "Virtual Ground" (29185). In face selection mode only: world positions of
// `obj` refreshed, each face's tag takes its selection tag, `y` the smallest
// world y of the faces selected in any group (100000 when none), and `copy`
// a new object (owned by the caller, null when none) of the faces whose tag
// is exactly 1. The handler releases the previous copy and stores this one.
// Nothing changes without an object, outside face mode, or when a corner
// lies outside the vertex array.
int VirtualGroundPick(CObject3D* obj, bool facesMode, float& y, CObject3D*& copy);

// Releases a copy made by VirtualGroundPick (its arrays, then the object). A
// physics body or sphere tree given to the copy is the handler's to release first.
void VirtualGroundRelease(CObject3D* ground);

// Ground height under (x, z): the lowest hit of a vertical segment through
// the copy's faces, its highest vertex when none is hit (-100000 when it has
// no vertex). False, `h` unchanged, without a copy or with a corner outside
// its vertex array.
bool VirtualGroundHeight(CObject3D* ground, float x, float z, float& h);

// "Fit" (29187). The root bone's Translate grows so that the highest skinned
// vertex of bone `selectedPivot` lands on the ground height under the mean
// (x, z) of that bone's vertices (found on `ground` into `yGround`, or the
// stored `yGround` without a copy). Nothing on the root (id 0 or less), on a
// bone without vertices, or on an object with corners outside its vertices.
int VirtualGroundFit(CObject3D* obj, CTree* tree, int selectedPivot, CObject3D* ground, float& yGround);

// "Set To Virtual Ground" (29186). `point` becomes the mean skinned world
// position of bone `selectedPivot`'s vertices; when the ground height under
// it (found on `ground` into `yGround`, or the stored `yGround`) lies above,
// the bone is pulled up by inverse kinematics in steps of radius x 0.01 / k
// (k 0.25 with the space bar held, else 2), at most
// VIRTUAL_GROUND_MAX_STEPS of them; `steps` counts those run. Nothing on the
// root, on a bone without vertices, or on an object of radius 0.
int VirtualGroundSet(CObject3D* obj, CTree* tree, int selectedPivot, CObject3D* ground, bool spaceHeld,
                     float& yGround, CVector& point, int* steps = nullptr);
