// The fusion merge of the current and the previous world object of a scene:
// each keeps its part outside the other, trimmed and cleaned, and a band of
// faces joins the two parts.
#pragma once

class CObject3D;
class QEL;

// Runs the merge on the editor scene `Scene` (after the command's undo
// record), A = World[Focus], B = World[FocusOld]; trim (the left Shift key)
// cleans both parts' borders first. On success the parts replace A and B in
// their slots, the junction is appended, undo record 3666777 is taken and the
// result is true. False, with the scene as it was, for another scene, the
// added table active, indices out of range or equal, an empty slot or a full
// table, and after each of its messages (no part kept, objects too near,
// junction failed, borders too long for the junction to join in a few
// seconds).
bool FusionMerge(QEL* scene, int trim);

// The copies the merge trims: A's and B's welded with their corners' mapping,
// B's refined to A's scale. Either is null when its weld fails; A and B stay
// as they are.
void FusionCopies(CObject3D* A, CObject3D* B, CObject3D** A1, CObject3D** B1);
