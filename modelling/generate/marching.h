// Post-processing of the meshes that scripts build from an image by marching
// squares: a relief read from the image, or a random turn of every separate
// piece, and the piece numbering they rest on.
#pragma once

class CObject3D;

// By type: 1 raises every vertex by the image's grey value (first byte of each
// of the w x h pixels of four bytes) under its mapping, after smoothing;
// 2 turns every piece about its centre by rand() % 360 degrees about x and
// about z; 3 turns every piece about the vertical axis through the origin by
// rand() % 360 degrees; any other type only numbers the pieces (1, 2, 3 ... in
// the face tags, coincident vertices as one). Then normals and Modified.
// Mappings outside 0..1 read the image's edge. Nothing changes for a null
// object, faces with corners outside the vertex array or, with type 1, no
// image or a size below 1 (or past the int range).
void PostProcessMarching(CObject3D* obj, char* image, int w, int h, int type);

// One pass of an 11 x 11 box mean over the w x h bytes of grey: each pixel
// takes the integer mean of the pixels of its window inside the image.
void DiscreteSmooth(char* grey, int w, int h);

// Gives tag to face and to every face reached from it through neighbour
// indices (f01, f12, f20) of faces of the object, never entering a face whose
// tag is already non-zero. Iterative.
void TagCloseToCloseFacesX(CObject3D* obj, int face, int tag);
// The same result by whole passes over the faces until one adds nothing.
void TagCloseToCloseFacesA(CObject3D* obj, int face, int tag);
