// Face overlays: not drawn yet.
#include "editor/viewport/faceoverlays.h"

void drawSelectedFaces(CObject3D*) {}
void drawSelectedFacesTree(CObject3D*) {}
void drawSelectedFacesSelectedNode(CObject3D*) {}
void drawSelectedFaces4(CObject3D*, float) {}
void drawSelectedFacesTree4(CObject3D*, float) {}
