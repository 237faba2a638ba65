#include "modelling/transfer/sampling.h"
