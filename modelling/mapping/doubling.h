// The selected faces (face tag2) made two-sided, or given vertices of their own
// so that their mapping can be edited apart from the rest of the object.
#pragma once

class CObject3D;

// A new object (the caller owns it): every face of obj, then a reversed copy of
// each selected face, in face order, over copies of the vertices they use
// (numbered once per source vertex, in vertex order, after the source's
// vertices). Key frames follow the copies. The copies are the new selection:
// face tag2 1 on the reversed faces and 0 elsewhere, vertex tag2 1 on the
// copied vertices and 0 elsewhere. Only obj's vertex tags change. With no
// selected face, obj->Duplicate2(); null for a null object, a face corner
// outside the vertex array or counts past the int range.
CObject3D* DoubleSelectedFaces(CObject3D* obj);

// In place: the unselected faces with the vertices they use, then the selected
// ones with vertices of their own (the border vertices are doubled); key
// frames follow. Afterwards vertex tag2 is 1 exactly on the vertices of the
// selected faces, and the face tag, flags and tag3 are 0. Nothing changes, not
// even Modified, when the object has no faces, none or all of them are
// selected, or a face corner lies outside the vertex array.
void DissociateVerticesMappingSelected(CObject3D* obj);
