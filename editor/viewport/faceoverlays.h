// Overlays of chosen faces: selected, bound to the selected bone node, mapped.
#pragma once

class CObject3D;

void drawSelectedFaces(CObject3D* obj);
void drawSelectedFacesTree(CObject3D* obj);
void drawSelectedFacesSelectedNode(CObject3D* obj);
void drawSelectedFaces4(CObject3D* obj, float sign);
void drawSelectedFacesTree4(CObject3D* obj, float sign);
