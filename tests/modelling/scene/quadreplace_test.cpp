#include "modelling/scene/quadreplace.h"
