#include "modelling/mapping/negative.h"
