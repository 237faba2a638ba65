// Biped and quadruped skeletons: the 17-bone template trees (CTree::Biped and
// CTree::Quadriped, defined in templates.cpp) and their fitting to an object's
// extents.
#pragma once

class CObject3D;
class CTree;

// Places a tree holding the template over the object: Position the object's
// Coo, Rotation 0, the pivots scaled to the extents of its local vertex
// positions (the biped's upper body from the smallest y, its legs from the
// largest; the quadruped scaled and shifted by two thirds of the height).
// False, changing nothing, for a null object or tree, an empty tree or an
// object without vertices.
bool FitBiped(CObject3D* obj, CTree* tree);
bool FitQuadriped(CObject3D* obj, CTree* tree);
