// The actions on the tagged keys of an object's animation paths.
#include "editor/tabs/pathactions.h"

void DoACTPaths(int, int) {}
