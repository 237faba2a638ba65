#include "modelling/scene/texturetune.h"
