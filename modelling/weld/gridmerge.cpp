#include "modelling/weld/gridmerge.h"
