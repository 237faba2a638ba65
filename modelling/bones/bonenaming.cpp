#include "modelling/bones/bonenaming.h"
