#include "modelling/scene/fusionmerge.h"

bool FusionMerge(QEL*, int) { return false; }
