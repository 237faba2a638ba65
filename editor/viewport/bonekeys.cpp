// Keyboard editing of the current bone tree: not done yet.
#include "editor/viewport/passes.h"

void do_check_key_wotree() {}
