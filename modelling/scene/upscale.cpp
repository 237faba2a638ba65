#include "modelling/scene/upscale.h"
