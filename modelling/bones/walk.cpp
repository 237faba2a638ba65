#include "modelling/bones/walk.h"
