// The vegetation pass of the editor scene, the detail wireframe of the
// calculated meshes and the test that leaves objects out of a mirror's drawing.
#pragma once

class CObject3D;

// The vegetation pass of `Scene` (the scene's own form takes a QEL*).
void DrawVegetauxShadowMapsandLightmaps();
// The detail wireframe of `Scene`.
void show_details();
// Whether obj is left out of the drawing mirrored in mirror.
bool PlaneRefl(CObject3D* obj, CObject3D* mirror);
