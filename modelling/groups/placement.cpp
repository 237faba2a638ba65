#include "modelling/groups/placement.h"
