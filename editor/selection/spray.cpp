// Spray painting.
#include "editor/selection/spray.h"

void Spraymania() {}
