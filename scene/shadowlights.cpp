// (being written: placeholders until the stage lands)
#include "scene/qel.h"

void QEL::ShadowLightUseTable() {}
void QEL::ShadowLightStage(int, int, const CMatrix&) {}
void QEL::BuildShadowLightLists() {}
void QEL::FreeShadowLightList(int) {}
