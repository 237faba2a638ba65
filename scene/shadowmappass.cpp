// (being written: placeholders until the stage lands)
#include "scene/qel.h"

void QEL::PassAliasesBasic() {}
void QEL::PassCameraMatrices() {}
void QEL::PassBackToTarget(int, const CMatrix&) {}
void QEL::PassEndState() {}
