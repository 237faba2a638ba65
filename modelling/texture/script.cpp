#include "modelling/texture/script.h"
