// The tool windows' drag state, shared by the three windows.
#pragma once

// Mouse position at the last drag step.
extern int XM, YM;
// The Spray Colors and Action List windows are being dragged.
extern int SPRAYEDIT_MANIA_MOVE_WINDOW, UNDOEDIT_MANIA_MOVE_WINDOW;
// Scale of the tool windows' interface text (1 at start).
extern float FONT2_SCALE;
