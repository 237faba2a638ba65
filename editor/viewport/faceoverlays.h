// Overlays of chosen faces: selected, bound to the selected bone node, mapped.
// A face is selected when its tag2 is non-zero and mapped when its flags are;
// a face without its three corner pointers is never drawn.
#pragma once

class CObject3D;

// Selected faces in yellow at the local positions, under the caller's world matrix.
void drawSelectedFaces(CObject3D* obj);
// The same at the posed positions, under the identity.
void drawSelectedFacesTree(CObject3D* obj);
// Faces with a corner bound to SELECTED_TEMP_NODE in blue, placed by the
// object's rotation and position (loaded even when no face is drawn).
void drawSelectedFacesSelectedNode(CObject3D* obj);
// Mapped faces in faint yellow at the local positions; a sign not above 0
// winds them the other way.
void drawSelectedFaces4(CObject3D* obj, float sign);
// Mapped faces at the posed positions, always wound the other way; the sign is
// not read.
void drawSelectedFacesTree4(CObject3D* obj, float sign);
