#include "modelling/bones/autoweights.h"
