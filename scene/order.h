// Object order and impostor groups of the editor scene `Scene`: moving an object
// to another index with its animation keys, and replacing equal added objects by
// small impostor cubes that name their base object.
#pragma once

// A `to` beyond the table goes to the last object, a negative one to the first;
// a `from` that names no object does nothing.
void MoveWorldTo(int from, int to);
void MoveAddedTo(int from, int to);
// Replaces added object `index` by an impostor of added object `base` (of the
// focused object in the two-argument form).
void ReplaceAdddedWithTag(int index, int texture);
void ReplaceAdddedWithTag(int base, int index, int texture);
void ImpostorsGrouping(int unused);
void ImpostorsGroupingBase(int base);
void ImpostorsGroupingAll();
void ImpostorsGroupingSelect();
