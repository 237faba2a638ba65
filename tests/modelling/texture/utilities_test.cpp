#include "modelling/texture/utilities.h"
