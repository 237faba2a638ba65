// Vegetation, detail wireframe and the mirror test: not done yet.
#include "editor/viewport/vegetation.h"

void DrawVegetauxShadowMapsandLightmaps() {}
void show_details() {}
bool PlaneRefl(CObject3D*, CObject3D*) { return false; }
