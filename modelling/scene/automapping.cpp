#include "modelling/scene/automapping.h"
