#include "modelling/scene/normalmaps.h"
