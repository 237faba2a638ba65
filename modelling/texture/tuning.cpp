#include "modelling/texture/tuning.h"
