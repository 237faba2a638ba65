// Trimming the current object where it passes through another object of the
// same table, and trimming both against each other.
#pragma once

// With A the current object (Scene.Focus) and B object `second`, both of the
// added table when TOGGLE_ADDED is 1, else of the world table: A is replaced
// by TreatmentFacesOverlap(A, B); with twice, B also by
// TreatmentFacesOverlap(B, A), both computed from the untrimmed objects
// before either is replaced. The replaced objects are released. False, with
// nothing changed, in multiple-selection mode, for an empty or out-of-range
// slot of either object, the same slot twice, or a trim that fails.
bool CutLocal(int second, int twice);
