#include "modelling/deform/twist.h"
