#include "modelling/deform/reliefmap.h"
