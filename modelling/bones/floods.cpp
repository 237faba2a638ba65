#include "modelling/bones/floods.h"
