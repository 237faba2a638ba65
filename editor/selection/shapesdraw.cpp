#include "editor/selection/shapesdraw.h"
