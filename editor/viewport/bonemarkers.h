// Bone markers of the 3D view: the screen ring about a world point with its
// mouse test, one node with its links, and the walk of a whole bone tree.
#pragma once

#include "foundation/vector.h"  // Required for: CVector

class CNode;
class CTree;

// Depth returned when nothing lies under the mouse.
#define NODE_NO_HIT (-666.0f)

// Sizes of the node markers in units of the object's radius: the ring, the
// chosen bone's cross, the big ring; and how much nearer the eye they are tested.
const float kRing = 0.01875f, kCross = 0.0375f, kBigRing = 0.1125f;
const float kBonePull = 0.3f;

// Whether a walk from the root draws the node: bones shown, its id within the
// tree's flags and not visited yet in this walk (the root starts a new walk).
bool FirstVisit(CTree* tree, CNode* node);
// The node's child count within its child table.
int NodeChildCount(const CNode* n);
// The node's pivot under the tree's matrix for its id (rotation and
// translation, no division); the bare pivot when the tree holds no such matrix.
CVector PosedPivot(const CTree* tree, const CNode* n);

// A black-outlined ring of world radius `radius` about p, in (r, g, b), depth-
// tested as if `pull` nearer the eye, 16 to 32 pieces by its size on screen.
// Returns p's view depth when the mouse lies strictly inside the ring, else
// NODE_NO_HIT; nothing drawn, NODE_NO_HIT, when p is not in front of the eye.
float DrawCircle(CVector p, float radius, float r, float g, float b, float pull);

// The node's ring at its pivot (red with a red cross for the bone-editing node,
// else blue when highlighted, yellow otherwise) and glow lines to its children.
// Returns the ring's result; NODE_NO_HIT for a null node or hidden bones.
float DrawSingleNode(CNode* node, float size, int highlight);

// The node at its posed pivot and, once per walk from the root, its subtree:
// three red rings on the selected and previous pivots, one yellow ring on the
// others, grey lines to children in front of the eye.
void DrawNodeOld(CTree* tree, CNode* node, float size);
