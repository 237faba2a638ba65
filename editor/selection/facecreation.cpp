#include "editor/selection/facecreation.h"
