// Placement changes of an object together with its bones: the object's
// rotation made permanent in its mesh and keys, and the bones moved with it.
// The tree forms walk the tree from Root; the noding forms take a temporary
// node table (slot order, count entries).
#pragma once

#include "foundation/vector.h"  // Required for: CVector

class CObject3D;
class CTree;
class CNode;

// Every bone of the tree gets Pivot += v.
void ApplyTranslationTree(CObject3D* obj, CTree* tree, CVector v);
// Every node of the table gets Pivot += v.
void ApplyTranslationNoding(CNode** nodes, short count, CVector v);
// Folds the object's Rot into its vertices and into every key of the bones
// (each key's rotation becomes a quaternion in the turned frame, KeyEuler 0,
// KeyTranslate and pivots turned); the current pose is then read from key
// `key` (0..1023; another value leaves the pose on key 1023). Normals are
// recomputed, Rot becomes 0 and Modified 1. False and no change for an object
// whose faces name vertices outside its array.
bool ApplyTransformTree(CObject3D* obj, CTree* tree, int key);
// The same over a temporary node table.
bool ApplyTransformNoding(CObject3D* obj, CNode** nodes, short count, int key);
