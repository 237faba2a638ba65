// (being written: placeholders until the stage lands)
#include "scene/qel.h"

void QEL::AmbientFirstEmpty() {}
void QEL::AmbientWaterParameters() {}
void QEL::AmbientWorldObjects(bool) {}
void QEL::AmbientWaterSurfaces() {}
