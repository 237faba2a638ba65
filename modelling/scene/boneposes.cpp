#include "modelling/scene/boneposes.h"
