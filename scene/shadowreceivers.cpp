// (being written: placeholders until the stage lands)
#include "scene/qel.h"

void QEL::MarkReceiversSingle(wolight*, int) {}
int QEL::MainSingleShadowMappingStencil(int, CMatrix&, wolight*, int, CVector&, int) { return 0; }
int QEL::SingleShadowMappingStencil(CMatrix&, int, CVector&, int) { return 0; }
void QEL::MarkReceiversGeneric(CMatrix&, int) {}
