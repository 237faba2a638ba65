#include "modelling/mapping/clamp.h"
