// Deleting scene elements: the current world or added object, the selected
// light and the current vegetal. Every table stays dense: the last entry moves
// into the hole with the side tables that belong to it.
#pragma once

#include "foundation/vector.h"  // Required for: CVector

// Deletes world object Scene.Focus (links, bone tree and nodes, scene buffers,
// physics) and makes the object nearest its position current; nothing for an
// index outside the table.
void DeleteWorldSelected();
// The same for added object Scene.Focus (its four placement records too).
void DeleteAddedSelected();
// Deletes the renderer's light SelectedLight (the last light takes its place).
void DeleteAmpoules();
// Deletes vegetal Scene.Focus; the last vegetal leaves vegetation mode.
void DeleteVegetal();
// The vegetal whose first tree stands nearest p; 0 when none is nearer than 10,000,000.
int VegetalCloser(CVector p);
