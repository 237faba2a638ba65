// The mapping edition mode.
#include "editor/selection/mapperedit.h"

void Mappermania() {}
