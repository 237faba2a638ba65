// The animation update prompt and replay.
#include "editor/frame/animprompt.h"

void Replay() {}
