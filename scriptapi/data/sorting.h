// Arrays of scene scripts reordered in place: a float array of keys sorted
// with an int array of indices carried along, decreasing or increasing, and a
// shuffle of int, float or structure arrays driven by the fixed random table.
#pragma once

struct Variable;

// Hoare-partition quick sorts of values[lo..hi] carrying indices along:
// decreasing (QuickSortIV) or increasing (QuickSortIVm); not stable. The
// smaller part is sorted first by recursion, the larger by the loop, so the
// depth stays below log2 of the count.
void QuickSortIV(int* indices, float* values, int lo, int hi);
void QuickSortIVm(int* indices, float* values, int lo, int hi);

// nb beyond either array is refused with the Overbounds message.
int script_sort(Variable* args);
int script_sort2(Variable* args);
int script_arrayshake(Variable* args);
