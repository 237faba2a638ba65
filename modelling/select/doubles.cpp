#include "modelling/select/doubles.h"
