#include "modelling/transfer/dissociate.h"
