#include "modelling/select/contours.h"
