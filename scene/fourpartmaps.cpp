// (being written: placeholders until the stage lands)
#include "scene/qel.h"

int QEL::MainSingleShadowMappingFourty(int, int, CMatrix&, wolight*, int, CVector&, int) { return 0; }
CVector QEL::FourtyDirection(int) { return CVector{0, -1, 0}; }
