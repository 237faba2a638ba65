// The tail keywords of the command language and the compaction of the edit log.
#include "editor/textcommands/textcommands.h"

const char* script_strings[] = {nullptr};
int script_getIdstr(const char*) { return -666; }
bool test_undo_ok(int) { return false; }
void script_clean() {}
