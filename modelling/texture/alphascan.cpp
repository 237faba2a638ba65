#include "modelling/texture/alphascan.h"
