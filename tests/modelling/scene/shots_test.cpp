#include "modelling/scene/shots.h"
