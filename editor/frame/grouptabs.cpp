// The scene-group tabs.
#include "editor/frame/grouptabs.h"

void Onglets() {}
