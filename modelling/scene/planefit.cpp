#include "modelling/scene/planefit.h"
