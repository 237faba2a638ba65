// The booleans between two objects of a scene (not run yet).
#include "mesh/booleans/scenebooleans.h"

void BooleanAdd(QEL*) {}
void BooleanSub(QEL*) {}
void WazaBool(QEL*) {}
