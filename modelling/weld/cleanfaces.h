// Dropping the faces whose corner indices are negative, with the vertices that
// only they used.
#pragma once

class CObject3D;

// In place: the faces with a negative corner go (faces whose corners lie past
// the vertex array too), then the vertices that no remaining face uses; key
// frames follow the kept vertices. Nothing changes when no face remains valid,
// or for a null object.
void CleanFacesDegen(CObject3D* obj);
