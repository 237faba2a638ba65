#include "modelling/scene/pathshapes.h"
