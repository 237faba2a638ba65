// The "Volumes" menu's boolean commands on the edited scene: add, sub, split
// and cut by selected faces, each fast or full, and the fusion merge.
#pragma once

// True exactly for the boolean command ids 324, 15806, 16242, 16358 to 16361,
// 40034 and 40035.
bool IfBooleanFunctions(int id, int unused);
// Runs boolean command id on the editor's scene; true when it changed the
// scene, false when the selection does not suit it (nothing changed).
bool BooleanFunctions(int id, int unused);
