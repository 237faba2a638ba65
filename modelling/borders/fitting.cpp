#include "modelling/borders/fitting.h"
