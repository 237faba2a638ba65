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

// Draw one window and handle its mouse input for this frame.
void Window_UndoMania();
void Window_SprayMania();

// SPRAY_COLOR from the colour cursor.
void CalcSprayColor();
// The brush colour from bytes; both cursors move to it.
void PickColorRGB(int red, int green, int blue);
