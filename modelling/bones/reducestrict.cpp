#include "modelling/bones/reducestrict.h"
