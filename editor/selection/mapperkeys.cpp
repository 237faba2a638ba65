// The keyed operations of the mapping edition.
#include "editor/selection/mapperkeys.h"

void MapperEditKeys(CObject3D*) {}
