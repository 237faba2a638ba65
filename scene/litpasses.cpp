// (being written: placeholders until the stage lands)
#include "scene/qel.h"

void QEL::LitPassShadowed(int, wolight*, int) {}
void QEL::LitPassesUnshadowed() {}
void QEL::GlassAddedObjects() {}
