// The stop request of long work, unset until the host installs it.
#include "foundation/workstop.h"

WorkStopFunction WorkStopHook = nullptr;

bool WorkStopRequested() { return WorkStopHook && WorkStopHook(); }
