#include "modelling/bones/attach.h"
