// The vertex and face selection modes of the 3D view: shapes, clicks and
// letters that combine them, recorded in the edit log.
#pragma once

// Vertex selection mode, each frame.
void SelectVertex();
// Face region selection, each frame.
void SelectFaces();
// The face click of a released click without a drag; true when it was used.
bool SelectFaces2();
