// The object list panel.
#include "editor/frame/objectlist.h"

void WorldAddedListSelect() {}
int numberTex(CObject3D*) { return 0; }
void ToggleAmpoules() {}
void VirtualPadIf() {}
