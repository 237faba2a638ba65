#include "modelling/weld/artefacts.h"
