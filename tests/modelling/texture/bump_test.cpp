#include "modelling/texture/bump.h"
