// Clearing the face marks the editing tools leave on an object, flooding a
// tag over a connected part, and turning the tagged faces over.
#pragma once

class CObject3D;

// For every face: the ref byte to 0 when it is above 2, the group value
// (CFace::tag) and the selection tag (CFace::tag2) to 0. Nothing else
// changes; nothing for a null object.
void resetobjecttags(CObject3D* obj);

// Gives tag to face and to every face connected to it through neighbour
// indices (f01, f12, f20) among faces whose tag is 0; a face with another tag
// stops the flood. Nothing when face is out of range, its tag is not 0 or tag
// is 0. The flood keeps its own stack, whatever the size of the part.
void TagCloseToClose(CObject3D* obj, int face, int tag);

// Swaps the second and third corner (with their mapping) of every face whose
// selection tag (CFace::tag2) is set, of every face when none is; then the
// corner pointers and normals are rebuilt and the object marked changed.
// Nothing for a null object or one without faces.
void TurnTaggedFacesOver(CObject3D* obj);
