#include "modelling/bones/smoothweights.h"
