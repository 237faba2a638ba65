#include "modelling/scene/bonetransforms.h"
