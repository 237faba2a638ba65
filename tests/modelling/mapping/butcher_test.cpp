#include "modelling/mapping/butcher.h"
