// Spreading or gathering the selected objects' positions about their mean.
#include "modelling/ops/groupscale.h"

void ScaleWorldCoo(QEL*, float) {}
void ScaleAddedCoo(QEL*, float) {}
