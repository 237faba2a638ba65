#include "modelling/bones/boneposing.h"
