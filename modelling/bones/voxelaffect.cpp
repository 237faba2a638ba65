#include "modelling/bones/voxelaffect.h"
