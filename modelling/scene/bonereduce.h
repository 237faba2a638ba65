// The world-object forms of the strict tree reduction and of the index
// regrouping: they pick a world object and its temporary nodes.
#pragma once

// Reduces the temporary nodes under TempNodes[index][0] of WorldObjects[index]
// below target bones (a negative target: the starting count). The table's 256
// slots are cleared and the survivors stored in list order, NbTempNodes
// becomes their count, nodes of the table outside the reduced subtree are
// deleted, and Modified is set. Returns the count; -1 and no change when index
// names no object with a node 0, or the reduction is refused.
int ReduceTreeStrict(int index, int target);
// RecalculateIndexAndWeightsGroups on WorldObjects[index]; -1 when index names
// no object.
int RecalculateIndexAndWeightsGroups(int index, int mode);
// RecalculateIndexAndWeightsMore on WorldObjects[index], from the vertex tags
// when the vertex selection mode is on, else from the selected faces; -1 when
// index names no object.
int RecalculateIndexAndWeightsMore(int index);
