#include "modelling/scene/seamatlas.h"
