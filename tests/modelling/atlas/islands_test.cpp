#include "modelling/atlas/islands.h"
