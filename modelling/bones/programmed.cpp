#include "modelling/bones/programmed.h"
