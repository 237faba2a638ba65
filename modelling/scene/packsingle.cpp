#include "modelling/scene/packsingle.h"
