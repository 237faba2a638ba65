#include "modelling/generate/pathshapes.h"
