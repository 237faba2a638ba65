// Nothing here: quad replacement is a kernel (modelling/generate/quadreplace.cpp).
#include "modelling/scene/quadreplace.h"
