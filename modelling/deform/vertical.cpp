#include "modelling/deform/vertical.h"
