#include "editor/selection/lightplacement.h"
