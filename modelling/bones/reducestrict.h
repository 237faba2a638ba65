// Strict tree reduction: lowers the bone count of a subtree below a target,
// moving the binding of every removed bone to the bone that absorbs it, then
// renumbers the survivors densely in depth-first order.
#pragma once

class CNode;
class CObject3D;

// Reduces the subtree of root until fewer than target bones remain or no rule
// applies; a negative target is the subtree's bone count at the start. Removed
// bones are deleted. Returns the final count; afterwards REC_NODES lists the
// survivors in preorder with Id equal to their position, root first, and every
// binding slot names one of them (slots naming no bone of the subtree, or 1024
// and above, name the root; 65535 and 6666 stay). A root without children is
// left unchanged and gives 1; a null root gives 0. Refused with -1 and no
// change: a null object or one with corners outside its vertex array, a
// subtree of more than 1024 bones, or links that do not form a tree (a cycle,
// a bone reached twice, a null child, a child count outside 0..256).
// Does not set the object's Modified.
int ReduceTreeStrict(CObject3D* obj, CNode* root, int target);
