// (being written: placeholders until the stage lands)
#include "scene/qel.h"

int QEL::DirectLightMaps(int, wolight*, int, int, const CMatrix&, bool) { return 0; }
void QEL::DirectAfterLightRestore(bool) {}
void QEL::FourtyProbeCopy() {}
