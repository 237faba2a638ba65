// (being written: placeholders until the stage lands)
#include "scene/qel.h"

void QEL::DrawSpotLight(int, CVector, int) {}
void QEL::DrawSpotLight(int, CObject3D*, int, int) {}
void QEL::DrawSpotLight(int, int, int) {}
void QEL::DrawSpotLightMap(int, CVector, int, int) {}
void QEL::DrawSpotLightMap(int, CObject3D*, int, int, int) {}
void QEL::DrawSpotLightMap(int, int, int, int) {}
