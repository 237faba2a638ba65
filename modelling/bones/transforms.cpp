#include "modelling/bones/transforms.h"
