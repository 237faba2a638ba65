#include "modelling/generate/marching.h"
