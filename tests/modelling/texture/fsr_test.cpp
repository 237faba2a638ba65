#include "modelling/texture/fsr.h"
