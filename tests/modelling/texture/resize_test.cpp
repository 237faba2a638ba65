#include "modelling/texture/resize.h"
