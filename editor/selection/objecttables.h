// Removing objects from the scene's tables and freeing the textures only the
// removed objects used.
#pragma once

class CObject3D;

// In multiple-selection mode every selected object of the world (added)
// table, then multiple selection ends; else the current one.
void DeleteWorld();
void DeleteAdded();
// World (added) object n; out of range: nothing.
void DeleteWorldbyNum(int n);
void DeleteAddedbyNum(int n);
// The current object of the active table replaced by made, the old one
// released; made itself (changed), the current object as it was for a null
// made, or null (made released) when there is no current object.
CObject3D* ReplaceCurrentObject(CObject3D* made);
// The current object replaced by its copy where the faces whose three corners
// are tagged (the vertex selection) have vertices of their own; the object now
// current.
CObject3D* DetachTaggedVertices();
// Frees every texture slot used by the selected objects of the active table
// (or its current object) and by no other object of either table.
void ClearTextureSelection();
// Frees every loaded slot the object's faces use.
void ClearTexturesObject(const CObject3D* o);
// Sets to 1 (0) the entries of a table of 448 for the slots the object's faces
// use; texture numbers outside the table are ignored.
void NTSTexturesObject(const CObject3D* o, int* marks);
void unNTSTexturesObject(const CObject3D* o, int* marks);
// True when faces c and i of the object use the same three vertices, in any order.
bool confou(const CObject3D* o, int c, int i);
