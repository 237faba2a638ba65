// Bone index repair after an import: vertices whose main bone names no bone of
// the tree take the nearest bone or the bone of a close, already bound vertex.
#pragma once

class CObject3D;
class CTree;

// Reorders obj by height (ReorderY), then gives every vertex whose slot 0
// names no bone of tree (index >= the tree's entry count) the nearest bone
// below a squared distance of 10,000,000, or the slot-0 bone of a vertex
// closer than it within twice the reorder window, pass after pass while a
// pass repairs something. Slots 1 to 3 naming no bone then take slot 0. A
// vertex nothing reaches keeps its indices. Null inputs, an object without
// vertices and a tree without bones change nothing.
void Sanitizer(CObject3D* obj, CTree* tree);
