#include "modelling/scene/separation.h"
