#include "editor/selection/information.h"
