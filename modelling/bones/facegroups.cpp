#include "modelling/bones/facegroups.h"
