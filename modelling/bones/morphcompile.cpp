#include "modelling/bones/morphcompile.h"
