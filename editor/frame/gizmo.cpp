// The quick-edit gizmo and its markers.
#include "editor/frame/gizmo.h"

void ProcessQuickEdit() {}
void DrawRotation() {}
void DrawDecalage() {}
