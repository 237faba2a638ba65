#include "modelling/deform/reorient.h"
