#include "modelling/scene/bonereduce.h"
