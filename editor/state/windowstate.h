// The tool windows' shared state: the drag, the colour cursor's first
// placement and the scale of the windows' texts.
#pragma once

// Mouse position at the last drag step.
extern int XM, YM;
// The Spray Colors and Action List windows are being dragged.
extern int SPRAYEDIT_MANIA_MOVE_WINDOW, UNDOEDIT_MANIA_MOVE_WINDOW;
// 1 once the Spray Colors window has placed its colour cursor (named apart
// from the spray dialog's SPRAY_INIT function).
extern int SPRAY_INIT_DONE;
// Scale of the interface texts, 1 at start.
extern float FONT2_SCALE;
