#include "modelling/bones/nodedelete.h"
