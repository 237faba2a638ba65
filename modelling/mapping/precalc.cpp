#include "modelling/mapping/precalc.h"
