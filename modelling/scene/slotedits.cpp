#include "modelling/scene/slotedits.h"
