#include "modelling/select/doublons.h"
