// Light posing: a point light placed just off the clicked face of the current
// object, counted in the scene and recorded as an "ADDLIGHT" edit-log line.
#pragma once

class CObject3D;

enum {
  LIGHT_FALLOFF_TABLE = 1024,  // lights the scene's fall-off table and the interface's light table hold
};

// Places a light off face FACE of the world object Scene.Focus at Pointer.
// Nothing happens when FACE is -1 or outside the object, when the object does
// not exist, or when the light tables are full (no record, no line).
void AddLight();
// The same for the added object Scene.Focus.
void AddLightAdded();
// Floods from face: tags every visited face with 1 (0-1 neighbour first, then
// 1-2, then 2-0) until a face whose world normal looks down (y below -0.2) is
// reached; 1 when one was, else 0. Faces tagged before are not entered.
int RecursPositionLight(CObject3D* object, int face);
