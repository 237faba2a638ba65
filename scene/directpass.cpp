// (being written: placeholders until the stage lands)
#include "scene/qel.h"

