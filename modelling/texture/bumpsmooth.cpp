#include "modelling/texture/bumpsmooth.h"
