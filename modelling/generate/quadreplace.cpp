#include "modelling/generate/quadreplace.h"
