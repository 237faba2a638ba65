// The in-view tool windows: 0 the mapping editor, 1 the action list, 2 the
// spray colours. Window_tag holds them three deep, front first.
#pragma once

#include "editor/selection/mapperwindow.h"   // IWYU pragma: export
#include "editor/selection/mappingselect.h"  // IWYU pragma: export

// Puts window `tag` in front; nothing when it is already on the stack.
void AddWindow(int tag);
// Takes window `tag` off the stack; the windows behind it move up.
void DeleteWindow(int tag);
// Asks for window `tag` to come to the front this frame.
void FrontWindow(int tag);
// Brings the window asked for to the front (it swaps places with the front
// window), then forgets the request.
void ProceedFrontWindow();

// Draw one window and handle its mouse input for this frame. The spray
// window's close box ends the spray tool: its painted slots are recompressed
// and its undo stores released.
void Window_UndoMania();
void Window_SprayMania();

// A window's frame over x .. x + width, from top to bottom, the title bar
// from top to barBottom: the soft shadow, the black border, the client area
// and the bar.
void DrawToolWindowFrame(float x, float top, float width, float barBottom, float bottom);

// The Action List's line `line` (0 the newest record) into text; false past
// the listed records (at most 32).
bool ActionListLine(int line, char* text, int size);
// The Spray Colors window's mode line for the keys held.
const char* SprayModeLine();

// SPRAY_COLOR from the colour cursor; unchanged outside the colour triangles.
void CalcSprayColor();
// The brush colour (and the picked colour) from bytes; both cursors move to it.
void PickColorRGB(int red, int green, int blue);
