#include "modelling/bones/inversecinematic.h"
