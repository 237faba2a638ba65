// The face sorts from the tagged faces of an object and its level-of-detail
// mesh, shared by the SORTING lines and the editor's sorting commands.
#pragma once

class CObject3D;

// The sorts by word 1 of a SORTING line: "ALEA" the perturbed depth sort,
// "RECURS" the sort by neighbourhood, anything else the depth sort.
typedef void (*FaceSort)(CObject3D*);
FaceSort FaceSortOf(const char* word);
// o sorted from its tagged faces (tag2); its level-of-detail mesh first, from
// its face nearest to the tagged faces' mean centre (within 1000). False, with
// nothing changed, when no face is tagged.
bool SortTaggedFaces(CObject3D* o, FaceSort sort);
