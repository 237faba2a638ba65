#include "modelling/groups/orient.h"
