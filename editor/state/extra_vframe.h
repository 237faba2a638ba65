// Editor state of the 3D view's frame: its clocks, the object under the mouse,
// the drag guard of the bone nodes, the copy of the calculated flag, the scene
// switches the frame tests, the bone-tree mini player and the stereo eye state.
#pragma once

#include "scriptapi/view.h"          // Required for: TAG_VARIABLE_VR
#include "scriptapi/world/camera.h"  // Required for: EYE_TYPE_VR, function_singleeye_draw
#include "scriptapi/world/passes.h"  // Required for: SKIP_RENDERSCENE, TEXTURESHIFT

// Blink clock (+ the frame step each frame), frame counter modulo 4, object
// under the mouse (-1 none; reset each time the counter wraps to 0), slow clock
// in [0, 2], turning angle of animated guides, selection pulse clock.
extern float FRAME_CLIGNO;
extern int count_tempwo;
extern int TMPSELWO;
extern float KT;
extern float angle;
extern float Ts;
// 1 while the left button is held and the view turned since it went down.
extern int DONOTAFFECTTEMPNODE;
// The scene's orbit angles as they were while the left button was up.
extern int ScenexDep, SceneyDep;
// The scene's calculated flag as the calculated view last drew it.
extern int SUPERRENDU;
// SKIP_RENDERSCENE (the frame skips the scene and its effects) and TEXTURESHIFT
// (the scene's texture shift, kept only while this option is on):
// scriptapi/world/passes.h.
// The bone panel's preview player: on, its key range and its time.
extern int MINIPLAY;
extern int START_KEY_MINIPLAY, END_KEY_MINIPLAY;
extern float T_MINIPLAY;
// TAG_VARIABLE_VR: scriptapi/view.h.
extern int STEREO_VR_PROCESS_WINDOWING;
// One animation step of the playing scene; the program's entry installs it,
// unset the camera's catch-up step advances nothing.
extern void (*AnimationStepHook)();
