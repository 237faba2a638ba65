// Navigation-mesh names kept in step with the object tables. A navigation mesh
// is named after the object it serves: "NAV%d" for world object %d, "NAVADD%d"
// for added object %d. Called before object n is deleted and the last object
// of its table moves into slot n.
#pragma once

class QEL;

// A mesh of the last world object takes the name of n, one of n becomes
// "TRASH<n>"; the last object, when it is itself "NAV<last>", becomes "TRASH".
// Objects of both tables are renamed. Nothing for n outside the world table.
void WorldManageNavMeshWhenDeleted(QEL* q, int n);
// The same for added object n with "NAVADD%d".
void AddedManageNavMeshWhenDeleted(QEL* q, int n);
// Both on the editor scene.
void WorldManageNavMeshWhenDeleted(int n);
void AddedManageNavMeshWhenDeleted(int n);
