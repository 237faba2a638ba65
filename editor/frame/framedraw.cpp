// One drawn editor frame.
#include "editor/frame/framedraw.h"

void Rendu() {}
