// What the frame brings up to date before it draws: requests left for it,
// values repaired before they reach the drawing, the panels' settings, the
// window size, the camera and view matrix, and the changed objects' buffers.
#pragma once

// The whole upkeep in its order, with the keys served in that stretch. *idle
// becomes true when no editing mode is active (the frame's pacing reads it).
void FrameUpkeep(bool* idle);

// The steps other code also runs on their own.
// Names of world and added objects that break the naming rule become "WORLD"
// or "ADDED".
void CorrectObjectNames();
// An out-of-range pair (TOGGLE_ADDED, current object) is moved toward a valid
// one; bone-tree editing ends on an object without a tree.
void SelectionRepair();
// Camera and Target from their attachments, their copies, then MVIEW.
void CameraAndViewMatrix();
// The three tool windows at their default places for the render size.
void ToolWindowPlaces();
// The glow value in force: MEGA_GLOW, or the scene's when MEGA_GLOW is negative.
int GlowValue();
// The glow level in force: MEGA_GLOW_FOCUS, or the highlight level when it is negative.
int GlowLevelValue();

// The script editor's open state as the previous frame saw it.
extern int old_edscript;
