#include "modelling/scene/treeseparate.h"
