#include "modelling/bones/nodelayouts.h"
