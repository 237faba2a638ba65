// Removing the vertices that no face uses.
#pragma once

class CObject3D;

// Keeps the vertices some face uses, in their order, each with its new index
// (0, 1, 2, ...) in its tag and the used mark 1 in its flags; the faces are
// renumbered (their vertex pointers too) and the key frames follow the kept
// vertices. Modified is set. Without faces no vertex is left. False, with
// nothing changed, for a null object or a face corner outside the vertex array.
bool CleanVertices(CObject3D* obj);
