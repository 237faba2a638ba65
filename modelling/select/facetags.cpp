#include "modelling/select/facetags.h"
