// Regrouping an object's faces: the coplanar fill over the neighbour links,
// the pair lookup, the rebuild by texture number and the one-pass split of an
// object into the parts of its face tags.
#pragma once

class CObject3D;

// Gives tag to face and to every face reached from it through f01, f12 and
// f20 whose tag is 0 and whose normal is within SMALLF2 of ref's (dot above
// 1 - SMALLF2); a face whose normal has a squared length below 0.01 is taken
// whatever its direction. A tagged face stops the fill; links outside the
// face array count as none. Nothing for a face or ref outside the array.
void TagyCoplanarFaces(CObject3D* obj, int face, int ref, int tag);

// The index of the first of the n pairs whose first member is key; -1 when
// none (or for no pairs).
int getnRT(int key, int* pairs, int n);

// Rebuilds obj in place as its faces grouped by texture number, increasing,
// each group with vertices of its own (in vertex order) so that no vertex is
// shared across textures; faces keep their order inside a group. Faces whose
// nT lies outside 0 to 4095 form one more group, last. Key frames follow the
// vertices; with more than one group the normals are made afresh. Every face
// tag becomes 1 and Modified is set. Nothing changes for a null object, one
// without faces or one with a face corner outside the vertex array.
void RegroupByTexture(CObject3D* obj);

// The parts of the face tags 1 to n - 1 of obj, each as obj->DuplicateSelected2
// of its tag would make it, in one pass over the faces: parts[j - 1] receives
// the part of tag j, null when no face has that tag. Faces of other tags and
// faces with a corner outside the vertex array are left out. Returns the
// number of parts made; 0 (parts untouched) for a null object or n < 2.
int SplitByFaceTags(CObject3D* obj, int n, CObject3D** parts);

// The connected elements of obj as new objects (the caller owns the array,
// delete[], and the objects): a copy of obj welded (ConvertLinear with SMALLF
// and mapping tolerance 100, corner mapping from the vertices first), its
// groups of faces connected through coinciding edges numbered in the order of
// their lowest face, each group split off with its vertices, its corner
// mapping given vertices where it disagrees, its marks cleared and its normals
// made. *count receives the number of elements (0 for an object without
// faces, null array then); obj itself is left as it was. Null with *count -1
// for a null object.
CObject3D** SplitElements(CObject3D* obj, int* count);
