// The editor camera: where the eye and the look-at point are this frame (the
// scene's stored camera, added objects or a clone carrying them, a tracking
// offset or a fixed point), the view matrix built from them, the catch-up step
// of skipped frames and the drawing of one stereo eye.
#pragma once

#include "foundation/matrix.h"  // Required for: CMatrix

// Applies the camera rules to Camera and Target, copies them to TMP_Camera and
// TMP_Target and builds MVIEW (times the scene's eye matrix). singleEye: the
// current added object, when valid, carries the target. An eye on its target
// (closer than 1e-6) leaves the previous MVIEW.
void EditorCameraRules(bool singleEye);

// The camera rules, then, while the scene plays, one animation step with the
// viewport, projection and view of the 3D view loaded into the renderer.
void Process();

// Draws one stereo eye: the camera rules under the eye matrix eye, then, while
// playing, the script's eye drawing in a frame of its own.
void SingleEyeRender(CMatrix eye);
