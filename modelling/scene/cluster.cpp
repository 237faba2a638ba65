#include "modelling/scene/cluster.h"
