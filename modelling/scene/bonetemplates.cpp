#include "modelling/scene/bonetemplates.h"
