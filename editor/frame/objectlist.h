// The object list panel.
#pragma once

class CObject3D;

void WorldAddedListSelect();
// The number of distinct texture slots the object's faces use; 0 for null.
int numberTex(CObject3D* object);
// Leaves light editing.
void ToggleAmpoules();
void VirtualPadIf();
