#include "modelling/bones/nodal.h"
