#include "modelling/atlas/textureatlas.h"
