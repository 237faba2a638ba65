// Repairs on the scene's objects: coplanar overlaps between selected objects
// pushed apart, broken faces erased, and placements with non-numbers repaired.
#pragma once

class CObject3D;

// The world (added) table: every object is placed (Calculate) and its Radius
// refreshed; then, four passes over the selected objects (WorldObjectSelected)
// i < j in index order: when CoplanarConflictObjects (i, j) holds, object j
// moves back along NCCO by CONST_REPLACEMENT_CONFLICT_COPLANAR and is placed
// again. Unselected objects never move.
void DissociateCoplanarsWorld();
void DissociateCoplanarsAdded();

// Replaces by EraseBuggyFacesObject (Modified set, the old object freed) every
// selected object of the active table (the added one while TOGGLE_ADDED is
// set) in selection mode, else the current object. Empty slots, an index past
// the table, and objects the erase refuses are left as they are.
void EraseBuggyFaces();

// When a component of the object's Coo or Rot is a NaN: every such component
// becomes 0, CleanNaN repairs the vertex data, Modified is set and the result
// is 1. Otherwise (infinities included) 0 and nothing changes. Null: 0.
int CleanNaNCoo(CObject3D* obj);
