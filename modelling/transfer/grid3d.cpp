#include "modelling/transfer/grid3d.h"
