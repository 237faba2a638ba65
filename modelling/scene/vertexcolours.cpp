#include "modelling/scene/vertexcolours.h"
