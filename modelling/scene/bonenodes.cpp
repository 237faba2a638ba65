#include "modelling/scene/bonenodes.h"
