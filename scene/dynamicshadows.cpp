// (being written: placeholders until the stage lands)
#include "scene/qel.h"

int QEL::SingleShadowMappingFourty(int, CMatrix&, int, CVector&, int) { return 0; }
int QEL::SingleShadowMappingFourtyGeneric(int, CMatrix&, int, CVector&, int, int) { return 0; }
int QEL::SingleShadowMappingSpot(CMatrix&, int, CVector&, int, int) { return 0; }
bool QEL::DynamicLightVolumes(int, int) { return false; }
