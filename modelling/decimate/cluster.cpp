#include "modelling/decimate/cluster.h"
