#include "modelling/bones/hairchains.h"
