// The physics step's report to the editor's frame.
#include "physics/steps.h"

int SKIPFRAMECAUSEPROCESSING = 0;
