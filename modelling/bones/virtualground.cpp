#include "modelling/bones/virtualground.h"
