#include "modelling/scene/nodal.h"
