// The quick-edit gizmo and its markers.
#pragma once

// The mouse at the end of the previous gizmo call: each drag step is the motion since.
extern int axMouseQE, ayMouseQE;

// While T, S or R is held over the view: the move, scale or rotate gizmo at the
// camera target, its handles hovered and dragged.
void ProcessQuickEdit();
// Three rotation rings about the current object.
void DrawRotation();
// Axis arrows at the camera target once it is moved away from the current object.
void DrawDecalage();
