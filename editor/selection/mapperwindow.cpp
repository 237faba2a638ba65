// The mapping edition window.
#include "editor/selection/mapperwindow.h"

void Window_MapperMania() {}
void LoadGfxMapperMania() {}
