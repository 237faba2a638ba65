#include "modelling/scene/probes.h"
