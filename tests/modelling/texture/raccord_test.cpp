#include "modelling/texture/raccord.h"
