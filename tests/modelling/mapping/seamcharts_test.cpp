#include "modelling/mapping/seamcharts.h"
