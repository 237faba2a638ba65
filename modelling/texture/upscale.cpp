#include "modelling/texture/upscale.h"
