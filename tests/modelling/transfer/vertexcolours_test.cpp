#include "modelling/transfer/vertexcolours.h"
