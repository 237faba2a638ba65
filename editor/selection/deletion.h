// Deleting scene elements: the current world or added object, the selected
// light and the current vegetal. Every table stays dense: the last entry moves
// into the hole with the side tables that belong to it.
#pragma once

#include "foundation/vector.h"  // Required for: CVector

class QEL;

// The entry removals of a scene's tables. World (added) object n goes with
// everything the scene keeps for it (navigation-mesh names, links, physics
// parts, nodes, bone tree, buffers, placement records); the last object takes slot n with its side
// tables and key-frame track and is marked changed. Added instances of a moved
// mesh follow it; those of the removed one show their own. Nothing for an index
// outside the table.
void RemoveWorldEntry(QEL* q, int n);
void RemoveAddedEntry(QEL* q, int n);
// Renderer light k goes; the last light (with the scene's copies and fall-off)
// takes its place.
void RemoveLight(QEL* q, int k);
// Vegetal k of the scene goes (a clone of it takes over the geometry it shared);
// the last entry takes its slot. False for an index outside the table; *position
// (when given) receives the vegetal's position.
bool RemoveVegetalEntry(QEL* q, int k, CVector* position);

// RemoveWorldEntry (RemoveAddedEntry) on the editor scene; the last object's
// selection flag follows it into slot n.
void DeleteWorldSlot(int n);
void DeleteAddedSlot(int n);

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
