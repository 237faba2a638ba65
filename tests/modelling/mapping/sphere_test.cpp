#include "modelling/mapping/sphere.h"
