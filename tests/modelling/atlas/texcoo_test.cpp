#include "modelling/atlas/texcoo.h"
