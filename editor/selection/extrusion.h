// Extrusion of the selected faces of an object.
#pragma once

class CObject3D;

// A new object (owned by the caller) whose selected faces form a cap lying on
// the old surface, joined to the rest by side strips along the outline of the
// selection. The cap vertices are tagged; key frames follow every vertex. The
// source keeps everything but its corner mapping, which is taken from its
// vertices. Null for a missing object or one whose faces index outside its
// vertex array.
CObject3D* Extrude(CObject3D* obj);
