#include "modelling/texture/darkfill.h"
