// Globals of the view's overlays and of the frame's editor layer that other
// editor code also sets or reads: the vertex-hover radius and text, the spray
// anchor, the selection-shape switches, the context-menu move counter and the
// key re-initialisation request.
#pragma once

#include "modelling/scene/boneeditor.h"  // Required for: TOGGLE_PAINTWEIGHTS

enum { FLYVERTICES_SIZE = 1024 };

// Pick radius of the vertex hover in pixels: 0.02 x the rendering interface's
// first width (1024), so 20.48; each sculpt stroke sets 0.01 x the render width.
extern float SMALLFSC;
// The vertex hover text ("%d " per vertex, with bones and weights for a boned
// object), shown by the information panel.
extern char str_flyvertices[FLYVERTICES_SIZE];
// The held spray anchor in view pixels, -1 when none.
extern int MAINTAIN_SPRAY_MANIA_X, MAINTAIN_SPRAY_MANIA_Y;
// 1 while a selection shape is applied a second time without being drawn.
extern int DONT_DRAW_REGION_SELECT;
// Face rectangle selection; face selection by radius; bone-weight painting. 0 off.
extern int SELECTION_FACES_QUADSELECT;
extern int RADIUS_SELECT_TAG;
// Frames of an object move; above 34 the 3D view offers no context menu. Every
// menu choice of the view resets it.
extern int ENTER_MOVING_OBJECT;
// 1: the key table is re-initialised (set while no editor is open, not playing
// and the command line is closed).
extern unsigned char KeyDownReInit;
