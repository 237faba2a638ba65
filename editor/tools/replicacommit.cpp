// The commits of the replicate tool: not built yet.
#include "editor/tools/replicacommit.h"
