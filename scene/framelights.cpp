// (being written: placeholders until the stage lands)
#include "render/api.h"
#include "scene/qel.h"

void QEL::SetFallOff(float) {}
void QEL::DrawQuickDynamicLight(int, int, int) {}
void QEL::DrawQuickSpotLightMap(int, CVector, int, int, int) {}
void QEL::DrawDynamicLighting(bool) {}
int QEL::DrawQuickDynamicLighting(int, int, float, float) { return Renderer ? Renderer->lightCount : 0; }
