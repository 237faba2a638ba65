#include "editor/selection/shapes.h"
