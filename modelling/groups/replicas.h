// Replicas: the selected face groups of a mesh replaced by copies of another
// mesh placed, turned and sized from each group's box, or the whole selection
// by one copy; and the bend of a whole object round a cylinder. All work in
// place on the object given, replacing its arrays (its key frames are resized
// to the new vertices, each at the rest pose) and setting Modified. The replica
// is never changed. An object or replica with a face corner outside its vertex
// array is refused (no change).
#pragma once

class CObject3D;

// Every group of the selected faces (all faces when none or all are selected)
// becomes a copy of the replica scaled to the group box's half diagonal (times
// 0.5 to 0.9995, one draw a group, with randomScale), its y along the box's
// thinnest axis; upright keeps its z horizontal; searchTop turns it about y by
// the last multiple of 45 degrees that keeps its top (mapping v above 0.9)
// above its base. Unselected faces stay. Every mark is cleared afterwards.
void ReplaceInsideReplicate(CObject3D* obj, CObject3D* replica, int randomScale, int searchTop, int upright);
// The same with the unit quad (-1, 0, -1) .. (1, 0, 1) as replica, searchTop on.
void ReplaceInsideQuads(CObject3D* obj, int randomScale, int upright);
// Every selected group becomes a copy of the replica at its own size: mode 0 in
// the group's box frame at its centre; otherwise standing on the group's foot
// (vertices with v below 0.05) towards its top (v above 0.95). The new faces and
// vertices come out selected (sel, tag2 1). Nothing changes with no selection,
// a full selection, or (modes other than 0) a group without foot or top.
void ReplaceLeavesByReplicate(CObject3D* obj, CObject3D* replica, int mode);
// The whole selection becomes one copy of the replica at the selection box's
// centre, unscaled, its y along the box's longest axis (shortest for a replica
// flattest in y) pointing back towards the origin. The copy comes out
// selected. Nothing changes with no selection or a full one.
void ReplaceGroupByReplicate(CObject3D* obj, CObject3D* replica);
// Bends the object by angle degrees over 32 slices round a cylinder of radius a
// third of its length: along the longer of x and z with c > 0, the shorter with
// c < 0, z with c = 0. The bounding box is centred first (the shift goes to
// Coo). An object without length along the bend stays unchanged.
void ApplyCylindrical(CObject3D* obj, float angle, int c);
