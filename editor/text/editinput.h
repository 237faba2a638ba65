// Input and view globals that the program's shell and main loop fill between
// frames and the in-view editors read and consume (key table, repeat timers,
// typed character, mouse, wheel, view sizes), and the script run state they show.
#pragma once

enum { EDIT_KEYS = 512 };

extern int TabKeys[EDIT_KEYS];    // nonzero while a key is down or just pressed
extern int timelapse[EDIT_KEYS];  // repeat timers; readers write a negative delay
extern unsigned char KeyDown, KeyDownPass;
extern int LastKeyDown;
extern int Bouton[2];  // left and right mouse button
// A left press released within the same input read (Bouton[0] never showed it):
// set by that read, cleared by the next one or by the in-view toolkit that takes it.
extern int BoutonQuick;
extern int xMouse, yMouse;
extern float WHEEL;
extern int WHEEL_VALUE;

// The interface scale (the display's backing scale with full resolution, else 1).
extern float EDIT_INTERFACE_SCALE;
// Icon family setting; picks the scroll-thumb colour.
extern int params_icons_family;

// View sizes and the frame step of the main loop.
extern int RENDERX, RENDERY;
extern float saveSIZE_RIGHT_WINDOW;
extern int FORCE_DRAW_RIGHT_WINDOW, SIZE_TRENDER_Y, TOGGLE_SHOWTEXTURES;
extern int SIZE_FILEBAR_H_TMP, SIZE_FILEBAR_H_BASE;
extern float LEVELEDIT_TIME_DT;
extern unsigned char MAINSEL;

// Script run state shown and set by the editor.
extern int SCRIPT_RUNTIME_ERROR_LINE_PREV_BOUNDS;  // line (from 1) of the last run-time error (script)
extern int SCRIPT_PROG_USE_BYTECODE;
extern int SCRIPT_PROG_USE_BYTECODE_FOR_DEBUG;

// Clears the key table, the repeat timers and the typed character.
void ClearEditInput();
