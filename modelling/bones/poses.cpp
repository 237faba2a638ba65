#include "modelling/bones/poses.h"
