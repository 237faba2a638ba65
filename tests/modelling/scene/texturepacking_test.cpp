#include "modelling/scene/texturepacking.h"
