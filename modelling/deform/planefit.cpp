#include "modelling/deform/planefit.h"
