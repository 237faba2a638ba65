#include "modelling/bones/treeseparate.h"
