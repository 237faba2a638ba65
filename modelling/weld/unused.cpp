#include "modelling/weld/unused.h"
