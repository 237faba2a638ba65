#include "modelling/bones/nodereduce.h"
