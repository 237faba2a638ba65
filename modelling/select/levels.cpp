#include "modelling/select/levels.h"
