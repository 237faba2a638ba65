// The progress hook long world operations report to.
#include "world/progress.h"

void (*fonction_progress_traitment)(float fraction) = nullptr;
