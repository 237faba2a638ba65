#include "modelling/bones/keyedit.h"
