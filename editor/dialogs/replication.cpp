#include "editor/dialogs/replication.h"

#include "editor/dialogs/registry.h"

void RegisterReplicationDialogs() {}
