// The edits of the shaping path that commands ask for. The path has no edit
// actions yet: both leave it as it is.
#include "editor/tools/shaping.h"

void DoACTShaping(int) {}
void ResetShapping() {}
