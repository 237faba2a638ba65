// Repair of non-number coordinates.
#include "modelling/ops/cleaning.h"

int CleanNaNCoo(CObject3D*) { return 0; }
