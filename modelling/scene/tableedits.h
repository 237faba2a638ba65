// Removing objects from the editor scene's world and added tables for the
// operations that replace objects by others. The editor installs its own
// removals (which also release what the scene keeps beside each table) at
// start-up; until then the plain forms below run: the object is released, the
// table's last object takes its slot with its selection flag, and the count
// drops by one.
#pragma once

typedef void (*TableSlotFunction)(int n);
typedef void (*TableFunction)();

// Object n of the table (DeleteWorldbyNum, DeleteAddedbyNum); nothing for an
// index outside it.
extern TableSlotFunction TableDeleteWorldbyNumHook;
extern TableSlotFunction TableDeleteAddedbyNumHook;
// The current object, Scene.Focus (DeleteWorldSelected, DeleteAddedSelected).
extern TableFunction TableDeleteWorldSelectedHook;
extern TableFunction TableDeleteAddedSelectedHook;
// The current object, or in multiple-selection mode every selected object of
// the table, the mode then ending with every flag cleared (DeleteWorld,
// DeleteAdded).
extern TableFunction TableDeleteWorldHook;
extern TableFunction TableDeleteAddedHook;

// The removals, through the hooks when set. The flag names the table: the
// added one when added is non-zero.
void TableDeletebyNum(int added, int n);
void TableDeleteSelected(int added);
void TableDelete(int added);

// How many objects TableDelete(added) would remove now.
int TableDeleteCount(int added);
