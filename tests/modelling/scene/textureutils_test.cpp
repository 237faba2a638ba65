#include "modelling/scene/textureutils.h"
