// The object list panel: the world objects in the upper half of the view, the
// added objects in the lower half, with picking, multiple selection, the double
// click zoom and scrolling; and the light-editing switch the frame uses.
#pragma once

class CObject3D;

// Panel state (toggle_list and scroll_toggle_list are in editor/state/interface.h).
extern int worldlist, addedlist;  // first world and first added object shown
extern int sceneselectedwo;       // the current object the panel last saw, -1 at start
extern int COUNTDOUBLECLICWALS;   // double-click timer, in frames: > 0 pressed, < 0 released
extern int DOUBLECLICWALS;        // a double click waits for a click on the panel
extern int ACT_REPLACE_CAMERA;    // place the camera on the current object once the timer reads 0

// Draws and runs the panel for one frame.
void WorldAddedListSelect();
// The number of distinct texture slots the object's faces use; 0 for null.
int numberTex(CObject3D* object);
// Leaves light editing.
void ToggleAmpoules();
void VirtualPadIf();
