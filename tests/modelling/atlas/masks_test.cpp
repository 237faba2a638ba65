#include "modelling/atlas/masks.h"
