// World-space vertices of the scene's world objects: a world object that owns a
// bone tree is posed by its bones, any other by its own placement.
#pragma once

class CObject3D;
class CTree;

// Poses world object i of the scene by its bone tree: the tree's matrices under
// the object's placement, each vertex skinned between its two bones, then the
// face normals from the skinned positions. 1 when posed; 0 (nothing changed)
// when i names no world object or the object has no tree with a root.
int AltDOFrame(int i);

// The same on an explicit object and tree (the tree's root must be set).
int PoseObjectByTree(CObject3D* obj, CTree* tree);

// What every caller that draws, picks or selects world object i runs first:
// AltDOFrame when the object owns a bone tree, else CObject3D::Calculate.
// 0 when i names no world object.
int CalculateWorldObject(int i);
