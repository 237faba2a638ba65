#include "modelling/bones/boneoffsets.h"
