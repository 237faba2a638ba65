#include "modelling/scene/reliefmap.h"
