// Faces picked for the mapper window: not done yet.
#include "editor/viewport/passes.h"

void MapperFacePicking() {}
