#include "modelling/transfer/projection.h"
