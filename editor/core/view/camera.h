// The editor's orbit camera: the eye placed on a sphere by the scene's two angles
// and distance, the drag step that turns it, the damped wheel zoom that adapts to
// the current object's size and the focus on that object; and two maths helpers.
#pragma once

#include "foundation/quaternion.h"  // Required for: CQuaternion

// One angle unit of the orbit: a 4096th of a turn, in radians.
constexpr float CAMERA_ANGLE_UNIT = 0.0015339808f;

// The fixed camera that replaces the orbit while CameraPosition is set
// (XCameraPosition, YCameraPosition, ZoomCameraPosition) is foundation/globals.h's.

// Camera = the eye's offset from the target for the orbit (or the fixed camera);
// a scene distance below 0.5, or not a number, is first raised to 0.5.
void CameraPlacement();

// One drag step of the code c (which drag turned the camera): the mouse move
// since axMouse, ayMouse turns the orbit by 4 units a pixel and marks the drag.
// Codes 1 and 5 (the selection tools) mark it even without a move. The caller
// stores the mouse in axMouse, ayMouse afterwards. True when the mouse moved.
bool CameraDragStep(int c);

// Wheel zoom over the 3D view, scaled to the current object, then the target on
// the current object (repairing an index out of range) plus Decalage, and the
// eye as that target plus the offset Camera held on entry.
void SetFocus();

// True when f is not a number; false for both infinities.
bool nanishouille(float f);

// The rotation of x, y and z radians about X, then Y, then Z:
// identity × Rx × Ry × Rz.
CQuaternion Euler(float x, float y, float z);
