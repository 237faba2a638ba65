// (being written: placeholders until the stage lands)
#include "scene/qel.h"

int QEL::SingleShadowMappingGeneric(CMatrix&, int, CVector&, int, int) { return 0; }
int QEL::DrawDynamicLightShadowing(int, bool, int) { return 0; }
int QEL::DrawDynamicLightShadowingOne(CVector, CVector, bool, int) { return 0; }
