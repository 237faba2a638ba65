// Face sorting from the selection: nearest first by distance to the selected
// faces (plainly or with bands across the ground plane), or farthest first by
// neighbour levels away from them. Only the order of the face array changes.
#pragma once

class CObject3D;

// One sort record: a key and a face index.
struct sort_value_hi {
  float key;
  int index;
};

// Sorts records lo .. hi (inclusive) by descending key, with the Hoare
// partition on the first key; the recursion takes the smaller part.
void QuickSort(sort_value_hi* records, int lo, int hi);

// Each rewrites every face's Center (mean of its corners' Stok), rebuilds the
// face array in the new order (records copied whole, neighbour fields
// included) and sets Modified. No selected face (tag2), a null object or a
// face corner outside the vertex array: nothing changes.
// Nearest to the selection's mean centre first.
void SortByDepth(CObject3D* obj);
// The same, perturbed by 0.2 x the spread times a sine running 1.5 periods
// across the box in x and in z (dropped when the box is flat in x or z).
void SortByDepthAlea(CObject3D* obj);
// Levels of neighbours (SetF012Near) from the selection (level 1, face tag):
// the farthest level first, the selection after them, unconnected faces
// (tag 0) last. The face tags keep their levels.
void SortByCloseClose(CObject3D* obj);
