#include "modelling/bones/keyranges.h"
