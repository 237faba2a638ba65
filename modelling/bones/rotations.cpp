#include "modelling/bones/rotations.h"
