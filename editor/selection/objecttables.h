// Removing objects from the scene's tables, freeing the textures only they
// used, and turning the current object's faces over.
#pragma once

// In multiple-selection mode every selected object of the world (added)
// table, else the current one.
void DeleteWorld();
void DeleteAdded();
// World (added) object n; out of range: nothing.
void DeleteWorldbyNum(int n);
void DeleteAddedbyNum(int n);
// Frees every texture slot used by the selected objects of the active table
// (or its current object) and by no other object.
void ClearTextureSelection();
