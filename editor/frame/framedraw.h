// One drawn editor frame.
#pragma once

// Draws one frame of the editor: upkeep, the 3D view and the interface layers,
// presentation, captures and pacing. Never re-entered.
void Rendu();

// Texture bindings of the layers, each after a Flush: the interface's own
// containers (icons, fonts, panels) or those of the current scene tab (the 3D
// view and the texture strip). With one tab, whose textures live in the
// interface's containers, the tab has no record and the bindings stay.
void BindInterface();
void BindTab();

// Set for the whole of a Rendu call.
extern int RendringInProgress;
