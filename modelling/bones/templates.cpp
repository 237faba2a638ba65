#include "modelling/bones/templates.h"
