// (being written: placeholders until the stage lands)
#include "scene/qel.h"

void QEL::SelectVariantSet(int) {}
int QEL::DynamicLightEntry() { return dynamicShadowsMethod; }
void QEL::DynamicLightRooms(int) {}
void QEL::DynamicLightDraws(int, int, bool, int) {}
void QEL::DynamicLightEnd(int) {}
void QEL::DrawDynamicLight(int, int) {}
