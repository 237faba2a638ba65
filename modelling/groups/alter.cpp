#include "modelling/groups/alter.h"
