#include "modelling/texture/noise.h"
