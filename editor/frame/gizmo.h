// The quick-edit gizmo and its markers.
#pragma once

void ProcessQuickEdit();
void DrawRotation();
void DrawDecalage();
