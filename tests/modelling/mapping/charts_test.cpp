#include "modelling/mapping/charts.h"
