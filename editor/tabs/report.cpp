// The stored files' refresh: nothing is reloaded yet.
#include "editor/tabs/report.h"

void UpdateQELFiles() {}
