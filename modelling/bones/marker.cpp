#include "modelling/bones/marker.h"
