#include "modelling/scene/twist.h"
