#include "modelling/scene/grouporigin.h"
