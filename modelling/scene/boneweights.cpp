#include "modelling/scene/boneweights.h"
