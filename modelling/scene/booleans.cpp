#include "modelling/scene/booleans.h"

void BooleanAdd(QEL*) {}
void BooleanSub(QEL*) {}
void WazaBool(QEL*) {}
