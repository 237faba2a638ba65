// Dropping the faces whose corner indices are negative, or all faces but those
// of one tag, with the vertices that only they used.
#pragma once

class CObject3D;

// In place: the faces with a negative corner go (faces whose corners lie past
// the vertex array too), then the vertices that no remaining face uses; key
// frames follow the kept vertices. Nothing changes when no face remains valid,
// or for a null object.
void CleanFacesDegen(CObject3D* obj);

// In place: the object keeps only its faces whose tag is `tag` and the
// vertices they use, in their order; key frames follow the kept vertices. False,
// nothing changed, when no face carries the tag. Vertex tags are overwritten.
bool KeepTaggedFaces(CObject3D* obj, int tag);
