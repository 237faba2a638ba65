#include "modelling/mapping/automapper.h"
