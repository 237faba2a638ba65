#include "modelling/generate/ribbon.h"
