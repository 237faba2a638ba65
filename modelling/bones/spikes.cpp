#include "modelling/bones/spikes.h"
